#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/position/make_move.h"
#include "problems/problem.h"
#include "storage/registers/board_view_lookups.h"
#include "tests/position/test_boards.h"
#include "tests/support/oracle.h"

namespace {

constexpr Square sq(int file, int rank) { return MakeSquare(file, rank); }

class BoardViewLookupsTest : public ::testing::Test {
 protected:
  BoardViewLookupsTest() : m_Problem(1) { m_Problem.m_pRegister = &m_Register; }

  ContextBoard Board(const char* fen, uint16_t plies, uint16_t linePlies = 12) {
    ContextBoard board = ContextBoardFromFen(fen, plies);
    board->m_pProblem = &m_Problem;
    board->m_shLinePlies = linePlies;
    return board;
  }
  // Plays a move on the next-ply record.
  static TChessboard* Play(TChessboard* position, Square from, Square to) {
    TChessboard* next = CopyToNextPly(position);
    TChessMove move{from, to, 0, 0};
    const uint8_t made = position->IsWhiteToMove() ? MakeWhiteMove(next, move) : MakeBlackMove(next, move, 0);
    EXPECT_EQ(made, MOVE_MADE);
    return next;
  }
  void RegisterMate(const TChessboard* position) { m_Register.Insert(position->m_shPliesLeft, position, true); }

  TProblem m_Problem;
  TAggregatedTemporaryChessboardRegister m_Register;
};

TEST_F(BoardViewLookupsTest, RegisteredMateIsReported) {
  ContextBoard board = Board("k7/8/2K5/8/8/8/8/6Q1 w", 5);
  EXPECT_EQ(IsMateRegistered(board.get()), 0);
  RegisterMate(board.get());
  EXPECT_EQ(IsMateRegistered(board.get()), 1);
  board->m_cLineState = 1;  // one-colour mode 1 has keys of its own
  EXPECT_EQ(IsMateRegistered(board.get()), 0);
  EXPECT_EQ(board->m_aBoard[1], 0);  // the mark is gone again
}

TEST_F(BoardViewLookupsTest, OpenEnPassantCaptureHidesTheMate) {
  ContextBoard board = Board("4k3/6p1/8/5P2/8/8/8/4K3 b", 6);
  TChessboard* doubleStep = Play(board.get(), sq(6, 6), sq(6, 4));
  RegisterMate(doubleStep);
  EXPECT_FALSE(IsRegisterKeyComplete(doubleStep));
  EXPECT_EQ(IsMateRegistered(doubleStep), 0);
  TChessboard* singleStep = Play(board.get(), sq(6, 6), sq(6, 5));
  RegisterMate(singleStep);
  EXPECT_EQ(IsMateRegistered(singleStep), 1);
}

TEST_F(BoardViewLookupsTest, LostCastlingRightHidesTheMate) {
  ContextBoard board = Board("4k3/8/8/8/8/8/P7/4K2R w", 9);
  TChessboard* p = Play(board.get(), sq(7, 0), sq(7, 1));
  p = Play(p, sq(4, 7), sq(3, 7));
  p = Play(p, sq(7, 1), sq(7, 0));
  p = Play(p, sq(3, 7), sq(4, 7));
  EXPECT_FALSE(IsRegisterKeyComplete(p));
  RegisterMate(p);
  EXPECT_EQ(IsMateRegistered(p), 0);
  TChessboard* q = Play(board.get(), sq(0, 1), sq(0, 2));
  q = Play(q, sq(4, 7), sq(3, 7));
  EXPECT_TRUE(IsRegisterKeyComplete(q));
}

TEST_F(BoardViewLookupsTest, VerifyAnswersStalemateAndMate) {
  ContextBoard stalemate = Board("k7/2Q5/1K6/8/8/8/8/8 b", 4);
  EXPECT_EQ(VerifyRegisteredMateAfterMove(stalemate.get(), 0), 0);
  ContextBoard mate = Board("k7/1Q6/1K6/8/8/8/8/8 b", 4);
  EXPECT_EQ(VerifyRegisteredMateAfterMove(mate.get(), 0), 1);
  ContextBoard open = Board("k7/8/8/8/8/8/8/1K1Q4 b", 4);  // nothing known about the replies
  EXPECT_EQ(VerifyRegisteredMateAfterMove(open.get(), 0), 255);
}

TEST_F(BoardViewLookupsTest, MatingMovesAgreeWithOracle) {
  const char* kFens[] = {"k7/8/2K5/8/8/8/8/6Q1 w", "7k/8/5K2/8/8/8/8/6R1 w", "2k5/8/2K5/8/8/8/8/3R4 w"};
  for (const char* fen : kFens) {
    SCOPED_TRACE(fen);
    ContextBoard board = Board(fen, 5);
    TMoveList moves;
    TChessMove first{};
    FindRegisteredMatingMoves(board.get(), &first, &moves);
    EXPECT_TRUE(moves.Empty());  // the start position is not known as a mate yet
    RegisterMate(board.get());
    const TChessMove single = FindRegisteredMatingMoves(board.get(), nullptr, nullptr);
    FindRegisteredMatingMoves(board.get(), &first, &moves);
    std::set<std::pair<int, int>> found, expected;
    for (const TChessMove& m : moves) found.insert({m.From, m.To});
    for (const oracle::Move& m : oracle::MatingKeys(oracle::FromFen(fen), 2)) expected.insert({m.from, m.to});
    EXPECT_EQ(found, expected);
    ASSERT_FALSE(moves.Empty());
    EXPECT_EQ(first.From, moves[0].From);
    EXPECT_EQ(single.To, moves[0].To);
  }
}

TEST_F(BoardViewLookupsTest, ShortLinesAreNotLookedUp) {
  ContextBoard board = Board("k7/8/2K5/8/8/8/8/6Q1 w", 5, 9);
  RegisterMate(board.get());
  const TChessMove none = FindRegisteredMatingMoves(board.get(), nullptr, nullptr);
  EXPECT_EQ(none.From, 0);
  EXPECT_EQ(none.To, 0);
}

}  // namespace
