// Texts of a heuristic set for the user and the logs, such as
// "SH_KEEPKINGONTHEEDGE(ALMOST_STRICT,incl.corner), SH_DONTLETFIGUREUNBLOCK(EFF,A1,D5,E7)".
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "engine/heuristics/heuristic_names.h"
#include "engine/position/chess_types.h"

struct TChessboard;

// "A1".."H8" for 0..63; for any other value the fallback, "" when it is null.
std::string Square2String(unsigned square, const char* fallback);

// The parameters of one heuristic bit of the position; empty for a null
// position, a bit without parameter text or neutral parameters.
std::string GetHeuristicParamText(uint32_t bit, const TChessboard* position);

// Clears `bits` and inserts each bit set in `word` (ascending order).
void SplitHeuristicBits(uint32_t word, std::set<uint32_t>& bits);

// The whole heuristic set of the position as one line.
std::string GetHeuristicsText(const TChessboard* position);
