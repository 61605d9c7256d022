// The level launcher of the single-thread search nodes: the plan (thread
// count, ids, shares), the worker procedure, and whole levels of each thread
// mode against the mate oracle.
#include "engine/search/level_launcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/position/white_moves.h"
#include "engine/search/find_mate.h"
#include "engine/search/solve_state.h"
#include "engine/search/thread_slots.h"
#include "tests/search/probe_test_support.h"

using namespace probe_test_support;

namespace {

std::vector<TChessMove> Numbered(int n) {
  std::vector<TChessMove> moves;
  for (int i = 0; i < n; ++i)
    moves.push_back(TChessMove{static_cast<Square>(i % 64), static_cast<Square>(i / 64), 0, 0});
  return moves;
}

// A node `fullMoves` full moves below the line's start, in a context of
// `threadsPerLevel` threads per level and thread id `ownId`.
struct TPlanCase {
  uint8_t threadsPerLevel;
  int32_t ownId;
  int fullMoves;
  int candidates;
  uint8_t threads;
  int32_t firstId;
};

TEST(LevelLauncherPlan, ThreadCountsAndIds) {
  const TPlanCase cases[] = {
      {4, 0, 0, 10, 4, 4},     // 10 candidates over 4 threads
      {8, 0, 0, 1, 1, 8},      // one candidate: one worker
      {100, 0, 0, 100, 64, 100},  // at most 64 workers
      {4, 2, 1, 10, 4, 12},    // first level below first-move worker 2: 4 + 2 × 4
      {4, 13, 2, 10, 4, 56},   // second level below worker 13: 20 + (13 − 4) × 4
  };
  for (const TPlanCase& c : cases) {
    SCOPED_TRACE("own id " + std::to_string(c.ownId) + ", candidates " + std::to_string(c.candidates));
    TProblemBoard pb("k7/8/1K6/8/8/8/8/2Q5 w", 41);
    pb.board->m_shLinePlies = static_cast<uint16_t>(41 + 2 * c.fullMoves);
    pb.Context().m_nWorkerCount = c.threadsPerLevel;
    pb.Context().m_nThreadId = c.ownId;
    const std::vector<TChessMove> moves = Numbered(c.candidates);
    const auto plan = PlanLevel(pb.Position(), static_cast<uint8_t>(c.candidates), moves.data());
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->m_nThreads, c.threads);
    EXPECT_EQ(plan->m_nFirstId, c.firstId);
  }
}

TEST(LevelLauncherPlan, TenMovesOverFourThreadsAreDealtRoundRobin) {
  TProblemBoard pb("k7/8/1K6/8/8/8/8/2Q5 w", 3);
  pb.Context().m_nWorkerCount = 4;
  const std::vector<TChessMove> moves = Numbered(10);
  const auto plan = PlanLevel(pb.Position(), 10, moves.data());
  ASSERT_TRUE(plan.has_value());
  const std::vector<std::vector<int>> shares = {{0, 4, 8}, {1, 5, 9}, {2, 6}, {3, 7}};
  for (uint8_t t = 0; t < 4; ++t) {
    ASSERT_EQ(plan->m_Dealt.counts[t], shares[t].size());
    for (size_t k = 0; k < shares[t].size(); ++k) EXPECT_EQ(plan->m_Dealt.Slice(t)[k].From, shares[t][k]);
  }
}

// ---- the worker procedure on the calling thread ----

struct TSlotFixture {
  TProblemBoard pb{"k7/8/1K6/8/8/8/8/2Q5 w", 3};
  TLevelThreadSlot slot;
  TSlotFixture() {
    slot.m_pNode = pb.Position();
    slot.m_chThreadState.store(SLOT_RUNNING);
  }
};

TEST(LevelLauncherWorker, AnUnknownModeEndsWithZeroWithoutSearching) {
  TSlotFixture f;
  f.slot.m_nThreadMode = 3;
  FindMateMultithreadingLevelThreadProc(&f.slot);
  EXPECT_EQ(f.slot.m_byResult.load(), RESULT_NO_MATE);
  EXPECT_EQ(f.slot.m_chThreadState.load(), SLOT_DONE);
  EXPECT_EQ(f.pb.problem->m_nSearchNodes.load(), 0u);
}

TEST(LevelLauncherWorker, ACancelledSlotLeavesWithoutTouchingTheSlot) {
  TSlotFixture f;
  f.slot.m_chThreadState.store(SLOT_CANCEL);
  FindMateMultithreadingLevelThreadProc(&f.slot);
  EXPECT_EQ(f.slot.m_byResult.load(), RESULT_NO_ENTRY);
  EXPECT_EQ(f.slot.m_chThreadState.load(), SLOT_CANCEL);
}

// A worker that raised a stop for its own id gives the state back, unless a
// stop of all threads replaced it.
TEST(LevelLauncherWorker, AStopRaisedForItsOwnIdIsGivenBack) {
  for (const int32_t level : {7, kAllThreads}) {
    TSlotFixture f;
    f.slot.m_nThreadMode = 3;
    f.pb.Context().m_nThreadId = 7;
    f.pb.Context().m_bRaisedStop = 1;
    f.pb.problem->SetSolveState(SOLVE_STOP, level);
    FindMateMultithreadingLevelThreadProc(&f.slot);
    EXPECT_EQ(f.pb.problem->m_nSolveState.load(), level == kAllThreads ? SOLVE_STOP : SOLVE_RUN);
    EXPECT_EQ(f.pb.Context().m_bRaisedStop, 0);
  }
}

// The worker's first node searches only its share, in every mode: a share
// of the oracle's keys mates, a share of the other moves does not, and no
// deeper node finds the share afterwards.
TEST(LevelLauncherWorker, EveryModeSearchesOnlyItsShare) {
  const char* fen = "k7/8/2K5/8/8/8/8/7R w - - 0 1";  // mate in 2
  const oracle::Position reference = oracle::FromFen(fen);
  std::vector<std::string> keys;
  for (const oracle::Move& m : oracle::MatingKeys(reference, 2)) keys.push_back(oracle::MoveText(m));
  ASSERT_FALSE(keys.empty());
  for (const int32_t mode : {0, 1, 2}) {
    for (const bool keyShare : {true, false}) {
      SCOPED_TRACE("mode " + std::to_string(mode) + (keyShare ? ", keys" : ", other moves"));
      TProblemBoard pb(fen, 3);
      pb.problem->m_pRegister = nullptr;
      TMoveList all;
      BuildWhiteMoves(pb.Position(), all);
      std::vector<TChessMove> share;
      for (int i = 0; i < all.Size(); ++i) {
        const bool isKey = std::find(keys.begin(), keys.end(), MoveText(all[i])) != keys.end();
        if (isKey == keyShare) share.push_back(all[i]);
      }
      ASSERT_FALSE(share.empty());
      TLevelThreadSlot slot;
      slot.m_pNode = pb.Position();
      slot.m_nThreadMode = mode;
      slot.m_byMoveCount = static_cast<uint8_t>(share.size());
      slot.m_pMoves = share.data();
      slot.m_chThreadState.store(SLOT_RUNNING);
      FindMateMultithreadingLevelThreadProc(&slot);
      EXPECT_EQ(slot.m_byResult.load() == RESULT_MATE, keyShare) << static_cast<int>(slot.m_byResult.load());
      EXPECT_EQ(pb.Context().m_byUseHandedMoves, 0);
    }
  }
}

// The single-thread nodes leave their repetition reach at their own plies;
// that is the depth mark a worker publishes (not the entry above it).
TEST(LevelLauncherWorker, PublishesTheDepthMarkOfTheNodesOwnPlies) {
  TSlotFixture f;
  f.slot.m_nThreadMode = 3;  // no search: the marks stay as set
  f.pb.Context().m_aPlyValue[3] = 5;
  f.pb.Context().m_aPlyValue[4] = 777;
  FindMateMultithreadingLevelThreadProc(&f.slot);
  EXPECT_EQ(f.slot.m_shDepthMark, 5);
}

// ---- whole levels ----

template <int32_t kMode>
TSearchResult RunLevel(TChessboard* node, TMoveList& list) {
  return FindMateMultithreadingLevel<false, kMode>(node, static_cast<uint8_t>(list.Size()), list.m_aMoves);
}

TSearchResult RunLevelOfMode(int32_t mode, TChessboard* node, TMoveList& list) {
  switch (mode) {
    case 0: return RunLevel<0>(node, list);
    case 1: return RunLevel<1>(node, list);
    default: return RunLevel<2>(node, list);
  }
}

// Every mode's level over 4 threads says mate exactly when the oracle finds a
// key; the mate hand-off leaves a user's pause of another thread in force.
TEST(LevelLauncher, LevelsOfEachModeAgreeWithTheOracle) {
  TProblemCollection collection;
  sample_collection::LoadSamples(collection);
  std::vector<oracle::Position> positions;
  for (const TProblem* problem : DirectMates(collection, 2, 2))
    positions.push_back(sample_collection::ToOracle(*problem->StartPosition()));
  for (const char* fen : {"7k/8/8/8/8/8/8/K5R1 w - - 0 1", "k7/8/2K5/8/8/8/8/7R w - - 0 1"})
    positions.push_back(oracle::FromFen(fen));
  int mating = 0;
  for (const oracle::Position& pos : positions) {
    const bool mates = !oracle::MatingKeys(pos, 2).empty();
    mating += mates ? 1 : 0;
    for (const int32_t mode : {0, 1, 2}) {
      SCOPED_TRACE(oracle::ToFen(pos) + ", mode " + std::to_string(mode));
      TProblemBoard pb(oracle::ToFen(pos).c_str(), 3);
      pb.Context().m_nWorkerCount = 4;
      pb.Context().m_nThreadId = 0;
      pb.problem->SetSolveState(SOLVE_PAUSE, 99);
      TMoveList list;
      BuildWhiteMoves(pb.Position(), list);
      const TSearchResult result = RunLevelOfMode(mode, pb.Position(), list);
      EXPECT_EQ(result == RESULT_MATE, mates) << static_cast<int>(result);
      EXPECT_EQ(pb.problem->m_nSolveState.load(), SOLVE_PAUSE);
      EXPECT_EQ(pb.problem->m_nSolveStateThreadId.load(), 99);
    }
  }
  EXPECT_GT(mating, 0);
  EXPECT_LT(mating, static_cast<int>(positions.size()));
}

TEST(LevelLauncher, NoCandidatesOrAStopBeforeTheStartGiveZero) {
  TProblemBoard pb("k7/8/1K6/8/8/8/8/2Q5 w", 3);
  pb.Context().m_nWorkerCount = 4;
  pb.Context().m_nThreadId = 5;
  TMoveList list;
  BuildWhiteMoves(pb.Position(), list);
  EXPECT_EQ((FindMateMultithreadingLevel<false, 0>(pb.Position(), 0, list.m_aMoves)), RESULT_NO_MATE);
  for (const int32_t level : {kAllThreads, 5}) {
    pb.problem->SetSolveState(SOLVE_STOP, level);
    EXPECT_EQ(RunLevel<0>(pb.Position(), list), RESULT_NO_MATE);
    EXPECT_EQ(pb.problem->m_nSearchNodes.load(), 0u);
  }
  pb.problem->SetSolveState(SOLVE_STOP, 6);  // another thread's stop does not hold this level
  EXPECT_EQ(RunLevel<0>(pb.Position(), list), RESULT_MATE);
}

// The third of four threads is not created: the two made are cancelled
// before they search, and the node is told to search itself.
TEST(LevelLauncher, AFailedThreadCreationCancelsTheLevel) {
  TProblemBoard pb("k7/8/1K6/8/8/8/8/2Q5 w", 3);
  pb.Context().m_nWorkerCount = 4;
  TMoveList list;
  BuildWhiteMoves(pb.Position(), list);
  platform::FailThreadStartAfterForTesting(2);
  EXPECT_EQ(RunLevel<0>(pb.Position(), list), RESULT_LEVEL_NOT_BUILT);
  platform::FailThreadStartAfterForTesting(-1);
  EXPECT_EQ(pb.problem->m_nSearchNodes.load(), 0u);
}

}  // namespace
