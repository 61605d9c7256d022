// Arithmetic of the forced-mate level spawner: thread counts, worker ids,
// dealing of candidates, folding of results, worker stacks, and the solve
// state writes of the mate and stop endings.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "engine/forcedmate/ffm_spawner_internal.h"
#include "engine/search/solve_state.h"
#include "problems/problem.h"

namespace {

TEST(FFMLevelArithmetic, ThreadCountRule) {
  const struct { uint8_t count, perLevel; uint32_t previous; uint8_t threads; } cases[] = {
      {1, 8, 0, 1},      // one candidate: one worker
      {3, 4, 0, 3},      // fewer candidates than threads
      {100, 8, 0, 8},    {5, 8, 0, 5},
      {100, 100, 0, 64}, {100, 80, 0, 64},  // never more than 64
      {20, 8, 3, 3},     // a previous thread count between 2 and T-1 lowers T
      {10, 6, 3, 3},     {100, 8, 4, 4},
      {2, 6, 3, 2},      // previous count not below T: unchanged
      {100, 8, 1, 8},    {100, 8, 8, 8},    {100, 8, 9, 8},
      {5, 0, 0, 1},      // threads per level 0 counts as 1
  };
  for (const auto& c : cases)
    EXPECT_EQ(LevelThreadCount(c.count, c.perLevel, c.previous), c.threads)
        << int(c.count) << " " << int(c.perLevel) << " " << c.previous;
}

TEST(FFMLevelArithmetic, IdRadixFollowsThePreviousCount) {
  EXPECT_EQ(LevelIdRadix(8, 3), 3u);
  EXPECT_EQ(LevelIdRadix(6, 3), 3u);
  EXPECT_EQ(LevelIdRadix(8, 0), 8u);
  EXPECT_EQ(LevelIdRadix(8, 1), 8u);
  EXPECT_EQ(LevelIdRadix(4, 8), 4u);
}

TEST(FFMLevelArithmetic, WorkerIdTable) {
  const struct { int32_t own; uint8_t perLevel; uint32_t radix; int moves; uint8_t threads; int32_t first; } cases[] = {
      {2, 4, 4, 1, 4, 12},    // M = M' = 4, own id 2: ids 12..15
      {2, 4, 4, 0, 4, 12},    // the line's start counts as the first level
      {13, 4, 4, 2, 4, 56},   // below worker 13 one level deeper: 20 + (13 - 4) * 4 = 56..59
      {5, 4, 4, 2, 4, 24},    // 20 + (5 - 4) * 4
      {3, 8, 8, 1, 8, 32},    // c = d = 8
      {32, 8, 8, 2, 8, 264},  // (32 - 8) * 8 + 72
      {0, 8, 3, 1, 3, 8},     // radix lowered to the previous count
      {0, 1, 1, 1, 1, 1},     // single thread per level
  };
  for (const auto& c : cases) {
    const auto first = LevelFirstWorkerId(c.own, c.perLevel, c.radix, c.moves, c.threads);
    ASSERT_TRUE(first.has_value()) << c.own << " " << c.moves;
    EXPECT_EQ(*first, c.first) << c.own << " " << c.moves;
  }
}

TEST(FFMLevelArithmetic, IdsThatWouldWrapOrCollideRefuseTheLevel) {
  // 64 threads per level: the numbering passes 32 bits after a few levels.
  EXPECT_FALSE(LevelFirstWorkerId(40000000, 64, 64, 5, 64).has_value());  // 1142440000 + (own - 17576000) * 64
  EXPECT_TRUE(LevelFirstWorkerId(20000000, 64, 64, 5, 64).has_value());
  EXPECT_FALSE(LevelFirstWorkerId(0, 64, 64, 7, 64).has_value());
  EXPECT_TRUE(LevelFirstWorkerId(64, 64, 64, 2, 64).has_value());
  // Right at the top: the last id may be INT32_MAX, not one more.
  EXPECT_EQ(LevelFirstWorkerId(INT32_MAX - 1, 1, 1, 1, 1), INT32_MAX);
  EXPECT_FALSE(LevelFirstWorkerId(INT32_MAX - 1, 1, 1, 1, 2).has_value());
  EXPECT_FALSE(LevelFirstWorkerId(INT32_MAX, 4, 4, 1, 1).has_value());
  // Ids below zero (-1 names every thread) are never handed out.
  EXPECT_FALSE(LevelFirstWorkerId(-5, 4, 4, 1, 4).has_value());
  EXPECT_FALSE(LevelFirstWorkerId(INT32_MIN, 4, 4, 2, 4).has_value());
}

TEST(FFMLevelArithmetic, IdsOfNeighbouringLevelsNeverMeet) {
  // Two levels of 4 × 4 threads: every id is unique and none is a first-level id.
  std::set<int32_t> ids;
  for (int32_t own = 0; own < 4; ++own) {
    const int32_t first = *LevelFirstWorkerId(own, 4, 4, 1, 4);
    for (int t = 0; t < 4; ++t) {
      const int32_t worker = first + t;
      EXPECT_TRUE(ids.insert(worker).second) << worker;
      const int32_t deeper = *LevelFirstWorkerId(worker, 4, 4, 2, 4);
      for (int u = 0; u < 4; ++u) EXPECT_TRUE(ids.insert(deeper + u).second) << deeper + u;
    }
  }
  EXPECT_GE(*ids.begin(), 4);
}

std::vector<TChessMove> NumberedMoves(int count) {
  std::vector<TChessMove> moves;
  for (int i = 0; i < count; ++i)
    moves.push_back(TChessMove{static_cast<uint8_t>(i % 64), static_cast<uint8_t>(i / 64), 0, 0});
  return moves;
}

int MoveNumber(const TChessMove& m) { return m.From + 64 * m.To; }

TEST(FFMLevelArithmetic, DealingTenOverFour) {
  const auto moves = NumberedMoves(10);
  TDealtMoves dealt;
  DealMoves(moves.data(), 10, 4, dealt);
  EXPECT_EQ(dealt.per, 3);
  EXPECT_EQ(dealt.table.size(), 12u);
  const std::vector<std::vector<int>> expected = {{0, 4, 8}, {1, 5, 9}, {2, 6}, {3, 7}};
  for (uint8_t t = 0; t < 4; ++t) {
    ASSERT_EQ(dealt.counts[t], expected[t].size());
    for (size_t k = 0; k < expected[t].size(); ++k) EXPECT_EQ(MoveNumber(dealt.Slice(t)[k]), expected[t][k]);
  }
}

TEST(FFMLevelArithmetic, DealingFitsTheTableForEveryCount) {
  // 255 moves over 63 threads need 315 places: more than a fixed 248.
  for (int count : {1, 3, 100, 189, 190, 250, 255})
    for (int threads = 1; threads <= 64 && threads <= count; ++threads) {
      const auto moves = NumberedMoves(count);
      TDealtMoves dealt;
      DealMoves(moves.data(), static_cast<uint8_t>(count), static_cast<uint8_t>(threads), dealt);
      ASSERT_EQ(dealt.table.size(), static_cast<size_t>(threads) * dealt.per);
      std::set<int> seen;
      for (int t = 0; t < threads; ++t)
        for (int k = 0; k < dealt.counts[t]; ++k) seen.insert(MoveNumber(dealt.Slice(static_cast<uint8_t>(t))[k]));
      EXPECT_EQ(seen.size(), static_cast<size_t>(count)) << count << " over " << threads;
    }
}

TEST(FFMLevelArithmetic, ResultFolding) {
  const struct { std::vector<TSearchResult> results; std::vector<uint16_t> marks; TSearchResult folded; uint16_t mark; } cases[] = {
      {{0, 0, 0}, {0, 0, 0}, 0, 0},
      {{0, 255, 252}, {0, 0, 0}, 252, 0},
      {{255, 0}, {0, 0}, 255, 0},
      {{0, 1, 0}, {0, 0, 0}, 1, 0},
      {{255, 252, 1}, {0, 0, 0}, 1, 0},      // any 1 is a mate
      {{0, 253, 252}, {0, 5, 0}, 252, 5},    // 252 below 253: no depth word used
      {{0, 253, 253}, {0, 7, 9}, 253, 9},    // 253 keeps the deepest word
      {{128, 0}, {0, 0}, 128, 0},            // 128 is a signed -128, never a mate
  };
  for (const auto& c : cases) {
    TLevelFold fold;
    for (size_t i = 0; i < c.results.size(); ++i) fold.Add(c.results[i], c.marks[i]);
    EXPECT_EQ(fold.Result(), c.folded);
    if (c.folded == RESULT_REPETITION) {
      EXPECT_EQ(fold.m_shDepthMark, c.mark);
    }
  }
}

TEST(FFMLevelArithmetic, OnlyWorkerArgumentsTheDispatchKnowsBuildALevel) {
  EXPECT_TRUE(IsDispatchableInstance({0, 255, 1, 1, 1, 9}));
  EXPECT_TRUE(IsDispatchableInstance({9, 1, 0, 0, 0, 11}));
  EXPECT_TRUE(IsDispatchableInstance({2, 0, 0, 1, 0, 0x7fff}));
  EXPECT_FALSE(IsDispatchableInstance({3, 0, 0, 1, 0, 3}));     // heuristic-cut levels
  EXPECT_FALSE(IsDispatchableInstance({0, 0, 0, 1, 1, 0}));
  EXPECT_FALSE(IsDispatchableInstance({2, 1, 0, 1, 0, -11}));   // pre-search levels
  EXPECT_FALSE(IsDispatchableInstance({2, 1, 0, 1, 0, -32767}));
  EXPECT_FALSE(IsDispatchableInstance({10, 255, 0, 1, 0, 9}));
  EXPECT_FALSE(IsDispatchableInstance({0, 2, 0, 1, 0, 9}));
}

TEST(FFMLevelArithmetic, WorkerStacksNeverBelowTheFloor) {
  size_t last = 0;
  for (uint16_t plies : {0, 1, 17, 511, 512, 599, 1000, 65535}) {
    const size_t bytes = WorkerStackBytes(plies);
    EXPECT_GE(bytes, std::max<size_t>(1u << 20, static_cast<size_t>(plies) * 2048));
    EXPECT_GE(bytes, last);
    last = bytes;
  }
  EXPECT_GE(WorkerStackBytes(17), 8u << 20);
}

// ---- state writes of the mate and stop endings ----

struct TStateFixture {
  TProblem problem{1u};
  void Set(uint8_t state, int32_t level) { StoreSchedulerState(&problem, state, level); }
  TStatePair Get() const { return ReadStateLocked(&problem); }
};

bool operator==(const TStatePair& a, const TStatePair& b) { return a.state == b.state && a.level == b.level; }

TEST(FFMLevelState, MateStopPutsBackWhatWasInForce) {
  const TStatePair inForce[] = {{SOLVE_RUN, -1}, {SOLVE_PAUSE, -1}, {SOLVE_PAUSE, 3}, {SOLVE_BREAK, -1}, {SOLVE_BREAK, 12}};
  for (const TStatePair& before : inForce) {
    TStateFixture f;
    f.Set(before.state, before.level);
    TStatePair saved;
    ASSERT_EQ(AimMateStop(&f.problem, 57, saved), TAim::Aimed);
    EXPECT_TRUE(f.Get() == (TStatePair{SOLVE_STOP, 57}));
    ReleaseMateStop(&f.problem, 57, saved);
    EXPECT_TRUE(f.Get() == before) << int(before.state) << " " << before.level;
  }
}

TEST(FFMLevelState, MateStopNeverOverwritesAStopOrALaterRequest) {
  TStateFixture f;
  TStatePair saved;
  f.Set(SOLVE_STOP, -1);
  EXPECT_EQ(AimMateStop(&f.problem, 57, saved), TAim::StopOfAll);
  EXPECT_TRUE(f.Get() == (TStatePair{SOLVE_STOP, -1}));
  f.Set(SOLVE_STOP, 12);  // another thread's targeted stop
  EXPECT_EQ(AimMateStop(&f.problem, 57, saved), TAim::Busy);
  EXPECT_TRUE(f.Get() == (TStatePair{SOLVE_STOP, 12}));
  // A request that replaced the mate stop survives its release.
  f.Set(SOLVE_RUN, -1);
  ASSERT_EQ(AimMateStop(&f.problem, 57, saved), TAim::Aimed);
  f.Set(SOLVE_STOP, -1);
  ReleaseMateStop(&f.problem, 57, saved);
  EXPECT_TRUE(f.Get() == (TStatePair{SOLVE_STOP, -1}));
  f.Set(SOLVE_PAUSE, -1);
  ASSERT_EQ(AimMateStop(&f.problem, 57, saved), TAim::Aimed);
  f.Set(SOLVE_PAUSE, 4);
  ReleaseMateStop(&f.problem, 57, saved);
  EXPECT_TRUE(f.Get() == (TStatePair{SOLVE_PAUSE, 4}));
}

TEST(FFMLevelState, ReAimingKeepsTheFirstSavedPair) {
  // A worker's own level moves the stop on and back; the pause saved first is what comes back.
  TStateFixture f;
  f.Set(SOLVE_PAUSE, -1);
  TStatePair saved;
  ASSERT_EQ(AimMateStop(&f.problem, 57, saved), TAim::Aimed);
  f.Set(SOLVE_STOP, 300);
  EXPECT_EQ(AimMateStop(&f.problem, 57, saved), TAim::Busy);
  f.Set(SOLVE_STOP, 57);
  ASSERT_EQ(AimMateStop(&f.problem, 57, saved), TAim::Aimed);
  ReleaseMateStop(&f.problem, 57, saved);
  EXPECT_TRUE(f.Get() == (TStatePair{SOLVE_PAUSE, -1}));
}

TEST(FFMLevelState, StopForwardingTable) {
  TStateFixture f;
  f.Set(SOLVE_STOP, 2);  // aimed at the spawning thread 2
  EXPECT_EQ(ForwardStop(&f.problem, 2, 12), TAim::Aimed);
  EXPECT_TRUE(f.Get() == (TStatePair{SOLVE_STOP, 12}));
  EXPECT_EQ(ForwardStop(&f.problem, 12, 13), TAim::Aimed);
  AimStopBack(&f.problem, 13, 2);
  EXPECT_TRUE(f.Get() == (TStatePair{SOLVE_STOP, 2}));
  f.Set(SOLVE_PAUSE, -1);  // a user's pause is not overwritten
  EXPECT_EQ(ForwardStop(&f.problem, 2, 12), TAim::Busy);
  AimStopBack(&f.problem, 12, 2);
  EXPECT_TRUE(f.Get() == (TStatePair{SOLVE_PAUSE, -1}));
  f.Set(SOLVE_STOP, 40);  // another thread's stop
  EXPECT_EQ(ForwardStop(&f.problem, 2, 12), TAim::Busy);
  f.Set(SOLVE_STOP, -1);
  EXPECT_EQ(ForwardStop(&f.problem, 2, 12), TAim::StopOfAll);
  AimStopBack(&f.problem, 12, 2);
  EXPECT_TRUE(f.Get() == (TStatePair{SOLVE_STOP, -1}));
}

}  // namespace
