#include <gtest/gtest.h>

#include "engine/position/make_move.h"
#include "engine/position/search_context.h"
#include "problems/problem.h"
#include "storage/registers/register_standin.h"
#include "tests/position/test_boards.h"

namespace {

TEST(RegisterStandin, AnswersByDepthAndHeuristicSet) {
  TAggregatedTemporaryChessboardRegister reg;
  TChessboard board = BoardFromFen("4k3/8/8/8/8/8/8/4K2R w - -");
  EXPECT_EQ(FindMateInfo(&reg, 5, &board, 0, 0), REGISTER_NO_ENTRY);
  reg.Insert(5, &board, true);
  reg.Insert(7, &board, true);  // a longer mate keeps the shorter one
  EXPECT_EQ(FindMateInfo(&reg, 5, &board, 0, 0), REGISTER_MATE);
  EXPECT_EQ(FindMateInfo(&reg, 3, &board, 0, 0), REGISTER_NO_ENTRY);
  EXPECT_EQ(FindMateInfoWithLowerBound(&reg, 3, 5, &board, 0, 0), REGISTER_MATE_WITHIN_EXTRA);
  reg.Insert(3, &board, false);
  EXPECT_EQ(FindMateInfo(&reg, 3, &board, 0, 0), REGISTER_NO_MATE);

  TChessboard other = BoardFromFen("4k3/8/8/8/8/8/8/4K1R1 w - -");
  InsertIntoSubRegister(&reg, 9, &other, 4, 8, 1);
  EXPECT_EQ(FindMateInfo(&reg, 9, &other, 4, 8), REGISTER_NO_MATE_UNDER_HEURISTICS);
  EXPECT_EQ(FindMateInfo(&reg, 11, &other, 4, 8), REGISTER_OTHER_SUBREGISTER_ANSWER);
  EXPECT_EQ(FindMateInfo(&reg, 9, &other, 4, 9), REGISTER_NO_ENTRY);
}

TEST(RegisterStandin, EmptyingBringsTheCountBelowTheLimit) {
  TTemporaryChessboardRegister reg(8);
  TChessboard board = BoardFromFen("4k3/8/8/8/8/8/8/4K3 w - -");
  for (int sq = 8; sq < 16; ++sq) {
    board.m_aBoard[sq] = WHITE_PAWN;
    reg.Insert(3, &board, true);
  }
  ASSERT_EQ(reg.ItemCount(), 8u);
  EmptySomeDataWhenRegisterFull(&reg, false);
  EXPECT_LT(reg.ItemCount(), 8u);
}

class ConfirmRepliesTest : public ::testing::Test {
 protected:
  ConfirmRepliesTest() { m_Problem.m_pRegister = &m_Register; }
  ContextBoard Board(const char* fen, uint16_t plies) {
    ContextBoard board = ContextBoardFromFen(fen, plies);
    board->m_pProblem = &m_Problem;
    return board;
  }
  TProblem m_Problem;
  TAggregatedTemporaryChessboardRegister m_Register;
};

TEST_F(ConfirmRepliesTest, EveryReplyMatedInOne) {
  ContextBoard board = Board("7k/8/5K2/8/8/8/8/6Q1 b - -", 4);  // only Kh7, then Qg7#
  EXPECT_EQ(ConfirmBlackRepliesLostByRegisters(board.get(), 4), 1);
}

TEST_F(ConfirmRepliesTest, UnconfirmedReplyAndStoredEscape) {
  ContextBoard open = Board("4k3/8/4K3/8/8/8/8/7R b - -", 4);  // Kf8 is not mated at once
  EXPECT_EQ(ConfirmBlackRepliesLostByRegisters(open.get(), 4), 255);

  ContextBoard board = Board("7k/8/5K2/8/8/8/8/6Q1 b - -", 4);
  TChessMove reply{63, 55, 0, 0};
  TChessboard* child = CopyToNextPly(board.get());
  ASSERT_EQ(MakeBlackMove(child, reply, 0), MOVE_MADE);
  m_Register.Insert(3, child, false);  // the register says Kh7 escapes
  EXPECT_EQ(ConfirmBlackRepliesLostByRegisters(board.get(), 4), 0);
}

TEST_F(ConfirmRepliesTest, StalemateEscapes) {
  ContextBoard board = Board("k7/2Q5/1K6/8/8/8/8/8 b - -", 4);
  EXPECT_EQ(ConfirmBlackRepliesLostByRegisters(board.get(), 4), 0);
}

}  // namespace
