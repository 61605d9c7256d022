// The early phase of a forced-mate node: deep-line flags, the progress report
// of the depth-9 instances, the probe's heuristic words, and which
// quicker-mate probe runs.
#include "engine/forcedmate/ffm_probes.h"

#include <gtest/gtest.h>

#include <atomic>

#include "engine/forcedmate/ffm_register.h"
#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristic_set.h"
#include "engine/search/progress.h"
#include "tests/forcedmate/ffm_services_support.h"

using ffm_services_test::TLine;

namespace {

constexpr uint16_t kUnbounded = 0x7ffe;
const char* const kQuiet = "k7/8/8/8/8/8/8/K7 w - -";

TFFMProbeChoice Choose(TChessboard* node, uint16_t n, int16_t depth, TFFMLevelFlags flags = {}) {
  return ChooseFFMQuickerMateProbe(node, n, depth, flags);
}

void ExpectChoice(const TFFMProbeChoice& got, TFFMProbe probe, uint16_t cap, const std::string& what) {
  EXPECT_EQ(static_cast<int>(got.probe), static_cast<int>(probe)) << what;
  EXPECT_EQ(got.cap, cap) << what;
}

std::atomic<int> g_reports{0};
void CountReport(TChessboard*, const char* text) {
  EXPECT_EQ(text, nullptr);
  ++g_reports;
}

}  // namespace

// Rows by depth argument, move bound and plies left (position rules aside).
TEST(FFMProbeChoiceTest, ByDepthBoundAndPlies) {
  struct Case {
    int16_t depth;
    uint16_t n;
    uint16_t plies;
    int16_t lfqm;
    TFFMProbe probe;
    uint16_t cap;
  };
  const Case cases[] = {
      {9, 5, 13, -1, TFFMProbe::ByDepth, 7},            // D = 9: min(D - 2, P, 11)
      {9, 3, 13, -1, TFFMProbe::ByDepth, 3},            // D = 5
      {11, 3, 13, -1, TFFMProbe::ByDepth, 3},
      {0x7fff, 3, 13, -1, TFFMProbe::ByDepth, 3},
      {9, 8, 21, -1, TFFMProbe::ByDepth, 11},           // D = 15 is still short
      {11, 6, 21, -1, TFFMProbe::ByDepth, 9},
      {11, 6, 5, -1, TFFMProbe::ByDepth, 5},
      {0x7fff, kUnbounded, 9, 5, TFFMProbe::ByDepth, 5},  // the problem's depth, whatever D
      {0x7fff, 3, 9, 5, TFFMProbe::ByDepth, 5},
      {0x7fff, 3, 5, 7, TFFMProbe::ByDepth, 5},          // min(LFQMDepth, P)
      {0x7fff, kUnbounded, 13, 0, TFFMProbe::ByDepth, 0},  // depth 0: runs nothing
      {9, kUnbounded, 13, 5, TFFMProbe::UpTo9ThenRookContact, 9},  // LFQMDepth is the 0x7fff instances' only
      {11, kUnbounded, 7, -1, TFFMProbe::UpTo11Plies, 7},
      {11, kUnbounded, 21, -1, TFFMProbe::UpTo11Plies, 11},
      {0x7fff, kUnbounded, 11, -1, TFFMProbe::UpTo11Plies, 11},
      {0x7fff, kUnbounded, 13, -1, TFFMProbe::UpToRemainingPlies, 13},
      {9, kUnbounded, 11, -1, TFFMProbe::UpTo11Plies, 11},
      {9, kUnbounded, 9, -1, TFFMProbe::UpTo9, 9},
      {9, kUnbounded, 7, -1, TFFMProbe::UpTo9, 7},
      {9, kUnbounded, 13, -1, TFFMProbe::UpTo9ThenRookContact, 9},
      {9, 9, 17, -1, TFFMProbe::UpTo9ThenRookContact, 9},  // D = 17
  };
  for (const Case& c : cases) {
    TLine line(kQuiet, c.plies);
    line.problem->m_shLFQMDepth = c.lfqm;
    ExpectChoice(Choose(line.node, c.n, c.depth), c.probe, c.cap,
                 "depth " + std::to_string(c.depth) + " n " + std::to_string(c.n) + " P " + std::to_string(c.plies));
  }
}

TEST(FFMProbeChoiceTest, DeepLineFlagsTakeTheLongProbeAtDepth9Only) {
  TLine line(kQuiet, 13);
  for (TFFMLevelFlags flags : {TFFMLevelFlags{true, false}, TFFMLevelFlags{false, true}}) {
    ExpectChoice(Choose(line.node, kUnbounded, 9, flags), TFFMProbe::UpTo13Plies, 13, "depth 9");
    ExpectChoice(Choose(line.node, kUnbounded, 11, flags), TFFMProbe::UpTo11Plies, 11, "depth 11");
  }
}

// The depth-9 position rules on positions with White to move.
TEST(FFMProbeChoiceTest, Depth9PositionRules) {
  struct Case {
    const char* what;
    const char* fen;
    uint16_t rootPlies;
    std::vector<std::string> moves;
    uint32_t heur;
    TFFMProbe probe;
    uint16_t cap;
  };
  const Case cases[] = {
      {"knight can take the checking queen", "7k/8/8/8/4q3/8/5N2/4K3 w - -", 15, {}, 0, TFFMProbe::UpTo13Plies, 13},
      {"only a pinned knight can take it", "7k/8/8/8/1b2q3/8/3N4/4K3 w - -", 15, {}, 0, TFFMProbe::UpTo11Plies, 11},
      {"only the queen, king far", "7k/8/8/8/Q3q3/8/8/4K3 w - -", 15, {}, 0, TFFMProbe::UpTo13Plies, 13},
      {"only the queen, king beside", "8/8/8/5k2/Q3q3/8/8/4K3 w - -", 15, {}, 0, TFFMProbe::UpTo11Plies, 11},
      {"only the queen, a rook covers", "4r2k/8/8/8/Q3q3/8/8/4K3 w - -", 15, {}, 0, TFFMProbe::UpTo11Plies, 11},
      {"two queens can take", "6k1/8/8/8/Q3q2Q/8/8/4K3 w - -", 15, {}, 0, TFFMProbe::UpTo13Plies, 13},
      {"bishop only, sweeping rook filter", "7k/8/8/8/4q3/8/2B5/4K3 w - -", 15, {}, SH_SWEEPINGWHITEROOK,
       TFFMProbe::UpTo11Plies, 11},
      {"bishop only, no filter", "7k/8/8/8/4q3/8/2B5/4K3 w - -", 15, {}, 0, TFFMProbe::UpTo13Plies, 13},
      {"check from a rook", "7k/8/8/8/4r3/8/5N2/4K3 w - -", 15, {}, 0, TFFMProbe::UpTo11Plies, 11},
      {"queen just taken", "k7/8/8/8/3q4/8/8/K2R4 w - -", 15, {"d1d4", "a8b8"}, 0, TFFMProbe::UpTo13Plies, 13},
      {"king left the corner inward", "k7/8/8/8/8/8/8/K6R w - -", 15, {"h1h2", "a8b7"}, 0, TFFMProbe::UpTo11Plies, 11},
      {"king left the corner along the edge", "k7/8/8/8/8/8/8/K6R w - -", 15, {"h1h2", "a8a7"}, 0,
       TFFMProbe::UpTo9ThenRookContact, 9},
      {"corner exit later in the line", "k7/8/8/8/8/8/8/K6R w - -", 19, {"h1h2", "a8a7", "h2h3", "a7a8", "h3h4", "a8b7"},
       0, TFFMProbe::UpTo9ThenRookContact, 9},
  };
  for (const Case& c : cases) {
    TLine line(c.fen, c.rootPlies, c.moves);
    line.node->Heur = c.heur;
    ExpectChoice(Choose(line.node, kUnbounded, 9), c.probe, c.cap, c.what);
  }
}

TEST(FFMProgressTest, ReportsAtPlies11And43And75OfDepth9Only) {
  struct Case {
    uint16_t plies;
    uint16_t linePlies;
    int16_t depth;
    bool reported;
  };
  const Case cases[] = {
      {11, 11, 9, true},  {11, 41, 9, true},  {43, 53, 9, false}, {43, 54, 9, true},  {45, 60, 9, false},
      {75, 86, 9, true},  {13, 41, 9, false}, {11, 41, 11, false}, {11, 41, 0x7fff, false},
  };
  SetProgressCallback(&CountReport);
  for (const Case& c : cases) {
    TLine line(kQuiet, c.plies);
    line.node->m_shLinePlies = c.linePlies;
    line.Context().m_ullLastProgressTick = 0;
    g_reports = 0;
    EXPECT_EQ(ReportFFMProgressIfDue(line.node, c.depth), c.reported) << c.plies << "/" << c.linePlies;
    EXPECT_EQ(g_reports.load(), c.reported ? 1 : 0) << c.plies << "/" << c.linePlies;
    EXPECT_EQ(line.Context().m_ullLastProgressTick != 0, c.reported) << c.plies << "/" << c.linePlies;
  }
  SetProgressCallback(nullptr);
}

TEST(FFMLevelFlagsTest, NoFlagsBelow13Plies) {
  TLine line(kQuiet, 11);
  const TFFMLevelFlags flags = ComputeFFMLevelFlags(line.node);
  EXPECT_FALSE(flags.level1);
  EXPECT_FALSE(flags.level2);
}

// White took a black pawn and came back to the line's start position: level 2
// at that node, level 1 one full move later.
TEST(FFMLevelFlagsTest, LineStartRecurringAtTheNodeOrOneMoveBack) {
  const std::vector<std::string> back = {"h1h7", "a8b8", "h7b7", "b8a8", "b7h7", "a8b8", "h7h1", "b8a8"};
  TLine here("k7/1p6/8/8/8/8/8/K6R w - -", 21, back);
  TFFMLevelFlags flags = ComputeFFMLevelFlags(here.node);
  EXPECT_TRUE(flags.level2);
  EXPECT_FALSE(flags.level1);

  std::vector<std::string> later = back;
  later.insert(later.end(), {"h1g1", "a8b8"});
  TLine next("k7/1p6/8/8/8/8/8/K6R w - -", 23, later);
  flags = ComputeFFMLevelFlags(next.node);
  EXPECT_FALSE(flags.level2);
  EXPECT_TRUE(flags.level1);

  TLine shallow("k7/1p6/8/8/8/8/8/K6R w - -", 19, later);  // P = 9: no flags
  flags = ComputeFFMLevelFlags(shallow.node);
  EXPECT_FALSE(flags.level1 || flags.level2);
}

// Probe words: Heur without the forced-mate bit (and the surround bit in the
// twice-run cycle), the king-edge exchange in group C only; all restored.
TEST(FFMProbeHeuristicsTest, WordsDuringTheProbeAndRestoredAfter) {
  struct Case {
    const char* what;
    const char* fen;
    uint8_t verify;
    uint8_t strict;
    uint8_t cycleTwice;
    uint32_t heurIn;
    uint32_t heurDuring;
  };
  constexpr uint32_t F = SH_FINDFORCEDMATE, E = SH_KEEPKINGONTHEEDGE, S = SH_ASSERTBLACKKINGSURROUNDED;
  const Case cases[] = {
      {"strict, queen and bishop", "k7/8/8/8/8/8/8/KQB5 w - -", 255, 1, 0, F | E, S},
      {"strict, queen and bishop, cycle twice", "k7/8/8/8/8/8/8/KQB5 w - -", 255, 1, 1, F | E | S, S},
      {"strict, queen and rook", "k7/8/8/8/8/8/8/KQR5 w - -", 255, 1, 0, F | E, E},
      {"not strict, four minor men far", "k7/8/8/8/8/8/8/2BBNNK1 w - -", 255, 0, 0, F | E, S},
      {"not strict, kings close", "8/8/8/8/8/7k/8/2BBNNK1 w - -", 255, 0, 0, F | E, E},
      {"group A keeps the edge bit", "k7/8/8/8/8/8/8/KQB5 w - -", 1, 1, 0, F | E, E},
      {"group A, cycle twice", "k7/8/8/8/8/8/8/KQB5 w - -", 1, 1, 1, F | E | S, E},
      {"group B probes without heuristics", "k7/8/8/8/8/8/8/KQB5 w - -", 0, 1, 0, F | E, 0},
  };
  for (const Case& c : cases) {
    TLine line(c.fen, 15);
    line.Context().m_HeurParams.m_bEdgeStrict = c.strict;
    line.Context().m_bRunFFMCycleTwice = c.cycleTwice;
    line.node->Heur = c.heurIn;
    line.node->HeurParams = 0x1234;
    {
      TFFMProbeHeuristics words(line.node, c.verify);
      EXPECT_EQ(line.node->Heur, c.heurDuring) << c.what;
      if (c.verify == 255 && c.strict) {
        EXPECT_EQ(line.Context().m_HeurParams.m_bEdgeStrict, 0) << c.what;
      }
    }
    EXPECT_EQ(line.node->Heur, c.heurIn) << c.what;
    EXPECT_EQ(line.node->HeurParams, 0x1234u) << c.what;
    EXPECT_EQ(line.Context().m_HeurParams.m_bEdgeStrict, c.strict) << c.what;
  }
}

// The parameter word of the probe is always recomputed from the probe's own
// heuristic word, also on a node without a search context.
TEST(FFMProbeHeuristicsTest, ParameterWordFollowsTheProbeWord) {
  constexpr uint32_t F = SH_FINDFORCEDMATE, E = SH_KEEPKINGONTHEEDGE;
  for (bool withContext : {true, false})
    for (uint8_t verify : {uint8_t{255}, uint8_t{0}, uint8_t{1}}) {
      TLine line("k7/8/8/8/8/8/8/KQR5 w - -", 15);
      TSearchContext* context = line.node->m_pSearchContext;
      if (!withContext) line.node->m_pSearchContext = nullptr;
      line.node->Heur = F | E;
      line.node->HeurParams = 0x1234;
      {
        TFFMProbeHeuristics words(line.node, verify);
        EXPECT_EQ(line.node->Heur, verify == 0 ? 0u : E) << int(verify) << " context " << withContext;
        EXPECT_EQ(line.node->HeurParams, ComputeHeurParams(line.node)) << int(verify) << " context " << withContext;
        if (verify != 0) {
          EXPECT_NE(line.node->HeurParams, 0u) << int(verify) << " context " << withContext;
        }
      }
      EXPECT_EQ(line.node->Heur, F | E);
      EXPECT_EQ(line.node->HeurParams, 0x1234u);
      line.node->m_pSearchContext = context;
    }
}

// A mate in 2 found by the probe: the register keeps the cap of the probe
// that ran, which tells the probes apart.
TEST(FFMQuickerMateTest, FoundMateIsStoredWithTheCapOfTheProbeThatRan) {
  struct Case {
    int16_t depth;
    uint16_t n;
    uint16_t plies;
    uint16_t stored;
  };
  const Case cases[] = {
      {9, kUnbounded, 13, 9},                // UpTo9
      {11, kUnbounded, 13, 11},              // UpTo11Plies
      {0x7fff, kUnbounded, 13, 13},          // UpToRemainingPlies
      {9, kUnbounded, 11, 11},               // P = 11
      {9, 5, 13, 7},                         // short bound: LookForQuickerMate(7)
  };
  for (const Case& c : cases) {
    TLine line("k7/8/1K6/8/8/8/8/2Q5 w - -", c.plies);
    const TFFMInstanceArgs args{0, 255, 0, 1, 0, c.depth};
    EXPECT_TRUE(ProbeFFMQuickerMate(line.node, c.n, args, {})) << c.depth;
    EXPECT_EQ(line.StoredMateDepth(), c.stored) << c.depth << " P " << c.plies;
  }
}

TEST(FFMQuickerMateTest, NoStoreWithoutRegistersAndNothingFoundLeavesNodeAlone) {
  TLine line("k7/8/1K6/8/8/8/8/2Q5 w - -", 13);
  EXPECT_TRUE(ProbeFFMQuickerMate(line.node, kUnbounded, TFFMInstanceArgs{0, 255, 1, 0, 0, 9}, {}));
  EXPECT_EQ(line.StoredMateDepth(), 0);

  TLine none(kQuiet, 13);
  none.node->Heur = SH_FINDFORCEDMATE;
  none.node->HeurParams = 77;
  EXPECT_FALSE(ProbeFFMQuickerMate(none.node, kUnbounded, TFFMInstanceArgs{0, 255, 0, 1, 0, 9}, {}));
  EXPECT_EQ(none.node->Heur, SH_FINDFORCEDMATE);
  EXPECT_EQ(none.node->HeurParams, 77u);
  EXPECT_EQ(none.StoredMateDepth(), 0);
}

TEST(FFMQuickerMateTest, ProblemDepthZeroRunsNoProbe) {
  TLine line("k7/8/1K6/8/8/8/8/2Q5 w - -", 13);
  line.problem->m_shLFQMDepth = 0;
  EXPECT_FALSE(ProbeFFMQuickerMate(line.node, kUnbounded, TFFMInstanceArgs{0, 255, 0, 1, 0, 0x7fff}, {}));
  line.problem->m_shLFQMDepth = 3;
  EXPECT_TRUE(ProbeFFMQuickerMate(line.node, kUnbounded, TFFMInstanceArgs{0, 255, 0, 1, 0, 0x7fff}, {}));
  EXPECT_EQ(line.StoredMateDepth(), 3);
}
