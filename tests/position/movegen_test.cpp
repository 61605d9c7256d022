#include "engine/position/movegen.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/position/test_boards.h"

namespace {

constexpr Square Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

std::string SquareText(Square s) { return {static_cast<char>('a' + FileOf(s)), static_cast<char>('1' + RankOf(s))}; }

// "a1a2 b1c1q ..." in list order.
std::string MovesText(const TMoveList& moves, int from = 0) {
  std::string text;
  for (int i = from; i < moves.Size(); ++i) {
    if (!text.empty()) text += ' ';
    text += SquareText(moves[i].From) + SquareText(moves[i].To);
    switch (moves[i].PromotionKind()) {
      case QUEEN: text += 'q'; break;
      case ROOK: text += 'r'; break;
      case BISHOP: text += 'b'; break;
      case KNIGHT: text += 'n'; break;
      default: break;
    }
  }
  return text;
}

std::string ManMoves(TChessboard& b, const char* sq) {
  TMoveList moves;
  const int n = IsWhite(b.m_aBoard[Sq(sq)]) ? GenerateWhiteFigureMoves(&b, Sq(sq), moves)
                                            : GenerateBlackFigureMoves(&b, Sq(sq), moves);
  EXPECT_EQ(n, moves.Size());
  return MovesText(moves);
}

// `child` after `move` from `parent`.
void Link(TChessboard& child, TChessboard& parent, const char* from, const char* to) {
  child.m_pParent = &parent;
  child.m_LastMove = TChessMove{Sq(from), Sq(to), 0, 0};
}

TEST(MoveGenTest, GenerationOrders) {
  struct Case {
    const char* fen;
    const char* square;
    const char* moves;
  } cases[] = {
      {"7k/8/8/8/8/7K/8/R7 w", "a1", "a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 a1b1 a1c1 a1d1 a1e1 a1f1 a1g1 a1h1"},
      {"k7/8/8/8/8/2p5/8/Q1K5 w", "a1", "a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 a1b1 a1b2 a1c3"},
      {"7k/8/8/8/3B4/8/8/K7 w", "d4",
       "d4e5 d4f6 d4g7 d4h8 d4c5 d4b6 d4a7 d4e3 d4f2 d4g1 d4c3 d4b2"},
      {"7k/8/8/8/8/8/8/N6K w", "a1", "a1b3 a1c2"},
      {"6Nk/8/8/8/8/8/8/7K w", "g8", "g8f6 g8e7 g8h6"},
      {"7N/k7/8/8/8/8/8/7K w", "h8", "h8g6 h8f7"},
      {"8/8/8/8/3K4/8/8/7k w", "d4", "d4d3 d4c3 d4e3 d4d5 d4c5 d4e5 d4c4 d4e4"},
      {"n1n4k/1P6/8/8/8/8/8/7K w", "b7",
       "b7b8q b7b8r b7b8b b7b8n b7a8q b7a8r b7a8b b7a8n b7c8q b7c8r b7c8b b7c8n"},
      {"7k/8/8/8/4p3/8/4P3/7K w", "e2", "e2e3"},
      {"7k/8/8/8/8/3p1p2/4P3/7K w", "e2", "e2e3 e2e4 e2d3 e2f3"},
      {"7k/8/8/8/8/8/1p6/2N4K b", "b2", "b2b1q b2b1r b2b1b b2b1n b2c1q b2c1r b2c1b b2c1n"},
      {"7k/4p3/8/8/8/8/8/7K b", "e7", "e7e6 e7e5"},
      {"7k/8/8/8/8/8/8/r6K b", "a1", "a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 a1b1 a1c1 a1d1 a1e1 a1f1 a1g1 a1h1"},
  };
  for (const auto& c : cases) {
    TChessboard b = BoardFromFen(c.fen);
    EXPECT_EQ(ManMoves(b, c.square), c.moves) << c.fen;
  }
}

TEST(MoveGenTest, EmptyOrOtherColourSquareGivesNothing) {
  TChessboard b = BoardFromFen("7k/8/8/8/8/8/8/7K w");
  TMoveList moves;
  EXPECT_EQ(GenerateWhiteFigureMoves(&b, Sq("a1"), moves), 0);
  EXPECT_EQ(GenerateWhiteFigureMoves(&b, Sq("h8"), moves), 0);
  EXPECT_EQ(GenerateBlackFigureMoves(&b, Sq("h1"), moves), 0);
}

TEST(MoveGenTest, GeneratorsKeepTheFourthByteAndAppendChecked) {
  TChessboard b = BoardFromFen("7k/8/8/8/8/8/8/R6K w");
  TMoveList moves;
  moves.m_aMoves[0].Flag = 77;
  GenerateWhiteRookMoves(&b, Sq("a1"), moves);
  EXPECT_EQ(moves[0].Flag, 77);
  moves.m_nCount = kMaxMoves - 3;
  EXPECT_THROW(GenerateWhiteRookMoves(&b, Sq("a1"), moves), MoveListFull);
}

TEST(MoveGenTest, EnPassantNeedsTheDoubleStepAndAPreviousPosition) {
  TChessboard parent = BoardFromFen("7k/3p4/8/4P3/8/8/8/7K b");
  TChessboard b = BoardFromFen("7k/8/8/3pP3/8/8/8/7K w");
  b.m_LastMove = TChessMove{Sq("d7"), Sq("d5"), 0, 0};
  EXPECT_EQ(ManMoves(b, "e5"), "e5e6");  // no previous position
  Link(b, parent, "d7", "d5");
  EXPECT_EQ(ManMoves(b, "e5"), "e5e6 e5d6");
  Link(b, parent, "d6", "d5");
  EXPECT_EQ(ManMoves(b, "e5"), "e5e6");

  TChessboard blackParent = BoardFromFen("7k/8/8/8/4p3/8/5P2/7K w");
  TChessboard black = BoardFromFen("7k/8/8/8/4pP2/8/8/7K b");
  Link(black, blackParent, "f2", "f4");
  EXPECT_EQ(ManMoves(black, "e4"), "e4e3 e4f3");
}

TEST(MoveGenTest, MarkedBlackPawnCapturesButDoesNotAdvance) {
  TChessboard b = BoardFromFen("7k/8/8/8/8/4p3/3P4/7K b");
  b.m_aBoard[Sq("e3")] = BLACK_PAWN_BLOCKED;
  EXPECT_EQ(ManMoves(b, "e3"), "e3d2");
}

TEST(MoveGenTest, CastlingShortBeforeLongAndOnlyWithRights) {
  const char* fen = "4k3/8/8/8/8/8/8/R3K2R w";
  TChessboard b = BoardFromFen(fen);
  EXPECT_EQ(ManMoves(b, "e1"), "e1e2 e1d2 e1f2 e1d1 e1f1 e1g1 e1c1");

  // The root position lacks the rook on h1, and a move of the line ended there.
  TChessboard parent = BoardFromFen("4k3/8/8/8/8/8/7R/R3K3 w");
  TChessboard child = BoardFromFen(fen);
  Link(child, parent, "h2", "h1");
  EXPECT_EQ(ManMoves(child, "e1"), "e1e2 e1d2 e1f2 e1d1 e1f1 e1c1");
  // The root position lacks the rook although no move of the line says so.
  Link(child, parent, "a2", "a3");
  EXPECT_EQ(ManMoves(child, "e1"), "e1e2 e1d2 e1f2 e1d1 e1f1 e1c1");
  // The root had everything at home, but a move of the line landed on e1.
  TChessboard rootAtHome = BoardFromFen(fen);
  Link(child, rootAtHome, "e2", "e1");
  EXPECT_EQ(ManMoves(child, "e1"), "e1e2 e1d2 e1f2 e1d1 e1f1");
  Link(child, rootAtHome, "h2", "h1");
  EXPECT_EQ(ManMoves(child, "e1"), "e1e2 e1d2 e1f2 e1d1 e1f1 e1c1");
}

TEST(MoveGenTest, CastlingNeedsFreeAndUnattackedSquares) {
  struct Case {
    const char* fen;
    const char* moves;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/R3K1N1 w", "e1e2 e1d2 e1f2 e1d1 e1f1 e1c1"},        // g1 occupied
      {"4k3/8/8/8/8/6n1/8/R3K2R w", "e1e2 e1d2 e1f2 e1d1 e1f1 e1c1"},        // f1 attacked
      {"2r1k3/8/8/8/8/8/8/R3K2R w", "e1e2 e1d2 e1f2 e1d1 e1f1 e1g1"},        // c1 attacked
      {"1r2k3/8/8/8/8/8/8/R3K2R w", "e1e2 e1d2 e1f2 e1d1 e1f1 e1g1 e1c1"},  // only b1 attacked
      {"4k3/8/8/8/8/8/8/RN2K2R w", "e1e2 e1d2 e1f2 e1d1 e1f1 e1g1"},        // b1 occupied
      {"4r1k1/8/8/8/8/8/8/R3K2R w", "e1e2 e1d2 e1f2 e1d1 e1f1"},             // in check
  };
  for (const auto& c : cases) {
    TChessboard b = BoardFromFen(c.fen);
    EXPECT_EQ(ManMoves(b, "e1"), c.moves) << c.fen;
  }
}

TEST(MoveGenTest, BlackCastlesOnTheEighthRank) {
  TChessboard b = BoardFromFen("r3k2r/8/8/8/8/8/8/4K3 b");
  EXPECT_EQ(ManMoves(b, "e8"), "e8e7 e8d7 e8f7 e8d8 e8f8 e8g8 e8c8");
  TChessboard attacked = BoardFromFen("r3k2r/8/8/8/8/8/8/4K1R1 b");
  EXPECT_EQ(ManMoves(attacked, "e8"), "e8e7 e8d7 e8f7 e8d8 e8f8 e8c8");
}

TEST(MoveGenTest, PawnInCheck) {
  // Double check: nothing.
  TChessboard dbl = BoardFromFen("4r2k/8/8/8/8/5n2/3P4/4K3 w");
  ASSERT_EQ(dbl.m_cWhiteKingChecker, MULTIPLE_CHECKERS);
  TMoveList moves;
  EXPECT_EQ(GenerateWhitePawnMovesInCheck(&dbl, 3, 1, moves), 0);

  // Bishop a5 checks e1: c2-c3 blocks, b2-b4 blocks by the double step, d2 stays.
  TChessboard b = BoardFromFen("7k/8/8/b7/8/8/1PP5/4K3 w");
  EXPECT_EQ(ManMoves(b, "c2"), "c2c3");
  EXPECT_EQ(ManMoves(b, "b2"), "b2b4");

  // Capture of the checker, and a block on the 8th rank comes as promotions.
  TChessboard cap = BoardFromFen("7k/8/8/8/8/3n4/4P3/4K3 w");
  ASSERT_EQ(cap.m_cWhiteKingChecker, Sq("d3"));
  EXPECT_EQ(ManMoves(cap, "e2"), "e2d3");
  TChessboard promo = BoardFromFen("r6K/3P4/8/8/8/8/8/k7 w");
  EXPECT_EQ(ManMoves(promo, "d7"), "d7d8q d7d8r d7d8b d7d8n");
  // A pinned pawn may not take the checker.
  TChessboard pinned = BoardFromFen("4r2k/8/8/8/8/3n4/4P3/4K3 w");
  EXPECT_EQ(ManMoves(pinned, "e2"), "");
}

TEST(MoveGenTest, EnPassantOfTheCheckingPawnRespectsThePin) {
  TChessboard parent = BoardFromFen("4r2k/3p4/8/4P3/4K3/8/8/8 b");
  TChessboard b = BoardFromFen("4r2k/8/8/3pP3/4K3/8/8/8 w");
  Link(b, parent, "d7", "d5");
  ASSERT_EQ(b.m_cWhiteKingChecker, Sq("d5"));
  EXPECT_EQ(ManMoves(b, "e5"), "");
  TChessboard parentFree = BoardFromFen("7k/3p4/8/4P3/4K3/8/8/8 b");
  TChessboard free = BoardFromFen("7k/8/8/3pP3/4K3/8/8/8 w");
  Link(free, parentFree, "d7", "d5");
  EXPECT_EQ(ManMoves(free, "e5"), "e5d6");
  EXPECT_EQ(free.m_aBoard[Sq("d5")], BLACK_PAWN);
}

TEST(MoveGenTest, OutsideCheckPawnCapturesHaveNoPinTest) {
  TChessboard b = BoardFromFen("4r2k/8/8/8/8/3b4/4P3/4K3 w");
  ASSERT_EQ(b.m_cWhiteKingChecker, NO_CHECKER);
  EXPECT_EQ(ManMoves(b, "e2"), "e2e3 e2e4 e2d3");
}

TEST(MoveGenTest, PawnMovesNearBlackKing) {
  TChessboard b = BoardFromFen("4k3/8/8/8/8/3p1p2/4P3/4R2K w");
  TMoveList moves;
  GenerateWhitePawnMovesNearBlackKing(&b, 4, 1, moves);
  EXPECT_EQ(MovesText(moves), "e2d3 e2f3");  // on the king's file: no pushes
  // Off the king's file and rank: no capture onto c3, which lies on the king's diagonal.
  TChessboard diag = BoardFromFen("7k/8/8/8/8/2p1p3/3P4/B6K w");
  moves.Clear();
  GenerateWhitePawnMovesNearBlackKing(&diag, 3, 1, moves);
  EXPECT_EQ(MovesText(moves), "d2d3 d2d4 d2e3");
}

}  // namespace
