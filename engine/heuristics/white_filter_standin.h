// The White candidate filter as far as the position code calls it. Until the
// heuristic filter exists it keeps every candidate in its order: nothing is
// decided, marked or retried.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// Filters, scores and orders White's candidates in place; returns the new count.
uint8_t ApplySpecialHeuristicsToWhiteMoves(TChessboard* position, uint8_t count, TChessMove* moves,
                                           uint8_t* outDecided, uint8_t* outMarkedCount, uint8_t nearLeaves,
                                           uint8_t* outRetry);
