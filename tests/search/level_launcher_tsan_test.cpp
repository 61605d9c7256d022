// Threading of the level launcher: FindMate levels run repeatedly,
// and a stop aimed at the calling thread is handed to every worker in turn
// and back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/position/white_moves.h"
#include "engine/search/level_launcher.h"
#include "engine/search/solve_state.h"
#include "tests/search/probe_test_support.h"

using namespace probe_test_support;

namespace {

TEST(LevelLauncherThreads, RepeatedLevelsGiveTheSameAnswers) {
  const char* fen = "k7/8/2K5/8/8/8/8/7R w - - 0 1";  // mate in 2 (1.Kb6 Kb8 2.Rh8)
  for (int round = 0; round < 4; ++round) {
    TProblemBoard pb(fen, 3);
    pb.Context().m_nWorkerCount = 4;
    TMoveList list;
    BuildWhiteMoves(pb.Position(), list);
    const uint8_t n = static_cast<uint8_t>(list.Size());
    EXPECT_EQ((FindMateMultithreadingLevel<false, 0>(pb.Position(), n, list.m_aMoves)), RESULT_MATE);
    EXPECT_EQ(pb.problem->m_nSolveState.load(), SOLVE_RUN);
  }
}

// The workers are held by a pause of all threads; a stop aimed at the
// calling thread (id 0) then ends every worker, the level answers 0 and the
// stop is aimed back at the calling thread.
TEST(LevelLauncherThreads, AStopForTheCallingThreadEndsEveryWorker) {
  TProblemBoard pb("7k/8/8/8/8/8/8/K5R1 w - - 0 1", 5);
  pb.Context().m_nWorkerCount = 4;
  pb.Context().m_nThreadId = 0;
  TMoveList list;
  BuildWhiteMoves(pb.Position(), list);
  pb.problem->SetSolveState(SOLVE_PAUSE, kAllThreads);
  std::atomic<int> result{-1};
  std::thread caller([&] {
    result = FindMateMultithreadingLevel<false, 0>(pb.Position(), static_cast<uint8_t>(list.Size()), list.m_aMoves);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(result.load(), -1);  // held by the pause
  pb.problem->SetSolveState(SOLVE_STOP, 0);
  caller.join();
  EXPECT_EQ(result.load(), RESULT_NO_MATE);
  EXPECT_EQ(pb.problem->m_nSolveState.load(), SOLVE_STOP);
  EXPECT_EQ(pb.problem->m_nSolveStateThreadId.load(), 0);
}

}  // namespace
