// The White node of the single-queen mate search as far as the position code
// calls it: a plain node that tries White's legal moves in the order of the
// single-queen move scoring and asks the Black node for each. Target fixing
// belongs to the real node.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// White to move: 1 mate, 0 failure, 255 doubtful (as a signed byte: -1).
int8_t FindSingleQueenMateWhite(TChessboard* position, int argument);
