#include <gtest/gtest.h>

#include "engine/search/scheduler.h"
#include "problems/problem.h"
#include "tests/position/test_boards.h"

class CSchedulerTestAccess {
 public:
  static void SetRunning(CScheduler& s, std::initializer_list<int> slots) {
    for (int k : slots) s.m_slots[k].notStarted.store(0);
    s.m_byRunning.store(static_cast<uint8_t>(slots.size()));
    s.m_byMoveCount = 8;
  }
  static void SetCredit(CScheduler& s, int k, uint32_t credit) { s.m_slots[k].credit.store(credit); }
  static void SetPreferred(CScheduler& s, uint8_t n) { s.m_byPreferred = n; }
  static void Suspend(CScheduler& s, uint64_t at) {
    s.m_suspendTimes = {at, at - 1, at - 2, at - 3, at - 4, at - 5, at - 6, at - 7};
  }
  static void Resume(CScheduler& s, uint64_t at) {
    std::copy_backward(s.m_resumeTimes.begin(), s.m_resumeTimes.end() - 1, s.m_resumeTimes.end());
    s.m_resumeTimes[0] = at;
  }
  static void Finish(CScheduler& s, int k) { s.m_slots[k].finished.store(1); }
  static void Queue(CScheduler& s, uint8_t k) { s.m_queuedSlots.insert(k); }
};

namespace {

uint64_t g_now = 100000;
uint64_t TestClock() { return g_now; }

// A node `played` plies below the root with ML 2 and SL 6.
struct TSchedulerFixture {
  TProblem problem{1u};
  ContextBoard board = ContextBoardFromFen("6k1/5ppp/8/8/8/8/8/R5K1 w - -", 21);
  explicit TSchedulerFixture(int played) {
    SetSchedulerClock(&TestClock);
    problem.m_nMultithreadingLevels = 2;
    problem.m_nSchedulerLevels = 6;
    board->m_pProblem = &problem;
    board->m_shLinePlies = static_cast<uint16_t>(21 + played);
  }
  ~TSchedulerFixture() { SetSchedulerClock(nullptr); }
};

using Access = CSchedulerTestAccess;

TEST(Scheduler, InLevelsFromFourToFourteenPliesPlayed) {
  const struct { int played; bool in; } cases[] = {{2, false}, {4, true}, {10, true}, {14, true}, {16, false}};
  for (const auto& c : cases) {
    TSchedulerFixture f(c.played);
    CScheduler s(f.board.get(), nullptr);
    EXPECT_EQ(s.m_bInLevels, c.in) << c.played;
  }
}

TEST(Scheduler, QuantumTable) {
  struct Case { int played; uint8_t preferred; int slot; int code; };
  // p = 14 is the deepest level (d 0), p = 12 the one above (d 1).
  const Case cases[] = {{14, 0, 0, 3}, {14, 0, 1, -1}, {14, 2, 1, 1}, {12, 0, 1, 0}, {12, 2, 1, 2}};
  for (const Case& c : cases) {
    TSchedulerFixture f(c.played);
    CScheduler s(f.board.get(), nullptr, c.preferred);
    Access::SetRunning(s, {0, 1});
    EXPECT_EQ(s.ComputeQuantum(static_cast<uint8_t>(c.slot)), c.code) << c.played << " " << c.slot;
  }
  EXPECT_EQ(CScheduler::QuantumMs(3), 3000u);
  EXPECT_EQ(CScheduler::QuantumCredit(3), 30u);
  EXPECT_EQ(CScheduler::QuantumMs(0), 300u);
  EXPECT_EQ(CScheduler::QuantumCredit(0), 3u);
  EXPECT_EQ(CScheduler::QuantumMs(-1), 100u);
  EXPECT_EQ(CScheduler::QuantumCredit(-1), 1u);
}

TEST(Scheduler, PickNextSlotByCredit) {
  const struct { uint32_t c0, c1, c2; int expected; } cases[] = {{100, 15, 5, 1}, {40, 15, 5, 0}};
  for (const auto& c : cases) {
    TSchedulerFixture f(14);
    CScheduler s(f.board.get(), nullptr);
    Access::SetRunning(s, {0, 1, 2});
    Access::SetCredit(s, 0, c.c0), Access::SetCredit(s, 1, c.c1), Access::SetCredit(s, 2, c.c2);
    EXPECT_EQ(s.PickNextSlot(false), c.expected);
  }
}

TEST(Scheduler, PickNextSlotPrefersFinishedThenNewMoves) {
  TSchedulerFixture f(14);  // q = 3
  CScheduler s(f.board.get(), nullptr);
  Access::SetRunning(s, {0, 1, 2});
  for (int k = 0; k < 3; ++k) Access::SetCredit(s, k, 30);
  EXPECT_EQ(s.PickNextSlot(true), -1);
  Access::SetCredit(s, 2, 29);
  EXPECT_EQ(s.PickNextSlot(true), 0);
  Access::Finish(s, 2);
  Access::Queue(s, 2);
  EXPECT_EQ(s.PickNextSlot(true), 2);
}

TEST(Scheduler, RunTimeCreditsOnlyRunningIntervals) {
  TSchedulerFixture f(14);
  CScheduler s(f.board.get(), nullptr);
  g_now = 100000 + 1000;
  EXPECT_EQ(s.GetRunTimeSince(100100, 900, false), 900u);  // never suspended
  EXPECT_EQ(s.GetRunTimeSince(100100, 900, true), 0u);
  Access::Suspend(s, 100400);  // suspended 300 ms after the start, not resumed
  EXPECT_EQ(s.GetRunTimeSince(100100, 900, false), 300u);
  Access::Resume(s, 100700);  // resumed at 700: runs [100, 400] and [700, 1000]
  EXPECT_EQ(s.GetRunTimeSince(100100, 900, false), 600u);
}

TEST(Scheduler, LowerThreadPriorityTwiceFromBelowNormalIsIdle) {
  EXPECT_EQ(LowerThreadPriority(LowerThreadPriority(-1)), -15);
  EXPECT_EQ(LowerThreadPriority(15), 2);
  EXPECT_EQ(LowerThreadPriority(-15), -15);
  EXPECT_EQ(LowerThreadPriority(7), 7);
}

TEST(Scheduler, StartWorkerRefusesAtTheWorkerCap) {
  TSchedulerFixture f(14);
  CScheduler s(f.board.get(), nullptr);
  const uint32_t cap = SchedulerWorkersMax();
  SetSchedulerWorkersMax(0);
  EXPECT_EQ(s.StartWorker(f.board.get(), 0), nullptr);
  SetSchedulerWorkersMax(cap);
}

}  // namespace
