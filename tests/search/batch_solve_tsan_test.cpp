// The batch solve under threads: the time limit's stop in the middle of a
// multithreaded batch solve (4 first-move workers, 2 levels) ends it cleanly,
// reported as timed out, and the problem can be solved again afterwards;
// several batches asking the online tablebase at once run one query at a
// time and leave no query thread behind.
#include "engine/search/batch_solve.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/search/solve_state.h"
#include "platform/clock.h"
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

// ---------------------------------------------------------------- online queries

std::atomic<int> g_nInQuery{0}, g_nMostInQuery{0}, g_nQueries{0};

// Notes how many queries run at once, answers, and takes a little time.
void CountingQuery(const std::string& key) {
  const int now = g_nInQuery.fetch_add(1) + 1;
  for (int most = g_nMostInQuery.load(); now > most && !g_nMostInQuery.compare_exchange_weak(most, now);) {
  }
  platform::SleepMs(20);
  g_nInQuery.fetch_sub(1);
  g_nQueries.fetch_add(1);
  OnOnlineAnswerArrived(key);
}

int8_t NoSearch(TProblem*, bool, bool, std::vector<TChessMove>*) { return 0; }

TEST(BatchSolveThreads, BatchesAskingOnlineAtOnceRunOneQueryAtATime) {
  const TOnlineQuery oldQuery = SetOnlineQueryOverride(CountingQuery);
  const TSolveDriver oldDriver = SetSolveDriverOverride(NoSearch);
  g_nInQuery = g_nMostInQuery = g_nQueries = 0;
  const uint64_t skippedBefore = OnlineQueriesSkipped.load();
  constexpr int kBatches = 6;
  std::vector<std::unique_ptr<TProblem>> problems;
  for (int i = 0; i < kBatches; ++i) {
    problems.push_back(std::make_unique<TProblem>(1u));
    TProblem& problem = *problems.back();
    bool castling = false, enPassant = false;
    ASSERT_TRUE(SetPositionFromFEN(problem.StartPosition(), "8/8/8/8/8/2k5/8/K6Q w", &castling, &enPassant));
    problem.m_nId = 10 + i;
    problem.m_shPlies = problem.m_shSearchPlies = 15;  // 3 men, 15 plies: asks online
    problem.m_nRequestedThreads = 1;
    problem.m_shLichessLevels = 1;
  }
  std::atomic<int> ready{0};
  std::vector<std::thread> batches;
  testing::internal::CaptureStdout();
  for (int i = 0; i < kBatches; ++i)
    batches.emplace_back([&, i] {
      ready.fetch_add(1);
      while (ready.load() < kBatches) std::this_thread::yield();
      SolveProblemBatch(problems[i].get(), nullptr, nullptr, 0, nullptr, nullptr, 0, 0, nullptr, nullptr);
    });
  for (std::thread& batch : batches) batch.join();
  testing::internal::GetCapturedStdout();
  SetOnlineQueryOverride(oldQuery);
  SetSolveDriverOverride(oldDriver);

  EXPECT_EQ(g_nMostInQuery.load(), 1);
  EXPECT_GE(g_nQueries.load(), 1);
  // Each batch ran its query or skipped it, and every query thread has ended.
  EXPECT_EQ(g_nQueries.load() + static_cast<int>(OnlineQueriesSkipped.load() - skippedBefore), kBatches);
  EXPECT_EQ(g_nInQuery.load(), 0);
  EXPECT_EQ(OnlineQueriesRunning.load(), 0u);
  for (const auto& problem : problems) {
    EXPECT_FALSE(IsProblemWaitingOnline(problem.get()));
    EXPECT_EQ(problem->m_shOnlinePending.load(), 0);
  }
}

}  // namespace
