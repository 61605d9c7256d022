// Endgame rules of thumb of Black's move maker and the promotion races.
#include "engine/position/endgame_tests.h"

#include <gtest/gtest.h>

#include "tests/position/test_boards.h"

namespace {

Square Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

TEST(EndgameTests, LonePawnStoppedByBlackKing) {
  struct Case {
    const char* fen;
    bool expected;
  } const cases[] = {
      {"8/8/8/4k3/4P3/8/8/K7 w", true},     // king right in front (rule 3)
      {"8/8/4k3/8/4P3/8/8/7K w", true},     // two squares in front
      {"8/1k6/8/P7/8/8/8/7K w", true},      // rook pawn, king ahead beside it
      {"8/8/8/P7/1k6/8/8/7K w", false},     // rook pawn, king behind
      {"8/8/8/8/8/8/4P3/K3k3 w", false},    // pawn on its 2nd rank
      {"8/4P3/8/8/5k2/8/8/K7 w", false},    // pawn on the 7th rank
      {"8/8/8/8/4P3/1k6/8/K7 w", false},    // king not next to the square in front
      {"8/8/5K2/3k4/4P3/8/8/8 w", false},   // White king two ranks ahead of the pawn
      {"8/8/8/8/4Pk2/8/8/K7 w", true},      // rule 7: White king far from the side file
  };
  for (const Case& c : cases) {
    TChessboard board = BoardFromFen(c.fen);
    EXPECT_EQ(IsLonePawnStoppedByBlackKing(&board), c.expected) << c.fen;
  }
}

TEST(EndgameTests, RookPawnWithWrongBishop) {
  struct Case {
    const char* fen;
    bool expected;
  } const cases[] = {
      {"6k1/8/8/7P/8/8/8/K4B2 w", true},    // light bishop, h8 dark, king beside the corner
      {"6k1/8/8/7P/8/8/8/K1B5 w", false},   // dark bishop: the right colour
      {"6k1/8/8/6P1/8/8/8/K4B2 w", false},  // not a rook pawn
      {"8/8/8/7P/8/8/8/K4B1k w", false},    // king behind the pawn
      {"8/8/7k/7P/8/8/8/K4B2 w", true},     // g7 closer for Black than for White
      {"8/5K2/7k/7P/8/8/8/5B2 w", false},   // the White king reaches g7 in time
  };
  for (const Case& c : cases) {
    TChessboard board = BoardFromFen(c.fen);
    EXPECT_EQ(IsRookPawnWithWrongBishopDrawn(&board), c.expected) << c.fen;
  }
}

TEST(EndgameTests, PawnsOutOfPlay) {
  struct Case {
    const char* fen;
    uint16_t plies;
    bool expected;
  } const cases[] = {
      {"8/8/8/8/8/8/4P3/K6k w", 9, false},   // e = 5 on the 2nd rank
      {"7k/8/8/8/8/8/P7/K7 w", 7, true},     // a2 far from the king on h8, e = 4
      {"7k/8/8/8/8/8/8/K7 w", 7, true},      // no pawn
      {"7k/8/8/8/P7/8/8/K7 w", 7, false},    // a4 promotes within 4 moves
      {"8/8/8/8/8/8/7P/K6k w", 1, false},    // last ply: a pawn level with the king counts
      {"8/7k/8/8/8/8/6P1/K7 w", 3, true},    // two moves are not enough
  };
  for (const Case& c : cases) {
    TChessboard board = BoardFromFen(c.fen, c.plies);
    EXPECT_EQ(AreWhitePawnsOutOfPlay(&board), c.expected) << c.fen;
  }
}

TEST(EndgameTests, BlackPawnOnFile) {
  TChessboard board = BoardFromFen("4k3/8/8/8/8/8/2p5/4K3 b");
  EXPECT_TRUE(HasBlackPawnOnFile(&board, 2));
  EXPECT_FALSE(HasBlackPawnOnFile(&board, 3));
  EXPECT_FALSE(HasBlackPawnOnFile(&board, 9));
}

TEST(EndgameTests, PromotionRaces) {
  struct Case {
    const char* fen;
    Square promoting;
  } const cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w", NO_SQUARE},        // no Black pawn on the 2nd rank
      {"4k3/8/8/8/8/8/1p6/2K5 w", NO_SQUARE},      // the White king stands beside
      {"4k3/8/8/8/8/8/1p6/7K w", Sq("b2")},         // nothing stops it
      {"1R6/4k3/8/8/8/8/1p6/7K w", NO_SQUARE},     // the rook takes the pawn
      {"4k3/8/8/8/8/8/1p6/R6K w", NO_SQUARE},      // the rook guards b1
      {"4k3/8/8/8/8/8/1p6/6NK w", Sq("b2")},        // the knight reaches neither square
      {"4k3/8/8/8/8/p7/8/7K w", NO_SQUARE},        // the walk stops at the first pawn above the 2nd rank
  };
  for (const Case& c : cases) {
    TChessboard board = BoardFromFen(c.fen);
    EXPECT_EQ(FindPromotingBlackPawn(&board), c.promoting) << c.fen;
  }
  TChessboard kingBeside = BoardFromFen("4k3/8/8/8/8/8/1p6/2K5 w");
  EXPECT_FALSE(CanBlackPawnPromoteUnstopped(&kingBeside, Sq("b2")));
}

TEST(EndgameTests, LiftLoneWhiteMinorPiece) {
  // A bishop between a White rook and the Black king on a file stays.
  TChessboard shield = BoardFromFen("4k3/8/8/4B3/8/8/8/K3R3 w");
  Square sq = 0;
  EXPECT_EQ(LiftLoneWhiteMinorPiece(&shield, &sq), 0);
  EXPECT_EQ(shield.m_aBoard[Sq("e5")], WHITE_BISHOP);
  EXPECT_EQ(shield.m_nWhiteBishops, 1);
  // A knight on a diagonal between a White bishop-like man and the king stays as well.
  TChessboard knight = BoardFromFen("7k/8/5N2/8/3Q4/8/8/K7 w");
  EXPECT_EQ(LiftLoneWhiteMinorPiece(&knight, &sq), 0);
  // Otherwise the man is lifted; the lists are left as they were.
  TChessboard free = BoardFromFen("4k3/8/8/8/2B5/8/8/K3R3 w");
  ASSERT_EQ(LiftLoneWhiteMinorPiece(&free, &sq), WHITE_BISHOP);
  EXPECT_EQ(sq, Sq("c4"));
  EXPECT_EQ(free.m_aBoard[Sq("c4")], 0);
  EXPECT_EQ(free.m_nWhiteBishops, 0);
  EXPECT_EQ(free.m_aWhiteBishopSquares[0], Sq("c4"));
  free.PutFigure(sq, WHITE_BISHOP);
  EXPECT_EQ(free.m_nWhiteBishops, 1);
  // Two minor pieces: nothing is lifted.
  TChessboard two = BoardFromFen("4k3/8/8/8/2B5/8/8/K1N5 w");
  EXPECT_EQ(LiftLoneWhiteMinorPiece(&two, &sq), 0);
}

}  // namespace
