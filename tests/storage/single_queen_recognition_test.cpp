#include <gtest/gtest.h>

#include "engine/heuristics/heuristic_flags.h"
#include "storage/registers/single_queen_recognition.h"
#include "tests/position/test_boards.h"

namespace {

uint8_t ModeOf(const ContextBoard& board) { return board->m_pSearchContext->m_State.p.m_nSingleQueenMode; }

// Black's rook and bishop are shut in by their own pawns, White's pawns are blocked.
constexpr const char* kLocked = "6br/5p1p/5P1P/k7/8/8/8/K2Q4 w";

TEST(SingleQueenRecognitionTest, LockedMenLeaveTheQueenAlone) {
  ContextBoard board = ContextBoardFromFen(kLocked, 9);
  board->m_pSearchContext->m_State.p.m_SingleQueenFixedMen.Append(3);
  EXPECT_TRUE(IsSingleQueenMateByLock(board.get()));
  EXPECT_TRUE(RecogniseSingleQueenMate(board.get()));
  EXPECT_NE(board->Heur & SH_SINGLEQUEENMATE, 0u);
  EXPECT_EQ(ModeOf(board), 1);
  EXPECT_EQ(board->m_pSearchContext->m_State.p.m_SingleQueenFixedMen.m_nCount, 0);
  EXPECT_EQ(board->m_aBoard[3], WHITE_QUEEN);  // the lifted queen is back
  EXPECT_EQ(board->m_nWhiteQueens, 1);
}

TEST(SingleQueenRecognitionTest, FreeWhiteManAnswersFalse) {
  ContextBoard board = ContextBoardFromFen("6br/5p1p/5P1P/k7/8/8/R7/K2Q4 w", 9);
  EXPECT_FALSE(RecogniseSingleQueenMate(board.get()));
  EXPECT_EQ(board->Heur & SH_SINGLEQUEENMATE, 0u);
  EXPECT_EQ(ModeOf(board), 255);
}

TEST(SingleQueenRecognitionTest, OneBlackPieceIsNoLock) {
  ContextBoard board = ContextBoardFromFen("7r/5p1p/5P1P/k7/8/8/8/K2Q4 w", 9);
  EXPECT_FALSE(IsSingleQueenMateByLock(board.get()));
}

TEST(SingleQueenRecognitionTest, HeuristicAlreadySetAnswersTrueUntouched) {
  ContextBoard board = ContextBoardFromFen("6br/5p1p/5P1P/k7/8/8/R7/K2Q4 w", 9);
  board->Heur = SH_SINGLEQUEENMATE;
  board->m_pSearchContext->m_State.p.m_nSingleQueenMode = 7;
  EXPECT_TRUE(RecogniseSingleQueenMate(board.get()));
  EXPECT_EQ(ModeOf(board), 7);
}

TEST(SingleQueenRecognitionTest, WithoutQueenAPromotionOrALonePawnDecides) {
  // No queen: a pawn on the seventh rank with a free, unguarded promotion square.
  ContextBoard promotion = ContextBoardFromFen("6br/B4p1p/5P1P/k7/8/8/8/K7 w", 9);
  EXPECT_FALSE(IsSingleQueenMateByLock(promotion.get()));  // the white bishop is free
  ContextBoard seventh = ContextBoardFromFen("6br/3P1p1p/5P1P/8/8/8/8/K1k5 w", 9);
  EXPECT_TRUE(IsSingleQueenMateByLock(seventh.get()));
  // Black to move: only a lone pawn counts, here there are three.
  ContextBoard blackToMove = ContextBoardFromFen("6br/3P1p1p/5P1P/8/8/8/8/K1k5 b", 10);
  EXPECT_FALSE(IsSingleQueenMateByLock(blackToMove.get()));
}

}  // namespace
