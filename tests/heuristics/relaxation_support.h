// A problem's start position set from a FEN, with its own search context,
// for the relaxation tests.
#pragma once

#include "tests/heuristics/start_position_support.h"

#include <string>

#include "engine/heuristics/heuristic_set.h"
#include "engine/heuristics/relaxation.h"
#include "engine/position/search_context.h"
#include "problems/problem.h"

namespace relaxation_test {

struct TRelaxBoard {
  TProblem problem{1u};
  TChessboard* position;

  explicit TRelaxBoard(const char* fen, uint16_t plies = 15) : position(heuristics_support::SetStartFromFen(problem, fen, plies)) {
    position->m_shHeurFlags = 0;
    position->m_cLineState = 0;
    position->m_pProblem = &problem;
    State().m_bLetRelaxHeuristics = 1;
  }
  TSearchState::Plain& State() { return position->m_pSearchContext->m_State.p; }
  THeuristicParams& Params() { return *HeuristicParamsOf(position); }
  void SetHeur(uint32_t heur) {
    position->Heur = heur;
    RecomputeHeurParams(position);
  }
};

// Turns the time-dependent step off for the test's life (the default for
// tests that do not look at it) and restores the clock.
struct TNoTimeStep {
  TNoTimeStep() { RelaxationSettings().TimeDependentRelaxation.store(0); }
  ~TNoTimeStep() {
    RelaxationSettings().TimeDependentRelaxation.store(1);
    SetRelaxationClock(nullptr);
    SetRelaxationGuiLog(nullptr);
  }
};

}  // namespace relaxation_test
