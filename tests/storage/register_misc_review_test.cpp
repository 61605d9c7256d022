// Review cases of the board view's register look-ups and the small register
// routines.
#include <gtest/gtest.h>

#include "engine/position/make_move.h"
#include "problems/problem.h"
#include "storage/registers/board_view_lookups.h"
#include "tests/position/test_boards.h"

namespace {

constexpr Square sq(int file, int rank) { return MakeSquare(file, rank); }

class RegisterMiscReviewTest : public ::testing::Test {
 protected:
  RegisterMiscReviewTest() : m_Problem(1) { m_Problem.m_pRegister = &m_Register; }

  ContextBoard Board(const char* fen, uint16_t plies) {
    ContextBoard board = ContextBoardFromFen(fen, plies);
    board->m_pProblem = &m_Problem;
    board->m_shLinePlies = 12;
    return board;
  }
  static TChessboard* Play(TChessboard* position, Square from, Square to) {
    TChessboard* next = CopyToNextPly(position);
    TChessMove move{from, to, 0, 0};
    const uint8_t made = position->IsWhiteToMove() ? MakeWhiteMove(next, move) : MakeBlackMove(next, move, 0);
    EXPECT_EQ(made, MOVE_MADE);
    return next;
  }

  TProblem m_Problem;
  TAggregatedTemporaryChessboardRegister m_Register;
};

// A man other than a rook on a corner holds no castling right: with the king
// and the h-rook untouched the board tells the whole story, whatever stands
// on a1 (or a8).
TEST_F(RegisterMiscReviewTest, ManOtherThanRookOnCornerHoldsNoRight) {
  const struct {
    const char* fen;
    Square blackFrom, blackTo;
  } kCases[] = {
      {"4k3/8/8/8/8/8/P7/n3K2R w", sq(4, 7), sq(3, 7)},  // black knight on a1
      {"4k3/8/8/8/8/8/P7/B3K2R w", sq(4, 7), sq(3, 7)},  // white bishop on a1
      {"N3k2r/7p/8/8/8/8/P7/4K3 w", sq(7, 6), sq(7, 5)},  // white knight on a8
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.fen);
    ContextBoard board = Board(c.fen, 9);
    TChessboard* p = Play(board.get(), sq(0, 1), sq(0, 2));
    p = Play(p, c.blackFrom, c.blackTo);
    EXPECT_TRUE(IsRegisterKeyComplete(p));
    m_Register.Insert(p->m_shPliesLeft, p, true);
    EXPECT_EQ(IsMateRegistered(p), 1);
  }
}

}  // namespace
