#include <gtest/gtest.h>

#include "engine/position/attacks.h"
#include "tests/position/test_boards.h"

namespace {

constexpr Square Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

// The line walks shared with the predicates: first man of a ray, and a clear
// line only between squares of one rank, file or diagonal.
TEST(LineWalkTest, FirstManAndClearLines) {
  TChessboard b = BoardFromFen("4k3/8/8/8/2N5/8/8/R3K3 w");
  EXPECT_EQ(FirstManSquareOnLine(&b, FileOf(Sq("a1")), RankOf(Sq("a1")), 1, 0), Sq("e1"));
  EXPECT_EQ(FirstManSquareOnLine(&b, FileOf(Sq("a1")), RankOf(Sq("a1")), 1, 1), NO_SQUARE);
  EXPECT_EQ(FirstManSquareOnLine(&b, FileOf(Sq("e1")), RankOf(Sq("e1")), -1, 1), NO_SQUARE);
  EXPECT_EQ(FirstManSquareOnLine(&b, FileOf(Sq("f1")), RankOf(Sq("f1")), -1, 1), Sq("c4"));

  struct Case {
    const char* a;
    const char* b;
    bool clear;
  } cases[] = {
      {"a1", "e1", true},  {"a1", "h1", false}, {"f1", "b5", false}, {"a1", "h8", true},
      {"c4", "c4", true},  {"a1", "b3", false},  // not on one line: never walked
      {"h1", "a2", false},                       // no wrap from file h to file a
  };
  for (const auto& c : cases) EXPECT_EQ(IsLineClearBetween(&b, Sq(c.a), Sq(c.b)), c.clear) << c.a << c.b;
}

}  // namespace
