// Threading of the first-move drivers: the waits (progress line, time limit,
// every move finished), the combination of the workers' results, the worker
// thread procedure, and stop, pause and break in the middle of a solve.
#include "engine/search/first_move_drivers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include "engine/position/white_moves.h"
#include "engine/search/search_lookups.h"
#include "engine/search/solving_thread.h"
#include "engine/search/thread_slots.h"
#include "platform/clock.h"
#include "tests/search/first_move_drivers_support.h"

using namespace driver_test_support;

namespace {

constexpr uint64_t kDeadlineMs = 20000;

// Waits until the worker's thread is stopped (or a deadline passes).
void WaitForStop(TFirstMoveWorker* worker) {
  const uint64_t start = platform::TickCountMs();
  while (!IsSolveStoppedFor(worker->m_pPosition) && platform::TickCountMs() - start < kDeadlineMs)
    platform::SleepMs(5);
}

// Installs a stand-in per-first-move search for one test.
struct TSearchOverride {
  explicit TSearchOverride(TFirstMoveSearch search) { SetFirstMoveSearchOverride(search); }
  ~TSearchOverride() { SetFirstMoveSearchOverride(nullptr); }
};

struct TTimeLimit {
  explicit TTimeLimit(uint32_t seconds) { SolvingThreadSettings().SolveTimeLimit = seconds; }
  ~TTimeLimit() { SolvingThreadSettings().SolveTimeLimit = kNoSolveTimeLimit; }
};

TChessMove TableMove(TFirstMoveWorker* worker, size_t i) {
  std::lock_guard<std::mutex> lock(worker->m_pTable->m_mtx);
  return worker->m_pTable->m_vMoves.at(i).m_Move;
}

// ---- combination of the workers' results ----

TEST(FirstMoveDriverResults, FirstSolutionTakesTheLowestWorkerThatMated) {
  // Workers 1 and 2 mate with moves 1 and 2; the others find nothing.
  TSearchOverride search([](TFirstMoveWorker* w) -> uint8_t {
    w->m_nResult = (w->m_nIndex == 1 || w->m_nIndex == 2) ? 1 : 2;
    if (w->m_nResult == 1) w->m_vSolutions.Append(TableMove(w, static_cast<size_t>(w->m_nIndex)));
    return 0;
  });
  TDriverProblem d(KnownMates()[0].fen, 2, 4, SOLVE_MODE_FIRST_SOLUTION);
  EXPECT_EQ(d.Solve(), 0);
  ASSERT_EQ(d.solutions.Size(), 1u);
  TDriverProblem fresh(KnownMates()[0].fen, 2, 4, SOLVE_MODE_FIRST_SOLUTION);
  TMoveList moves;
  BuildWhiteMoves(fresh.root, moves);
  EXPECT_TRUE(IsSameSearchMove(d.solutions[0], moves[1]));
  // A move the caller's solutions already hold is not appended again, even
  // when they do not refuse duplicates themselves.
  TDriverProblem again(KnownMates()[0].fen, 2, 4, SOLVE_MODE_FIRST_SOLUTION);
  again.solutions.m_bUnique = false;
  again.solutions.Append(moves[1]);
  EXPECT_EQ(again.Solve(), 0);
  EXPECT_EQ(again.solutions.Size(), 1u);
}

TEST(FirstMoveDriverResults, AllSolutionsGatherEachMoveOnceInWorkerOrder) {
  // Every worker reports moves 0 and its own index: the union, each once.
  TSearchOverride search([](TFirstMoveWorker* w) -> uint8_t {
    w->m_vSolutions.Append(TableMove(w, 0));
    w->m_vSolutions.Append(TableMove(w, static_cast<size_t>(w->m_nIndex)));
    w->m_nResult = 1;
    return 1;
  });
  TDriverProblem d(KnownMates()[0].fen, 2, 3, SOLVE_MODE_ALL_SOLUTIONS);
  d.problem->m_nWorkersDone = 9;  // left from an earlier run
  EXPECT_EQ(d.Solve(), 1);
  EXPECT_EQ(d.problem->m_nWorkersDone.load(), 3);  // every worker counted itself
  TMoveList moves;
  BuildWhiteMoves(d.root, moves);
  ASSERT_EQ(d.solutions.Size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(IsSameSearchMove(d.solutions[i], moves[static_cast<int>(i)]));
}

TEST(FirstMoveDriverResults, AllSolutionsWithoutAnyIsZero) {
  TSearchOverride search([](TFirstMoveWorker* w) -> uint8_t { return w->m_nResult = 2, 0; });
  TDriverProblem d(KnownMates()[0].fen, 2, 3, SOLVE_MODE_ALL_SOLUTIONS);
  EXPECT_EQ(d.Solve(), 0);
  EXPECT_TRUE(d.solutions.Empty());
}

// ---- found solutions and the stop-on-n-solutions options ----

// A real all-solutions solve records every key it finds on the problem; a
// stop-on-n-solutions option ends it once n keys are recorded, and that stop
// stays after the driver (the solve reads as stopped, not as finished).
TEST(FirstMoveDriverResults, FoundSolutionsAreRecordedAndStopOptionsEndTheSolve) {
  const char* fen = "k7/8/1K6/8/8/8/8/2Q5 w";
  const std::vector<std::string>& keys = CachedOracleKeys(fen, 2);
  ASSERT_GE(keys.size(), 5u);
  struct Case {
    uint32_t option;
    size_t stopAt;  // 0: never
  };
  const Case cases[] = {{0, 0}, {OPT_STOPONDUAL, 2}, {OPT_STOPON3SOL, 3}, {OPT_STOPON4SOL, 4}};
  for (const Case& c : cases) {
    for (uint32_t threads : {1u, 4u}) {
      SCOPED_TRACE("option " + std::to_string(c.option) + " threads " + std::to_string(threads));
      TDriverProblem d(fen, 2, threads, SOLVE_MODE_ALL_SOLUTIONS);
      d.problem->m_nOptionFlags = c.option;
      EXPECT_EQ(d.Solve(), 1);
      std::vector<oracle::Move> recorded;
      for (const TChessMove& m : d.problem->m_vSolutions) recorded.push_back(sample_collection::ToOracle(m));
      const std::vector<std::string> texts = sample_collection::SortedTexts(recorded);
      for (const std::string& found : texts) EXPECT_NE(std::find(keys.begin(), keys.end(), found), keys.end());
      if (c.stopAt == 0) {
        EXPECT_EQ(texts, keys);  // every key recorded once
        EXPECT_EQ(d.problem->m_nSolveState.load(), SOLVE_RUN);
        EXPECT_EQ(d.SortedSolutionTexts(), keys);
        continue;
      }
      EXPECT_EQ(d.problem->m_nSolveState.load(), SOLVE_STOP);
      EXPECT_EQ(d.problem->m_nSolveStateThreadId.load(), kAllThreads);
      EXPECT_GE(texts.size(), c.stopAt);
      if (threads == 1) {
        // One worker stops at the n-th key: n recorded, n returned.
        EXPECT_EQ(texts.size(), c.stopAt);
        EXPECT_EQ(d.SortedSolutionTexts(), texts);
      }
      EXPECT_LT(d.solutions.Size(), keys.size());
    }
  }
}

// A stop that lands while the driver joins its workers (after the driver's
// own stop) is not taken back with the driver's stop: the user's Stop and a
// stop-on-n-solutions option stay in force.
TEST(FirstMoveDriverResults, AStopArrivingDuringTheJoinStays) {
  enum class TLate { None, UserStop, StopOption };
  struct Case {
    const char* name;
    uint8_t mode;
    TLate late;
    uint8_t stateAfter;
  };
  const Case cases[] = {
      {"first solution, nothing late", SOLVE_MODE_FIRST_SOLUTION, TLate::None, SOLVE_RUN},
      {"first solution, user's stop", SOLVE_MODE_FIRST_SOLUTION, TLate::UserStop, SOLVE_STOP},
      {"all solutions, user's stop", SOLVE_MODE_ALL_SOLUTIONS, TLate::UserStop, SOLVE_STOP},
      {"all solutions, stop option", SOLVE_MODE_ALL_SOLUTIONS, TLate::StopOption, SOLVE_STOP},
  };
  static TLate late;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    late = c.late;
    // Worker 0 mates with move 0 and closes every move; worker 1 waits for
    // the driver's stop, then the late stop comes in before it ends.
    TSearchOverride search([](TFirstMoveWorker* w) -> uint8_t {
      TProblem* problem = w->m_pPosition->m_pProblem;
      if (w->m_nIndex == 0) {
        {
          std::lock_guard<std::mutex> lock(w->m_pTable->m_mtx);
          for (TFirstMoveEntry& e : w->m_pTable->m_vMoves) e.m_nStatus = FIRST_MOVE_REFUTED;
        }
        w->m_vSolutions.Append(TableMove(w, 0));
        UpdateBestLineProgress(problem, TableMove(w, 0));
        w->m_nResult = 1;
        return 1;
      }
      WaitForStop(w);
      if (late == TLate::UserStop) {
        RequestUserStop(problem);
      } else if (late == TLate::StopOption) {
        UpdateBestLineProgress(problem, TableMove(w, 1));
      }
      w->m_nResult = 2;
      return 0;
    });
    TDriverProblem d(KnownMates()[0].fen, 2, 2, c.mode);
    d.problem->m_nOptionFlags = OPT_STOPONDUAL;
    d.Solve();
    EXPECT_EQ(d.problem->m_nSolveState.load(), c.stateAfter);
    EXPECT_EQ(d.problem->m_nSolveStateThreadId.load(), kAllThreads);
  }
}

// ---- the waits ----

TEST(FirstMoveDriverWaits, AllSolutionsEndWhenEveryMoveIsFinishedAndStopTheWorkers) {
  // The workers close every move, then keep running until they are stopped.
  TSearchOverride search([](TFirstMoveWorker* w) -> uint8_t {
    {
      std::lock_guard<std::mutex> lock(w->m_pTable->m_mtx);
      for (TFirstMoveEntry& e : w->m_pTable->m_vMoves) e.m_nStatus = FIRST_MOVE_REFUTED;
    }
    WaitForStop(w);
    w->m_nResult = 2;
    return 0;
  });
  TDriverProblem d(KnownMates()[0].fen, 2, 4, SOLVE_MODE_ALL_SOLUTIONS);
  const uint64_t start = platform::TickCountMs();
  EXPECT_EQ(d.Solve(), 0);
  EXPECT_LT(platform::TickCountMs() - start, kDeadlineMs / 2);
}

TEST(FirstMoveDriverWaits, TimeLimitStopsTheWorkers) {
  TSearchOverride search([](TFirstMoveWorker* w) -> uint8_t {
    WaitForStop(w);
    w->m_nResult = 2;
    return 0;
  });
  TTimeLimit limit(1);
  for (uint8_t mode : {SOLVE_MODE_FIRST_SOLUTION, SOLVE_MODE_ALL_SOLUTIONS}) {
    TDriverProblem d(KnownMates()[0].fen, 2, 4, mode);
    const uint64_t start = platform::TickCountMs();
    EXPECT_EQ(d.Solve(), 0);
    const uint64_t elapsed = platform::TickCountMs() - start;
    EXPECT_GE(elapsed, 1000u);
    EXPECT_LT(elapsed, kDeadlineMs / 2);
    EXPECT_EQ(d.problem->m_nSolveState.load(), SOLVE_STOP);  // a timed-out solve reads as stopped
  }
}

// Without a window every second prints the progress line; a window driver
// of a first-solution solve without a time limit prints none.
TEST(FirstMoveDriverWaits, ProgressLineOnlyWithoutWindowOrWithLimit) {
  TSearchOverride search([](TFirstMoveWorker* w) -> uint8_t {
    platform::SleepMs(1300);
    w->m_nResult = 2;
    return 0;
  });
  SolvingThreadSettings().SolvingProblemId = 77;
  SolvingThreadSettings().ProgressSeconds = 0;
  {
    TDriverProblem d(KnownMates()[0].fen, 2, 2, SOLVE_MODE_FIRST_SOLUTION);
    testing::internal::CaptureStderr();
    SolveWithThreadsPerFirstMoveInteractive(d.root, d.root->m_shLinePlies, &d.solutions, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("sec(s)"), std::string::npos);
  }
  {
    TDriverProblem d(KnownMates()[0].fen, 2, 2, SOLVE_MODE_FIRST_SOLUTION);
    testing::internal::CaptureStderr();
    SolveWithThreadsPerFirstMove(d.root, d.root->m_shLinePlies, &d.solutions, 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("77... 1 sec(s)...     \r"), std::string::npos);
  }
  SolvingThreadSettings().SolvingProblemId = 0;
  SolvingThreadSettings().ProgressSeconds = 0;
}

// ---- the worker thread procedure ----

// A stop this thread raised for itself is given back when it ends; any
// other state stays in force.
TEST(SolvingThreadProc, GivesBackOnlyItsOwnStop) {
  struct Case {
    uint8_t state;
    int32_t level;
    uint8_t stateAfter;
  };
  const Case cases[] = {
      {SOLVE_STOP, 3, SOLVE_RUN},            // its own stop
      {SOLVE_STOP, kAllThreads, SOLVE_STOP},  // a stop of the whole solve
      {SOLVE_STOP, 5, SOLVE_STOP},            // another thread's stop
      {SOLVE_PAUSE, kAllThreads, SOLVE_PAUSE},
      {SOLVE_BREAK, 3, SOLVE_BREAK},
  };
  static Case current;
  for (const Case& c : cases) {
    current = c;
    TSearchOverride search([](TFirstMoveWorker* w) -> uint8_t {
      StoreSchedulerState(w->m_pPosition->m_pProblem, current.state, current.level);
      w->m_pPosition->m_pSearchContext->m_State.p.m_bRaisedStop = 1;
      w->m_nResult = 2;
      return 0;
    });
    TDriverProblem d(KnownMates()[0].fen, 2, 2, SOLVE_MODE_ALL_SOLUTIONS);
    TFirstMoveWorker worker;
    CreateSearchBoardCopy(&worker, d.root);
    worker.m_pPosition->m_pSearchContext->m_State.p.m_nThreadId = 3;
    std::atomic<uint32_t> done{0};
    EXPECT_EQ(SolvingThreadProc(&worker, &done), 1u);
    EXPECT_EQ(done.load(), 1u);
    EXPECT_EQ(d.problem->m_nWorkersDone.load(), 1);
    EXPECT_EQ(d.problem->m_nSolveState.load(), c.stateAfter);
    EXPECT_EQ(worker.m_pPosition->m_pSearchContext->m_State.p.m_bRaisedStop, 0);
    EXPECT_EQ(d.problem->m_nThreadErrors.load(), 0u);
    FreeSearchBoardCopy(&worker);
  }
}

TEST(SolvingThreadProc, CopyHasItsOwnContextAndLog) {
  TDriverProblem d(KnownMates()[0].fen, 2, 2, SOLVE_MODE_ALL_SOLUTIONS);
  TFirstMoveWorker worker;
  CreateSearchBoardCopy(&worker, d.root);
  ASSERT_NE(worker.m_pPosition, nullptr);
  EXPECT_NE(worker.m_pPosition->m_pSearchContext, d.root->m_pSearchContext);
  EXPECT_EQ(std::memcmp(worker.m_pPosition->m_aBoard, d.root->m_aBoard, 64), 0);
  EXPECT_EQ(worker.m_pPosition->m_pSearchContext->m_State.p.m_pMovesLog, nullptr);
  EXPECT_EQ(worker.m_pPosition->m_pSearchContext->m_State.p.m_pOwnerPosition, worker.m_pPosition);
  FreeSearchBoardCopy(&worker);
  EXPECT_EQ(worker.m_pPosition, nullptr);
}

// ---- stop, pause and break in the middle of a real solve ----

// A mate in four (one key) searched without heuristics by several workers:
// long enough for a stop, pause or break to land in the middle.
const char* kLongSolve = "8/8/3QN3/8/2k5/8/8/K7 w";
constexpr int kLongSolveMoves = 4;

// Runs the driver on its own thread; the future gives its result.
std::future<int8_t> StartSolve(TDriverProblem& d) {
  return std::async(std::launch::async, [&d] { return d.Solve(); });
}

bool EndsInTime(std::future<int8_t>& solve) {
  return solve.wait_for(std::chrono::milliseconds(kDeadlineMs)) == std::future_status::ready;
}

TEST(FirstMoveDriverInterrupts, StopInTheMiddleEndsCleanly) {
  for (uint32_t threads : {2u, 4u}) {
    for (uint32_t delayMs : {0u, 5u, 30u, 100u}) {
      TDriverProblem d(kLongSolve, kLongSolveMoves, threads, SOLVE_MODE_ALL_SOLUTIONS);
      const std::vector<std::string>& keys = CachedOracleKeys(kLongSolve, kLongSolveMoves);
      std::future<int8_t> solve = StartSolve(d);
      platform::SleepMs(delayMs);
      RequestUserStop(d.problem.get());
      ASSERT_TRUE(EndsInTime(solve)) << "threads " << threads;
      solve.get();
      EXPECT_EQ(d.problem->m_nSolveState.load(), SOLVE_STOP);  // the user's stop is kept
      // Whatever was found before the stop is a real key.
      for (const std::string& found : d.SortedSolutionTexts())
        EXPECT_NE(std::find(keys.begin(), keys.end(), found), keys.end());
      EXPECT_EQ(d.problem->m_nThreadErrors.load(), 0u);
    }
  }
}

TEST(FirstMoveDriverInterrupts, PauseThenContinueGivesTheSameAnswer) {
  for (int repeat = 0; repeat < 3; ++repeat) {
    TDriverProblem d(kLongSolve, kLongSolveMoves, 4, SOLVE_MODE_ALL_SOLUTIONS);
    const std::vector<std::string>& keys = CachedOracleKeys(kLongSolve, kLongSolveMoves);
    std::future<int8_t> solve = StartSolve(d);
    platform::SleepMs(10);
    if (TrySetSchedulerState(d.problem.get(), SOLVE_PAUSE, kAllThreads)) {
      platform::SleepMs(200);
      TrySetSchedulerState(d.problem.get(), SOLVE_RUN, kAllThreads);
    }
    ASSERT_TRUE(EndsInTime(solve));
    EXPECT_EQ(solve.get(), 1);
    EXPECT_EQ(d.SortedSolutionTexts(), keys);
  }
}

TEST(FirstMoveDriverInterrupts, BreakOfOneWorkerGivesTheSameAnswer) {
  for (int32_t target : {0, 1}) {
    TDriverProblem d(kLongSolve, kLongSolveMoves, 4, SOLVE_MODE_ALL_SOLUTIONS);
    const std::vector<std::string>& keys = CachedOracleKeys(kLongSolve, kLongSolveMoves);
    std::future<int8_t> solve = StartSolve(d);
    platform::SleepMs(10);
    StoreSavedSchedulerState(d.problem.get(), SOLVE_RUN, kAllThreads);
    TrySetSchedulerState(d.problem.get(), SOLVE_BREAK, target);
    ASSERT_TRUE(EndsInTime(solve));
    EXPECT_EQ(solve.get(), 1);
    EXPECT_EQ(d.SortedSolutionTexts(), keys);
  }
}

}  // namespace
