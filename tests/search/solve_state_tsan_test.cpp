#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/search/solve_state.h"
#include "problems/problem.h"

namespace {

constexpr int kThreads = 6;
constexpr int kRounds = 4000;

// What a worker does in its loop: pause and continue everybody, give back a
// break, and raise a stop for its own thread.
void Steer(TProblem* problem, int16_t id, const std::atomic<bool>* go) {
  while (!go->load()) std::this_thread::yield();
  for (int i = 0; i < kRounds; ++i) {
    switch (i % 4) {
      case 0: TrySetSchedulerState(problem, SOLVE_PAUSE, -1); break;
      case 1: TrySetSchedulerState(problem, SOLVE_RUN, id); break;
      case 2: TryRaiseSchedulerState(problem, SOLVE_STOP, id); break;
      default: ClearBreakState(problem); break;
    }
  }
}

TEST(SolveStateThreads, AStopOfAllIsNeverOverwritten) {
  TProblem problem(1u);
  std::atomic<bool> go{false};
  std::atomic<bool> stopped{false};
  std::vector<std::thread> workers;
  for (int16_t id = 0; id < kThreads; ++id) workers.emplace_back(Steer, &problem, id, &go);
  std::atomic<int> violations{0};
  std::thread watcher([&] {
    while (!go.load()) std::this_thread::yield();
    for (int i = 0; i < kRounds; ++i) {
      if (i == kRounds / 4) {
        SetStopStateForAll(&problem);
        stopped = true;
      }
      if (!stopped.load()) continue;
      LockStateSpinFlag(&problem);
      const bool intact = problem.m_nSolveState.load() == SOLVE_STOP && problem.m_nSolveStateThreadId.load() == -1;
      UnlockStateSpinFlag(&problem);
      if (!intact) ++violations;
    }
  });
  go = true;
  for (auto& t : workers) t.join();
  watcher.join();
  EXPECT_EQ(violations.load(), 0);
  EXPECT_EQ(problem.m_nSolveState.load(), SOLVE_STOP);
  EXPECT_EQ(problem.m_nSolveStateThreadId.load(), -1);
}

TEST(SolveStateThreads, ARaisedStopStaysWithItsThread) {
  // Each thread raises a stop for itself; only the first one (or a later
  // one of the same thread) may hold it.
  TProblem problem(1u);
  std::atomic<int> granted{0};
  std::vector<std::thread> workers;
  for (int16_t id = 0; id < kThreads; ++id)
    workers.emplace_back([&, id] {
      for (int i = 0; i < 200; ++i)
        if (TryRaiseSchedulerState(&problem, SOLVE_STOP, id) && i == 0) ++granted;
    });
  for (auto& t : workers) t.join();
  EXPECT_EQ(granted.load(), 1);
  EXPECT_EQ(problem.m_nSolveState.load(), SOLVE_STOP);
}

TEST(SolveStateThreads, SpinFlagExcludesAndProgressCountsEveryMove) {
  TProblem problem(1u);
  problem.m_nFirstMoveCount = kThreads;
  problem.m_nExpectedPasses = kRounds;
  int guarded = 0;  // plain: only touched under the spin flag
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t)
    workers.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        LockStateSpinFlag(&problem);
        ++guarded;
        UnlockStateSpinFlag(&problem);
        UpdateProgressPercentage(&problem);
      }
    });
  for (auto& t : workers) t.join();
  EXPECT_EQ(guarded, kThreads * kRounds);
  EXPECT_EQ(problem.m_nProgressCounter.load(), static_cast<uint32_t>(kThreads * kRounds));
  // The last exchange may come from a thread that counted earlier.
  EXPECT_GT(problem.m_fProgressPercent.load(), 0.0f);
  EXPECT_LE(problem.m_fProgressPercent.load(), 100.0f);
}

}  // namespace
