// The moremovers of the sample collection that carry the forced-mate option
// ("SH_FINDFORCEDMATE(...)") are solved through the batch solve in the first
// forced-mate stage, single-threaded and with 2 levels x 4 threads: the key is
// the stored answer (which SampleCollectionLong confirms with the oracle), the
// first moves went through the forced-mate root at the stage a solve starts
// with, and with threads all four first-move workers ran, the roots on them.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/forcedmate/root_entry.h"
#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/search_context.h"
#include "engine/search/batch_solve.h"
#include "engine/search/first_move_drivers.h"
#include "engine/search/progress.h"
#include "problems/options_file.h"
#include "tests/problems/sample_collection_support.h"

namespace {

using namespace sample_collection;

// The stage a solve starts with when nothing but the problem's own option
// turns the forced-mate search on: the value the solve's context reset leaves.
const uint8_t kFirstStage = THeuristicParams{}.FFMStage;

// What the progress hook saw on the worker threads of one solve.
struct TRootsSeen {
  std::mutex m_mtx;
  std::set<std::thread::id> m_threads;  // threads whose forced-mate root entry ran
  std::set<uint8_t> m_stages;           // stages of those entries
  int m_nLevelWorkersEnded = 0;         // per-worker calls of the forced-mate level spawners
};
std::atomic<TRootsSeen*> g_pSeen{nullptr};

// A first-move worker reports after each of its first moves, on its own
// thread: the root entry that ran last on that thread is the one of the move.
void NoteRootEntryOfWorker(TChessboard* position, const char* text) {
  TRootsSeen* seen = g_pSeen.load();
  if (seen == nullptr) return;
  std::lock_guard<std::mutex> lock(seen->m_mtx);
  if (position == nullptr) {
    if (text != nullptr) ++seen->m_nLevelWorkersEnded;
    return;
  }
  if ((position->Heur & SH_FINDFORCEDMATE) == 0) return;
  const TRootEntryTrace entry = LastRootEntryOfThread();
  if (entry.stage == 0xFF) return;
  seen->m_threads.insert(std::this_thread::get_id());
  seen->m_stages.insert(entry.stage);
}

// The batch installs the console hook; this driver puts the observing hook in
// its place and runs the driver the batch runs for a headless multithreaded
// solve without moves log.
int8_t ObservedMultithreadedDriver(TProblem* problem, bool, bool allowThreadsChange,
                                   std::vector<TChessMove>* solutions) {
  SetProgressCallback(NoteRootEntryOfWorker);
  return SolveWithThreadsPerFirstMove(problem->StartPosition(), problem->m_shPlies, solutions, allowThreadsChange);
}

std::vector<std::string> Texts(const std::vector<TChessMove>& moves) {
  std::vector<oracle::Move> converted;
  for (const TChessMove& m : moves) converted.push_back(ToOracle(m));
  return SortedTexts(converted);
}

// `workersDone`: the first-move workers of the solve that ran to their end.
std::vector<std::string> Solve(const TProblem& sample, uint8_t threads, uint8_t levels, bool allSolutions,
                               int* workersDone = nullptr) {
  TProblem problem(sample);
  if (allSolutions) {
    problem.m_nOptionFlags |= OPT_ALLSOLUTIONS;
    problem.m_nRequestedSolveMode = SOLVE_MODE_ALL_SOLUTIONS;
  }
  problem.m_nThreadsOverride = -1;
  problem.m_nLevelsOverride = static_cast<int8_t>(levels);
  problem.m_nRequestedThreads = threads;
  testing::internal::CaptureStdout();
  const TMoveSequence found =
      SolveProblemBatch(&problem, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, nullptr, nullptr);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(problem.m_nRootThreads, threads);
  EXPECT_EQ(problem.m_nThreadErrors.load(), 0u);
  if (workersDone != nullptr) *workersDone = problem.m_nWorkersDone.load();
  return Texts(found.m_vMoves);
}

bool HasForcedMateOption(const TProblem& problem) {
  return problem.m_mapHeuristicParams.count(static_cast<int32_t>(SH_FINDFORCEDMATE)) != 0 &&
         problem.m_mapHeuristicParams.at(static_cast<int32_t>(SH_FINDFORCEDMATE)) != "OFF";
}

std::vector<const TProblem*> ForcedMateMoremovers(const TProblemCollection& collection) {
  std::vector<const TProblem*> found;
  for (const auto& [id, problem] : collection.Problems())
    if (problem->m_nKind == PROBLEM_DIRECT_MATE && StipulationMoves(*problem) >= 4 && HasForcedMateOption(*problem))
      found.push_back(problem.get());
  return found;
}

TEST(MoremoverLong, SolvedSingleThreadedThroughTheFirstForcedMateStage) {
  TProblemCollection collection;
  LoadSamples(collection);
  const std::vector<const TProblem*> moremovers = ForcedMateMoremovers(collection);
  ASSERT_GE(moremovers.size(), 2u);
  for (const TProblem* sample : moremovers) {
    SCOPED_TRACE("problem " + std::to_string(sample->m_nId));
    ResetRootEntryTrace();
    EXPECT_EQ(Solve(*sample, 1, 1, false), Texts(sample->m_vAnswer.m_vMoves));
    // The single-thread pass loop runs on this thread and stops at the first
    // solution: the last root entry is the one that found the key.
    const TRootEntryTrace entry = LastRootEntryOfThread();
    EXPECT_EQ(entry.stage, kFirstStage) << "no forced-mate root entry ran (0xFF) or a later stage did";
  }
}

TEST(MoremoverLong, SolvedWithTwoLevelsOfFourThreadsThroughTheFirstForcedMateStage) {
  TProblemCollection collection;
  LoadSamples(collection);
  const std::vector<const TProblem*> moremovers = ForcedMateMoremovers(collection);
  ASSERT_GE(moremovers.size(), 2u);
  TSolveDriver previous = SetSolveDriverOverride(ObservedMultithreadedDriver);
  for (const TProblem* sample : moremovers) {
    SCOPED_TRACE("problem " + std::to_string(sample->m_nId));
    TRootsSeen seen;
    g_pSeen = &seen;
    // All solutions: every first move is searched, so every worker reports,
    // and the key must be the only solution found.
    int workers = 0;
    EXPECT_EQ(Solve(*sample, 4, 2, true, &workers), Texts(sample->m_vAnswer.m_vMoves));
    SetProgressCallback(nullptr);
    g_pSeen = nullptr;
    // Every worker was started and ended; how the first moves spread over
    // them depends on timing (under load one worker may take them all), so
    // only one worker thread is required to show a forced-mate root.
    EXPECT_EQ(workers, 4);
    EXPECT_GE(seen.m_threads.size(), 1u) << "no worker thread ran a forced-mate root";
    EXPECT_EQ(seen.m_stages, std::set<uint8_t>{kFirstStage});
    // A forced-mate level below the root is built only at 13 or more plies
    // left, which these mates do not reach: its workers are not asked for.
    if (sample->m_shPlies < 15) {
      EXPECT_EQ(seen.m_nLevelWorkersEnded, 0);
    }
  }
  SetSolveDriverOverride(previous);
}

}  // namespace
