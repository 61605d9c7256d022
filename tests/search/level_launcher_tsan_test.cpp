// Threading of the level launcher: FindMate levels run repeatedly,
// and a stop aimed at the calling thread is handed to every worker in turn
// and back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <iterator>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/white_moves.h"
#include "engine/search/find_mate.h"
#include "engine/search/level_launcher.h"
#include "engine/search/progress.h"
#include "engine/search/solve_state.h"
#include "tests/search/probe_test_support.h"
#include "tests/support/oracle.h"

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
  const uint8_t n = static_cast<uint8_t>(list.Size());
  const uint8_t threads = PlanLevel(pb.Position(), n, list.m_aMoves)->m_nThreads;
  ASSERT_EQ(threads, 4);
  TLevelEvents& events = LevelEvents();
  const uint64_t searching = events.m_nWorkersSearching.load(), ended = events.m_nWorkersEnded.load();
  const uint64_t forwarded = events.m_nStopsForwarded.load(), endedByStop = events.m_nLevelsEndedByOwnStop.load();
  pb.problem->SetSolveState(SOLVE_PAUSE, kAllThreads);
  std::atomic<int> result{-1};
  std::thread caller([&] { result = FindMateMultithreadingLevel<false, 0>(pb.Position(), n, list.m_aMoves); });
  // Every worker has begun its search, and the pause holds it.
  const auto start = std::chrono::steady_clock::now();
  while (events.m_nWorkersSearching.load() - searching < threads &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(events.m_nWorkersSearching.load() - searching, threads);
  EXPECT_EQ(events.m_nWorkersEnded.load(), ended);
  EXPECT_EQ(result.load(), -1);
  pb.problem->SetSolveState(SOLVE_STOP, 0);
  caller.join();
  EXPECT_EQ(result.load(), RESULT_NO_MATE);
  EXPECT_EQ(events.m_nWorkersEnded.load() - ended, threads);
  EXPECT_EQ(events.m_nLevelsEndedByOwnStop.load() - endedByStop, 1u);
  EXPECT_GE(events.m_nStopsForwarded.load() - forwarded, 1u);
  EXPECT_EQ(pb.problem->m_nSolveState.load(), SOLVE_STOP);
  EXPECT_EQ(pb.problem->m_nSolveStateThreadId.load(), 0);
}

// FindMate one full move below the line's start (where a first-move worker
// hands its replies' White nodes to levels) with `levels` multithreading
// levels of 4 threads per level.
TSearchResult FindMateWithLevels(const char* fen, uint16_t plies, uint8_t levels) {
  TProblemBoard pb(fen, plies);
  pb.board->m_cPass = 2;  // no heuristics
  pb.board->m_shLinePlies = static_cast<uint16_t>(plies + 2);
  pb.problem->m_nMultithreadingLevels = levels;
  pb.problem->m_nSchedulerLevels = 0;
  pb.Context().m_nWorkerCount = 4;
  pb.Context().m_nThreadId = 1;
  return FindMate(pb.Position());
}

std::atomic<int> g_nWorkerEntriesDropped{0};
void CountDroppedWorkerEntries(const TChessboard* key) {
  if (key != nullptr) g_nWorkerEntriesDropped.fetch_add(1);
}

// The same answers with one thread and with 2 levels of 4 threads, twice;
// every level run drops the progress entries of its 4 workers at its end.
TEST(LevelLauncherThreads, FindMateAnswersTheSameSingleThreadedAndWithTwoLevelsOfFour) {
  const char* fens[] = {
      "7k/8/6K1/8/8/8/8/7Q w - - 0 1",   // mate in 1
      "k7/8/2K5/8/8/8/8/7R w - - 0 1",   // mate in 2
      "4k3/8/4K3/8/8/8/8/1R6 w - - 0 1", // mate in 1
      "k7/P7/K7/8/8/8/8/8 w - - 0 1",    // no mate
      "8/8/8/3k4/8/8/8/R3K3 w - - 0 1",  // no mate in 7
      "8/8/8/8/8/1k6/8/1K1Q4 w - - 0 1",
  };
  SetProgressEntryDropCallback(&CountDroppedWorkerEntries);
  int mating = 0;
  for (const char* fen : fens) {
    const TSearchResult single = FindMateWithLevels(fen, 13, 1);
    mating += single == RESULT_MATE ? 1 : 0;
    for (int round = 0; round < 2; ++round) {
      g_nWorkerEntriesDropped = 0;
      EXPECT_EQ(FindMateWithLevels(fen, 13, 2) == RESULT_MATE, single == RESULT_MATE) << fen << " round " << round;
      EXPECT_GE(g_nWorkerEntriesDropped.load(), 4) << fen << ": no level ran";
    }
  }
  SetProgressEntryDropCallback(nullptr);
  EXPECT_GT(mating, 0);
  EXPECT_LT(mating, static_cast<int>(std::size(fens)));
}

// Levels of thread modes 1 and 2 with shares, run at once by two threads of
// one problem: each answers as the oracle, and after both mate hand-offs the
// problem runs again.
TEST(LevelLauncherThreads, ModeOneAndTwoLevelsOfTwoThreadsAnswerAsTheOracle) {
  const char* fens[] = {"k7/8/2K5/8/8/8/8/7R w - - 0 1", "7k/8/8/8/8/8/8/K5R1 w - - 0 1",
                        "r5k1/5ppp/8/8/8/8/5PPP/1R4K1 w - - 0 1"};
  for (const char* fen : fens) {
    const bool mates = !oracle::MatingKeys(oracle::FromFen(fen), 2).empty();
    for (int round = 0; round < 3; ++round) {
      TProblemBoard first(fen, 3), second(fen, 3);
      second.board->m_pProblem = first.problem.get();
      first.Context().m_nWorkerCount = second.Context().m_nWorkerCount = 4;
      first.Context().m_nThreadId = 0;
      second.Context().m_nThreadId = 1;
      TMoveList list;
      BuildWhiteMoves(first.Position(), list);
      const uint8_t n = static_cast<uint8_t>(list.Size());
      std::atomic<int> modeTwo{-1};
      std::thread other([&] { modeTwo = FindMateMultithreadingLevel<false, 2>(second.Position(), n, list.m_aMoves); });
      const TSearchResult modeOne = FindMateMultithreadingLevel<false, 1>(first.Position(), n, list.m_aMoves);
      other.join();
      EXPECT_EQ(modeOne == RESULT_MATE, mates) << fen;
      EXPECT_EQ(modeTwo.load() == RESULT_MATE, mates) << fen;
      EXPECT_EQ(first.problem->m_nSolveState.load(), SOLVE_RUN) << fen;
    }
  }
}

}  // namespace
