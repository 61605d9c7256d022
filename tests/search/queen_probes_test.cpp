// The late-search queen probe's pattern gate and the queen line back to a board.
#include "engine/search/queen_probes.h"

#include <gtest/gtest.h>

#include "tests/search/probe_test_support.h"

using namespace probe_test_support;

namespace {

struct TPatternCase {
  const char* fen;
  bool pattern;
};

TEST(QueenProbesTest, PatternGateOfTheLateProbe) {
  const std::vector<TPatternCase> cases = {
      {"7k/6r1/8/8/8/2Q5/8/K7 w", true},    // Qc3, Rg7 next to the king on h8
      {"7k/8/5r2/8/8/2Q5/8/K7 w", false},   // the rook is not next to the king
      {"7k/6r1/5r2/8/8/2Q5/8/K7 w", true},  // two rooks: the nearer one decides
      {"7k/6r1/5b2/8/8/2Q5/8/K7 w", false}, // a bishop between them
      {"7k/6r1/5P2/8/8/2Q5/8/K7 w", false}, // a White man between them
      {"7k/6Q1/8/8/8/8/8/K7 w", false},     // queen next to the king (in check: not used)
      {"7k/8/8/8/8/2Q5/8/K7 w", false},     // nothing between: no rook
  };
  for (const TPatternCase& c : cases) {
    TChessboard board(false);
    test_boards::FillBoardFromFen(&board, c.fen);
    board.RecountFigures(true);
    EXPECT_EQ(IsLateQueenProbePattern(&board), c.pattern) << c.fen;
  }
}

TEST(QueenProbesTest, LateProbeNeedsTwentyOnePlies) {
  TProblemBoard pb("7k/6r1/8/8/8/2Q5/8/K7 w", 19);
  TChessboard* p = pb.Position();
  p->m_bWhitePieceSquaresValid = 1;
  const TChessboard before = *p;
  EXPECT_FALSE(EnterLateSearchQueenProbe(p));
  EXPECT_TRUE(SameRecord(before, *p));
}

TEST(QueenProbesTest, QueenLineAtTheTargetBoardIsFoundAtOnce) {
  TProblemBoard pb("k7/8/8/8/8/8/1Q6/K7 w", 11);
  TQueenLineTree tree;
  EXPECT_TRUE(FindQueenLineToBoard(pb.Position(), 11, &tree, pb.Position()->m_aBoard, false, true));
  EXPECT_TRUE(tree.empty());
}

TEST(QueenProbesTest, BlackTurnWithoutKingStepIsAnswered) {
  // Black to move, the king on a8 has no step (Qb6 covers a7 and b7, the
  // White king b8), so the line holds.
  TProblemBoard pb("k7/2K5/1Q6/8/8/8/8/8 b", 10);
  TQueenLineTree tree;
  uint8_t target[64] = {};
  EXPECT_TRUE(FindQueenLineToBoard(pb.Position(), 10, &tree, target, false, false));
  EXPECT_TRUE(tree.empty());
}

TEST(QueenProbesTest, SquarePairEntries) {
  TQueenLineTree tree;
  TQueenLineTree* children = AddSquarePairEntry(&tree, TChessMove{1, 2, 0, 0});
  AddSquarePairEntry(children, TChessMove{});
  AddSquarePairEntry(&tree, TChessMove{3, 4, 0, 0});
  ASSERT_EQ(tree.size(), 2u);
  EXPECT_EQ(tree[0].m_vChildren.size(), 1u);
  RemoveSquarePairEntry(&tree, TChessMove{1, 2, 12, 0});
  ASSERT_EQ(tree.size(), 1u);
  EXPECT_EQ(tree[0].m_Move.From, 3);
}

}  // namespace
