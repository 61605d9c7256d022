// Shared by the sample-collection tests: loads the shipped collection with the
// program's reader and turns its positions and moves into the mate oracle's.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/position/chessboard.h"
#include "problems/collection.h"
#include "problems/cp_reader.h"
#include "problems/problem.h"
#include "tests/support/oracle.h"

namespace sample_collection {

// The collection ships at the top of the source tree.
inline std::string SampleFilePath() {
  std::filesystem::path here(__FILE__);
  return (here.parent_path().parent_path().parent_path() / "sample_problems.cp").string();
}

inline char OracleLetter(FigureCode code) {
  char letter = '.';
  switch (code & KIND_MASK) {
    case KING: letter = 'k'; break;
    case PAWN: letter = 'p'; break;
    case BISHOP: letter = 'b'; break;
    case ROOK: letter = 'r'; break;
    case QUEEN: letter = 'q'; break;
    case KNIGHT: letter = 'n'; break;
    default: return '.';
  }
  return IsWhite(code) ? char(letter - 'a' + 'A') : letter;
}

// The program allows every castling the board permits on the first move and
// no en passant capture there; the oracle gets the same rights.
inline oracle::Position ToOracle(const TChessboard& board) {
  oracle::Position pos;
  for (int sq = 0; sq < 64; ++sq) pos.board[sq] = OracleLetter(board.m_aBoard[sq]);
  pos.whiteToMove = board.IsWhiteToMove();
  pos.whiteKingside = pos.board[4] == 'K' && pos.board[7] == 'R';
  pos.whiteQueenside = pos.board[4] == 'K' && pos.board[0] == 'R';
  pos.blackKingside = pos.board[60] == 'k' && pos.board[63] == 'r';
  pos.blackQueenside = pos.board[60] == 'k' && pos.board[56] == 'r';
  return oracle::FromFen(oracle::ToFen(pos));  // the oracle's own checks of a legal set-up
}

inline oracle::Move ToOracle(const TChessMove& move) {
  char promo = 0;
  switch (move.PromotionKind()) {
    case QUEEN: promo = 'q'; break;
    case ROOK: promo = 'r'; break;
    case BISHOP: promo = 'b'; break;
    case KNIGHT: promo = 'n'; break;
    default: break;
  }
  return {move.From, move.To, promo};
}

inline std::vector<std::string> SortedTexts(const std::vector<oracle::Move>& moves) {
  std::vector<std::string> texts;
  for (const oracle::Move& m : moves) texts.push_back(oracle::MoveText(m));
  std::sort(texts.begin(), texts.end());
  return texts;
}

// Moves of a stipulation: n for "#n" (2n-1 plies) and "s#n" (2n+1 plies).
inline int StipulationMoves(const TProblem& problem) {
  return problem.m_nKind == PROBLEM_SELFMATE ? problem.m_shPlies / 2 : (problem.m_shPlies + 1) / 2;
}

inline void LoadSamples(TProblemCollection& collection) {
  ASSERT_TRUE(std::filesystem::exists(SampleFilePath())) << SampleFilePath();
  LoadProblemFile(SampleFilePath(), collection, false);
}

// The stored answer is the one key the oracle finds, and no shorter solution exists.
inline void ExpectSoundStipulation(const TProblem& problem) {
  SCOPED_TRACE("problem " + std::to_string(problem.m_nId));
  const bool self = problem.m_nKind == PROBLEM_SELFMATE;
  const int n = StipulationMoves(problem);
  oracle::Position pos = ToOracle(*problem.StartPosition());
  ASSERT_TRUE(pos.whiteToMove);
  EXPECT_FALSE(oracle::InCheck(pos));
  std::vector<oracle::Move> answer;
  for (const TChessMove& m : problem.m_vAnswer) answer.push_back(ToOracle(m));
  ASSERT_FALSE(answer.empty());
  std::vector<oracle::Move> keys = self ? oracle::SelfmateKeys(pos, n) : oracle::MatingKeys(pos, n);
  EXPECT_EQ(SortedTexts(answer), SortedTexts(keys));
  if (n > 1) {
    EXPECT_FALSE(self ? oracle::ForcesSelfmateIn(pos, n - 1) : oracle::WhiteMatesIn(pos, n - 1));
  }
}

}  // namespace sample_collection
