// The level spawner with real workers: entry rules, a failed thread creation,
// the same answers with one thread and with two levels of four threads, and
// stop, pause and break in the middle of a multithreaded level.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/forcedmate/ffm_spawner_internal.h"
#include "engine/forcedmate/find_forced_mate.h"
#include "engine/position/search_context.h"
#include "engine/position/white_moves.h"
#include "engine/search/progress.h"
#include "engine/search/solve_state.h"
#include "engine/search/thread_slots.h"
#include "platform/thread.h"
#include "problems/problem.h"
#include "tests/position/test_boards.h"
#include "tests/support/oracle.h"

namespace {

std::atomic<int> g_droppedEntries{0};
void CountDroppedEntries(const TChessboard* key) {
  if (key != nullptr) g_droppedEntries.fetch_add(1);
}

// A node one full move after the line's start, in a first-move thread with
// id 0, `perLevel` threads per level and `levels` multithreaded levels.
struct TLevelFixture {
  TProblem problem{1u};
  ContextBoard board;

  TLevelFixture(const char* fen, uint16_t plies, uint8_t perLevel, uint8_t levels)
      : board(ContextBoardFromFen(fen, plies)) {
    board->m_pProblem = &problem;
    board->m_cPass = 2;
    board->Heur = 0;
    board->HeurParams = 0;
    board->m_shLinePlies = static_cast<uint16_t>(plies + 2);
    problem.m_shRepetitionStartPlies = board->m_shLinePlies;
    problem.m_nMultithreadingLevels = levels;
    Ctx().m_nWorkerCount = perLevel;
    Ctx().m_nThreadId = 0;
    g_droppedEntries = 0;
    SetProgressEntryDropCallback(&CountDroppedEntries);
  }
  ~TLevelFixture() { SetProgressEntryDropCallback(nullptr); }
  TChessboard* get() { return board.get(); }
  TSearchState::Plain& Ctx() { return board->m_pSearchContext->m_State.p; }
  TSearchResult Level(const TMoveList& moves, TFFMInstanceArgs args = {0, 255, 0, 1, 0, 9}) {
    return RunForcedMateLevel(get(), static_cast<uint8_t>(moves.Size()), moves.m_aMoves, kWorkerBound, args);
  }
  TMoveList WhiteMoves() {
    TMoveList moves;
    BuildWhiteMoves(get(), moves);
    return moves;
  }
};

constexpr const char* kRookRoller = "8/8/8/3k4/8/8/R7/1R4K1 w - - 0 1";

TEST(FFMSpawnerThreads, EntryRules) {
  TLevelFixture f(kRookRoller, 15, 4, 3);
  const TMoveList moves = f.WhiteMoves();
  ASSERT_GT(moves.Size(), 4);
  EXPECT_EQ(RunForcedMateLevel(f.get(), 0, moves.m_aMoves, kWorkerBound, {0, 255, 0, 1, 0, 9}), RESULT_NO_MATE);
  // A refused thread start shows whether the level was being built.
  const struct { uint8_t state; int32_t level; TSearchResult expected; } cases[] = {
      {SOLVE_STOP, -1, RESULT_NO_MATE},  // stop of every thread: nothing is built
      {SOLVE_STOP, 0, RESULT_NO_MATE},   // stop of this thread
      {SOLVE_STOP, 7, RESULT_LEVEL_NOT_BUILT},  // another thread's stop: built (and refused here)
      {SOLVE_PAUSE, -1, RESULT_LEVEL_NOT_BUILT},
  };
  for (const auto& c : cases) {
    StoreSchedulerState(&f.problem, c.state, c.level);
    platform::FailThreadStartAfterForTesting(0);
    EXPECT_EQ(f.Level(moves), c.expected) << int(c.state) << " " << c.level;
    platform::FailThreadStartAfterForTesting(-1);
  }
  StoreSchedulerState(&f.problem, SOLVE_RUN, -1);
  // Levels whose workers have no instance (pre-search and cut-evaluation depths) search in the node.
  EXPECT_EQ(f.Level(moves, {2, 1, 0, 1, 0, -11}), RESULT_LEVEL_NOT_BUILT);
  EXPECT_EQ(f.Level(moves, {3, 0, 0, 1, 0, 3}), RESULT_LEVEL_NOT_BUILT);
  EXPECT_EQ(g_droppedEntries.load(), 0);
}

TEST(FFMSpawnerThreads, FailedCreationCancelsTheStartedWorkersAndGives128) {
  TLevelFixture f(kRookRoller, 15, 4, 3);
  const TMoveList moves = f.WhiteMoves();
  const uint64_t nodesBefore = f.problem.m_nSearchNodes.load();
  platform::FailThreadStartAfterForTesting(2);  // the third worker cannot be created
  EXPECT_EQ(f.Level(moves), RESULT_LEVEL_NOT_BUILT);
  platform::FailThreadStartAfterForTesting(-1);
  EXPECT_EQ(f.problem.m_nSearchNodes.load(), nodesBefore);  // the first two never searched
  EXPECT_EQ(f.problem.m_nThreadErrors.load(), 0u);
  EXPECT_EQ(g_droppedEntries.load(), 0);
  // The node searches its candidates itself; the level works again afterwards.
  EXPECT_EQ(f.Level(moves), RESULT_MATE);
  EXPECT_EQ(g_droppedEntries.load(), 4);  // once per worker
}

// The instance with the hand-off at the node, single-threaded and with two
// levels of four threads.
// No quicker-mate probe, so the candidates reach the level.
TSearchResult SearchWithThreads(const char* fen, uint16_t plies, uint8_t perLevel, uint8_t levels, int* dropped) {
  TLevelFixture f(fen, plies, perLevel, levels);
  f.problem.m_shLFQMDepth = 0;
  const TSearchResult r = FindForcedMate<0, 255, 0, 1, 0, kFFMDepthFromProblem>(f.get(), 0x7ffe);
  if (dropped != nullptr) *dropped = g_droppedEntries.load();
  // Every stop a mate ending aimed at a worker was given back.
  EXPECT_EQ(ReadStateLocked(&f.problem).state, SOLVE_RUN);
  EXPECT_EQ(ReadStateLocked(&f.problem).level, -1);
  return r;
}

TEST(FFMSpawnerThreads, SameAnswersWithOneThreadAndTwoLevelsOfFour) {
  // expected -1: long rook checks without a known answer; only the agreement counts.
  const struct { const char* fen; int n; int expected; } cases[] = {
      {kRookRoller, 8, -1},
      {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", 8, -1},
      {"6k1/5ppp/8/8/8/8/8/R3R1K1 w - - 0 1", 8, RESULT_MATE},
      {"r1r4k/6pp/8/6N1/8/1Q6/8/6K1 w - - 0 1", 8, RESULT_MATE},
      {"8/8/8/3k4/8/8/8/1R4K1 w - - 0 1", 7, RESULT_NO_MATE},  // a lone rook cannot mate
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    const uint16_t plies = static_cast<uint16_t>(2 * c.n - 1);
    const TSearchResult single = SearchWithThreads(c.fen, plies, 1, 0, nullptr);
    if (c.expected >= 0) {
      EXPECT_EQ(single, c.expected);
    }
    for (int repeat = 0; repeat < 3; ++repeat) {
      int dropped = 0;
      EXPECT_EQ(SearchWithThreads(c.fen, plies, 4, 2, &dropped), single);
      EXPECT_GT(dropped, 0);  // a level ran
    }
  }
}

using namespace std::chrono_literals;

// Waits at most `limit` for `ready`; true when it came.
template <typename Ready>
bool WaitUntil(Ready ready, std::chrono::milliseconds limit = 60s) {
  const auto start = std::chrono::steady_clock::now();
  while (!ready()) {
    if (std::chrono::steady_clock::now() - start > limit) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// True once the problem's node count has stood still for `still` (every
// worker waits at a poll), watched for at most 20 seconds.
bool NodeCountStandsStill(const TProblem& problem, std::chrono::milliseconds still) {
  uint64_t last = problem.m_nSearchNodes.load();
  auto since = std::chrono::steady_clock::now();
  return WaitUntil([&] {
    const uint64_t now = problem.m_nSearchNodes.load();
    if (now != last) {
      last = now;
      since = std::chrono::steady_clock::now();
    }
    return std::chrono::steady_clock::now() - since >= still;
  }, 20s);
}

// A long search without a mate (checks of a lone queen) in a level of four
// threads, on a thread of its own. `interrupt` comes once every worker
// searches (none has ended, and with `counting` the workers have counted
// nodes); the level must then end within a minute, its workers with it.
template <typename Interrupt>
void InterruptLevel(Interrupt interrupt, TSearchResult* result, TLevelFixture& f, bool counting = true) {
  const TMoveList moves = f.WhiteMoves();
  const uint8_t threads = PlanLevel(f.get(), static_cast<uint8_t>(moves.Size()), moves.m_aMoves)->m_nThreads;
  ASSERT_GT(threads, 1);
  const TLevelEvents& events = LevelEvents();
  const uint64_t searching = events.m_nWorkersSearching.load();
  const uint64_t ended = events.m_nWorkersEnded.load();
  const uint64_t nodes = f.problem.m_nSearchNodes.load();
  std::atomic<bool> done{false};
  std::thread search([&] {
    *result = f.Level(moves);
    done = true;
  });
  const bool running =
      WaitUntil([&] { return events.m_nWorkersSearching.load() - searching >= threads; }) &&
      (!counting || WaitUntil([&] { return f.problem.m_nSearchNodes.load() > nodes; }));
  EXPECT_TRUE(running) << "the workers did not search";
  EXPECT_EQ(events.m_nWorkersEnded.load(), ended) << "a worker ended by itself";
  EXPECT_FALSE(done.load()) << "the level ended by itself";
  if (running)
    interrupt(f.problem, done);
  else
    SetStopStateForAll(&f.problem);
  const bool over = WaitUntil([&] { return done.load(); });
  EXPECT_TRUE(over) << "the level did not end";
  if (!over) SetStopStateForAll(&f.problem);
  search.join();
  EXPECT_EQ(events.m_nWorkersEnded.load() - ended, threads);
}

constexpr const char* kQueenChecks = "7k/5p1p/8/8/8/8/8/1Q4K1 w - - 0 1";

TEST(FFMSpawnerThreads, StopOfEveryThreadEndsTheLevel) {
  TLevelFixture f(kQueenChecks, 25, 4, 3);
  TSearchResult result = RESULT_NO_ENTRY;
  InterruptLevel([](TProblem& p, const std::atomic<bool>&) { SetStopStateForAll(&p); }, &result, f);
  EXPECT_EQ(result, RESULT_NO_MATE);
  EXPECT_EQ(ReadStateLocked(&f.problem).state, SOLVE_STOP);
  EXPECT_EQ(ReadStateLocked(&f.problem).level, -1);
}

TEST(FFMSpawnerThreads, StopOfTheSpawningThreadIsPassedDownAndAimedBack) {
  TLevelFixture f(kQueenChecks, 25, 4, 3);
  const uint64_t forwarded = LevelEvents().m_nStopsForwarded.load();
  const uint64_t endedByStop = LevelEvents().m_nLevelsEndedByOwnStop.load();
  TSearchResult result = RESULT_NO_ENTRY;
  InterruptLevel([](TProblem& p, const std::atomic<bool>&) { StoreSchedulerState(&p, SOLVE_STOP, 0); }, &result, f);
  EXPECT_EQ(result, RESULT_NO_MATE);
  EXPECT_EQ(LevelEvents().m_nLevelsEndedByOwnStop.load() - endedByStop, 1u);
  EXPECT_GE(LevelEvents().m_nStopsForwarded.load() - forwarded, 1u);  // aimed at a worker
  EXPECT_EQ(ReadStateLocked(&f.problem).state, SOLVE_STOP);
  EXPECT_EQ(ReadStateLocked(&f.problem).level, 0);
  EXPECT_EQ(g_droppedEntries.load(), 4);
}

// The workers stand still at their polls under the pause, and leave them for the stop.
TEST(FFMSpawnerThreads, PauseThenStopEndsTheLevel) {
  TLevelFixture f(kQueenChecks, 25, 4, 3);
  TSearchResult result = RESULT_NO_ENTRY;
  InterruptLevel(
      [](TProblem& p, const std::atomic<bool>& done) {
        StoreSchedulerState(&p, SOLVE_PAUSE, -1);
        EXPECT_TRUE(NodeCountStandsStill(p, 300ms)) << "the search went on under the pause";
        EXPECT_FALSE(done.load());
        SetStopStateForAll(&p);
      },
      &result, f);
  EXPECT_EQ(result, RESULT_NO_MATE);
}

// A worker takes the break (the saved run comes back) and the level searches
// on until the stop.
TEST(FFMSpawnerThreads, BreakThenStopEndsTheLevel) {
  TLevelFixture f(kQueenChecks, 25, 4, 3);
  TSearchResult result = RESULT_NO_ENTRY;
  InterruptLevel(
      [](TProblem& p, const std::atomic<bool>& done) {
        p.m_shPausePlies = 9;
        StoreSavedSchedulerState(&p, SOLVE_RUN, -1);
        StoreSchedulerState(&p, SOLVE_BREAK, -1);
        EXPECT_TRUE(WaitUntil([&] { return p.m_nSolveState.load() != SOLVE_BREAK; })) << "no worker took the break";
        EXPECT_EQ(ReadStateLocked(&p).state, SOLVE_RUN);
        const uint64_t nodes = p.m_nSearchNodes.load();
        EXPECT_TRUE(WaitUntil([&] { return p.m_nSearchNodes.load() > nodes; })) << "the search did not go on";
        EXPECT_FALSE(done.load());
        SetStopStateForAll(&p);
      },
      &result, f);
  EXPECT_NE(result, RESULT_MATE);
}

// A worker whose search raised a stop for its own id gives back only that stop.
TEST(FFMSpawnerThreads, WorkerClearsOnlyItsOwnRaisedStop) {
  const struct { uint8_t state; int32_t level; uint8_t afterState; int32_t afterLevel; } cases[] = {
      {SOLVE_STOP, 21, SOLVE_RUN, -1},    // its own stop: cleared
      {SOLVE_STOP, -1, SOLVE_STOP, -1},   // a stop of every thread stays
      {SOLVE_STOP, 30, SOLVE_STOP, 30},   // another thread's stop stays
      {SOLVE_PAUSE, -1, SOLVE_PAUSE, -1}, // a user's pause stays
  };
  for (const auto& c : cases) {
    TLevelFixture f("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1, 1, 0);
    TThreadSlotQueue queue;
    ResizeThreadSlots(queue, 1);
    TThreadSlot& slot = queue[0];
    slot.m_pRootCopy = CopyContextBoard(*f.get());
    slot.m_pNode = slot.m_pRootCopy.get();
    slot.m_pNode->m_pSearchContext->m_State.p.m_nThreadId = 21;
    slot.m_pNode->m_pSearchContext->m_State.p.m_bRaisedStop = 1;
    slot.m_byStage = 0, slot.VerifyHeuristics = 255, slot.m_shLookForQuickerMateDepth = 9;
    StoreSchedulerState(&f.problem, c.state, c.level);
    TThreadSlot* raw = &slot;
    slot.m_hThread = platform::Thread::Start([raw] { FindMateMultithreadingLevelThreadProcFFM(raw); });
    ASSERT_TRUE(slot.m_hThread.has_value());
    slot.m_chThreadState.exchange(SLOT_RUNNING);
    slot.m_hThread->Join();
    EXPECT_EQ(ReadStateLocked(&f.problem).state, c.afterState) << int(c.state) << " " << c.level;
    EXPECT_EQ(ReadStateLocked(&f.problem).level, c.afterLevel) << int(c.state) << " " << c.level;
    DestroyThreadSlots(queue);
  }
}

TEST(FFMSpawnerThreads, DeepLineRunsOnWorkerStacks) {
  // A line of 599 plies: workers get stacks sized for the deepest recursion.
  TLevelFixture f(kQueenChecks, 597, 4, 3);
  TSearchResult result = RESULT_NO_ENTRY;
  InterruptLevel([](TProblem& p, const std::atomic<bool>&) { SetStopStateForAll(&p); }, &result, f, false);
  EXPECT_EQ(result, RESULT_NO_MATE);
}

}  // namespace
