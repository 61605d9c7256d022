#include "tests/support/oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using oracle::FromFen;

std::vector<std::string> Texts(const std::vector<oracle::Move>& moves) {
  std::vector<std::string> texts;
  for (const oracle::Move& m : moves) texts.push_back(oracle::MoveText(m));
  std::sort(texts.begin(), texts.end());
  return texts;
}

// White Ka7, Rb8, Rg6, Pd4; Black Ka5, Qe2, Pa6, Pb2, Pg4. 1.Rxa6+ leaves
// Black only 1...Qxa6 mate: the king's flights are on the b-file of Rb8 and
// the rook on a6 is guarded by the White king.
constexpr const char* kRookSacrifice = "1R6/K7/p5R1/k7/3P2p1/8/1p2q3/8 w - -";

TEST(OracleSelfmate, ForcedMatingReplyInOne) {
  oracle::Position pos = FromFen(kRookSacrifice);
  EXPECT_EQ(Texts(oracle::SelfmateKeys(pos, 1)), std::vector<std::string>{"g6a6"});
  EXPECT_TRUE(oracle::ForcesSelfmateIn(pos, 1));
  EXPECT_TRUE(oracle::ForcesSelfmateIn(pos, 2));  // at most n moves
  // A direct mate is no selfmate, and the sacrifice is no direct mate.
  EXPECT_TRUE(oracle::MatingKeys(pos, 1).empty());
}

TEST(OracleSelfmate, DefenderAvoidsMatingWhenItCan) {
  // A Black bishop on c8 takes on a6 without giving check, so the same key fails.
  oracle::Position pos = FromFen("1Rb5/K7/p5R1/k7/3P2p1/8/1p2q3/8 w - -");
  std::vector<std::string> keys = Texts(oracle::SelfmateKeys(pos, 1));
  EXPECT_EQ(std::find(keys.begin(), keys.end(), "g6a6"), keys.end());
}

TEST(OracleSelfmate, MatingOrStalematingTheDefenderIsNoSelfmate) {
  // White can mate (Rh8) or stalemate, but a lone Black king never gives mate.
  oracle::Position pos = FromFen("k7/8/1K6/8/8/8/8/7R w - -");
  EXPECT_FALSE(oracle::ForcesSelfmateIn(pos, 3));
  EXPECT_TRUE(oracle::SelfmateKeys(pos, 3).empty());
  EXPECT_EQ(Texts(oracle::MatingKeys(pos, 1)), std::vector<std::string>{"h1h8"});
}

TEST(OracleSelfmate, TwoMoverNeedsBothMoves) {
  oracle::Position pos = FromFen("K2k4/5p2/pq5p/3rN3/1Q3B2/8/4P3/8 w - -");
  EXPECT_FALSE(oracle::ForcesSelfmateIn(pos, 1));
  EXPECT_EQ(Texts(oracle::SelfmateKeys(pos, 2)), std::vector<std::string>{"b4f8"});
}

}  // namespace
