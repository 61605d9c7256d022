// Flight squares of the Black king, men frozen by a pin, the shape of a
// stored move, and the castling and en passant rights of a position.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// Squares next to the Black king that are on the board, hold no Black man
// and are not attacked by White (the king stays on his square), 0..8.
uint8_t CountBlackKingFlightSquares(const TChessboard* position);

// The same count; the squares are written, from its first entry on, into the
// flight-square array of the position's search context.
uint8_t ListBlackKingFlightSquares(TChessboard* position);

// 1 when a king on (file, rank) would have a flight square; the man on that
// square is lifted for the test and put back.
uint8_t HasBlackKingFlightSquare(TChessboard* position, int8_t file, int8_t rank);

// 1 when the Black man on (file, rank) cannot move at all because of a pin.
uint8_t IsBlackFigurePinnedImmobile(const TChessboard* position, int8_t file, int8_t rank);

// 1 when the White man on (file, rank) cannot move at all because of a pin.
uint8_t IsWhiteFigurePinnedImmobile(const TChessboard* position, int8_t file, int8_t rank);

// 1 when the move has a possible shape in this position (no check or pin test).
uint8_t IsMoveGeometryValid(const TChessboard* position, TChessMove move);

// 1 when neither side keeps a castling right and no en passant capture is open.
uint8_t HasNoCastlingOrEnPassantRights(const TChessboard* position);
