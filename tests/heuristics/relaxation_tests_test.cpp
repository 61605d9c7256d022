// The position tests and DLFU adjusters of the relaxation.
#include "engine/heuristics/relaxation_tests.h"

#include <gtest/gtest.h>

#include "engine/heuristics/heuristic_flags.h"
#include "tests/heuristics/relaxation_support.h"

using namespace relaxation_test;

namespace {

Square Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

void SetDLFU(TRelaxBoard& board, std::initializer_list<const char*> squares) {
  THeuristicParams& x = board.Params();
  x.m_nDLFU = 0;
  for (const char* name : squares) {
    board.position->m_aDLFUSquares[x.m_nDLFU] = Sq(name);
    x.m_sqDLFUOrigin[x.m_nDLFU] = Sq(name);
    x.m_sqDLFU[x.m_nDLFU++] = Sq(name);
  }
}

TEST(RelaxationTests, MaterialCensusOfTheInitialPosition) {
  TRelaxBoard board("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1");
  uint8_t nonPawn = 0, pawns = 0, whiteNonPawn = 0, whitePawns = 0;
  CountMaterialByCategory(board.position->m_aBoard, &nonPawn, &pawns, &whiteNonPawn, &whitePawns);
  EXPECT_EQ(nonPawn, 16);
  EXPECT_EQ(pawns, 16);
  EXPECT_EQ(whiteNonPawn, 8);
  EXPECT_EQ(whitePawns, 8);
}

TEST(RelaxationTests, LoneQueenTestNeedsTheQueenAlone) {
  TRelaxBoard lone("k7/1p6/8/8/8/8/8/Q6K w - - 0 1");
  EXPECT_TRUE(AreBlackFiguresBlockedAgainstLoneQueen(lone.position));  // no black figure to mark
  TRelaxBoard withRook("k7/1p6/8/8/8/8/8/QR5K w - - 0 1");
  EXPECT_FALSE(AreBlackFiguresBlockedAgainstLoneQueen(withRook.position));
  TRelaxBoard twoQueens("k7/1p6/8/8/8/8/8/QQ5K w - - 0 1");
  EXPECT_FALSE(AreBlackFiguresBlockedAgainstLoneQueen(twoQueens.position));
}

TEST(RelaxationTests, ReleasingEveryListedSquareLeavesNothing) {
  TRelaxBoard board("k7/8/8/3n4/8/8/8/K7 w - - 0 1");
  SetDLFU(board, {"d5", "a8"});
  THeuristicParams& x = board.Params();
  x.m_DLFUReleaseList.Append(Sq("a8"));
  x.m_DLFUReleaseList.Append(Sq("d5"));
  EXPECT_FALSE(ReleaseDLFUSquares(board.position));
  EXPECT_EQ(x.m_nDLFU, 0);
  EXPECT_EQ(x.m_nDLFUCountBeforeRelax, 2);
  EXPECT_EQ(x.m_DLFUReleaseList.m_nCount, 0);
}

TEST(RelaxationTests, ReleasingOneSquareKeepsTheListsParallel) {
  TRelaxBoard board("k7/8/8/3n4/8/8/8/K7 w - - 0 1");
  SetDLFU(board, {"d5", "a8", "c3"});
  THeuristicParams& x = board.Params();
  x.m_sqDLFUOrigin[2] = Sq("c4");  // c3's man came from c4
  x.m_DLFUReleaseList.Append(Sq("d5"));
  EXPECT_TRUE(ReleaseDLFUSquares(board.position));
  ASSERT_EQ(x.m_nDLFU, 2);
  EXPECT_EQ(x.m_sqDLFU[0], Sq("c3"));
  EXPECT_EQ(x.m_sqDLFUOrigin[0], Sq("c4"));
  EXPECT_EQ(x.m_sqDLFU[1], Sq("a8"));
}

TEST(RelaxationTests, DroppingMinorFiguresKeepsTheRestInSquareOrder) {
  TRelaxBoard board("k7/8/2r5/3n4/8/8/q7/K7 w - - 0 1");
  SetDLFU(board, {"a2", "d5", "c6"});
  EXPECT_TRUE(DropMinorFiguresFromDLFUList(board.position));
  THeuristicParams& x = board.Params();
  ASSERT_EQ(x.m_nDLFU, 2);
  EXPECT_EQ(x.m_sqDLFU[0], Sq("a2"));
  EXPECT_EQ(x.m_sqDLFU[1], Sq("c6"));
  EXPECT_EQ(board.position->m_aDLFUSquares[1], Sq("c6"));
  EXPECT_EQ(board.position->m_aDLFUSquares[2], 0xFF);
  EXPECT_EQ(x.m_nDLFUCountBeforeRelax, 3);

  TRelaxBoard minors("k7/8/2b5/3n4/8/8/8/K7 w - - 0 1");
  SetDLFU(minors, {"d5", "c6"});
  EXPECT_FALSE(DropMinorFiguresFromDLFUList(minors.position));
  EXPECT_EQ(minors.Params().m_nDLFU, 2);
}

TEST(RelaxationTests, CornerSquaresOfTheExtendedEdge) {
  // King a2: d3, c4 and d4 hold black pawns blocked by White pawns.
  TRelaxBoard closed("8/8/8/2pp4/2PpP3/3P4/k7/7K w - - 0 1");
  EXPECT_FALSE(CheckExtEdgeInclCorner(closed.position));  // d4's neighbours c4/e4 hold men
  TRelaxBoard open("8/8/8/8/8/8/k7/7K w - - 0 1");
  EXPECT_FALSE(CheckExtEdgeInclCorner(open.position));
  EXPECT_EQ(open.Params().m_bEdgeInclCorner, 0);
  TRelaxBoard centre("8/8/8/8/3k4/8/8/7K w - - 0 1");
  EXPECT_FALSE(CheckExtEdgeInclCorner(centre.position));
}

TEST(RelaxationTests, SurroundedAfterEdgeStopsEarlyWithTheFilterMark) {
  TRelaxBoard board("k7/8/8/8/8/8/8/R5RK w - - 0 1");
  board.position->m_shHeurFlags = 0x2;
  EXPECT_FALSE(ShouldAssertSurroundedAfterEdge(board.position));  // q is false: no queen
}

}  // namespace
