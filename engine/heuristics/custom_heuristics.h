// The problem's custom heuristic settings laid over the automatic choice, and
// the square sets of their parameter texts.
#pragma once

#include "engine/position/chess_types.h"

struct TChessboard;
struct TProblem;

// Applies the problem's m_mapHeuristicParams (bit -> parameter text or "OFF")
// in key order to the position's Heur. Throws std::string from
// ParseSetOfSquares; entries applied before stay in place.
void ApplyCustomHeuristics(const TProblem* problem, TChessboard* position);

// Reads squares such as "h1, d5,e7" or "a1b2" (either case, separated by
// blanks, tabs, line ends, 0xA0 or commas) into `squares`, each square once in
// the order of its first appearance. Throws std::string
// "Error in ParseSetOfSquares: " + text on any error, also for a trailing
// separator.
void ParseSetOfSquares(TSquareList64& squares, const char* text);
