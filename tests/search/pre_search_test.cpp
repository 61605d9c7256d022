#include "engine/search/pre_search.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/make_move.h"
#include "engine/position/search_context.h"
#include "engine/search/first_move_cuts.h"
#include "engine/search/search_lookups.h"
#include "problems/problem.h"
#include "tests/position/test_boards.h"
#include "tests/support/oracle.h"

namespace {

// ---- lookups ----

TEST(SearchLookups, MovesMatchOnSquaresAndPromotionKindOnly) {
  TShortMoveList list;
  list.Append(TChessMove{12, 28, 0, 0});
  list.Append(TChessMove{52, 60, QUEEN | PROMOTION_MARK_HIGH, 0});
  EXPECT_TRUE(MoveListContains(&list, TChessMove{12, 28, 0, 77}));
  EXPECT_TRUE(MoveListContains(&list, TChessMove{52, 60, QUEEN, 0}));
  EXPECT_FALSE(MoveListContains(&list, TChessMove{52, 60, KNIGHT, 0}));
  list.m_nCount = 0;
  EXPECT_FALSE(MoveListContains(&list, TChessMove{12, 28, 0, 0}));
  const std::vector<TChessMove> none;
  EXPECT_FALSE(MoveVectorContains(none, 12, 28, 0));
  const std::vector<TChessMove> some{{1, 2, 0, 9}, {3, 4, ROOK, 0}};
  EXPECT_TRUE(MoveVectorContains(some, 3, 4, ROOK));
  EXPECT_FALSE(MoveVectorContains(some, 3, 4, BISHOP));
}

TEST(SearchLookups, NodeCountCacheAddsExactlyTheRecordedCount) {
  TProblem problem(1u);
  const TChessboard board = BoardFromFen("7k/8/8/8/8/8/8/K6R w - - 0 1", 1);
  problem.m_nSearchNodes = 5;
  EXPECT_EQ(TryGetCachedNodeCount(&problem, &board, 7, 9), 0);
  ASSERT_EQ(problem.m_mapNodeCountCache.count(NodeCountCacheKey(7, 9)), 1u);
  EXPECT_TRUE(problem.m_mapNodeCountCache[NodeCountCacheKey(7, 9)].empty());
  RecordCachedNodeCount(&problem, &board, 7, 9, 1234);
  EXPECT_EQ(TryGetCachedNodeCount(&problem, &board, 7, 9), 1);
  EXPECT_EQ(problem.m_nSearchNodes.load(), 5u + 1234u);
  EXPECT_EQ(problem.m_nAnalysisNodes.load(), 0u);
  EXPECT_EQ(GetNodeCountOfCachedPosition(&problem, &board, 7, 10), 0);
  EXPECT_EQ(GetNodeCountOfCachedPosition(&problem, &board, 7, 9), 1);
  EXPECT_EQ(problem.m_nSearchNodes.load(), 5u + 2 * 1234u);
  EXPECT_EQ(problem.m_nAnalysisNodes.load(), 1234u);
}

TEST(FigureCodes, ValidCodesOfABoardSquare) {
  for (uint8_t c : {0x00, 0x41, 0x4C, 0x90, 0xA2, 0x82, 0x50}) EXPECT_TRUE(IsValidFigureCode(c)) << int(c);
  for (uint8_t c : {0x43, 0xC1, 0x20, 0x62, 0x40, 0x80, 0xFF}) EXPECT_FALSE(IsValidFigureCode(c)) << int(c);
}

// ---- flight counts ----

TEST(PreSearchChecks, CornerKingHasThreeNeighboursOnly) {
  auto board = ContextBoardFromFen("7k/8/8/8/8/8/8/K7 b - - 0 1", 2);
  EXPECT_TRUE(HasBlackKingMoreFlightsThan(board.get(), 2));
  EXPECT_FALSE(HasBlackKingMoreFlightsThan(board.get(), 3));
  EXPECT_EQ(CountEffectiveBlackKingFlights(board.get(), 3, 0), 3);
  EXPECT_EQ(board->m_aBoard[63], BLACK_KING);
}

TEST(PreSearchChecks, EdgeFlightsCountOnce) {
  // King on e1 with d1, f1, d2, e2, f2 free: five flights; d1 and f1 count once,
  // so the edge-once count is four.
  auto board = ContextBoardFromFen("K7/8/8/8/8/8/8/4k3 b - - 0 1", 2);
  EXPECT_TRUE(HasBlackKingMoreFlightsThan(board.get(), 4));
  EXPECT_TRUE(HasBlackKingMoreFlightsThanEdgeOnce(board.get(), 3));
  EXPECT_FALSE(HasBlackKingMoreFlightsThanEdgeOnce(board.get(), 4));
  // On h1 with g1, g2, h2 free: g1 and h2 count once, two flights.
  auto corner = ContextBoardFromFen("K7/8/8/8/8/8/8/7k b - - 0 1", 2);
  EXPECT_TRUE(HasBlackKingMoreFlightsThanEdgeOnce(corner.get(), 1));
  EXPECT_FALSE(HasBlackKingMoreFlightsThanEdgeOnce(corner.get(), 2));
}

TEST(PreSearchChecks, CentralNeighbourHoldingAnUndefendedBlackManIsAFlight) {
  auto board = ContextBoardFromFen("K7/8/8/3n4/4k3/8/8/8 b - - 0 1", 2);
  EXPECT_TRUE(HasBlackKingCentralFlight(board.get()));
  auto covered = ContextBoardFromFen("K7/8/8/8/8/8/8/R3k3 b - - 0 1", 2);
  EXPECT_FALSE(HasBlackKingCentralFlight(covered.get()));  // e1: no neighbour inside c3..f6
}

TEST(PreSearchChecks, ModeZeroReturnsTheRawCount) {
  auto board = ContextBoardFromFen("K7/8/8/4k3/8/8/8/8 b - - 0 1", 2);
  EXPECT_EQ(CountEffectiveBlackKingFlights(board.get(), 2, 0), 8);
  EXPECT_EQ(CountEffectiveBlackKingFlightsEdgeHalf(board.get(), 2, 0), 4);
}

TEST(PreSearchChecks, EdgeHalfWithTwoEdgeFlightsAndOneInner) {
  // King on e1 between its own pawns: flights d1, f1 (edge) and e2 (inner).
  auto board = ContextBoardFromFen("K7/8/8/8/8/8/3p1p2/4k3 b - - 0 1", 2);
  EXPECT_EQ(CountEffectiveBlackKingFlightsEdgeHalf(board.get(), 1, 0), 2);
}

TEST(PreSearchChecks, RemovalPassTakesOffAManDefendedOnlyByTheKing) {
  // The knight on d8 is defended by the king only and reached by the rook and
  // the queen: taken off, the rook's line covers f8. Three flights become two.
  auto board = ContextBoardFromFen("R2nk3/8/8/8/8/8/8/3Q3K b - - 0 1", 2);
  EXPECT_TRUE(HasBlackKingMoreFlightsThan(board.get(), 2));
  EXPECT_EQ(CountEffectiveBlackKingFlights(board.get(), 1, 0), 2);
  EXPECT_EQ(board->m_aBoard[59], BLACK_KNIGHT);  // put back
  EXPECT_EQ(board->m_aBoard[60], BLACK_KING);
}

TEST(PreSearchChecks, FourEdgeFlightsWithThreeOnTheNextFileCountAsThree) {
  // King b2: flights a1, a2, a3 (the a-file beside it) and b1, all on the edge.
  auto board = ContextBoardFromFen("7R/8/7K/8/8/1pp5/1kp5/2n5 b - - 0 1", 2);
  EXPECT_TRUE(HasBlackKingMoreFlightsThan(board.get(), 3));
  EXPECT_EQ(CountEffectiveBlackKingFlights(board.get(), 3, 0), 3);
}

// ---- the combined surround test on a child ----

struct TChild {
  ContextBoard root;
  TChessboard* child;
};

TChild MakeChild(const char* fen, TChessMove move, uint32_t heur, uint8_t strict = 0) {
  TChild c{ContextBoardFromFen(fen, 5), nullptr};
  c.root->Heur = heur;
  c.root->m_pSearchContext->m_State.p.m_HeurParams.m_bAssertSurroundedStrict = strict;
  c.child = CopyToNextPly(c.root.get());
  EXPECT_EQ(MakeWhiteMove(c.child, move), MOVE_MADE);
  c.child->Heur = heur;
  return c;
}

TEST(CheckBlackKingSurrounded, WithoutTheHeuristicNothingIsCut) {
  TChild c = MakeChild("K7/8/8/4k3/8/8/8/7R w - - 0 1", TChessMove{7, 15, 0, 0}, 0);
  EXPECT_FALSE(CheckBlackKingSurrounded(c.child));
}

TEST(CheckBlackKingSurrounded, FreeKingInTheCentreIsCut) {
  TChild c = MakeChild("K7/8/8/4k3/8/8/8/7R w - - 0 1", TChessMove{7, 15, 0, 0}, SH_ASSERTBLACKKINGSURROUNDED);
  EXPECT_TRUE(CheckBlackKingSurrounded(c.child));
}

int CountWhiteCheckersAfter(const char* fen, TChessMove move) {
  return oracle::CountWhiteCheckers(oracle::Play(oracle::FromFen(fen), oracle::Move{move.From, move.To, 0}));
}

// Pairs of moves from one position: a double check, and a single check that
// leaves the black king as many or more flights, which the test does cut.
struct TCheckTwin {
  const char* fen;
  TChessMove doubleCheck, singleCheck;
  const char* what;
};

const TCheckTwin kCheckTwins[] = {
    {"K7/8/8/4k3/8/4N3/8/4R3 w - - 0 1", {20, 30, 0, 0}, {20, 10, 0, 0}, "Ne3-g4 uncovers the rook (twin Ne3-c2)"},
    {"K7/8/8/4k3/3N4/8/1B6/8 w - - 0 1", {27, 21, 0, 0}, {27, 17, 0, 0}, "Nd4-f3 uncovers the bishop (twin Nd4-b3)"},
    {"K7/8/8/4k3/8/4B3/8/4R3 w - - 0 1", {20, 18, 0, 0}, {20, 13, 0, 0}, "Be3-c3 uncovers the rook (twin Be3-f2)"},
};

TEST(CheckBlackKingSurrounded, DoubleCheckIsNeverCut) {
  for (const TCheckTwin& twin : kCheckTwins) {
    SCOPED_TRACE(std::string(twin.what) + ": " + twin.fen);
    ASSERT_EQ(CountWhiteCheckersAfter(twin.fen, twin.doubleCheck), 2);
    ASSERT_EQ(CountWhiteCheckersAfter(twin.fen, twin.singleCheck), 1);
    for (const bool filterMark : {false, true}) {
      SCOPED_TRACE(filterMark ? "reduced-material flag" : "no flag");
      TChild single = MakeChild(twin.fen, twin.singleCheck, SH_ASSERTBLACKKINGSURROUNDED);
      TChild twice = MakeChild(twin.fen, twin.doubleCheck, SH_ASSERTBLACKKINGSURROUNDED);
      if (filterMark) {
        single.child->m_shHeurFlags |= HF_FILTER_MARK;
        twice.child->m_shHeurFlags |= HF_FILTER_MARK;
      }
      ASSERT_TRUE(single.child->IsBlackInCheck());
      ASSERT_NE(single.child->m_cBlackKingChecker, MULTIPLE_CHECKERS);
      ASSERT_EQ(twice.child->m_cBlackKingChecker, MULTIPLE_CHECKERS);
      EXPECT_TRUE(CheckBlackKingSurrounded(single.child));
      EXPECT_FALSE(CheckBlackKingSurrounded(twice.child));
    }
  }
}

// The black king's flights after the move, from the oracle's legal king
// moves: all of them, and with every edge flight after the first passed over.
struct TFlightCounts {
  int all = 0, edgeOnce = 0;
};

TFlightCounts OracleFlights(const char* fen, TChessMove move) {
  const oracle::Position after = oracle::Play(oracle::FromFen(fen), oracle::Move{move.From, move.To, 0});
  TFlightCounts counts;
  bool edgeSeen = false;
  for (const oracle::Move& m : oracle::LegalMoves(after)) {
    if (after.board[m.from] != 'k') continue;
    ++counts.all;
    const int f = m.to % 8, r = m.to / 8;
    const bool edge = f == 0 || f == 7 || r == 0 || r == 7;
    if (!edge || !edgeSeen) ++counts.edgeOnce;
    edgeSeen |= edge;
  }
  return counts;
}

TEST(CheckBlackKingSurrounded, StrictOptionIsOneEdgeOnceCountWithBoundTwo) {
  // Cut exactly when the flights, all edge flights together counting once,
  // are more than two: whatever the material and the bound the test would
  // otherwise use.
  const struct {
    const char* fen;
    TChessMove move;
    int all, edgeOnce;
    const char* what;
  } cases[] = {
      {"K7/8/8/8/8/7R/8/4k3 w - - 0 1", {23, 15, 0, 0}, 2, 1, "e1: d1 and f1"},
      {"K6R/8/8/8/8/8/3pp3/4k3 w - - 0 1", {63, 62, 0, 0}, 3, 2, "e1: d1, f1 and f2"},
      {"KR6/8/8/8/8/8/8/7k w - - 0 1", {57, 58, 0, 0}, 3, 2, "h1: g1, h2 and g2"},
      {"K6R/8/8/8/8/8/4p3/4k3 w - - 0 1", {63, 62, 0, 0}, 4, 3, "e1: d1, f1, d2 and f2"},
      {"K6R/8/8/8/8/8/8/4k3 w - - 0 1", {63, 62, 0, 0}, 5, 4, "e1: d1, f1, d2, e2 and f2"},
      {"K7/8/3p1p2/4kp2/8/8/8/7R w - - 0 1", {7, 31, 0, 0}, 2, 2, "e5: d5 and e6"},
      {"K7/8/3p1p2/4k3/8/8/8/7R w - - 0 1", {7, 31, 0, 0}, 3, 3, "e5: d5, f5 and e6"},
      {"K7/8/8/4k3/8/8/8/1Q4Q1 w - - 0 1", {6, 14, 0, 0}, 5, 5, "e5: d4, f4, d6, e6 and f6 against two queens"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.fen);
    const TFlightCounts oracleCounts = OracleFlights(c.fen, c.move);
    ASSERT_EQ(oracleCounts.all, c.all);
    ASSERT_EQ(oracleCounts.edgeOnce, c.edgeOnce);
    TChild strict = MakeChild(c.fen, c.move, SH_ASSERTBLACKKINGSURROUNDED, 1);
    EXPECT_EQ(CheckBlackKingSurrounded(strict.child), c.edgeOnce > 2);
  }
}

TEST(IsPromotedBlackFigure, RootOfANormalSolveIsNoPromotion) {
  auto board = ContextBoardFromFen("K7/8/8/8/8/8/8/q3k3 w - - 0 1", 5);
  EXPECT_FALSE(IsPromotedBlackFigure(board.get(), 0));
}

// ---- zugzwang triangles ----

TEST(GetZugzwangTrianglesSquares, ProposalsFollowTheTriangle) {
  auto board = ContextBoardFromFen("7k/6r1/8/8/3Q4/8/8/K7 w - - 0 1", 5);
  TZugzwangTriangleRecord& t = board->m_pSearchContext->m_State.p.m_ZugzwangRecord;
  const Square q = 27;  // d4
  TChessMove moves[2];
  t.m_aSquares[0] = q, t.m_aSquares[1] = 20, t.m_aSquares[2] = 35, t.m_aSquares[3] = 36;
  ASSERT_EQ(GetZugzwangTrianglesSquares(board.get(), moves), 1);
  EXPECT_EQ(moves[0].From, q);
  EXPECT_EQ(moves[0].To, 36);  // on T0: to T3
  t.m_aSquares[0] = 10;
  ASSERT_EQ(GetZugzwangTrianglesSquares(board.get(), moves), 1);
  EXPECT_EQ(moves[0].To, 10);  // elsewhere: to T0
  t.m_aSquares[3] = q, t.m_aSquares[1] = NO_SQUARE;
  ASSERT_EQ(GetZugzwangTrianglesSquares(board.get(), moves), 1);
  EXPECT_EQ(moves[0].To, 35);  // on T3 without T1: to T2
}

TEST(GetZugzwangTrianglesSquares, TwoWhiteQueensSwitchTheHeuristicOff) {
  auto board = ContextBoardFromFen("7k/6r1/8/8/3Q4/8/8/K6Q w - - 0 1", 5);
  board->Heur = SH_ZUGZWANGTRIANGLES | SH_KEEPKINGONTHEEDGE;
  TChessMove moves[2];
  EXPECT_EQ(GetZugzwangTrianglesSquares(board.get(), moves), 0);
  EXPECT_EQ(board->Heur, SH_KEEPKINGONTHEEDGE);
}

TEST(TestRepliesToLastMove, EightMenAreNeverTested) {
  auto board = ContextBoardFromFen("4k3/pppp4/8/8/8/8/PP6/K7 b - - 0 1", 4);
  EXPECT_FALSE(TestRepliesToLastMove(board.get()));
}

// ---- heuristic cuts of a made first move ----

TEST(CheckFirstMoveHeuristicCuts, BishopLeavingTheKingsDiagonalIsCut) {
  TChild off = MakeChild("7k/8/8/8/3B4/8/8/KR6 w - - 0 1", TChessMove{27, 34, 0, 0}, 0);  // d4-c5
  TChild along = MakeChild("7k/8/8/8/3B4/8/8/KR6 w - - 0 1", TChessMove{27, 36, 0, 0}, 0);  // d4-e5
  for (TChild* c : {&off, &along}) {
    c->child->Heur = SH_DONTLEAVEMAINDIAGONAL | SH_KEEPKINGONTHEEDGE;
    c->child->m_pSearchContext->m_State.p.m_bDontLetKingMove = 1;
  }
  EXPECT_TRUE(CheckFirstMoveHeuristicCuts(off.child));
  EXPECT_EQ(off.child->m_pSearchContext->m_State.p.m_iDoubtfulReason, int32_t(SH_DONTLEAVEMAINDIAGONAL));
  EXPECT_FALSE(CheckFirstMoveHeuristicCuts(along.child));
}

TEST(CheckFirstMoveHeuristicCuts, FirstMovesOfANormalSolveSkipThePromotionTests) {
  TChild c = MakeChild("7k/8/8/8/8/8/8/K6R w - - 0 1", TChessMove{7, 15, 0, 0}, 0);
  c.child->Heur = SH_DONTLETPROMOTEDQUEENMOVE | SH_DONTLETPROMOTEDFIGUREMOVE | SH_DONTLOSEANYFIGURES;
  c.child->m_pSearchContext->m_State.p.m_HeurParams.m_bPromotedMoveStrict = 1;
  EXPECT_FALSE(CheckFirstMoveHeuristicCuts(c.child));
  EXPECT_EQ(c.child->m_shHeurState & 0x2000, 0);
}

}  // namespace
