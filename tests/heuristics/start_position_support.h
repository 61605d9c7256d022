// A problem's start position set from a FEN for the heuristics tests: both ply
// counters set and the heuristic words cleared.
#pragma once

#include <string>

#include "engine/position/search_context.h"
#include "problems/fen.h"
#include "problems/problem.h"

namespace heuristics_support {

inline TChessboard* SetStartFromFen(TProblem& problem, const char* fen, uint16_t plies) {
  TChessboard* position = problem.StartPosition();
  bool castling = false, enPassant = false;
  std::string failure;
  if (!SetPositionFromFEN(position, fen, &castling, &enPassant, &failure)) throw SolverError(failure);
  position->m_shPliesLeft = position->m_shLinePlies = plies;
  position->Heur = 0;
  position->HeurParams = 0;
  return position;
}

}  // namespace heuristics_support
