// The forced-mate search node: soundness and completeness against the oracle,
// the check-only rule of stage 0, stalemate at stage 1, the child bound, the
// stage-3 retry scope, the per-ply entries and the solve-state protocol.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/forcedmate/ffm_node.h"
#include "engine/forcedmate/find_forced_mate.h"
#include "engine/position/make_move.h"
#include "engine/position/search_context.h"
#include "engine/search/search_node_common.h"
#include "engine/search/solve_state.h"
#include "problems/problem.h"
#include "tests/position/test_boards.h"
#include "tests/support/oracle.h"
#include "tests/support/random_positions.h"

namespace {

constexpr uint16_t kRootBound = 0x7ffe;

// A root position of a problem, heuristics off (Heur without SH_ flags).
struct TNodeFixture {
  TProblem problem{1u};
  ContextBoard board;

  TNodeFixture(const std::string& fen, uint16_t plies) : board(ContextBoardFromFen(fen.c_str(), plies)) {
    board->m_pProblem = &problem;
    board->m_cPass = 2;
    board->Heur = 0;
    board->HeurParams = 0;
    problem.m_shRepetitionStartPlies = plies;
  }
  TChessboard* get() { return board.get(); }
  TSearchState::Plain& Ctx() { return board->m_pSearchContext->m_State.p; }
};

TChessMove ToEngineMove(const oracle::Move& m) {
  uint8_t promotion = 0;
  switch (m.promo) {
    case 'q': promotion = QUEEN; break;
    case 'r': promotion = ROOK; break;
    case 'b': promotion = BISHOP; break;
    case 'n': promotion = KNIGHT; break;
    default: break;
  }
  return TChessMove{static_cast<uint8_t>(m.from), static_cast<uint8_t>(m.to), promotion, 0};
}

// White mates in n moves playing checks only (the stage-0 search's reach).
bool OracleMatesByChecks(const oracle::Position& pos, int n) {
  if (n <= 0) return false;
  for (const oracle::Move& m : oracle::LegalMoves(pos)) {
    const oracle::Position after = oracle::Play(pos, m);
    if (!oracle::InCheck(after)) continue;
    if (oracle::IsCheckmate(after)) return true;
    if (n == 1) continue;
    bool all = true;
    for (const oracle::Move& r : oracle::LegalMoves(after))
      if (!OracleMatesByChecks(oracle::Play(after, r), n - 1)) {
        all = false;
        break;
      }
    if (all) return true;
  }
  return false;
}

std::vector<std::string> OracleKeysByChecks(const oracle::Position& pos, int n) {
  std::vector<std::string> keys;
  for (const oracle::Move& m : oracle::LegalMoves(pos)) {
    const oracle::Position after = oracle::Play(pos, m);
    if (!oracle::InCheck(after)) continue;
    bool all = !oracle::LegalMoves(after).empty() || oracle::IsCheckmate(after);
    for (const oracle::Move& r : oracle::LegalMoves(after))
      if (!OracleMatesByChecks(oracle::Play(after, r), n - 1)) {
        all = false;
        break;
      }
    if (all) keys.push_back(oracle::MoveText(m));
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

std::vector<std::string> OracleKeys(const oracle::Position& pos, int n) {
  std::vector<std::string> keys;
  for (const oracle::Move& m : oracle::MatingKeys(pos, n)) keys.push_back(oracle::MoveText(m));
  std::sort(keys.begin(), keys.end());
  return keys;
}

// The test's first-move loop: each legal first move, then every Black reply
// answered by the node; the moves for which every reply is mated.
template <uint8_t Stage>
std::vector<std::string> EngineKeys(const std::string& fen, int n) {
  TNodeFixture f(fen, static_cast<uint16_t>(2 * n - 1));
  const oracle::Position pos = oracle::FromFen(fen);
  std::vector<std::string> keys;
  for (const oracle::Move& m : oracle::LegalMoves(pos)) {
    TChessMove move = ToEngineMove(m);
    TChessboard* child = CopyToNextPly(f.get());
    if (MakeWhiteMove(child, move) != MOVE_MADE) continue;
    if (Stage == 0 && !child->IsBlackInCheck()) continue;  // stage 0 plays checks only
    bool mated = true;
    int legal = 0;
    for (const oracle::Move& r : oracle::LegalMoves(oracle::Play(pos, m))) {
      TChessMove reply = ToEngineMove(r);
      TChessboard* grandchild = CopyToNextPly(child);
      const uint8_t made = MakeBlackMove(grandchild, reply, 0);
      if (made == MOVE_REFUSED) continue;
      ++legal;
      if (made == MOVE_REFUTES_LINE || FindForcedMate<Stage, 255, 0, 1, 0, 9>(grandchild, kRootBound) != RESULT_MATE) {
        mated = false;
        break;
      }
    }
    if (mated && (legal > 0 || child->IsBlackInCheck())) keys.push_back(oracle::MoveText(m));
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

template <uint8_t Stage, uint8_t Verify, uint8_t Log = 0, uint8_t Registers = 1, uint8_t QueenCap = 0,
          int16_t Depth = kFFMDepth9>
TSearchResult NodeAtRoot(const std::string& fen, int n) {
  TNodeFixture f(fen, static_cast<uint16_t>(2 * n - 1));
  return FindForcedMate<Stage, Verify, Log, Registers, QueenCap, Depth>(f.get(), kRootBound);
}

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

// Stage 0's keys: every checking key of a mate by checks, and only mating
// checks (the short searches near the leaves may add quiet last moves).
void ExpectStageZeroKeys(const std::string& fen, int n) {
  const oracle::Position pos = oracle::FromFen(fen);
  const std::vector<std::string> found = EngineKeys<0>(fen, n);
  const std::vector<std::string> all = OracleKeys(pos, n);
  for (const std::string& key : OracleKeysByChecks(pos, n))
    EXPECT_TRUE(std::binary_search(found.begin(), found.end(), key)) << "missed " << key;
  for (const std::string& key : found) EXPECT_TRUE(std::binary_search(all.begin(), all.end(), key)) << key;
}

// Mates by checks, three to six moves: stage 0 finds the oracle's check keys.
TEST(FindForcedMateNode, StageZeroFindsCheckingKeys) {
  struct TCase {
    const char* fen;
    int n;
  };
  const TCase cases[] = {
      {"r1r4k/6pp/8/6N1/8/1Q6/8/6K1 w - - 0 1", 4},  // smothered mate by checks
      {"6k1/5ppp/8/8/8/8/8/R3R1K1 w - - 0 1", 3},
      {"5k2/8/4K3/8/8/8/8/R6R w - - 0 1", 3},
      {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", 5},
      {"8/8/8/3k4/8/8/R7/1R4K1 w - - 0 1", 6},
  };
  int checked = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.fen);
    const oracle::Position pos = oracle::FromFen(c.fen);
    if (!OracleMatesByChecks(pos, c.n)) continue;  // the table keeps only mates by checks
    ++checked;
    ExpectStageZeroKeys(c.fen, c.n);
    EXPECT_EQ((NodeAtRoot<0, 255>(c.fen, c.n)), RESULT_MATE);
  }
  EXPECT_GE(checked, 3);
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

}  // namespace
