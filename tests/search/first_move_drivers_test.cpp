// The multithreaded first-move drivers: the thread-count request table, the
// worker count, the dealing of first moves to the workers and the combination
// of their results, checked against the mate oracle.
#include "engine/search/first_move_drivers.h"

#include <gtest/gtest.h>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/search/batch_solve.h"
#include "engine/search/search_lookups.h"
#include "engine/search/solving_thread.h"
#include "engine/search/thread_slots.h"
#include "tests/search/first_move_drivers_support.h"

using namespace driver_test_support;

namespace {

TEST(ComputeThreadCountRequest, Table) {
  struct Case {
    const char* name;
    TThreadCountInputs in;
    int expected;
  };
  const Case cases[] = {
      {"a: a few more moves than workers doubles them", {4, 7, 0, 0, 8}, 7},
      {"a: capped by twice the cores", {4, 8, 0, 0, 3}, 6},
      {"a: no change when twice the cores are no more than T", {8, 10, 0, 0, 4}, 0},
      {"a: a pawn ending asks for half as many again", {4, 8, 0, 0, 8, true}, 6},
      {"b: marked moves beyond T ask for them, at most 2T", {4, 20, 10, 0, 8}, 8},
      {"b: one heavy Black defender allows 3T", {4, 20, 10, 0, 8, false, true}, 10},
      {"b: threatening moves count two thirds beyond the marked", {4, 20, 2, 8, 8}, 6},
      {"b: threatening moves below the marked do not count", {4, 20, 5, 3, 8}, 5},
      {"b: never above 127", {100, 300, 200, 0, 8}, 127},
      {"c: many unmarked moves ask for half as many again", {4, 40, 0, 0, 8}, 6},
      {"c: not above 8T", {4, 32, 0, 0, 8}, 0},
      {"c: never above 127", {200, 2000, 0, 0, 8}, 127},
      {"as many moves as workers: no request", {4, 4, 0, 0, 8}, 0},
      {"marked moves within T: no request", {4, 20, 4, 0, 8}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ComputeThreadCountRequest(c.in), c.expected) << c.name;
}

TEST(GetProcessorCount, PhysicalNeverAboveLogicalAndCached) {
  const uint64_t logical = GetProcessorCount(true, false);
  const uint64_t physical = GetProcessorCount(false, true);
  EXPECT_GE(physical, 1u);
  EXPECT_LE(physical, logical);
  EXPECT_EQ(GetProcessorCount(true, true), logical);
}

// All solutions: every worker count finds exactly the oracle's keys, again and again.
TEST(FirstMoveDrivers, AllSolutionsMatchTheOracleForEveryWorkerCount) {
  for (const TKnownMate& mate : KnownMates()) {
    for (uint32_t threads : {1u, 2u, 4u, 7u}) {
      for (int repeat = 0; repeat < 3; ++repeat) {
        SCOPED_TRACE(std::string(mate.fen) + " threads " + std::to_string(threads));
        TDriverProblem d(mate.fen, mate.moves, threads, SOLVE_MODE_ALL_SOLUTIONS);
        const std::vector<std::string> keys = d.OracleKeys(mate.moves);
        EXPECT_EQ(d.Solve(), keys.empty() ? 0 : 1);
        EXPECT_EQ(d.SortedSolutionTexts(), keys);
        EXPECT_EQ(d.problem->m_nThreadErrors.load(), 0u);
      }
    }
  }
}

// First solution: one key of the oracle (result 0, the key in the vector), none without a mate.
TEST(FirstMoveDrivers, FirstSolutionGivesOneOracleKey) {
  for (const TKnownMate& mate : KnownMates()) {
    for (uint32_t threads : {1u, 3u, 8u}) {
      for (int repeat = 0; repeat < 3; ++repeat) {
        SCOPED_TRACE(std::string(mate.fen) + " threads " + std::to_string(threads));
        TDriverProblem d(mate.fen, mate.moves, threads, SOLVE_MODE_FIRST_SOLUTION);
        const std::vector<std::string> keys = d.OracleKeys(mate.moves);
        EXPECT_EQ(d.Solve(), 0);
        ASSERT_EQ(d.solutions.Size(), keys.empty() ? 0u : 1u);
        if (!keys.empty()) {
          EXPECT_NE(std::find(keys.begin(), keys.end(), d.SortedSolutionTexts()[0]), keys.end());
        }
        // The stop that ended the workers of a finished solve is taken back:
        // the caller does not read the solve as stopped.
        EXPECT_EQ(d.problem->m_nSolveState.load(), SOLVE_RUN);
      }
    }
  }
}

TEST(FirstMoveDrivers, AllFourDriversAgree) {
  using TDriver = int8_t (*)(TChessboard*, uint32_t, TMoveSequence*, uint8_t);
  const TDriver drivers[] = {SolveWithThreadsPerFirstMove, SolveWithThreadsPerFirstMoveInteractive,
                             SolveWithThreadsPerFirstMoveInteractiveWithMovesLog,
                             SolveWithThreadsPerFirstMoveWithMovesLog};
  const TKnownMate& mate = KnownMates()[0];
  for (TDriver driver : drivers) {
    TDriverProblem d(mate.fen, mate.moves, 3, SOLVE_MODE_ALL_SOLUTIONS);
    EXPECT_EQ(driver(d.root, d.root->m_shLinePlies, &d.solutions, 0), 1);
    EXPECT_EQ(d.SortedSolutionTexts(), d.OracleKeys(mate.moves));
  }
  // The batch solve's form over a plain vector: moves already in it stay once.
  TDriverProblem d(mate.fen, mate.moves, 3, SOLVE_MODE_ALL_SOLUTIONS);
  ASSERT_EQ(SolveWithThreadsPerFirstMove(d.root, d.root->m_shLinePlies, &d.solutions, 0), 1);
  std::vector<TChessMove> found = d.solutions.m_vMoves;
  EXPECT_EQ(SolveWithThreadsPerFirstMove(d.root, d.root->m_shLinePlies, &found, false), 1);
  EXPECT_EQ(found.size(), d.solutions.Size());
}

TEST(FirstMoveDrivers, WorkerCountIsCutTo64) {
  const TKnownMate& mate = KnownMates()[1];
  TDriverProblem d(mate.fen, mate.moves, 100, SOLVE_MODE_ALL_SOLUTIONS);
  EXPECT_EQ(d.Solve(), 1);
  EXPECT_EQ(static_cast<TMultithreadedRootChessboard*>(d.root)->m_nThreads, 64);
  EXPECT_EQ(d.SortedSolutionTexts(), d.OracleKeys(mate.moves));
}

TEST(FirstMoveDrivers, StopGivenBeforeTheStartIsKeptAndNoThreadStarts) {
  TDriverProblem d(KnownMates()[0].fen, 2, 4, SOLVE_MODE_ALL_SOLUTIONS);
  SetStopStateForAll(d.problem.get());
  static std::atomic<int> calls;
  calls = 0;
  SetFirstMoveSearchOverride([](TFirstMoveWorker* w) -> uint8_t { return ++calls, w->m_nResult = 2, 0; });
  EXPECT_EQ(d.Solve(), 0);
  SetFirstMoveSearchOverride(nullptr);
  EXPECT_EQ(calls.load(), 0);
  EXPECT_TRUE(d.solutions.Empty());
  EXPECT_EQ(d.problem->m_nSolveState.load(), SOLVE_STOP);
}

TEST(FirstMoveDrivers, MissingRequiredHeuristicReturns127) {
  TDriverProblem d(KnownMates()[0].fen, 2, 4, SOLVE_MODE_ALL_SOLUTIONS);
  d.problem->m_uRequiredHeuristics = SH_FINDFORCEDMATE;
  EXPECT_EQ(d.Solve(), DRIVER_HEURISTIC_MISSING);
  EXPECT_TRUE(d.solutions.Empty());
}

// Long solves (more than 13 plies) may first ask for another thread count,
// once per problem and only when allowed; no thread starts then.
TEST(FirstMoveDrivers, AsksForThreadsBeforeStarting) {
  struct Case {
    const char* fen;
    int expected;
  };
  const uint64_t cores = GetProcessorCount(false, true);
  // Seven first moves for four workers: min(2T, n, 2 cores); forty with no
  // marked move: T + T/2.
  const Case cases[] = {{"k7/8/8/8/8/8/6N1/K7 w", -static_cast<int>(std::min<uint64_t>({8, 7, 2 * cores}))},
                        {"k7/8/8/8/3Q4/8/8/KR3B2 w", -6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    TDriverProblem d(c.fen, 8, 4, SOLVE_MODE_FIRST_SOLUTION);
    if (c.expected == -6) ASSERT_GT(oracle::LegalMoves(sample_collection::ToOracle(*d.root)).size(), 32u);
    else ASSERT_EQ(oracle::LegalMoves(sample_collection::ToOracle(*d.root)).size(), 7u);
    SetFirstMoveSearchOverride([](TFirstMoveWorker* w) -> uint8_t { return w->m_nResult = 2, 0; });
    EXPECT_EQ(d.Solve(1), c.expected);
    EXPECT_EQ(d.problem->m_bThreadsChangeRequested, 1);
    // Asked once: a second request is not made.
    EXPECT_GE(d.Solve(1), 0);
    SetFirstMoveSearchOverride(nullptr);
  }
}

// A worker that ends by an exception counts as a thread error of the solve:
// its result stays 0, nothing escapes the thread, the solve still ends.
TEST(FirstMoveDrivers, WorkerExceptionsAreRecordedNotRefutations) {
  for (uint8_t mode : {SOLVE_MODE_FIRST_SOLUTION, SOLVE_MODE_ALL_SOLUTIONS}) {
    TDriverProblem d(KnownMates()[0].fen, 2, 4, mode);
    SetFirstMoveSearchOverride([](TFirstMoveWorker*) -> uint8_t { throw std::bad_alloc(); });
    EXPECT_EQ(d.Solve(), 0);
    SetFirstMoveSearchOverride(nullptr);
    EXPECT_TRUE(d.solutions.Empty());
    EXPECT_EQ(d.problem->m_nThreadErrors.load(), 4u);
    EXPECT_TRUE(ReportThreadErrors(d.problem.get()));  // "A thread has completed with error."
  }
}

// Workers whose thread cannot be created are left out: the threads that
// started still search every first move. With none at all the driver
// throws "Out of memory." and leaves nothing running.
TEST(FirstMoveDrivers, FailedThreadCreationIsChecked) {
  const TKnownMate& mate = KnownMates()[4];
  for (int started : {1, 2}) {
    SetWorkerThreadStartLimit(started);
    TDriverProblem d(mate.fen, mate.moves, 4, SOLVE_MODE_ALL_SOLUTIONS);
    EXPECT_EQ(d.Solve(), 1);
    SetWorkerThreadStartLimit(-1);
    EXPECT_EQ(d.SortedSolutionTexts(), CachedOracleKeys(mate.fen, mate.moves));
  }
  SetWorkerThreadStartLimit(0);
  TDriverProblem d(mate.fen, mate.moves, 4, SOLVE_MODE_ALL_SOLUTIONS);
  try {
    d.Solve();
    ADD_FAILURE() << "no exception";
  } catch (const SolverError& e) {
    EXPECT_STREQ(e.what(), "Out of memory.");
  }
  SetWorkerThreadStartLimit(-1);
}

TChessMove NthMove(int i) {
  TChessMove move;
  move.From = static_cast<uint8_t>(i / 64);
  move.To = static_cast<uint8_t>(i % 64);
  return move;
}

// Each found move is recorded once; a stop-on-n-solutions option stops the
// whole solve as soon as the n-th distinct move is recorded, and not before.
TEST(UpdateBestLineProgress, RecordsEachMoveOnceAndStopOptionsAct) {
  struct Case {
    const char* name;
    uint32_t options;
    size_t stopAt;  // 0: never
  };
  const Case cases[] = {{"no option", 0, 0},
                        {"STOPONDUAL", OPT_STOPONDUAL, 2},
                        {"STOPON3SOL", OPT_STOPON3SOL, 3},
                        {"STOPON4SOL", OPT_STOPON4SOL, 4},
                        {"the first option that holds", OPT_STOPON3SOL | OPT_STOPON4SOL, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TProblem problem(1u);
    problem.m_nOptionFlags = c.options;
    for (size_t n = 1; n <= 5; ++n) {
      UpdateBestLineProgress(&problem, NthMove(static_cast<int>(n)));
      TChessMove again = NthMove(static_cast<int>(n));
      again.Flag = 0x55;  // the score does not make it another move
      UpdateBestLineProgress(&problem, again);
      ASSERT_EQ(problem.m_vSolutions.Size(), n);
      const bool stopped = c.stopAt != 0 && n >= c.stopAt;
      EXPECT_EQ(problem.m_nSolveState.load(), stopped ? SOLVE_STOP : SOLVE_RUN) << n << " solutions";
      if (stopped) {
        EXPECT_EQ(problem.m_nSolveStateThreadId.load(), kAllThreads);
      }
    }
    EXPECT_EQ(problem.m_bSolveStateSpin.load(), 0);
  }
}

// A solve that holds a shared solution slot publishes every distinct move
// there in the order found; a full slot takes no more and keeps what it has.
TEST(UpdateBestLineProgress, PublishesInTheSolutionSlot) {
  TProblem problem(1u);
  AcquireSolutionSlot(&problem);
  ASSERT_NE(problem.m_pSolutionSlot, nullptr);
  TSolutionSlot* slot = problem.m_pSolutionSlot;
  for (int i = 0; i < 3; ++i) UpdateBestLineProgress(&problem, NthMove(i + 1));
  UpdateBestLineProgress(&problem, NthMove(2));
  ASSERT_EQ(slot->m_nPublished.load(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(IsSameSearchMove(slot->m_aMoves[i], NthMove(i + 1)));
  for (int i = 3; i < kMaxMoves; ++i) UpdateBestLineProgress(&problem, NthMove(i + 1));
  EXPECT_EQ(problem.m_vSolutions.Size(), static_cast<size_t>(kMaxMoves));
  EXPECT_EQ(slot->m_nPublished.load(), kSolutionSlotMoves);
  EXPECT_EQ(slot->m_nReservation.load(), kSolutionSlotMoves);
  EXPECT_TRUE(IsSameSearchMove(slot->m_aMoves[0], NthMove(1)));  // not overwritten by a wrap
  ReleaseSolutionSlot(&problem);
}

}  // namespace
