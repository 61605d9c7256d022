// A root position with its own search context and problem, ready for the
// forced-mate root entries: group A, no heuristics, the problem's quicker-mate
// depth unset, thread 0.
#pragma once

#include <string>
#include <vector>

#include "engine/forcedmate/find_forced_mate.h"
#include "engine/position/search_context.h"
#include "problems/problem.h"
#include "tests/position/test_boards.h"
#include "tests/support/oracle.h"
#include "tests/support/problem_board.h"

namespace root_test {

struct TRootFixture {
  TProblem problem{1u};
  ContextBoard root;

  TRootFixture(const char* fen, uint16_t plies, uint8_t stage) : root(ContextBoardFromFen(fen, plies)) {
    root->m_pProblem = &problem;
    problem.m_shLFQMDepth = -1;
    Ctx().m_nThreadId = 0;
    Ctx().m_byVerifyHeuristics = 1;
    Ctx().m_HeurParams.FFMStage = stage;
  }
  TSearchState::Plain& Ctx() { return root->m_pSearchContext->m_State.p; }

  // The group-A root for `move` at the fixture's stage.
  TSearchResult Solve(const TChessMove& move, bool log = false) {
    Ctx().m_FirstMove = move;
    return log ? DispatchFindMateRoot<1, 1>(root.get()) : DispatchFindMateRoot<1, 0>(root.get());
  }
};

inline bool Contains(const std::vector<oracle::Move>& moves, const oracle::Move& m) {
  for (const oracle::Move& x : moves)
    if (x == m) return true;
  return false;
}

}  // namespace root_test
