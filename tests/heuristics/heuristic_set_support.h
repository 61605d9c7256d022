// A start position of a problem, set from a FEN, with its own search context.
#pragma once

#include <string>

#include "engine/heuristics/heuristic_set.h"
#include "engine/position/search_context.h"
#include "problems/fen.h"
#include "problems/problem.h"

namespace heuristic_set_test {

struct TPositionUnderTest {
  TProblem problem{1u};
  TChessboard* position;

  explicit TPositionUnderTest(const char* fen, uint16_t plies = 9) : position(problem.StartPosition()) {
    bool castling = false, enPassant = false;
    std::string failure;
    if (!SetPositionFromFEN(position, fen, &castling, &enPassant, &failure)) throw failure;
    position->m_shPliesLeft = position->m_shLinePlies = plies;
    position->Heur = 0;
    position->HeurParams = 0;
    position->m_shHeurState = 0;
    position->m_cLineState = 0;
  }
  THeuristicParams& Params() { return *HeuristicParamsOf(position); }
};

}  // namespace heuristic_set_test
