// Capture listers, capture generators and line-tracking helpers of the
// analysis and predicate groups that the position code calls. Plain,
// straightforward versions; those groups replace them with their own.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// White pawns, knights, bishops/queens and rooks/queens able to capture on the
// square; men that may not leave their line to the White king are left out;
// the king is not listed. `out` holds at least 64 entries; returns the count.
uint8_t ListWhiteFiguresCapturingOnSquare(TChessboard* position, int8_t file, int8_t rank, uint8_t* out);

// The same with the White king first when adjacent, and every White man behind
// a listed capturer on the same line added as square + 0x80. `out` holds 64.
uint8_t ListWhiteFiguresCapturingOnSquareWithKingXRay(TChessboard* position, int8_t file, int8_t rank,
                                                      uint8_t* out);

// 1 when the White move leaves the White king attacked along a line (a pinned
// mover leaving its line, or an en passant capture opening a line); else 0.
uint8_t DoesWhiteMoveExposeKing(TChessboard* position, const TChessMove& move);

// For a White pawn's en passant capture: 1 when it uncovers a line from a White
// slider to the Black king through either pawn's square; else 0.
uint8_t DoesWhiteMoveDiscoverCheck(TChessboard* position, const TChessMove& move);

// 1 and the square of the first Black man able to capture on the square (the
// Black king first when adjacent; pinned men skipped); else 0.
uint8_t FindBlackFigureCapturingOnSquareWithKing(TChessboard* position, int8_t file, int8_t rank, Square* out);

// 1 and the square of the first Black man able to capture on the square: the
// king when adjacent, else pawns (pin tested), then the other men; else 0.
uint8_t FindBlackFigureCapturingOnSquareWithKingTwin(TChessboard* position, int8_t file, int8_t rank,
                                                     Square* out);

// The Black men able to capture on the square, the king first when adjacent;
// a man pinned to the Black king is kept as square + 0x40. `out` holds 64.
uint8_t ListBlackFiguresCapturingOnSquareWithKingTwin(TChessboard* position, int8_t file, int8_t rank,
                                                      uint8_t* out);

// King steps from the square onto Black men, in the king-step order; no attack test.
// Moves are appended to `out` (checked); returns how many were appended.
uint8_t GenerateKingCapturesFromSquare(TChessboard* position, int8_t file, int8_t rank, TMoveList& out);

// Captures of the White pawn on (file, rank) in generator order (promotions
// queen, rook, bishop, knight; en passant). In check only the answers to the check.
uint8_t GenerateWhitePawnCaptures(TChessboard* position, int8_t file, int8_t rank, TMoveList& out);
// The first man of each diagonal ray, when Black.
uint8_t GenerateWhiteBishopCaptures(TChessboard* position, Square sq, TMoveList& out);
// The first man of each orthogonal ray, when Black.
uint8_t GenerateWhiteRookCaptures(TChessboard* position, Square sq, TMoveList& out);
// Knight jumps onto Black men, in the generator's jump order.
uint8_t GenerateWhiteKnightCaptures(TChessboard* position, int8_t file, int8_t rank, TMoveList& out);

// True when the Black man on the square is pinned to the Black king by a White slider.
bool IsBlackFigurePinnedAtSquare(const TChessboard* position, Square sq);

// Where the man that stood on `rootSquare` in the line's root position stands
// now (following the line's moves); 255 when captured.
Square TrackFigureFromRootSquare(const TChessboard* position, Square rootSquare);
