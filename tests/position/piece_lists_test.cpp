// Promotion bookkeeping of the counts and White's piece lists.
#include "engine/position/piece_lists.h"

#include <gtest/gtest.h>

#include "tests/position/test_boards.h"

namespace {

Square Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

// White pawn promotes on `to` (the board is updated as the move makers do).
void PromoteWhite(TChessboard* board, const char* from, const char* to, uint8_t kind) {
  board->m_aBoard[Sq(from)] = 0;
  board->m_aBoard[Sq(to)] = static_cast<FigureCode>(WHITE | kind);
  UpdateCountsForWhitePromotion(board, TChessMove{Sq(from), Sq(to), kind, 0});
}

TEST(PieceListsTest, SecondBishopStaysListedOnlyOnTheOtherColour) {
  TChessboard other = BoardFromFen("4k3/P7/8/8/8/8/8/B3K3 w");  // a1 dark, a8 light
  PromoteWhite(&other, "a7", "a8", BISHOP);
  EXPECT_EQ(other.m_nWhiteBishops, 2);
  EXPECT_EQ(other.m_nWhitePawns, 0);
  ASSERT_TRUE(other.m_bWhitePieceSquaresValid);
  EXPECT_EQ(other.m_aWhiteBishopSquares[0], Sq("a1"));
  EXPECT_EQ(other.m_aWhiteBishopSquares[1], Sq("a8"));
  EXPECT_TRUE(HasWhiteBishopsOnBothColours(&other));

  TChessboard sameColour = BoardFromFen("4k3/1P6/8/8/8/8/8/B3K3 w");  // b8 is dark like a1
  PromoteWhite(&sameColour, "b7", "b8", BISHOP);
  EXPECT_FALSE(sameColour.m_bWhitePieceSquaresValid);
  EXPECT_EQ(sameColour.m_nWhiteBishops, 2);
  EXPECT_FALSE(HasWhiteBishopsOnBothColours(&sameColour));
}

TEST(PieceListsTest, ThirdRookOrKnightOrSecondQueenInvalidates) {
  struct Case {
    const char* fen;
    uint8_t kind;
  } const cases[] = {{"4k3/P7/8/8/8/8/8/R2RK3 w", ROOK}, {"4k3/P7/8/8/8/8/8/1N2K1N1 w", KNIGHT},
                     {"4k3/P7/8/8/8/8/8/3QK3 w", QUEEN}, {"4k3/P7/8/8/8/8/8/3QK3 w", 0}};
  for (const Case& c : cases) {
    TChessboard board = BoardFromFen(c.fen);
    const int before = board.m_nWhiteRooks + board.m_nWhiteKnights + board.m_nWhiteQueens;
    PromoteWhite(&board, "a7", "a8", c.kind ? c.kind : QUEEN);
    EXPECT_FALSE(board.m_bWhitePieceSquaresValid) << c.fen;
    EXPECT_EQ(board.m_nWhiteRooks + board.m_nWhiteKnights + board.m_nWhiteQueens, before + 1) << c.fen;
  }
}

TEST(PieceListsTest, PromotionListsTheNewMan) {
  TChessboard board = BoardFromFen("4k3/P7/8/8/8/8/8/R3K3 w");
  PromoteWhite(&board, "a7", "a8", ROOK);
  ASSERT_TRUE(board.m_bWhitePieceSquaresValid);
  EXPECT_EQ(board.m_aWhiteRookSquares[1], Sq("a8"));
  TChessboard queen = BoardFromFen("4k3/P7/8/8/8/8/8/4K3 w");
  // A promotion byte without a kind makes a queen.
  queen.m_aBoard[Sq("a7")] = 0;
  queen.m_aBoard[Sq("a8")] = WHITE_QUEEN;
  UpdateCountsForWhitePromotion(&queen, TChessMove{Sq("a7"), Sq("a8"), 0, 0});
  EXPECT_EQ(queen.m_nWhiteQueens, 1);
  EXPECT_EQ(queen.m_cWhiteQueenSquare, Sq("a8"));
}

TEST(PieceListsTest, InvalidListsChangeCountsOnlyAndRebuildRestoresThem) {
  TChessboard board = BoardFromFen("4k3/P7/8/8/8/8/8/RRR1K3 w");
  ASSERT_FALSE(board.m_bWhitePieceSquaresValid);
  PromoteWhite(&board, "a7", "a8", KNIGHT);
  EXPECT_EQ(board.m_nWhiteKnights, 1);
  EXPECT_FALSE(board.m_bWhitePieceSquaresValid);
  // Black takes two rooks; the lists are rebuilt from the board.
  board.TakeOutFigure(Sq("a1"));
  board.TakeOutFigure(Sq("c1"));
  RebuildWhitePieceSquareCache(&board);
  ASSERT_TRUE(board.m_bWhitePieceSquaresValid);
  EXPECT_EQ(board.m_aWhiteRookSquares[0], Sq("b1"));
  EXPECT_EQ(board.m_aWhiteKnightSquares[0], Sq("a8"));
  TChessboard two = BoardFromFen("4k3/8/8/8/8/8/8/R3K2R w");
  two.m_bWhitePieceSquaresValid = 0;
  RebuildWhitePieceSquareCache(&two);
  EXPECT_EQ(two.m_aWhiteRookSquares[0], Sq("a1"));
  EXPECT_EQ(two.m_aWhiteRookSquares[1], Sq("h1"));
}

TEST(PieceListsTest, BlackPromotionCounts) {
  TChessboard board = BoardFromFen("4k3/8/8/8/8/8/p7/4K3 b");
  board.m_aBoard[Sq("a2")] = 0;
  board.m_aBoard[Sq("a1")] = BLACK_KNIGHT;
  UpdateCountsForBlackPromotion(&board, TChessMove{Sq("a2"), Sq("a1"), KNIGHT, 0});
  EXPECT_EQ(board.m_nBlackPawns, 0);
  EXPECT_EQ(board.m_nBlackKnights, 1);
  EXPECT_EQ(board.m_nBlackQueens, 0);
}

TEST(PieceListsTest, BishopColourTests) {
  struct Case {
    const char* fen;
    bool firstTwoSame;
    bool bothColours;
  } const cases[] = {
      {"4k3/8/8/8/8/2B5/8/B3K3 w", true, false},   // a1 and c3
      {"4k3/8/8/8/8/8/8/BB2K3 w", false, true},    // a1 and b1
      {"4k3/8/8/8/8/8/8/B3K3 w", false, false},    // one bishop
      {"4k3/8/8/8/8/8/8/B1B1KB2 w", true, true},   // a1, c1 dark, f1 light; lists invalid
  };
  for (const Case& c : cases) {
    TChessboard board = BoardFromFen(c.fen);
    EXPECT_EQ(AreFirstTwoWhiteBishopsOnSameColour(&board), c.firstTwoSame) << c.fen;
    EXPECT_EQ(HasWhiteBishopsOnBothColours(&board), c.bothColours) << c.fen;
  }
}

}  // namespace
