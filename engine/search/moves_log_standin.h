// The moves log of solving control as far as the search nodes write it: one
// file ".\MovesLogger_problem" per thread, lines indented by the plies below
// the root. Solving control replaces this file.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// A made (or refused) move of the line.
void LogMove(TChessboard* position, const TChessMove& move, bool made);
// A node's result; 255 is followed by the doubtful reason of the context.
void LogMoveResult(TChessboard* position, TSearchResult result);
// A free text line.
void LogMessage(TChessboard* position, const char* text);
// Whether a line would be written for the position now.
bool IsMovesLogActive(const TChessboard* position);
