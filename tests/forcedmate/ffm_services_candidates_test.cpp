// White's candidate list of a forced-mate node: which collector a node calls
// by stage, deep-line flags and verification group, the worker's hand-off
// slice, and the checking collector of stage 0.
#include "engine/forcedmate/ffm_candidates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/forcedmate/white_collectors_standin.h"
#include "engine/heuristics/heuristic_flags.h"
#include "tests/forcedmate/ffm_services_support.h"

using ffm_services_test::TLine;

namespace {

constexpr uint16_t kUnbounded = 0x7ffe;

std::set<std::string> Texts(const TMoveList& list) {
  std::set<std::string> texts;
  for (const TChessMove& m : list)
    texts.insert(oracle::MoveText(oracle::Move{m.From, m.To, m.Promotion == 0 ? char(0) : 'q'}));
  return texts;
}

}  // namespace

// Level by flag: none → the stage, the line start one full move back →
// stage + 1, at the node → stage + 2; levels 9 to 12 share the level-9
// collector; group A uses the verification family.
TEST(FFMCandidatesTest, CollectorByStageFlagsAndGroup) {
  const TFFMLevelFlags none{}, back{false, true}, here{true, false};
  for (uint8_t verify : {uint8_t{255}, uint8_t{0}, uint8_t{1}}) {
    for (uint8_t stage = 0; stage <= 9; ++stage) {
      const int expected[3] = {stage, std::min(stage + 1, 9), std::min(stage + 2, 9)};
      const TFFMLevelFlags flags[3] = {none, back, here};
      for (int f = 0; f < 3; ++f) {
        const TFFMCollector c = SelectFFMCollector(stage, verify, flags[f]);
        EXPECT_EQ(c.level, expected[f]) << "stage " << int(stage) << " flag " << f << " group " << int(verify);
        EXPECT_EQ(c.verify, verify == 1) << "stage " << int(stage) << " group " << int(verify);
      }
    }
  }
  EXPECT_EQ(FFMCandidateLevel(8, here), 10);
  EXPECT_EQ(FFMCandidateLevel(9, here), 11);
  EXPECT_EQ(FFMCandidateLevel(3, back), 4);
}

TEST(FFMCandidatesTest, KnightRoundTripOnlyComputedInStages0To2) {
  TLine line("k7/8/8/8/8/8/8/K7 w - -", 13);
  for (uint8_t stage = 3; stage <= 9; ++stage) EXPECT_FALSE(ComputeFFMKnightRoundTrip(line.node, stage));
}

// Stage 0 collects White's checking moves, the oracle's set exactly.
TEST(FFMCandidatesTest, Stage0CollectsExactlyTheChecks) {
  const char* fens[] = {"k7/8/1K6/8/8/8/8/2Q5 w - -", "4k3/8/8/8/8/8/4P3/R3K2N w - -", "k7/5P2/8/8/8/1B6/8/K6R w - -"};
  for (const char* fen : fens) {
    TLine line(fen, 11);
    TMoveList list;
    EXPECT_FALSE(PrepareFFMWhiteCandidates(line.node, kUnbounded, TFFMInstanceArgs{0, 255, 0, 1, 0, 9}, {}, nullptr,
                                           0, list));
    std::set<std::string> checks;
    const oracle::Position reference = oracle::FromFen(fen);
    for (const oracle::Move& m : oracle::LegalMoves(reference))
      if (oracle::InCheck(oracle::Play(reference, m))) checks.insert(oracle::MoveText(m));
    std::set<std::string> got;
    for (const TChessMove& m : list) {
      const char promo = m.PromotionKind() == QUEEN ? 'q' : m.PromotionKind() == ROOK ? 'r'
                         : m.PromotionKind() == BISHOP ? 'b' : m.PromotionKind() == KNIGHT ? 'n' : 0;
      got.insert(oracle::MoveText(oracle::Move{m.From, m.To, promo}));
    }
    EXPECT_EQ(got, checks) << fen;
  }
}

TEST(FFMCandidatesTest, LevelCollectorsOfLaterStagesKeepEveryLegalMove) {
  const char* fen = "4k3/8/8/8/8/8/4P3/R3K2N w - -";
  TLine line(fen, 11);
  for (uint8_t verify : {uint8_t{255}, uint8_t{1}}) {
    TMoveList list;
    PrepareFFMWhiteCandidates(line.node, kUnbounded, TFFMInstanceArgs{4, verify, 0, 1, 0, 9}, {}, nullptr, 0, list);
    std::set<std::string> legal;
    for (const oracle::Move& m : oracle::LegalMoves(oracle::FromFen(fen))) legal.insert(oracle::MoveText(m));
    const std::set<std::string> got = Texts(list);
    EXPECT_TRUE(std::includes(got.begin(), got.end(), legal.begin(), legal.end())) << int(verify);
  }
}

// A worker's first node takes its slice as dealt, all four bytes, and no
// collector runs (the doubtful reason is left alone).
TEST(FFMCandidatesTest, HandOffSliceIsTakenAsDealt) {
  TLine line("k7/8/8/8/8/8/8/K7 w - -", 11);  // no checks at all: a collector would give nothing
  const TChessMove slice[3] = {{0, 1, 0, 5}, {0, 8, 0, 7}, {0, 9, 0, static_cast<uint8_t>(-3)}};
  const TFFMHandOff handOff{3, slice};
  line.Context().m_iDoubtfulReason = -5;
  TMoveList list;
  EXPECT_FALSE(PrepareFFMWhiteCandidates(line.node, kUnbounded, TFFMInstanceArgs{0, 255, 1, 1, 0, 9}, {}, &handOff, 0,
                                         list));
  ASSERT_EQ(list.Size(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(std::memcmp(&list[i], &slice[i], sizeof(TChessMove)), 0) << i;
  EXPECT_EQ(line.Context().m_iDoubtfulReason, -5);
}

// An empty collected list names the forced-mate heuristic as the doubtful
// reason, in the logging instances only.
TEST(FFMCandidatesTest, EmptyCollectedListSetsTheDoubtfulReasonWhenLogging) {
  for (uint8_t log : {uint8_t{0}, uint8_t{1}}) {
    TLine line("k7/8/8/8/8/8/8/K7 w - -", 11);
    line.Context().m_iDoubtfulReason = -5;
    TMoveList list;
    PrepareFFMWhiteCandidates(line.node, kUnbounded, TFFMInstanceArgs{0, 255, log, 1, 0, 9}, {}, nullptr, 0, list);
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(line.Context().m_iDoubtfulReason, log ? static_cast<int32_t>(SH_FINDFORCEDMATE) : -5) << int(log);
  }
}
