// The part of solving control that a problem copy's solve needs before the
// single-thread solve (engine/search/solve_position.h): preparing its start
// position. Solving control proper (heuristics choice, threads) replaces this
// file.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// Sets both ply counters of the start position to `plies`, validates it and
// resets the problem's shared counters. Throws ChessException for an invalid
// position or when the side not to move is in check.
void PrepareStartPosition(TChessboard* position, uint16_t plies);
