#include "engine/position/attacks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/position/test_boards.h"

namespace {

constexpr Square Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

bool WhiteAttacks(const TChessboard& b, const char* sq) { return IsSquareAttackedByWhite(&b, FileOf(Sq(sq)), RankOf(Sq(sq))); }
bool WhiteAttacksExt(const TChessboard& b, const char* sq) {
  return IsSquareAttackedByWhiteExt(&b, FileOf(Sq(sq)), RankOf(Sq(sq)));
}

TEST(AttacksTest, WhiteKingAttacksItsOwnSquareAndNeighboursOnly) {
  TChessboard b = BoardFromFen("7k/8/8/8/3K4/8/8/8 w");
  EXPECT_TRUE(WhiteAttacks(b, "d4"));
  EXPECT_TRUE(WhiteAttacks(b, "e5"));
  EXPECT_FALSE(WhiteAttacks(b, "f4"));
  EXPECT_FALSE(IsSquareAttackedByWhiteScan(&b, FileOf(Sq("b4")), RankOf(Sq("b4"))));
}

TEST(AttacksTest, ThirdRookAttacksWhenListsAreInvalid) {
  TChessboard b = BoardFromFen("k6R/8/8/8/8/8/R7/R3K3 w");
  ASSERT_EQ(b.m_bWhitePieceSquaresValid, 0);
  EXPECT_TRUE(WhiteAttacks(b, "h3"));
  EXPECT_TRUE(WhiteAttacks(b, "b2"));
  EXPECT_FALSE(WhiteAttacks(b, "b3"));
}

TEST(AttacksTest, ListedQueenOnTheTargetDoesNotAttackIt) {
  TChessboard b = BoardFromFen("7k/8/8/8/3Q4/8/8/K7 w");
  ASSERT_EQ(b.m_bWhitePieceSquaresValid, 1);
  EXPECT_FALSE(WhiteAttacks(b, "d4"));
  EXPECT_TRUE(WhiteAttacks(b, "d8"));
  EXPECT_TRUE(WhiteAttacks(b, "h8"));
  EXPECT_FALSE(WhiteAttacks(b, "e6"));
}

TEST(AttacksTest, SlidersStopAtTheFirstManAndNeverWrap) {
  TChessboard b = BoardFromFen("6k1/8/8/8/7R/8/2n5/KB6 w");
  EXPECT_TRUE(WhiteAttacks(b, "c2"));   // bishop b1 onto the knight
  EXPECT_FALSE(WhiteAttacks(b, "d3"));  // behind the knight
  EXPECT_TRUE(WhiteAttacks(b, "a4"));   // rook h4 along the rank
  EXPECT_FALSE(WhiteAttacks(b, "a5"));  // no wrap from h4 to a5
  EXPECT_FALSE(IsSquareAttackedByBlack(&b, Sq("h1")));
  EXPECT_TRUE(IsSquareAttackedByBlack(&b, Sq("a1")));  // knight c2
}

TEST(AttacksTest, ExtendedAttackSeesThroughOwnPieces) {
  struct Case {
    const char* fen;
    bool attacked;
  } cases[] = {
      {"8/3k4/8/8/N7/8/8/R5K1 w", true},    // rook behind a knight
      {"8/3k4/8/8/P7/8/8/R5K1 w", false},   // behind a white pawn
      {"8/3k4/8/8/n7/8/8/R5K1 w", false},   // behind a black man
      {"8/3k4/8/B7/N7/8/8/R5K1 w", false},  // behind two white pieces, lists valid
      {"8/3k4/8/B7/N7/8/7R/R5KR w", true},  // the same with the lists invalid
  };
  for (const auto& c : cases) {
    TChessboard b = BoardFromFen(c.fen);
    EXPECT_EQ(WhiteAttacksExt(b, "a8"), c.attacked) << c.fen;
    EXPECT_FALSE(WhiteAttacks(b, "a8")) << c.fen;
  }
}

TEST(AttacksTest, BlackPawnsNeverAttackTheSeventhRank) {
  TChessboard b = BoardFromFen("7k/8/8/8/8/8/8/K7 w");
  b.m_aBoard[Sq("d8")] = BLACK_PAWN;  // only reachable by writing the board directly
  b.m_nBlackPawns = 1;
  EXPECT_FALSE(IsSquareAttackedByBlack(&b, Sq("e7")));
  TChessboard c = BoardFromFen("7k/8/3p4/8/8/8/8/K7 w");
  EXPECT_TRUE(IsSquareAttackedByBlack(&c, Sq("e5")));
  EXPECT_TRUE(IsSquareAttackedByBlackExceptKing(&c, FileOf(Sq("c5")), RankOf(Sq("c5"))));
  EXPECT_TRUE(IsSquareAttackedByBlack(&c, Sq("g7")));  // the king
  EXPECT_FALSE(IsSquareAttackedByBlackExceptKing(&c, FileOf(Sq("g7")), RankOf(Sq("g7"))));
}

TEST(AttacksTest, PieceOnSquareAttacksByItsOwnPattern) {
  TChessboard b = BoardFromFen("7k/8/8/2b5/4P3/8/8/K5N1 w");
  EXPECT_TRUE(DoesPieceOnSquareAttackSquare(&b, Sq("f5"), Sq("e4")));
  EXPECT_FALSE(DoesPieceOnSquareAttackSquare(&b, Sq("f3"), Sq("e4")));
  EXPECT_FALSE(DoesPieceOnSquareAttackSquare(&b, Sq("e5"), Sq("e4")));
  EXPECT_TRUE(DoesPieceOnSquareAttackSquare(&b, Sq("b4"), Sq("c5")));
  EXPECT_TRUE(DoesPieceOnSquareAttackSquare(&b, Sq("g1"), Sq("c5")));  // the colour on the target is not read
  EXPECT_FALSE(DoesPieceOnSquareAttackSquare(&b, Sq("c1"), Sq("c5")));
  EXPECT_FALSE(DoesPieceOnSquareAttackSquare(&b, Sq("e5"), Sq("e4")));
  EXPECT_TRUE(DoesPieceOnSquareAttackSquare(&b, Sq("f3"), Sq("g1")));
  EXPECT_FALSE(DoesPieceOnSquareAttackSquare(&b, Sq("g3"), Sq("g1")));
  EXPECT_FALSE(DoesPieceOnSquareAttackSquare(&b, Sq("a2"), Sq("d3")));  // empty square
}

TEST(AttacksTest, BishopPinnedBetweenKingAndQueenUnlessShielded) {
  TChessboard b = BoardFromFen("8/4k3/3b4/8/1Q6/8/8/K7 b");
  EXPECT_TRUE(IsBlackFigurePinned(&b, 3, 5));
  EXPECT_TRUE(IsBlackMoveForbiddenByPin(&b, Sq("d6"), Sq("e5")));
  EXPECT_FALSE(IsBlackMoveForbiddenByPin(&b, Sq("d6"), Sq("c5")));  // along the line
  TChessboard c = BoardFromFen("8/4k3/3b4/2n5/1Q6/8/8/K7 b");
  EXPECT_FALSE(IsBlackFigurePinned(&c, 3, 5));
}

TEST(AttacksTest, EdgeMenArePinnedOnlyAlongTheirEdge) {
  // Rook a4 shares the a-file with the king on a1: pinned by the queen a8.
  TChessboard b = BoardFromFen("q6k/8/8/8/R7/8/8/K7 w");
  EXPECT_TRUE(IsWhiteMoveForbiddenByPin(&b, Sq("a4"), Sq("b4")));
  EXPECT_FALSE(IsWhiteMoveForbiddenByPin(&b, Sq("a4"), Sq("a6")));
  // Knight a4 on the diagonal of the king on d1: nothing can stand behind it.
  TChessboard c = BoardFromFen("7k/8/8/8/N7/8/8/3K4 w");
  EXPECT_FALSE(IsWhiteMoveForbiddenByPin(&c, Sq("a4"), Sq("b6")));
}

TEST(AttacksTest, PinTestWithALiftedManRestoresTheBoard) {
  TChessboard b = BoardFromFen("4r2k/8/4N3/8/4R3/8/8/4K3 w");
  TChessboard before = b;
  EXPECT_FALSE(IsPiecePinnedAgainstWhiteKingWithout(&b, 4, 3, 0, 3, NO_SQUARE));
  EXPECT_TRUE(IsPiecePinnedAgainstWhiteKingWithout(&b, 4, 3, 0, 3, Sq("e6")));
  EXPECT_FALSE(IsPiecePinnedAgainstWhiteKingWithout(&b, 4, 3, 4, 4, Sq("e6")));
  EXPECT_EQ(std::memcmp(b.m_aBoard, before.m_aBoard, 64), 0);
  EXPECT_EQ(b.m_nWhiteKnights, 1);
  TChessboard blackSide = BoardFromFen("4R2K/8/4n3/8/4r3/8/8/4k3 b");
  EXPECT_TRUE(IsPiecePinnedAgainstBlackKingWithout(&blackSide, 4, 3, 0, 3, Sq("e6")));
}

TEST(AttacksTest, BlackEnPassantExposure) {
  struct Case {
    const char* fen;
    bool exposed;
  } cases[] = {
      {"8/8/8/8/R2Pp2k/8/8/4K3 b", true},      // both pawns leave the king's rank
      {"8/8/8/7k/R2Pp3/8/8/4K3 b", false},     // king off that rank
      {"8/k7/8/8/3Pp3/8/5B2/4K3 b", true},     // the captured pawn shielded a diagonal
      {"8/k7/8/8/3Pp3/4P3/5B2/4K3 b", false},  // something else still shields it
      {"8/8/8/8/3Pp3/8/8/k3K2B b", false},     // a diagonal through d4 with nothing behind
      {"8/1B6/8/8/3Pp3/5k2/8/7K b", true},     // the capturer is pinned on a diagonal
  };
  for (const auto& c : cases) {
    TChessboard b = BoardFromFen(c.fen);
    TChessboard before = b;
    EXPECT_EQ(DoesBlackEnPassantExposeKing(&b, TChessMove{Sq("e4"), Sq("d3"), 0, 0}), c.exposed) << c.fen;
    EXPECT_EQ(std::memcmp(b.m_aBoard, before.m_aBoard, 64), 0) << c.fen;
  }
}

std::vector<Square> Listed(const TAttackerList& list) {
  return std::vector<Square>(list.m_aSquares, list.m_aSquares + list.m_nCount);
}

TEST(AttackerListTest, KingAloneGivesItsSquareAndAnEmptyList) {
  TChessboard b = BoardFromFen("7k/8/8/8/3K4/8/8/8 w");
  TAttackerList list;
  EXPECT_EQ(ListWhiteFiguresAttackingSquare(&b, Sq("e5"), &list), Sq("d4"));
  EXPECT_EQ(list.m_nCount, 0);
  EXPECT_EQ(ListWhiteFiguresAttackingSquare(&b, Sq("f5")), NO_CHECKER);
  Square first = 0;
  EXPECT_EQ(CountWhiteFiguresAttackingSquare(&b, Sq("e5"), &first), 1);
  EXPECT_EQ(first, Sq("d4"));
}

TEST(AttackerListTest, PawnBeforeRookAndOnlyFirstManOfARay) {
  TAttackerList list;
  TChessboard c = BoardFromFen("7k/8/8/8/4R3/3P4/8/K3R3 w");
  EXPECT_EQ(ListWhiteFiguresAttackingSquare(&c, Sq("e5"), &list), Sq("e4"));  // e1 stands behind e4
  EXPECT_EQ(Listed(list), (std::vector<Square>{Sq("e4")}));
  list.Clear();
  EXPECT_EQ(ListWhiteFiguresAttackingSquare(&c, Sq("e4"), &list), MULTIPLE_CHECKERS);
  EXPECT_EQ(Listed(list), (std::vector<Square>{Sq("d3"), Sq("e1")}));
}

TEST(AttackerListTest, ListOrderIsPawnsKnightsDiagonalsOrthogonals) {
  TChessboard b = BoardFromFen("4Q2B/8/2N4k/R7/5P2/5N2/8/B3R2K w");
  TAttackerList list;
  EXPECT_EQ(ListWhiteFiguresAttackingSquare(&b, Sq("e5"), &list), MULTIPLE_CHECKERS);
  EXPECT_EQ(Listed(list), (std::vector<Square>{Sq("f4"), Sq("f3"), Sq("c6"), Sq("h8"), Sq("a1"), Sq("e1"),
                                               Sq("e8"), Sq("a5")}));
  EXPECT_EQ(ListWhiteFiguresAttackingSquare(&b, Sq("e5")), MULTIPLE_CHECKERS);  // no list: only the code
}

TEST(AttackerListTest, BlackListTakesMarkedPawnsAndCountsTheKing) {
  TChessboard b = BoardFromFen("8/8/8/2pk4/8/8/8/K7 w");
  b.m_aBoard[Sq("c5")] = BLACK_PAWN_BLOCKED;
  TAttackerList list;
  EXPECT_EQ(ListBlackFiguresAttackingSquare(&b, Sq("d4"), &list), MULTIPLE_CHECKERS);
  EXPECT_EQ(Listed(list), (std::vector<Square>{Sq("c5")}));
  Square first = 0;
  EXPECT_EQ(CountBlackFiguresAttackingSquare(&b, Sq("d4"), &first), 2);
  EXPECT_EQ(first, Sq("d5"));
}

}  // namespace
