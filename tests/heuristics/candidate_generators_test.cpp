// The candidate-list generators against the oracle's legal moves, and the two
// Black move tests.
#include "engine/heuristics/candidate_generators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/heuristics/relaxation_support.h"
#include "tests/support/oracle.h"

using namespace relaxation_test;

namespace {

std::string MoveName(const TChessMove& m) {
  std::string text = oracle::SquareName(m.From) + oracle::SquareName(m.To);
  if (m.PromotionKind() == QUEEN) text += 'q';
  return text;
}

std::vector<std::string> Names(const TMoveList& list) {
  std::vector<std::string> names;
  for (const TChessMove& m : list) names.push_back(MoveName(m));
  return names;
}

// Every generated move is a legal move of the position.
void ExpectLegal(const char* fen, const TMoveList& list) {
  const oracle::Position pos = oracle::FromFen(fen);
  std::vector<std::string> legal;
  for (const oracle::Move& m : oracle::LegalMoves(pos)) legal.push_back(oracle::MoveText(m));
  for (const std::string& name : Names(list))
    EXPECT_NE(std::find(legal.begin(), legal.end(), name), legal.end()) << name << " in " << fen;
}

using TGenerator = int (*)(TChessboard*, TMoveList&);

std::vector<std::string> Generate(const char* fen, TGenerator generator) {
  TRelaxBoard board(fen);
  TMoveList list;
  generator(board.position, list);
  ExpectLegal(fen, list);
  const int count = list.Size();
  EXPECT_EQ(generator(board.position, list), count);  // a second call adds nothing
  return Names(list);
}

using Moves = std::vector<std::string>;

TEST(PromotionMoves, PushThenCapturesInOrder) {
  EXPECT_EQ(Generate("r3k3/1P6/8/8/8/8/8/6K1 w - - 0 1", GenerateWhitePromotionMoves), (Moves{"b7b8q", "b7a8q"}));
}

TEST(PromotionMoves, InterpositionOnTheEighthRankOnlyInCheck) {
  // The rook on h8 checks the king on a8: d7-d8 interposes.
  EXPECT_EQ(Generate("K6r/3P4/8/8/8/8/8/4k3 w - - 0 1", GenerateWhitePromotionMoves), (Moves{"d7d8q"}));
  // Checked along the a-file, a promotion on d8 does not help.
  EXPECT_EQ(Generate("r7/3P4/8/8/8/8/8/K3k3 w - - 0 1", GenerateWhitePromotionMoves), Moves{});
}

TEST(PromotionMoves, NothingInDoubleCheck) {
  EXPECT_EQ(Generate("4k3/1P6/8/8/8/5n2/8/r5K1 w - - 0 1", GenerateWhitePromotionMoves), Moves{});
}

TEST(PromotionMoves, KeepsTheListAndItsOrder) {
  TRelaxBoard board("r3k3/1P6/8/8/8/8/8/6K1 w - - 0 1");
  TMoveList list;
  list.Append(TChessMove{6, 7, 0, 0});
  list.Append(TChessMove{49, 57, QUEEN, 0});
  GenerateWhitePromotionMoves(board.position, list);
  EXPECT_EQ(Names(list), (Moves{"g1h1", "b7b8q", "b7a8q"}));
}

TEST(BatteryRetreats, AttackedRearManRetreatsAlongItsLine) {
  // Rook a1 behind the knight a4 on the black king's file, attacked by the bishop e5.
  EXPECT_EQ(Generate("k7/8/8/4b3/N7/8/8/R6K w - - 0 1", GenerateBatterySliderRetreats), (Moves{"a1a3", "a1a2"}));
  // Not attacked: nothing.
  EXPECT_EQ(Generate("k7/8/8/8/N7/8/8/R6K w - - 0 1", GenerateBatterySliderRetreats), Moves{});
}

TEST(KingMovesKeepingPromotion, OnlyMovesThatKeepTheCheckingPromotion) {
  // The black king on e8 stands on the promotion square: no promotion at all.
  const Moves moves = Generate("4k3/4P3/8/8/8/8/8/K7 w - - 0 1", GenerateWhiteKingMovesKeepingPromotion);
  EXPECT_TRUE(moves.empty());
  const Moves safe = Generate("7k/4P3/8/8/8/8/8/K7 w - - 0 1", GenerateWhiteKingMovesKeepingPromotion);
  // e8=Q checks along the eighth rank after every king step (in the king generator's order).
  EXPECT_EQ(safe, (Moves{"a1a2", "a1b2", "a1b1"}));
}

TEST(SixthRankPawnMoves, PreparesAPromotionWithCheck) {
  // e6-e7 threatens e8=Q+ along the eighth rank against the king on h8.
  const Moves moves = Generate("7k/8/4P3/8/8/8/8/K7 w - - 0 1", GenerateWhiteSixthRankPawnMoves);
  EXPECT_EQ(moves, (Moves{"e6e7"}));
  // The black rook on e8 blocks the promotion square.
  EXPECT_EQ(Generate("4r2k/8/4P3/8/8/8/8/K7 w - - 0 1", GenerateWhiteSixthRankPawnMoves), Moves{});
}

TEST(BlackMoveTests, ExactlyOneLegalMove) {
  struct TCase {
    const char* fen;
    bool one;
  };
  const TCase cases[] = {
      {"k7/2K5/8/8/8/8/8/8 b - - 0 1", true},    // only a8-a7
      {"k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", false}, // stalemate
      {"k7/8/2K5/8/8/8/8/8 b - - 0 1", false},   // a7 and b8
  };
  for (const TCase& c : cases) {
    TRelaxBoard board(c.fen, 14);
    EXPECT_EQ(HasBlackExactlyOneLegalMove(board.position), c.one) << c.fen;
    EXPECT_EQ(oracle::LegalMoves(oracle::FromFen(c.fen)).size() == 1, c.one) << c.fen;
  }
}

TEST(BlackMoveTests, SoleGuardAgainstPromotion) {
  // The rook on h1 alone covers b1 against the pawn on b2.
  TRelaxBoard alone("7k/8/8/8/8/7K/1p6/7R w - - 0 1");
  EXPECT_TRUE(IsSoleGuardAgainstBlackPromotion(alone.position, 7));
  // A White king on a2 covers b1 as well.
  TRelaxBoard covered("7k/8/8/8/8/8/Kp6/7R w - - 0 1");
  EXPECT_FALSE(IsSoleGuardAgainstBlackPromotion(covered.position, 7));
}

}  // namespace
