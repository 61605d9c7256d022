#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine/position/make_move.h"
#include "engine/position/movegen.h"
#include "engine/position/replies.h"
#include "engine/position/search_context.h"
#include "engine/position/single_queen.h"
#include "problems/problem.h"
#include "tests/position/test_boards.h"
#include "tests/support/oracle.h"

namespace {

constexpr Square sq(int file, int rank) { return MakeSquare(file, rank); }
constexpr Square kH8 = 63, kA8 = 56;

TMoveList WhiteMoves(TChessboard* board) {
  TMoveList moves;
  for (int s = 0; s < 64; ++s)
    if (IsWhite(board->m_aBoard[s])) GenerateWhiteFigureMoves(board, static_cast<Square>(s), moves);
  return moves;
}

TSearchState::Plain& State(TChessboard* board) { return board->m_pSearchContext->m_State.p; }

void SetTarget(TChessboard* board, Square target, bool flag) {
  State(board).m_uiSingleQueenTargets = target;
  State(board).m_cSingleQueenTargetIndex = 0;
  State(board).m_bSingleQueenMateFlag = flag ? 1 : 0;
}

const TChessMove* FindMove(const TMoveList& moves, Square from, Square to) {
  for (const TChessMove& m : moves)
    if (m.From == from && m.To == to) return &m;
  return nullptr;
}

TEST(ScoreMovesForSingleQueenMate, WithoutQueenOrPawnLeavesListAlone) {
  ContextBoard board = ContextBoardFromFen("4k3/8/8/8/8/8/8/R3K3 w - -", 3);
  TMoveList moves = WhiteMoves(board.get());
  for (TChessMove& m : moves) m.Flag = 77;
  const TMoveList before = moves;
  EXPECT_FALSE(ScoreMovesForSingleQueenMate(board.get(), moves.Size(), moves.begin(), kH8));
  EXPECT_EQ(0, std::memcmp(before.m_aMoves, moves.m_aMoves, sizeof(TChessMove) * moves.Size()));
}

TEST(ScoreMovesForSingleQueenMate, WithoutQueenPawnMovesComeFirst) {
  ContextBoard board = ContextBoardFromFen("4k3/8/8/8/8/8/P7/R3K3 w - -", 3);
  TMoveList moves = WhiteMoves(board.get());
  EXPECT_FALSE(ScoreMovesForSingleQueenMate(board.get(), moves.Size(), moves.begin(), kH8));
  EXPECT_EQ(moves[0].To, sq(0, 3));  // double step, score 0
  EXPECT_EQ(moves[0].Score(), 0);
  EXPECT_EQ(moves[1].To, sq(0, 2));  // single step, score 1
  EXPECT_EQ(moves[1].Score(), 1);
  for (int i = 2; i < moves.Size(); ++i) EXPECT_EQ(moves[i].Score(), 32);
}

TEST(ScoreMovesForSingleQueenMate, CornerModeOrdersMatesFirstAndIllegalLast) {
  ContextBoard board = ContextBoardFromFen("7k/8/5K2/8/8/8/8/6Q1 w - -", 5);
  SetTarget(board.get(), 0xFF, true);
  TMoveList moves = WhiteMoves(board.get());
  EXPECT_FALSE(ScoreMovesForSingleQueenMate(board.get(), moves.Size(), moves.begin(), 0xFF));
  EXPECT_TRUE(std::is_sorted(moves.begin(), moves.end(),
                             [](const TChessMove& a, const TChessMove& b) { return a.Score() < b.Score(); }));
  // Qg7 mates: no free neighbour left, score -128, sorted to the front.
  EXPECT_EQ(FindMove(moves, sq(6, 0), sq(6, 6))->Score(), -128);
  EXPECT_EQ(moves[0].Score(), -128);
  // Qg8 stands next to the king unguarded; Kg7 is illegal and comes last.
  EXPECT_EQ(FindMove(moves, sq(6, 0), sq(6, 7))->Score(), 126);
  EXPECT_EQ(FindMove(moves, sq(5, 5), sq(6, 6))->Score(), 127);
  EXPECT_EQ(moves[moves.Size() - 1].Score(), 127);
}

TEST(ScoreMovesForSingleQueenMate, TargetModeScoresByDriveGeometry) {
  // King e5 driven toward a8: S = f4; file weight 2, rank weight 1.
  ContextBoard board = ContextBoardFromFen("8/8/8/4k3/8/8/8/K2Q4 w - -", 5);
  SetTarget(board.get(), kA8, false);
  TChessMove moves[3] = {{sq(3, 0), sq(7, 4), 0, 0}, {sq(3, 0), sq(3, 3), 0, 0}, {sq(3, 0), sq(5, 2), 0, 0}};
  EXPECT_FALSE(ScoreMovesForSingleQueenMate(board.get(), 3, moves, kA8));
  EXPECT_EQ(moves[0].To, sq(5, 2));  // f3: 4 + 1 = 5
  EXPECT_EQ(moves[0].Score(), 5);
  EXPECT_EQ(moves[1].To, sq(3, 3));  // d4: 8 + 4, wrong side of the king's file +15
  EXPECT_EQ(moves[1].Score(), 27);
  EXPECT_EQ(moves[2].To, sq(7, 4));  // h5: 8 + 4 + 1, off the rank step +15, on the king's rank +15
  EXPECT_EQ(moves[2].Score(), 43);
}

TEST(ScoreMovesForSingleQueenMate, KingOnTargetWithMateInOne) {
  ContextBoard board = ContextBoardFromFen("7k/8/5K2/8/8/8/8/6Q1 w - -", 5);
  SetTarget(board.get(), kH8, false);
  TMoveList moves = WhiteMoves(board.get());
  EXPECT_TRUE(ScoreMovesForSingleQueenMate(board.get(), moves.Size(), moves.begin(), kH8));
}

TEST(ScoreBlackRepliesForSingleQueenMate, OutsideTheMethod) {
  {  // a legal knight move
    ContextBoard board = ContextBoardFromFen("4k3/8/8/8/8/8/8/n3K2Q b - -", 6);
    TMoveList replies;
    BuildBlackReplies(board.get(), &replies);
    EXPECT_EQ(ScoreBlackRepliesForSingleQueenMate(board.get(), replies.Size(), replies.begin(), kH8), -1);
  }
  {  // White has neither a queen nor a pawn
    ContextBoard board = ContextBoardFromFen("4k3/8/8/8/8/8/8/R3K3 b - -", 6);
    TMoveList replies;
    BuildBlackReplies(board.get(), &replies);
    EXPECT_EQ(ScoreBlackRepliesForSingleQueenMate(board.get(), replies.Size(), replies.begin(), kH8), -1);
  }
}

TEST(ScoreBlackRepliesForSingleQueenMate, LegalRepliesFirstByDistance) {
  ContextBoard board = ContextBoardFromFen("7k/8/5K2/8/8/8/8/6Q1 b - -", 6);
  TMoveList replies;
  BuildBlackReplies(board.get(), &replies);
  ASSERT_EQ(ScoreBlackRepliesForSingleQueenMate(board.get(), replies.Size(), replies.begin(), kH8), 1);
  EXPECT_EQ(replies[0].To, sq(7, 6));  // Kh7, one rank from h8: -(8 + 1) - 2
  EXPECT_EQ(replies[0].Flag, 245);
  for (int i = 1; i < replies.Size(); ++i) EXPECT_EQ(replies[i].Flag, 255);
}

// Plays a move on the next ply record of `position` and returns the new record.
TChessboard* Play(TChessboard* position, Square from, Square to) {
  TChessMove move{from, to, 0, 0};
  TChessboard* child = CopyToNextPly(position);
  const uint8_t made = position->IsWhiteToMove() ? MakeWhiteMove(child, move) : MakeBlackMove(child, move, 0);
  EXPECT_EQ(made, MOVE_MADE);
  return child;
}

TEST(ScoreBlackRepliesForSingleQueenMate, RepetitionIsOutside) {
  TProblem problem;
  problem.m_shRepetitionStartPlies = 99;
  ContextBoard root = ContextBoardFromFen("7k/8/5K2/8/8/8/8/6Q1 w - -", 9);
  root->m_pProblem = &problem;
  TChessboard* p = Play(root.get(), sq(6, 0), sq(6, 1));  // Qg2
  p = Play(p, sq(7, 7), sq(7, 6));                        // Kh7
  p = Play(p, sq(6, 1), sq(6, 0));                        // Qg1
  TChessMove back[1] = {{sq(7, 6), sq(7, 7), 0, 0}};     // Kh8 repeats the start
  EXPECT_EQ(ScoreBlackRepliesForSingleQueenMate(p, 1, back, kH8), -1);
  TChessMove away[1] = {{sq(7, 6), sq(7, 5), 0, 0}};     // Kh6 does not
  EXPECT_EQ(ScoreBlackRepliesForSingleQueenMate(p, 1, away, kH8), 1);
}

TEST(DoAllBlackRepliesAllowSingleQueenMate, MateAndStalemate) {
  ContextBoard mated = ContextBoardFromFen("7k/6Q1/6K1/8/8/8/8/8 b - -", 2);
  SetTarget(mated.get(), kH8, false);
  EXPECT_EQ(DoAllBlackRepliesAllowSingleQueenMate(mated.get(), 0), 1);
  ContextBoard stalemated = ContextBoardFromFen("7k/8/6QK/8/8/8/8/8 b - -", 2);
  SetTarget(stalemated.get(), kH8, false);
  EXPECT_EQ(DoAllBlackRepliesAllowSingleQueenMate(stalemated.get(), 0), 0);
}

TEST(DoAllBlackRepliesAllowSingleQueenMate, KingTooFarFromTargetIsDoubtful) {
  ContextBoard board = ContextBoardFromFen("7k/8/5K2/8/8/8/8/6Q1 b - -", 6);
  SetTarget(board.get(), 0, false);  // a1, seven squares away
  EXPECT_EQ(DoAllBlackRepliesAllowSingleQueenMate(board.get(), 0), RESULT_DOUBTFUL);
}

TEST(DoAllBlackRepliesAllowSingleQueenMate, AgreesWithOracleNearTheTarget) {
  const char* fen = "7k/8/5K2/8/8/8/8/6Q1 b - -";
  ContextBoard board = ContextBoardFromFen(fen, 4);
  SetTarget(board.get(), kH8, false);
  // Black's only move Kh7 leaves White a mate in two.
  const oracle::Position afterReply = oracle::Play(oracle::FromFen(fen), oracle::Move{63, 55, 0});
  ASSERT_TRUE(oracle::WhiteMatesIn(afterReply, 2));
  EXPECT_EQ(DoAllBlackRepliesAllowSingleQueenMate(board.get(), 0), 1);
}

}  // namespace
