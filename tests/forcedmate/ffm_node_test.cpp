// The forced-mate search node: soundness and completeness against the oracle,
// the check-only rule of stage 0, stalemate at stage 1, the child bound, the
// stage-3 retry scope, the per-ply entries and the solve-state protocol.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/forcedmate/ffm_node.h"
#include "engine/forcedmate/ffm_reply_filter_standin.h"
#include "engine/forcedmate/find_forced_mate.h"
#include "engine/position/make_move.h"
#include "engine/position/search_context.h"
#include "engine/search/line_limit.h"
#include "engine/search/search_node_common.h"
#include "engine/search/solve_state.h"
#include "problems/problem.h"
#include "tests/position/test_boards.h"
#include "tests/support/oracle.h"
#include "tests/support/random_positions.h"
#include "tests/forcedmate/ffm_node_support.h"

namespace {

using namespace ffm_node_test;

// ---- soundness and completeness ----

TEST(FindForcedMateNode, RandomPositionsAgreeWithOracle) {
  int mates = 0;
  for (const std::string& fen : oracle::RandomSmallPositions(160, 20260101)) {
    const oracle::Position pos = oracle::FromFen(fen);
    for (int n = 2; n <= 3; ++n) {
      SCOPED_TRACE(fen + " n=" + std::to_string(n));
      const bool mate = oracle::WhiteMatesIn(pos, n);
      mates += mate ? 1 : 0;
      // Stage 1 searches every legal move against every reply: it is exact.
      EXPECT_EQ((NodeAtRoot<1, 255>(fen, n) == RESULT_MATE), mate);
      EXPECT_EQ((NodeAtRoot<2, 0>(fen, n) == RESULT_MATE), mate);
      EXPECT_EQ((NodeAtRoot<4, 1>(fen, n) == RESULT_MATE), mate);
      EXPECT_EQ((NodeAtRoot<7, 1, 1, 0, 0, kFFMDepth11>(fen, n) == RESULT_MATE), mate);
      // The queen-move cap only shortens lines: whatever it finds is a mate.
      if (NodeAtRoot<1, 255, 0, 1, 1, kFFMDepthFromProblem>(fen, n) == RESULT_MATE) {
        EXPECT_TRUE(mate);
      }
      // Stage 0 plays checks only (its leaf searches and probes do not): every
      // mate it finds is a mate, and it misses no mate by checks.
      const bool stage0 = NodeAtRoot<0, 255>(fen, n) == RESULT_MATE;
      if (stage0) {
        EXPECT_TRUE(mate);
      }
      if (OracleMatesByChecks(pos, n)) {
        EXPECT_TRUE(stage0);
      }
    }
  }
  EXPECT_GT(mates, 5);
}

// Mates by checks in three and four moves: stage 0 finds the oracle's check
// keys (five and six moves: the long tests).
TEST(FindForcedMateNode, StageZeroFindsCheckingKeys) {
  const TStageZeroCase cases[] = {
      {"r1r4k/6pp/8/6N1/8/1Q6/8/6K1 w - - 0 1", 4},  // smothered mate by checks
      {"6k1/5ppp/8/8/8/8/8/R3R1K1 w - - 0 1", 3},
      {"5k2/8/4K3/8/8/8/8/R6R w - - 0 1", 3},
  };
  EXPECT_EQ(CheckStageZeroCases(cases), 3);
}

// Quiet keys: stage 1 and up find the oracle's keys; stage 0 finds none of them.
TEST(FindForcedMateNode, LaterStagesFindQuietKeys) {
  const char* const fens[] = {
      "kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1",
      "7k/8/5K2/8/8/8/8/6Q1 w - - 0 1",
      "k7/8/2K5/8/8/8/8/1R6 w - - 0 1",
      "8/6P1/8/8/8/5K1k/8/8 w - - 0 1",
  };
  for (const char* fen : fens) {
    const oracle::Position pos = oracle::FromFen(fen);
    for (int n = 2; n <= 3; ++n) {
      SCOPED_TRACE(std::string(fen) + " n=" + std::to_string(n));
      const std::vector<std::string> keys = OracleKeys(pos, n);
      EXPECT_EQ(EngineKeys<1>(fen, n), keys);
      EXPECT_EQ(EngineKeys<3>(fen, n), keys);
      ExpectStageZeroKeys(fen, n);
    }
  }
}

// ---- the stage rules on a handed list ----

TSearchResult NodeOnHandedMove(TNodeFixture& f, TChessMove move, bool stage0) {
  TChessMove handed[1] = {move};
  f.Ctx().m_pHandedMoves = handed;
  f.Ctx().m_nHandedMoves = 1;
  f.Ctx().m_byUseHandedMoves = 2;
  f.problem.m_shLFQMDepth = 0;  // no quicker-mate probe: only the handed move decides
  const TSearchResult r = stage0 ? FindForcedMate<0, 255, 0, 0, 0, kFFMDepthFromProblem>(f.get(), kRootBound)
                                 : FindForcedMate<1, 255, 0, 0, 0, kFFMDepthFromProblem>(f.get(), kRootBound);
  EXPECT_EQ(f.Ctx().m_byUseHandedMoves, 0);  // the slice is taken once
  return r;
}

// K+B cannot mate, so no probe answers: only the rules on the handed move decide.
TEST(FindForcedMateNode, StageOneStalemateRefutesTheMove) {
  TNodeFixture f("k7/2K5/8/8/8/8/8/4B3 w - - 0 1", 5);
  EXPECT_EQ(NodeOnHandedMove(f, TChessMove{4, 13, 0, 0}, false), RESULT_NO_MATE);  // Bf2 stalemates
}

// The quiet key of a mate in two (Ra6) is never searched at stage 0.
TEST(FindForcedMateNode, StageZeroSkipsNonCheckingCandidates) {
  const char* fen = "kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1";
  const oracle::Position pos = oracle::FromFen(fen);
  ASSERT_FALSE(OracleMatesByChecks(pos, 2));
  const std::vector<oracle::Move> keys = oracle::MatingKeys(pos, 2);
  ASSERT_FALSE(keys.empty());
  for (const oracle::Move& key : keys) {
    ASSERT_FALSE(oracle::InCheck(oracle::Play(pos, key)));
    // One ply beyond the mate in two keeps the leaf searches away from the node.
    TNodeFixture quiet(fen, 5);
    EXPECT_EQ(NodeOnHandedMove(quiet, ToEngineMove(key), true), RESULT_NO_MATE) << oracle::MoveText(key);
    TNodeFixture full(fen, 5);
    EXPECT_EQ(NodeOnHandedMove(full, ToEngineMove(key), false), RESULT_MATE) << oracle::MoveText(key);
  }
}

// ---- the child bound ----

TEST(FFMChildBound, QueenMoveTable) {
  struct TCase {
    const char* fen;
    TChessMove move;
    uint16_t n;
    bool limit;
    uint16_t expected;
  };
  // Two Black pieces on the inner squares (c3, f6), three with e5 added.
  const char* two = "7k/8/5n2/8/8/2b5/8/Q6K w - - 0 1";
  const char* three = "7k/8/5n2/4r3/8/2b5/8/Q6K w - - 0 1";
  const char* promotion = "k7/6P1/5n2/8/8/2b5/8/7K w - - 0 1";
  const TChessMove queenMove{0, 8, 0, 0};   // Qa1-a2
  const TChessMove kingMove{7, 6, 0, 0};    // Kh1-g1
  const TChessMove promote{54, 62, QUEEN, 0};
  const TChessMove underpromote{54, 62, ROOK, 0};
  const TCase cases[] = {
      {two, queenMove, 6, true, 4},        {two, queenMove, 6, false, 5},
      {three, queenMove, 6, true, 5},      {two, queenMove, 5, true, 4},
      {two, queenMove, 4, true, 3},        {two, queenMove, 0x7fff, true, 4},
      {two, kingMove, 6, true, 5},         {promotion, promote, 9, true, 4},
      {promotion, underpromote, 9, true, 8},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " n=" + std::to_string(c.n));
    TNodeFixture f(c.fen, 9);
    TChessboard* child = CopyToNextPly(f.get());
    TChessMove move = c.move;
    ASSERT_EQ(MakeWhiteMove(child, move), MOVE_MADE);
    EXPECT_EQ(FFMChildBound(f.get(), child, c.n, c.limit), c.expected);
  }
}

// ---- the stage-3 retry scope ----

TEST(TStage3RetryScope, RestoresTheStageByteAlsoOnException) {
  TNodeFixture f("k7/8/2K5/8/8/8/8/1R6 w - - 0 1", 5);
  f.Ctx().m_HeurParams.FFMStage = 1;
  {
    TStage3RetryScope scope(f.get());
    EXPECT_EQ(f.Ctx().m_HeurParams.FFMStage, 3);
  }
  EXPECT_EQ(f.Ctx().m_HeurParams.FFMStage, 1);
  f.Ctx().m_HeurParams.FFMStage = 2;
  EXPECT_THROW(
      {
        TStage3RetryScope scope(f.get());
        throw std::runtime_error("search failed");
      },
      std::runtime_error);
  EXPECT_EQ(f.Ctx().m_HeurParams.FFMStage, 2);
}

// ---- per-ply entries ----

TEST(FindForcedMateNode, LeavesNoPerPlyListBehind) {
  TNodeFixture f("k7/8/2K5/8/8/8/8/1R6 w - - 0 1", 7);
  FindForcedMate<1, 255, 0, 1, 0, 11>(f.get(), kRootBound);
  // The node's own entries (its candidates at 7 and 5, replies at 6 and 4).
  for (int plies = 4; plies <= 7; ++plies) EXPECT_EQ(f.Ctx().m_aMoveList[plies], nullptr) << plies;
}

// ---- the solve state ----

TMoveList FiveMoves() {
  TMoveList list;
  for (uint8_t i = 0; i < 5; ++i) list.Append(i, static_cast<uint8_t>(i + 8));
  return list;
}

struct TPollFixture : TNodeFixture {
  TPollFixture(uint16_t plies) : TNodeFixture(plies % 2 ? "k7/8/2K5/8/8/8/8/1R6 w - - 0 1"
                                                        : "k7/8/2K5/8/8/8/8/1R6 b - - 0 1",
                                              plies) {
    Ctx().m_nThreadId = 7;
  }
  void PostRequest(uint16_t depth, uint8_t mode, int32_t target) {
    problem.SetResumeState(SOLVE_PAUSE, 3);
    problem.m_shPausePlies.store(depth);
    problem.m_cPostponeMode.store(mode);
    problem.SetSolveState(SOLVE_BREAK, target);
  }
};

TEST(PollFFMLoopHead, RequestDepthTable) {
  struct TCase {
    uint16_t plies;
    TFFMPoll expected;
  };
  for (const TCase c : {TCase{7, TFFMPoll::Mate}, TCase{5, TFFMPoll::NoMate}, TCase{9, TFFMPoll::Go}}) {
    TPollFixture f(c.plies);
    f.PostRequest(8, 0, 7);
    TMoveList list = FiveMoves();
    TPlyMovesEntry entry(f.get(), c.plies, &list);
    int j = 0;
    EXPECT_EQ(PollFFMLoopHead(f.get(), list, entry, j), c.expected) << c.plies;
    if (c.expected == TFFMPoll::Go) {  // consumed: the saved pause for thread 3 is back
      EXPECT_EQ(f.problem.m_nSolveState.load(), SOLVE_PAUSE);
      EXPECT_EQ(f.problem.m_nSolveStateThreadId.load(), 3);
    }
  }
}

TEST(PollFFMLoopHead, ReordersTheAbandonedCandidate) {
  struct TCase {
    uint8_t mode;
    int j;
    const char* order;  // from squares after the reorder
    int next;
  };
  for (const TCase c : {TCase{1, 3, "01324", 2}, TCase{2, 2, "02341", 1}, TCase{2, 0, "01234", 0}}) {
    TPollFixture f(9);
    f.PostRequest(9, c.mode, kAllThreads);
    TMoveList list = FiveMoves();
    TPlyMovesEntry entry(f.get(), 9, &list);
    int j = c.j;
    EXPECT_EQ(PollFFMLoopHead(f.get(), list, entry, j), TFFMPoll::Go);
    std::string order;
    for (const TChessMove& m : list) order += static_cast<char>('0' + m.From);
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(j, c.next);
    EXPECT_EQ(f.Ctx().m_aMoveList[9], &list);
  }
}

TEST(PollFFMLoopHead, StopsAndIgnoresOtherThreads) {
  TPollFixture f(9);
  TMoveList list = FiveMoves();
  TPlyMovesEntry entry(f.get(), 9, &list);
  int j = 0;
  f.problem.SetSolveState(SOLVE_STOP, 8);  // another thread
  EXPECT_TRUE(IsFFMPollQuiet(f.get()));
  f.problem.SetSolveState(SOLVE_STOP, 7);
  EXPECT_EQ(PollFFMLoopHead(f.get(), list, entry, j), TFFMPoll::NoMate);
  f.problem.SetSolveState(SOLVE_RUN, kAllThreads);
  SetContextHold(f.board->m_pSearchContext, 2);
  EXPECT_EQ(PollFFMLoopHead(f.get(), list, entry, j), TFFMPoll::NoMate);
  SetContextHold(f.board->m_pSearchContext, 0);
  EXPECT_EQ(PollFFMLoopHead(f.get(), list, entry, j), TFFMPoll::Go);
}

TEST(ReleaseFFMRequestAfterRecursion, ReleasesOnlyBelowTheNode) {
  {
    TPollFixture f(9);
    f.PostRequest(8, 0, kAllThreads);
    ReleaseFFMRequestAfterRecursion(f.get());
    EXPECT_EQ(f.problem.m_nSolveState.load(), SOLVE_PAUSE);
  }
  {
    TPollFixture f(9);
    f.PostRequest(9, 0, kAllThreads);  // same depth: the poll consumes it
    ReleaseFFMRequestAfterRecursion(f.get());
    EXPECT_EQ(f.problem.m_nSolveState.load(), SOLVE_BREAK);
  }
  {
    TPollFixture f(9);
    f.problem.SetSolveState(SOLVE_STOP, kAllThreads);
    ReleaseFFMRequestAfterRecursion(f.get());
    EXPECT_EQ(f.problem.m_nSolveState.load(), SOLVE_STOP);
  }
}

// A line index that differs from the node's own only above 16 bits is not
// the node's: the request stays pending.
TEST(ReleaseFFMRequestAfterRecursion, LineIndexTargetIsComparedInFull) {
  for (const int32_t offset : {0, 65536}) {
    TPollFixture f(9);
    f.problem.m_nMultithreadingLevels = 2;
    f.Ctx().m_nWorkerCount = 1;
    const int32_t lineIndex = ComputeLineProgressIndex(f.get());
    ASSERT_NE(lineIndex, f.Ctx().m_nThreadId);
    f.PostRequest(8, 0, lineIndex + offset);
    ReleaseFFMRequestAfterRecursion(f.get());
    EXPECT_EQ(f.problem.m_nSolveState.load(), offset == 0 ? SOLVE_PAUSE : SOLVE_BREAK) << offset;
  }
}

// ---- exceptions of the callees ----

// A callee that throws (here the logged reply filter, through its test
// seam) ends the node by that exception; the node's per-ply entries and the
// context's stage byte are left clean and the handed slice is taken.
TEST(FindForcedMateNode, CalleeExceptionPassesThrough) {
  struct THookScope {
    THookScope() {
      previous = SetFilterBlackRepliesLoggedHookForTesting(
          [](TChessboard*, TMoveList&) -> int { throw std::runtime_error("filter failed"); });
    }
    ~THookScope() { SetFilterBlackRepliesLoggedHookForTesting(previous); }
    TFilterBlackRepliesHook previous;
  } hook;
  TNodeFixture f("4k3/8/4K3/8/8/8/8/R7 w - - 0 1", 5);
  f.Ctx().m_HeurParams.FFMStage = 1;
  TChessMove handed[1] = {TChessMove{0, 8, 0, 0}};  // Ra2: Black has two replies
  f.Ctx().m_pHandedMoves = handed;
  f.Ctx().m_nHandedMoves = 1;
  f.Ctx().m_byUseHandedMoves = 2;
  f.problem.m_shLFQMDepth = 0;
  EXPECT_THROW((FindForcedMate<1, 255, 1, 0, 0, kFFMDepthFromProblem>(f.get(), kRootBound)), std::runtime_error);
  EXPECT_EQ(f.Ctx().m_byUseHandedMoves, 0);
  EXPECT_EQ(f.Ctx().m_HeurParams.FFMStage, 1);
  for (int plies = 3; plies <= 5; ++plies) EXPECT_EQ(f.Ctx().m_aMoveList[plies], nullptr) << plies;
}

}  // namespace
