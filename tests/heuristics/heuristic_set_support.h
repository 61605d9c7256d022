// A start position of a problem, set from a FEN, with its own search context.
#pragma once

#include "tests/heuristics/start_position_support.h"

#include <string>

#include "engine/heuristics/heuristic_set.h"
#include "engine/position/search_context.h"
#include "problems/problem.h"

namespace heuristic_set_test {

struct TPositionUnderTest {
  TProblem problem{1u};
  TChessboard* position;

  explicit TPositionUnderTest(const char* fen, uint16_t plies = 9) : position(heuristics_support::SetStartFromFen(problem, fen, plies)) {
    position->m_shHeurState = 0;
    position->m_cLineState = 0;
  }
  THeuristicParams& Params() { return *HeuristicParamsOf(position); }
};

}  // namespace heuristic_set_test
