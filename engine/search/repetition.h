// Two tests on a position of the search line: whether its board bytes alone
// key it in the temporary register, and which earlier position it repeats.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// True when the 64 board bytes determine the position: no en passant capture
// is pending and each side's castling rights are those its men on e1/e8 and
// the corners suggest. A position without a parent always passes.
bool IsBoardKeyExact(const TChessboard* position);

// Castling rights of one side as traced through the line: 2 for the a-file
// rook, 1 for the h-file rook (both only with the king on its home square).
uint8_t TracedCastlingRights(const TChessboard* position, bool white);
// The rights the board suggests: 2 x [rook in the a corner] + [rook in the h
// corner] with the king at home, else 0.
uint8_t BoardCastlingPattern(const TChessboard* position, bool white);

// The nearest earlier position of the line (4, 6, 8 ... plies back, across
// reversible moves only) with the same board and the same Black castling
// rights; null when there is none.
const TChessboard* FindRepeatedPosition(const TChessboard* position);
