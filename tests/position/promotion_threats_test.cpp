// Promotion-threat tests.
#include "engine/position/promotion_threats.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/position/search_context.h"
#include "tests/position/raw_play.h"
#include "tests/position/test_boards.h"

namespace {

using raw_play::Sq;

struct Case {
  const char* fen;
  bool expected;
};

TEST(SeventhRankPromotion, Cases) {
  const Case cases[] = {
      {"r7/1P6/8/8/8/8/k7/4K3 w - -", true},      // b7xa8, nobody retakes
      {"8/5kP1/8/8/8/8/8/4K3 w - -", false},      // the king takes on g8
      {"8/5kP1/8/8/8/8/8/4K1R1 w - -", true},     // g8 guarded by the rook
      {"k2r4/1nP1P3/8/8/8/8/8/4K3 w - -", true},  // c7xd8: e7 takes again
      {"k2r4/1nP5/8/8/8/8/8/4K3 w - -", false},   // no second pawn
      {"k2r4/1nP1Pn2/8/8/8/8/8/4K3 w - -", false}, // two Black men guard d8
      {"3b3k/2P5/8/K7/8/8/8/3r4 w - -", false},   // push pinned, capture unsafe
      {"3b3k/2P5/8/8/8/K7/8/3r4 w - -", true},    // push free
      {"3b3k/2P5/8/K7/8/8/8/8 w - -", true},      // c7xd8 runs along the pin
      {"1r5k/P7/8/8/8/8/8/K7 w - -", true},       // a7xb8 (the rook is taken)
      {"1r5k/P7/8/8/8/8/8/K6r w - -", false},     // in check from h1: no promotion answers it
  };
  for (const Case& c : cases) {
    ContextBoard board = ContextBoardFromFen(c.fen, 5);
    EXPECT_EQ(HasSafeSeventhRankPromotion(board.get()), c.expected) << c.fen;
  }
}

TEST(SeventhRankPromotion, InCheckOnlyTakingTheChecker) {
  // In check only the capture of a checker standing on the 8th rank counts.
  const Case cases[] = {
      {"1b5k/P7/3K4/8/8/8/8/8 w - -", true},    // a7xb8 removes the checker
      {"1b5k/P7/3K4/8/8/8/8/1r6 w - -", false}, // b8 guarded by the rook b1
      {"7k/P7/8/8/8/8/8/K6r w - -", false},     // the checker is not on the 8th rank
  };
  for (const Case& c : cases) {
    ContextBoard board = ContextBoardFromFen(c.fen, 5);
    ASSERT_TRUE(board->IsWhiteInCheck()) << c.fen;
    EXPECT_EQ(HasSafeSeventhRankPromotion(board.get()), c.expected) << c.fen;
  }
}

TEST(SixthRankPromotion, Cases) {
  const Case cases[] = {
      {"k7/8/4P3/8/8/8/8/4K3 w - -", true},      // e7 and e8 cannot be stopped
      {"k7/8/4P3/8/8/8/r7/4K3 w - -", false},    // the rook can give check
      {"k3r3/8/4P3/8/8/8/8/4K3 w - -", false},   // e8 guarded
      {"3k4/8/4P3/8/8/8/8/4R2K w - -", true},    // king beside the file: the rook guards e7, e8
      {"3k4/8/4P3/8/8/8/8/7K w - -", false},
  };
  for (const Case& c : cases) {
    ContextBoard board = ContextBoardFromFen(c.fen, 5);
    EXPECT_EQ(HasSixthRankPromotionThreat(board.get()), c.expected) << c.fen;
    EXPECT_EQ(HasPromotionThreat(board.get()), c.expected) << c.fen;
  }
  ContextBoard lastPly = ContextBoardFromFen("k7/8/4P3/8/8/8/8/4K3 w - -", 1);
  EXPECT_FALSE(HasSixthRankPromotionThreat(lastPly.get()));
}

TEST(AllRepliesAllowSafePromotion, Cases) {
  const Case cases[] = {
      {"8/1P6/8/8/8/8/8/k3K3 b - -", true},
      {"7r/1P6/8/8/8/8/8/k3K3 b - -", false},   // ...Rb8 blocks the pawn
      {"7k/5Q2/6K1/8/8/8/8/8 b - -", false},    // stalemate
  };
  for (const Case& c : cases) {
    ContextBoard board = ContextBoardFromFen(c.fen, 4);
    EXPECT_EQ(DoAllBlackRepliesAllowSafePromotion(board.get()), c.expected) << c.fen;
  }
  ContextBoard mated = ContextBoardFromFen("7k/1P4Q1/6K1/8/8/8/8/8 b - -", 4);
  EXPECT_TRUE(DoAllBlackRepliesAllowSafePromotion(mated.get()));
}

void ExpectSameRecord(const TChessboard& a, const TChessboard& b) {
  EXPECT_EQ(std::memcmp(a.m_aBoard, b.m_aBoard, 64), 0);
  EXPECT_EQ(a.m_cWhiteKingChecker, b.m_cWhiteKingChecker);
  EXPECT_EQ(a.m_cBlackKingChecker, b.m_cBlackKingChecker);
  EXPECT_EQ(std::memcmp(&a.m_nWhiteQueens, &b.m_nWhiteQueens, 10), 0);
  EXPECT_EQ(a.m_bWhitePieceSquaresValid, b.m_bWhitePieceSquaresValid);
}

TEST(PromotionThreatWithoutFigure, ResultAndRestore) {
  struct FigureCase {
    const char* fen;
    const char* square;
    bool expected;
  } cases[] = {
      {"8/6P1/5n2/8/8/8/8/k3K3 w - -", "f6", true},     // the knight guarded g8
      {"8/6P1/5n2/8/8/8/8/k3K3 w - -", "a1", false},    // a king: nothing to lift
      {"8/6P1/5n2/8/8/8/8/k2NK3 w - -", "d1", false},
      {"k3r3/6P1/8/8/8/8/4B3/4K3 w - -", "e2", false},  // check by e8 once the bishop is gone
      {"k7/6P1/8/8/8/8/4B3/r3K3 w - -", "a1", true},    // check removed with the rook
      {"8/8/5n2/8/8/8/8/k3K3 w - -", "f6", false},      // no pawn
  };
  for (const auto& c : cases) {
    ContextBoard board = ContextBoardFromFen(c.fen, 5);
    const TChessboard before = *board;
    EXPECT_EQ(HasPromotionThreatWithoutFigure(board.get(), Sq(c.square)), c.expected) << c.fen << " " << c.square;
    ExpectSameRecord(*board, before);
  }
  // Black to move: every reply must leave a pawn a safe advance.
  ContextBoard black = ContextBoardFromFen("k7/8/8/8/3r4/8/3P4/4K3 b - -", 4);
  const TChessboard before = *black;
  EXPECT_TRUE(HasPromotionThreatWithoutFigure(black.get(), Sq("d4")));
  ExpectSameRecord(*black, before);
  EXPECT_FALSE(HasPromotionThreatWithoutFigure(black.get(), Sq("d2")));  // no White pawn left
  ExpectSameRecord(*black, before);
}

}  // namespace
