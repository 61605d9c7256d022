// The time limit's stop in the middle of a multithreaded batch solve (4
// first-move workers, 2 levels): the solve ends cleanly, reported as timed
// out, and the problem can be solved again afterwards.
#include "engine/search/batch_solve.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/search/solve_state.h"
#include "problems/fen.h"

namespace {

TEST(BatchSolveThreads, TimeLimitStopsAMultithreadedSolveCleanly) {
  auto& limit = SolvingThreadSettings().SolveTimeLimit;
  const uint32_t oldLimit = limit.load();
  limit = 1;
  TProblem problem(1u);
  bool castling = false, enPassant = false;
  ASSERT_TRUE(SetPositionFromFEN(problem.StartPosition(), "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR w",
                                 &castling, &enPassant));
  problem.m_nId = 3;
  problem.m_shPlies = problem.m_shSearchPlies = 11;
  problem.m_nRequestedThreads = 4;
  problem.m_nLevelsOverride = 2;
  uint8_t timedOut = 0;
  uint64_t elapsed = 0;
  testing::internal::CaptureStdout();
  SolveProblemBatch(&problem, nullptr, &elapsed, 0, nullptr, nullptr, 0, 0, nullptr, &timedOut);
  const std::string output = testing::internal::GetCapturedStdout();
  limit = oldLimit;
  EXPECT_EQ(problem.m_nRootThreads, 4);
  EXPECT_EQ(timedOut, 1);
  EXPECT_LT(elapsed, 30000u);
  EXPECT_NE(output.find("[SnglSolution, 4thrd(s)] Prob.#3 M0 Timed out ("), std::string::npos) << output;
  EXPECT_EQ(problem.m_bSolveIdle.load(), 1);

  // A short solve of the same problem afterwards runs normally.
  ASSERT_TRUE(SetPositionFromFEN(problem.StartPosition(), "k7/8/2K5/8/8/8/8/1R6 w", &castling, &enPassant));
  problem.m_shPlies = 3;
  testing::internal::CaptureStdout();
  const TMoveSequence found =
      SolveProblemBatch(&problem, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, nullptr, &timedOut);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(timedOut, 0);
  EXPECT_FALSE(found.Empty());
}

}  // namespace
