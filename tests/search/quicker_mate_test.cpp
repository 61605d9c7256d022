// The quicker-mate probes: the member table, the depths tried, the queen
// probe's timing, the margins, and what every probe leaves as it found it.
#include "engine/search/quicker_mate.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/search/quicker_mate_internal.h"
#include "tests/search/probe_test_support.h"
#include "tests/search/short_search_support.h"

using namespace probe_test_support;

namespace {

// A sample mate in 3 (5 plies) searched with 9 plies: mates at depth 5, not 3.
const char* kMateInThree() {
  static std::string fen;
  if (fen.empty()) {
    TProblemCollection collection;
    sample_collection::LoadSamples(collection);
    const TProblem* problem = DirectMates(collection, 3, 3).front();
    fen = oracle::ToFen(sample_collection::ToOracle(*problem->StartPosition()));
  }
  return fen.c_str();
}

TEST(QuickerMateTest, DispatcherPicksTheLargestOddCapNotAboveTheDepth) {
  TProblemBoard pb(kMateInThree(), 9);
  for (int16_t depth = -1; depth <= 20; ++depth) {
    const bool expected = depth >= 5 && depth <= 18;
    EXPECT_EQ(LookForQuickerMate(pb.Position(), depth), expected) << "depth " << depth;
  }
}

TEST(QuickerMateTest, FixedMembersAndTheirCaps) {
  TProblemBoard pb(kMateInThree(), 9);
  TChessboard* p = pb.Position();
  EXPECT_FALSE(LookForQuickerMateUpTo1(p));
  EXPECT_FALSE(LookForQuickerMateUpTo3(p));
  EXPECT_TRUE(LookForQuickerMateUpTo5(p));
  EXPECT_TRUE(LookForQuickerMateUpTo9(p));
  EXPECT_TRUE(LookForQuickerMateUpTo19(p));
  EXPECT_TRUE(LookForQuickerMateUpToRemainingPlies(p));
  p->m_shPliesLeft = 3;  // fewer plies than the mate needs: the depths stop at 3
  EXPECT_FALSE(LookForQuickerMateUpTo9(p));
}

TEST(QuickerMateTest, ProbeLeavesPositionCountersAndProbeStateAsFound) {
  TProblemBoard pb(kMateInThree(), 9);
  TChessboard* p = pb.Position();
  pb.problem->m_nSearchNodes = 42;
  const TChessboard before = *p;
  EXPECT_TRUE(LookForQuickerMateUpTo9(p));
  EXPECT_FALSE(LookForQuickerMateUpTo3(p));
  EXPECT_TRUE(SameRecord(before, *p));
  EXPECT_EQ(pb.problem->m_nSearchNodes.load(), 42u);
  EXPECT_EQ(pb.Context().m_nQuickerMateLevel, 0);
  EXPECT_EQ(pb.Context().m_shQuickerMateSavedMoves, 0);
  EXPECT_EQ(pb.Context().m_shAdditionalMoves, 0);
}

// ---- the depth loop with a recording search ----

struct TRecord {
  std::vector<uint16_t> depths;
  std::vector<int16_t> additional;
  std::vector<int16_t> saved;
  int queenCalls = 0;
  uint16_t queenAfterDepth = 0;
  uint16_t mateAt = 0;
  std::function<void(TChessboard*)> nested;
};
TRecord* g_record = nullptr;

TSearchResult RecordingSearch(TChessboard* position) {
  const TSearchState::Plain& ctx = position->m_pSearchContext->m_State.p;
  g_record->depths.push_back(position->m_shPliesLeft);
  g_record->additional.push_back(ctx.m_shAdditionalMoves);
  g_record->saved.push_back(ctx.m_shQuickerMateSavedMoves);
  if (g_record->nested) g_record->nested(position);
  return position->m_shPliesLeft == g_record->mateAt ? RESULT_MATE : RESULT_DOUBTFUL;
}

bool RecordingQueenProbe(TChessboard*) {
  ++g_record->queenCalls;
  g_record->queenAfterDepth = g_record->depths.empty() ? 0 : g_record->depths.back();
  return false;
}

bool RunRecorded(TChessboard* position, uint16_t cap, TRecord& record) {
  g_record = &record;
  quicker_mate_detail::TProbeFrame frame(position, false);
  return quicker_mate_detail::RunProbeDepths(position, cap, {&RecordingSearch, &RecordingQueenProbe});
}

struct TDepthCase {
  uint16_t plies, cap, mateAt;
  std::vector<uint16_t> depths;
};

TEST(QuickerMateTest, DepthsTriedPerCapAndPlies) {
  const std::vector<TDepthCase> cases = {
      {9, 1, 0, {1}},          {9, 3, 0, {1, 3}},    {9, 5, 0, {1, 3, 5}},      {9, 9, 0, {1, 3, 5, 7, 9}},
      {3, 9, 0, {1, 3}},       {4, 9, 0, {1, 3}},    {0, 9, 0, {}},             {9, 9, 3, {1, 3}},
      {25, 0x7FFF, 5, {1, 3, 5}}, {1, 17, 0, {1}},
  };
  for (const TDepthCase& c : cases) {
    TProblemBoard pb("7k/8/8/8/8/8/8/K5R1 w", 9);
    pb.Position()->m_shPliesLeft = c.plies;
    TRecord record;
    record.mateAt = c.mateAt;
    EXPECT_EQ(RunRecorded(pb.Position(), c.cap, record), c.mateAt != 0);
    EXPECT_EQ(record.depths, c.depths) << "plies " << c.plies << " cap " << c.cap;
    EXPECT_EQ(pb.Position()->m_shPliesLeft, c.plies);
  }
}

struct TQueenCase {
  uint16_t plies, cap;
  uint8_t pass;
  uint32_t heur;
  int calls;
  uint16_t afterDepth;
};

TEST(QuickerMateTest, LateQueenProbeTiming) {
  const std::vector<TQueenCase> cases = {
      {25, 9, 1, 0, 1, 7},                       // 9 >= 25 / 3 first before depth 9
      {21, 9, 1, 0, 1, 5},                       // 7 >= 21 / 3 before depth 7
      {25, 9, 2, 0, 0, 0},                       // pass without heuristics
      {25, 9, 1, SH_SWEEPINGWHITEROOK, 0, 0},
      {11, 9, 1, 0, 0, 0},                       // too few plies
  };
  for (const TQueenCase& c : cases) {
    TProblemBoard pb("7k/8/8/8/8/8/8/K5Q1 w", 9);
    TChessboard* p = pb.Position();
    p->m_shPliesLeft = c.plies;
    p->m_cPass = c.pass;
    p->Heur = c.heur;
    p->m_bWhitePieceSquaresValid = 1;
    TRecord record;
    RunRecorded(p, c.cap, record);
    EXPECT_EQ(record.queenCalls, c.calls) << "plies " << c.plies;
    EXPECT_EQ(record.queenAfterDepth, c.afterDepth) << "plies " << c.plies;
  }
}

TEST(QuickerMateTest, OutermostMarginsOpenSixPliesBeforeTheCap) {
  TProblemBoard pb("7k/8/8/8/8/8/8/K5R1 w", 31);
  TRecord record;
  RunRecorded(pb.Position(), 19, record);
  EXPECT_EQ(record.depths, (std::vector<uint16_t>{1, 3, 5, 7, 9, 11, 13, 15, 17, 19}));
  EXPECT_EQ(record.additional, (std::vector<int16_t>{0, 0, 0, 0, 0, 0, 9, 8, 7, 6}));
  EXPECT_EQ(record.saved, (std::vector<int16_t>{15, 14, 13, 12, 11, 10, 9, 8, 7, 6}));
  EXPECT_EQ(pb.Context().m_shAdditionalMoves, 0);

  TProblemBoard flagged("7k/8/8/8/8/8/8/K5R1 w", 31);
  flagged.Position()->m_shHeurFlags |= HF_GLOBAL_REGISTER;  // precalculated data: no margin
  TRecord none;
  RunRecorded(flagged.Position(), 19, none);
  EXPECT_EQ(none.additional, std::vector<int16_t>(10, 0));
}

TEST(QuickerMateTest, NestedProbeRestoresTheOuterMargins) {
  TProblemBoard pb("7k/8/8/8/8/8/8/K5R1 w", 31);
  TRecord outer;
  std::vector<std::pair<int16_t, int16_t>> seen;
  outer.nested = [&](TChessboard* position) {
    TSearchState::Plain& ctx = position->m_pSearchContext->m_State.p;
    const std::pair<int16_t, int16_t> before{ctx.m_shQuickerMateSavedMoves, ctx.m_shAdditionalMoves};
    TRecord inner;
    TRecord* keep = g_record;
    RunRecorded(position, 3, inner);
    g_record = keep;
    seen.push_back({static_cast<int16_t>(ctx.m_shQuickerMateSavedMoves - before.first),
                    static_cast<int16_t>(ctx.m_shAdditionalMoves - before.second)});
  };
  RunRecorded(pb.Position(), 19, outer);
  const std::vector<std::pair<int16_t, int16_t>> unchanged(10, {0, 0});
  EXPECT_EQ(seen, unchanged);
  EXPECT_EQ(pb.Context().m_nQuickerMateLevel, 0);
}

// ---- depth rules of the probe with fallbacks and of the analysis probe ----

struct TCapCase {
  const char* fen;
  uint16_t plies;
  int16_t lfqm;
  uint8_t firstOnly;
  uint32_t heur;
  uint16_t heurState;
  int32_t cap;
};

TEST(QuickerMateTest, ProblemDepthCapTable) {
  const char* loneQueen = "7k/8/8/8/8/8/8/K5Q1 w";
  const std::vector<TCapCase> cases = {
      {loneQueen, 21, 5, 1, 0, 0, 5},
      {loneQueen, 21, 40, 1, 0, 0, 40},
      {loneQueen, 9, -1, 0, 0, 0, 7},
      {loneQueen, 25, -1, 1, 0, 0, 11},
      {loneQueen, 25, -1, 1, SH_KEEPKINGONTHEEDGE, 0, 13},
      {loneQueen, 25, -1, 1, SH_KEEPKINGONTHEEDGE, HS_FILTER_0200, 11},
      {loneQueen, 25, -1, 1, SH_KEEPKINGONTHEEDGE | SH_ONECOLORPLAYPOSSIBLE, 0, 7},
  };
  for (const TCapCase& c : cases) {
    TProblemBoard pb(c.fen, c.plies);
    TChessboard* p = pb.Position();
    p->m_shLinePlies = static_cast<uint16_t>(c.plies + 10);
    pb.problem->m_shLFQMDepth = c.lfqm;
    pb.problem->m_bFirstSolutionOnly = c.firstOnly;
    pb.CleanHeuristicWords();
    p->Heur = c.heur;
    p->m_shHeurState = static_cast<uint16_t>(p->m_shHeurState | c.heurState);
    EXPECT_EQ(ProblemDepthProbeCap(p), c.cap) << "plies " << c.plies << " heur " << c.heur;
  }
}

TEST(QuickerMateTest, FallbackProbeDepthRules) {
  TProblemBoard pb("7k/8/8/8/8/8/8/K5R1 w", 9);
  pb.Position()->m_shLinePlies = 19;
  pb.CleanHeuristicWords();
  EXPECT_EQ(FallbackProbeDepth(pb.Position()), 8);  // no special bits: plies - 1
  pb.problem->m_shLFQMDepth = 5;
  EXPECT_EQ(FallbackProbeDepth(pb.Position()), 5);
}

TEST(QuickerMateTest, ProbesWithRulesFindTheMateAndRestoreBothCounters) {
  TProblemBoard pb(kMateInThree(), 9);
  TChessboard* p = pb.Position();
  pb.problem->m_shLFQMDepth = 5;
  pb.problem->m_nSearchNodes = 7;
  pb.problem->m_nAnalysisNodes = 3;
  const TChessboard before = *p;
  EXPECT_TRUE(LookForQuickerMateByProblemDepth(p));
  EXPECT_TRUE(LookForQuickerMateWithFallbacks(p));
  pb.problem->m_shLFQMDepth = 3;
  EXPECT_FALSE(LookForQuickerMateByProblemDepth(p));
  EXPECT_FALSE(LookForQuickerMateWithFallbacks(p));
  EXPECT_TRUE(SameRecord(before, *p));
  EXPECT_EQ(pb.problem->m_nSearchNodes.load(), 7u);
  EXPECT_EQ(pb.problem->m_nAnalysisNodes.load(), 3u);
  pb.Context().m_nIterativeDeepeningLevel = 1;  // inside the plain iterative deepening: nothing
  pb.problem->m_shLFQMDepth = 5;
  EXPECT_FALSE(LookForQuickerMateByProblemDepth(p));
  EXPECT_FALSE(LookForQuickerMateWithFallbacks(p));
  EXPECT_EQ(pb.Context().m_nQuickerMateLevel, 0);
}

}  // namespace


namespace {

// Random placements: the probe up to 5 plies mates exactly when the oracle
// finds a mate in at most three moves.
TEST(QuickerMateTest, ProbeAgreesWithTheOracleOnRandomPositions) {
  std::mt19937 rng(20261217);
  int mates = 0;
  for (int k = 0; k < 150; ++k) {
    const std::string fen = short_search_support::RandomPlacement(rng, "QRRBNP", 3, "RBNPP", 3);
    TProblemBoard pb(fen.c_str(), 9);
    const bool expected = oracle::MateDistance(oracle::FromFen(fen), 3) > 0;
    mates += expected ? 1 : 0;
    EXPECT_EQ(LookForQuickerMateUpTo5(pb.Position()), expected) << fen;
  }
  EXPECT_GT(mates, 10);
}

}  // namespace
