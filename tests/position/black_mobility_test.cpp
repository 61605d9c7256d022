// Whether every Black reply allows a mate in one, checked on set positions
// and against the oracle.
#include "engine/position/black_mobility.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/position/test_boards.h"
#include "tests/search/short_search_support.h"
#include "tests/support/oracle.h"

namespace {

TEST(CountBlackMovesNotLosing, CasesTable) {
  struct TCase {
    const char* fen;
    uint8_t expected;
  } cases[] = {
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - -", 1},  // checkmated
      {"k7/2Q5/1K6/8/8/8/8/8 b - -", 0},     // stalemated
      {"7k/8/8/8/8/8/8/K6R b - -", 0},       // in check, the escape is not mated at once
      {"k7/8/1K6/8/8/8/8/7R b - -", 1},      // Kb8 is the only move: Rh8 mates
      {"k7/8/1K6/8/8/8/p7/7R b - -", 0},     // the pawn moves on
  };
  for (const TCase& c : cases) {
    ContextBoard board = ContextBoardFromFen(c.fen, 2);
    EXPECT_EQ(CountBlackMovesNotLosing(board.get()), c.expected) << c.fen;
  }
}

TEST(CountBlackMovesNotLosing, NoPliesLeftIsZero) {
  ContextBoard board = ContextBoardFromFen("R5k1/5ppp/8/8/8/8/8/6K1 b - -", 2);
  board->m_shPliesLeft = 0;
  EXPECT_EQ(CountBlackMovesNotLosing(board.get()), 0);
}

// Every legal reply lets White mate at once; with none, Black is mated.
bool OracleEveryReplyMatedInOne(const oracle::Position& pos) {
  const auto replies = oracle::LegalMoves(pos);
  if (replies.empty()) return oracle::InCheck(pos);
  for (const oracle::Move& m : replies)
    if (!oracle::WhiteMatesIn(oracle::Play(pos, m), 1)) return false;
  return true;
}

TEST(CountBlackMovesNotLosing, AgreesWithOracleOnRandomPositions) {
  std::mt19937 rng(777);
  int ones = 0, tried = 0;
  while (tried < 200) {
    std::string fen = short_search_support::RandomPlacement(rng, "QRRBNP", 1 + tried % 2, "pnb", tried % 2);
    fen[fen.find(" w ") + 1] = 'b';
    oracle::Position reference;
    try {
      reference = oracle::FromFen(fen);
    } catch (const std::exception&) {
      continue;  // White left in check
    }
    ++tried;
    ContextBoard board = ContextBoardFromFen(fen.c_str(), 4);
    const bool expected = OracleEveryReplyMatedInOne(reference);
    ones += expected;
    EXPECT_EQ(CountBlackMovesNotLosing(board.get()), expected ? 1 : 0) << fen;
  }
  EXPECT_GT(ones, 3);
}

}  // namespace
