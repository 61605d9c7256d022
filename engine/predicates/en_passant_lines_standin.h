// Lines that an en passant capture opens toward the capturer's own king.
// Plain versions for the position code; the analysis helpers replace them.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// For a White pawn's en passant capture: 1 when taking the Black pawn opens a
// diagonal from the White king through its square to a Black bishop or queen,
// or, with the White king on the 5th rank, both pawns leaving that rank open it
// to a Black rook or queen; else 0. The board is unchanged on return.
uint8_t IsWhiteMoveOpeningFifthRankLine(TChessboard* position, const TChessMove& move);
// The Black twin on the 4th rank.
uint8_t IsBlackMoveOpeningThirdRankLine(TChessboard* position, const TChessMove& move);
