#include <gtest/gtest.h>

#include <cstring>

#include "engine/position/queen_reach.h"
#include "tests/position/test_boards.h"

namespace {

struct TReachCase {
  const char* name;
  const char* fen;
  Square queen;
  bool expected;
};

constexpr Square sq(int file, int rank) { return MakeSquare(file, rank); }

const TReachCase kCases[] = {
    // The queen on b2 already sees b7 (next to the king on a8), but she is pinned
    // on the 2nd rank by the rook on a2: every square of that rank, the rook's
    // square included, is cut off from a7, b7 and b8.
    {"pinned on a rank, already attacking", "k7/8/8/p1pp4/8/8/rQ5K/8 w - -", sq(1, 1), false},
    // Without the pinning rook she may leave the rank (b6 next to b7).
    {"unpinned", "k7/8/8/p1pp4/8/8/1Q5K/8 w - -", sq(1, 1), true},
    // Pinned on the e-file by the rook on e8: she still moves along the file to e4, seeing g4.
    {"pinned on a file moves along it", "4r3/8/8/7k/8/4Q3/8/4K3 w - -", sq(4, 2), true},
    // Hemmed in but for b2 and a1: from there the line to d4 runs over her own square.
    {"line over the starting square", "8/8/8/4k3/1PPR4/1PQP4/2PP4/7K w - -", sq(2, 2), false},
    // A king in the corner has three neighbours; the queen on h7 reaches c2, next to b1.
    {"corner king, queen on a diagonal", "8/7Q/8/8/8/8/8/k6K w - -", sq(7, 6), true},
    // Blocked by her own pawn on g7 and the king on h7/g8: no square reaches a2, b1 or b2.
    {"corner king, queen boxed in", "6KQ/6PP/8/8/8/8/8/k7 w - -", sq(7, 7), false},
};

TEST(QueenReach, Cases) {
  for (const TReachCase& c : kCases) {
    SCOPED_TRACE(c.name);
    TChessboard board = BoardFromFen(c.fen);
    EXPECT_EQ(CanQueenGuardSquareNextToBlackKing(&board, c.queen), c.expected);
  }
}

TEST(QueenReach, BoardUnchanged) {
  TChessboard board = BoardFromFen("8/8/8/4k3/1PPR4/1PQP4/2PP4/7K w - -");
  const TChessboard before = board;
  CanQueenGuardSquareNextToBlackKing(&board, sq(2, 2));
  EXPECT_EQ(0, std::memcmp(&before, &board, sizeof board));
}

}  // namespace
