#include "engine/search/first_move_worker.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/search_context.h"
#include "engine/search/search_lookups.h"
#include "problems/problem.h"
#include "tests/position/test_boards.h"
#include "tests/support/oracle.h"
#include "tests/support/problem_board.h"

namespace {

// One worker on its own copy of a start position, with a table of first moves.
struct TWorkerFixture {
  TProblem problem{1u};
  ContextBoard position;
  TFirstMoveTable table;
  TFirstMoveWorker worker;

  TWorkerFixture(const char* fen, uint16_t plies, bool allSolutions) : position(ContextBoardFromFen(fen, plies)) {
    position->m_pProblem = &problem;
    position->m_cPass = 1;
    problem.m_nSolveMode = allSolutions ? SOLVE_MODE_ALL_SOLUTIONS : SOLVE_MODE_FIRST_SOLUTION;
    for (const oracle::Move& m : oracle::LegalMoves(oracle::FromFen(fen)))
      table.m_vMoves.push_back(TFirstMoveEntry{ToEngineMove(m)});
    worker.m_pPosition = position.get();
    worker.m_pTable = &table;
  }
  TSearchState::Plain& Context() { return position->m_pSearchContext->m_State.p; }
};

const char* kMateInTwo = "kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1";

TEST(SolveFirstMove, FindsExactlyTheOracleKeysInAnAllSolutionsSolve) {
  for (const char* fen : {kMateInTwo, "k7/8/2K5/8/8/8/8/1R6 w - - 0 1", "7k/5K2/8/8/8/8/8/6R1 w - - 0 1"}) {
    TWorkerFixture f(fen, 3, true);
    const auto keys = oracle::MatingKeys(oracle::FromFen(fen), 2);
    EXPECT_EQ(SolveFirstMove(&f.worker), keys.empty() ? 0 : 1) << fen;
    EXPECT_EQ(f.worker.m_nResult, keys.empty() ? 2 : 1);
    ASSERT_EQ(f.worker.m_vSolutions.Size(), keys.size()) << fen;
    for (const oracle::Move& k : keys) {
      const TChessMove key = ToEngineMove(k);
      EXPECT_TRUE(std::any_of(f.worker.m_vSolutions.begin(), f.worker.m_vSolutions.end(),
                              [&](const TChessMove& m) { return IsSameSearchMove(m, key); }));
    }
    for (const TFirstMoveEntry& e : f.table.m_vMoves) {
      EXPECT_FALSE(IsFirstMoveOpen(e.m_nStatus));
      EXPECT_EQ(e.m_nWorkers, 0);
    }
  }
}

TEST(SolveFirstMove, FirstSolutionEndsTheWorkerAtOnce) {
  TWorkerFixture f(kMateInTwo, 3, false);
  EXPECT_EQ(SolveFirstMove(&f.worker), 1);
  EXPECT_EQ(f.worker.m_nResult, 1);
  EXPECT_EQ(f.worker.m_vSolutions.Size(), 1u);
  EXPECT_TRUE(std::any_of(f.table.m_vMoves.begin(), f.table.m_vMoves.end(),
                          [](const TFirstMoveEntry& e) { return IsFirstMoveOpen(e.m_nStatus); }));
}

TEST(SolveFirstMove, SecondWorkerFindsNoMoveNobodyIsOn) {
  TWorkerFixture f(kMateInTwo, 3, true);
  f.table.m_vMoves.resize(1);
  f.table.m_vMoves[0].m_nWorkers = 1;  // another worker holds the only open move
  f.table.m_vMoves[0].m_nTries = 1;
  EXPECT_EQ(SolveFirstMove(&f.worker), 0);
  EXPECT_EQ(f.worker.m_nResult, 2);
  EXPECT_EQ(f.table.m_vMoves[0].m_nTries, 1);
}

TEST(SolveFirstMove, DoubtfulMoveIsRelaxedOnceBeforeItsNextTry) {
  TWorkerFixture f(kMateInTwo, 3, true);
  f.table.m_vMoves.resize(1);
  f.table.m_vMoves[0].m_nStatus = FIRST_MOVE_OPEN_DOUBTFUL;
  f.table.m_vMoves[0].m_nTries = 1;
  f.Context().m_bFinalPass = 1;  // nothing left to relax: the try runs without heuristics
  SolveFirstMove(&f.worker);
  EXPECT_EQ(f.table.m_vMoves[0].m_nTries, 2);
  EXPECT_EQ(f.position->m_cPass, 2);
  EXPECT_FALSE(IsFirstMoveOpen(f.table.m_vMoves[0].m_nStatus));
}

TEST(SolveFirstMove, RelaxationRunningOutOnASharedMoveGivesTheTryBack) {
  TWorkerFixture f(kMateInTwo, 3, true);
  f.table.m_bShareMoves = true;
  f.table.m_vMoves.resize(1);
  f.table.m_vMoves[0].m_nStatus = FIRST_MOVE_OPEN_DOUBTFUL;
  f.table.m_vMoves[0].m_nTries = 1;
  f.table.m_vMoves[0].m_nWorkers = 1;
  EXPECT_EQ(SolveFirstMove(&f.worker), 0);
  EXPECT_EQ(f.table.m_vMoves[0].m_nTries, 1);
  EXPECT_EQ(f.table.m_vMoves[0].m_nWorkers, 1);
  EXPECT_EQ(f.worker.m_nResult, 2);
}

TEST(SolveFirstMove, DoubtfulTryWithoutHeuristicsClosesTheMoveAsRefuted) {
  // SH_ZUGZWANG without a moves map makes every try doubtful.
  for (uint8_t pass : {1, 2}) {
    TWorkerFixture f(kMateInTwo, 3, true);
    f.position->Heur = SH_ZUGZWANG;
    f.position->m_cPass = pass;
    f.Context().m_bFinalPass = 1;
    f.table.m_vMoves.resize(1);
    SolveFirstMove(&f.worker);
    // In pass 1 the doubtful try leaves the move open; the next try, with nothing
    // left to relax, runs in pass 2 and closes it.
    EXPECT_EQ(f.table.m_vMoves[0].m_nStatus, FIRST_MOVE_REFUTED);
    EXPECT_EQ(f.table.m_vMoves[0].m_nTries, pass == 2 ? 1 : 2);
  }
}

TEST(SolveFirstMove, StopLeavesTheMovesOpen) {
  TWorkerFixture f(kMateInTwo, 3, true);
  f.problem.SetSolveState(3, -1);
  EXPECT_EQ(SolveFirstMove(&f.worker), 0);
  for (const TFirstMoveEntry& e : f.table.m_vMoves) EXPECT_TRUE(IsFirstMoveOpen(e.m_nStatus));
}

TEST(GetLowestActiveSlotValue, TryCountLessWorkersOfTheLowestOpenMove) {
  TFirstMoveTable table;
  EXPECT_EQ(GetLowestActiveSlotValue(&table), 255);
  table.m_vMoves.resize(3);
  table.m_vMoves[0] = TFirstMoveEntry{{}, FIRST_MOVE_REFUTED, 0, 0};
  table.m_vMoves[1] = TFirstMoveEntry{{}, FIRST_MOVE_OPEN_DOUBTFUL, 3, 1};
  table.m_vMoves[2] = TFirstMoveEntry{{}, FIRST_MOVE_OPEN_DOUBTFUL, 4, 0};
  EXPECT_EQ(GetLowestActiveSlotValue(&table), 2);
}

}  // namespace
