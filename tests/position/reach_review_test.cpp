// Squares off the board given to the square predicates answer "nothing there".
#include <gtest/gtest.h>

#include "engine/position/board_scans.h"
#include "engine/position/reach.h"
#include "tests/position/test_boards.h"

namespace {

TEST(OffBoardSquaresTest, WhitePawnCaptureNeedsATargetOnTheBoard) {
  // Pawns on h3 and a4. Read as squares, (file 8, rank 4) would alias a5 and (file -1, rank 5) h4.
  TChessboard board = BoardFromFen("4k3/8/8/8/P7/7P/8/4K3 w");
  struct Case {
    int8_t file, rank;
    uint8_t expected;
  } const cases[] = {
      {8, 3, 0},   // right of h3's diagonal, off the board
      {-1, 4, 0},  // left of a4's diagonal, off the board
      {6, 3, 1},   // g4: h3 takes there
      {1, 4, 1},   // b5: a4 takes there
  };
  for (const Case& c : cases)
    EXPECT_EQ(CanWhitePawnCaptureOnSquare(&board, c.file, c.rank), c.expected)
        << "file " << int(c.file) << " rank " << int(c.rank);
}

TEST(OffBoardSquaresTest, RayFromOffTheBoardMeetsNoMan) {
  // A black rook on a1 and a black bishop on h8.
  TChessboard board = BoardFromFen("4k2b/8/8/8/8/8/8/r3K3 w");
  struct Case {
    int8_t file, rank, fileStep, rankStep;
    bool rookOrQueen, bishopOrQueen;
  } const cases[] = {
      {-1, 0, 1, 0, false, false},  // starts left of a1
      {8, 8, -1, -1, false, false},  // starts beyond h8
      {0, 1, 0, -1, true, false},   // a2 down: the rook
      {6, 6, 1, 1, false, true},    // g7 up-right: the bishop
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstManOnRayIsBlackRookOrQueen(board.m_aBoard, c.file, c.rank, c.fileStep, c.rankStep), c.rookOrQueen)
        << int(c.file) << "," << int(c.rank);
    EXPECT_EQ(FirstManOnRayIsBlackBishopOrQueen(board.m_aBoard, c.file, c.rank, c.fileStep, c.rankStep),
              c.bishopOrQueen)
        << int(c.file) << "," << int(c.rank);
  }
}

}  // namespace
