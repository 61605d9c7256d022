// The reply-level probe: a mate within the position's plies is claimed only
// where the oracle confirms it, and the position, the node counter and the
// context's probe fields are left as found.
#include "engine/search/reply_level_probe.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/position/search_context.h"
#include "problems/problem.h"
#include "tests/search/probe_test_support.h"
#include "tests/search/short_search_support.h"
#include "tests/support/oracle.h"
#include "tests/support/problem_board.h"

using probe_test_support::SameRecord;

namespace {

using TReplyFixture = TProblemBoard;

struct TProbeFields {
  uint8_t level;
  int16_t savedMoves, additional;
  uint16_t rootPlies;
  TChessboard* root;
  bool operator==(const TProbeFields&) const = default;
};

TProbeFields ProbeFields(const TSearchState::Plain& c) {
  return {c.m_nQuickerMateLevel, c.m_shQuickerMateSavedMoves, c.m_shAdditionalMoves, c.m_shProbeStartLinePlies,
          c.m_pQuickerMateProbeRoot};
}

// Runs the probe and checks that it leaves the position and the context as found.
bool ProbeAndCheckRestored(TReplyFixture& f) {
  f.problem.m_nSearchNodes = 7;
  const TChessboard before = *f.get();
  const TProbeFields fields = ProbeFields(f.Context());
  const bool mated = FindMateOnReplyLevel(f.get());
  EXPECT_TRUE(SameRecord(before, *f.get()));
  EXPECT_TRUE(ProbeFields(f.Context()) == fields);
  EXPECT_EQ(f.problem.m_nSearchNodes.load(), 7u);
  return mated;
}

const char* const kComposed[] = {
    "6k1/5ppp/8/8/8/8/8/R5K1 w - -",   "7k/8/6K1/8/8/8/8/1Q6 w - -",        "kbK5/pp6/1P6/8/8/8/8/R7 w - -",
    "2k5/8/2K5/8/8/8/8/3R4 w - -",     "6rk/6pp/8/6N1/8/8/8/6K1 w - -",     "k7/8/1K6/8/8/8/8/1Q6 w - -",
    "8/5P1k/8/6K1/8/8/8/8 w - -",      "3k4/1P6/3K4/8/8/8/8/8 w - -",       "7k/8/5KP1/8/8/8/8/8 w - -",
    "7k/7p/5K2/8/8/8/8/6R1 w - -",     "r5k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -", "4k3/8/4K3/8/8/8/8/7R w - -",
};

TEST(FindMateOnReplyLevel, AgreesWithOracleWithinThePliesOnComposedPositions) {
  int mates = 0;
  for (const char* fen : kComposed) {
    const oracle::Position reference = oracle::FromFen(fen);
    for (uint16_t plies : {1, 3, 5}) {
      SCOPED_TRACE(std::string(fen) + " plies=" + std::to_string(plies));
      TReplyFixture f(fen, plies);
      const bool expected = oracle::WhiteMatesIn(reference, (plies + 1) / 2);
      mates += expected;
      EXPECT_EQ(ProbeAndCheckRestored(f), expected);
    }
  }
  EXPECT_GT(mates, 8);
}

TEST(FindMateOnReplyLevel, NeverClaimsAMateTheOracleDenies) {
  std::mt19937 rng(5150);
  int mates = 0;
  for (int i = 0; i < 150; ++i) {
    const std::string fen = short_search_support::RandomPlacement(rng, "QRBNP", 1 + i % 2, "pnbr", i % 3 == 0);
    const oracle::Position reference = oracle::FromFen(fen);
    const uint16_t plies = i % 4 == 0 ? 1 : 3;
    SCOPED_TRACE(fen + " plies=" + std::to_string(plies));
    TReplyFixture f(fen, plies);
    const bool expected = oracle::WhiteMatesIn(reference, (plies + 1) / 2);
    mates += expected;
    EXPECT_EQ(ProbeAndCheckRestored(f), expected);
  }
  EXPECT_GT(mates, 10);
}

TEST(FindMateOnReplyLevel, InsideAnOuterProbeItsFieldsComeBack) {
  TReplyFixture outer("6k1/8/6K1/8/8/8/8/R7 w - -", 9);
  const char* fen = "kbK5/pp6/1P6/8/8/8/8/R7 w - -";  // mate in two (1.Ra6), none in one
  ASSERT_TRUE(oracle::WhiteMatesIn(oracle::FromFen(fen), 2));
  ASSERT_FALSE(oracle::WhiteMatesIn(oracle::FromFen(fen), 1));
  TReplyFixture f(fen, 3);
  auto& c = f.Context();
  c.m_nQuickerMateLevel = 1;
  c.m_shQuickerMateSavedMoves = 3;
  c.m_shProbeStartLinePlies = 9;
  c.m_pQuickerMateProbeRoot = outer.get();
  EXPECT_TRUE(ProbeAndCheckRestored(f));
  f.get()->m_shPliesLeft = 1;
  EXPECT_FALSE(ProbeAndCheckRestored(f));
}

TEST(FindMateOnReplyLevel, FalseAtOnceWhileAPredicateProbeRuns) {
  TReplyFixture f("6k1/5ppp/8/8/8/8/8/R5K1 w - -", 1);  // Ra8 mates
  f.Context().m_nCheckProbeLevel = 1;
  EXPECT_FALSE(ProbeAndCheckRestored(f));
  EXPECT_EQ(f.Context().m_nCheckProbeLevel, 1);
  f.Context().m_nCheckProbeLevel = 0;
  EXPECT_TRUE(ProbeAndCheckRestored(f));
}

}  // namespace
