#include <gtest/gtest.h>

#include "engine/position/make_move.h"
#include "engine/position/search_context.h"
#include "engine/search/mate_search_standin.h"
#include "tests/position/test_boards.h"
#include "tests/support/oracle.h"

namespace {

struct TMateCase {
  const char* fen;
  int maxMoves;  // searched for every n from 1 to this
};

// Positions with mates in one, two and three moves, near misses and a
// smothered mate; every answer comes from the oracle.
const TMateCase kCases[] = {
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", 2},       {"7k/8/6K1/8/8/8/8/1Q6 w - -", 2},
    {"kbK5/pp6/1P6/8/8/8/8/R7 w - -", 2},       {"7k/5Q2/6K1/8/8/8/8/8 w - -", 1},
    {"2k5/8/2K5/8/8/8/8/3R4 w - -", 2},         {"6k1/8/6K1/8/8/8/8/5R2 w - -", 2},
    {"7k/8/7K/8/8/8/8/6R1 w - -", 3},           {"6rk/6pp/8/6N1/8/8/8/6K1 w - -", 2},
    {"r5k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -", 2},  {"8/8/8/4k3/8/4K3/8/7Q w - -", 2},
    {"k7/2Q5/2K5/8/8/8/8/8 w - -", 2},          {"3k4/8/3K4/8/8/8/8/7R w - -", 1},
};

TEST(MateSearchStandin, AgreesWithOracle) {
  for (const TMateCase& c : kCases) {
    const oracle::Position reference = oracle::FromFen(c.fen);
    for (int n = 1; n <= c.maxMoves; ++n) {
      SCOPED_TRACE(std::string(c.fen) + " n=" + std::to_string(n));
      ContextBoard board = ContextBoardFromFen(c.fen, static_cast<uint16_t>(2 * n - 1));
      const bool expected = oracle::WhiteMatesIn(reference, n);
      EXPECT_EQ(FindMate(board.get()) == RESULT_MATE, expected);
      if (n == 1) {
        EXPECT_EQ(IsMateInOne(board.get()), expected);
      }
    }
  }
}

TEST(MateSearchStandin, ShortSearchesCapTheirDepth) {
  // Mate in three: too deep for the mate-in-two search, found by the three-mover.
  ContextBoard board = ContextBoardFromFen("7k/8/7K/8/8/8/8/6R1 w - -", 9);
  EXPECT_EQ(IsWhiteMateInTwo(board.get()), 0);
  EXPECT_EQ(FindMateInUpTo3Moves(board.get()), 1);
  EXPECT_EQ(FindMateInUpTo4Moves(board.get()), 1);
}

TEST(MateSearchStandin, BlackNodeCountsMateAndStalemate) {
  // Black checkmated: every (no) reply is mated; Black stalemated: not a mate.
  ContextBoard mated = ContextBoardFromFen("R5k1/5ppp/8/8/8/8/8/6K1 b - -", 2);
  EXPECT_EQ(SearchBlackDefences(mated.get()), RESULT_MATE);
  ContextBoard stalemated = ContextBoardFromFen("k7/2Q5/1K6/8/8/8/8/8 b - -", 2);
  EXPECT_EQ(SearchBlackDefences(stalemated.get()), RESULT_NO_MATE);
}

}  // namespace
