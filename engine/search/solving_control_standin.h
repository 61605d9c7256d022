// The parts of solving control that a problem copy's solve needs: preparing a
// start position and a plain single-threaded solve of it. Solving control
// proper (passes, heuristics choice, threads) replaces this file.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// Sets both ply counters of the start position to `plies`, validates it and
// resets the problem's shared counters. Throws ChessException for an invalid
// position or when the side not to move is in check.
void PrepareStartPosition(TChessboard* position, uint16_t plies);

// Solves the position with the plain mate search; its Heur word is left as
// the solve had it. 1 mate within the plies, 0 none.
TSearchResult SolvePosition(TChessboard* position, uint16_t plies);
