// Built-in heuristic settings of known compositions, looked up by the
// placement of the start position, and the token forms they use.
#include "engine/heuristics/predefined_settings.h"

#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/language.h"
#include "tests/heuristics/predefined_test_support.h"

using heuristics_test::TRecordingPrompt;
using heuristics_test::TStartPosition;

namespace {

constexpr uint32_t kStartHeur = SH_KEEPKINGONTHEEDGE | SH_DONTLETPROMOTEDQUEENMOVE;

struct TExpectedEntry {
  const char* placement;
  uint32_t heur;             // from kStartHeur
  int assertStrict;          // m_bAssertSurroundedStrict, -1 untouched
  int16_t lfqmDepth;         // -1 unset
  bool safeMode;
  std::vector<Square> dlfu;  // as listed
};

const Square d5 = MakeSquare(3, 4), e7 = MakeSquare(4, 6), h1 = MakeSquare(7, 0);

const std::vector<TExpectedEntry> kEntries = {
    {"8/4p2k/3pB2p/3p1K1p/2pB3P/2P5/8/7n", kStartHeur | SH_DONTLETFIGUREUNBLOCK, -1, -1, false, {d5, e7, h1}},
    {"8/p2p1p1p/p7/8/p3R3/5p2/1n5p/b4K1k", kStartHeur, -1, 7, false, {}},
    {"8/3p1p1p/3p1p2/3p1B2/8/6pN/5pP1/3K1kbn", kStartHeur, -1, -1, true, {}},
    {"1R1nN3/K1pP1nr1/B1k2Np1/3b4/P4P2/ppPpp1P1/2R5/6r1", 0x80800, 1, -1, false, {}},
    {"6Q1/8/8/5r2/2p5/4K3/7p/7k", 0x840, -1, -1, false, {}},
    {"2b2b2/2B2p1r/1n1r3p/8/1P1P1P2/2n1P1k1/1N3N2/4K2Q", 0x80800, 1, -1, false, {}},
    {"3n4/K1B2P1q/2p1N1pp/6p1/1p1p2B1/1p1rkP2/R1PbN1R1/3r4", kStartHeur, -1, -1, false, {}},
    {"n7/3p1p1b/3R1p1r/BN2P3/p5Bq/3pN3/2p1P2n/K1k5", 0x80800, 1, -1, false, {}},
    {"1K1R4/Bp1Np2B/4p3/2pkN2p/1q1p4/1r1p3n/2P2Pn1/b2R4", 0x80800, 1, -1, false, {}},
    {"6n1/p2r2P1/3N3p/1P1KR2n/3p1k1N/3r2pP/1p2p3/1R1Bb3", kStartHeur, -1, 7, false, {}},
    {"8/8/8/8/6R1/2B2p1K/5b2/7k", kStartHeur, -1, 7, false, {}},
    {"7k/4KR2/5Pq1/8/3B4/5B2/8/8", 0x80800, 0, -1, false, {}},
    {"n7/brp1K3/2R3p1/4Q2P/pkPpN2P/pp3p2/qr6/3b4", kStartHeur, -1, 7, false, {}},
    {"4n3/4K3/3BpNp1/1R1bP3/pPPk1pr1/2R3pQ/2PPr2n/q4Bb1", 0x80800, 1, 5, false, {}},
    {"r5k1/1p1p2p1/N7/1p4N1/1p4p1/8/7Q/bK4n1", kStartHeur, -1, 9, false, {}},
    {"8/p5p1/4K2p/2p2Pb1/P1NkN1p1/1P1B4/p1P3P1/8", SH_KEEPKINGONTHEEDGE, -1, -1, false, {}},
    {"8/3p4/1KBpk3/3p4/P4P2/5P2/1NPPNP2/8", kStartHeur, -1, 7, false, {}},
};

TEST(PredefinedSettings, EveryEntryAppliesItsSettingsToItsStartPosition) {
  ASSERT_EQ(PredefinedAdditionalHeuristics().size(), kEntries.size());
  for (const TExpectedEntry& entry : kEntries) {
    SCOPED_TRACE(entry.placement);
    ASSERT_EQ(PredefinedAdditionalHeuristics().count(entry.placement), 1u);
    TStartPosition start((std::string(entry.placement) + " w - - 0 1").c_str());
    start.position->Heur = kStartHeur;
    start.position->HeurParams = 4711;
    start.Params().m_bAssertSurroundedStrict = 7;
    start.Params().m_bEdgeStrict = 0;
    ApplyPredefinedAdditionalHeuristics(start.position);
    EXPECT_EQ(start.position->Heur, entry.heur);
    EXPECT_EQ(start.position->HeurParams, 4711u);  // the caller recomputes
    EXPECT_EQ(start.Params().m_bAssertSurroundedStrict, entry.assertStrict < 0 ? 7 : entry.assertStrict);
    EXPECT_EQ(start.problem.m_shLFQMDepth, entry.lfqmDepth);
    EXPECT_EQ(start.problem.m_bSafeMode.load(), entry.safeMode);
    ASSERT_EQ(start.Params().m_nDLFU, entry.dlfu.size());
    for (size_t i = 0; i < entry.dlfu.size(); ++i) {
      EXPECT_EQ(start.Params().m_sqDLFU[i], entry.dlfu[i]);
      EXPECT_EQ(start.position->m_aDLFUSquares[i], entry.dlfu[i]);
    }
  }
}

TEST(PredefinedSettings, DontLetKingMoveMakesTheEdgeStrict) {
  TStartPosition start("3n4/K1B2P1q/2p1N1pp/6p1/1p1p2B1/1p1rkP2/R1PbN1R1/3r4 w - - 0 1");
  start.position->Heur = SH_ASSERTBLACKKINGSURROUNDED | SH_KEEPKINGWITHINEXTEDGE;
  start.Params().m_bEdgeStrict = 0;
  ApplyPredefinedAdditionalHeuristics(start.position);
  EXPECT_EQ(start.position->Heur, SH_KEEPKINGONTHEEDGE);
  EXPECT_EQ(start.Params().m_bEdgeStrict, 1);
}

TEST(PredefinedSettings, UnknownPlacementChangesNothing) {
  TStartPosition start("4k3/8/4K3/8/8/8/8/7R w - - 0 1");
  start.position->Heur = kStartHeur;
  ApplyPredefinedAdditionalHeuristics(start.position);
  EXPECT_EQ(start.position->Heur, kStartHeur);
  EXPECT_EQ(start.problem.m_shLFQMDepth, -1);
  EXPECT_FALSE(start.problem.m_bSafeMode.load());
  EXPECT_EQ(start.Params().m_nDLFU, 0);
}

TEST(PredefinedSettings, BlackPawnSquaresAreListedFirst) {
  // Entry 1's squares with no black pawn on them keep the written order.
  TStartPosition start("8/4n2k/3pB2p/3b1K1p/2pB3P/2P5/8/7n w - - 0 1");
  ApplyPredefinedHeuristicTokens(start.position, {"DLFU(h1,d5,e7)"});
  ASSERT_EQ(start.Params().m_nDLFU, 3);
  EXPECT_EQ(start.Params().m_sqDLFU[0], h1);
  EXPECT_EQ(start.Params().m_sqDLFU[1], d5);
  EXPECT_EQ(start.Params().m_sqDLFU[2], e7);
  EXPECT_TRUE(start.position->Heur & SH_DONTLETFIGUREUNBLOCK);
}

struct TDepthCase {
  const char* token;
  int16_t expected;
};

TEST(PredefinedSettings, LookForQuickerMateDepthTokens) {
  const TDepthCase cases[] = {
      {"LFQMDepth(#4)", 7},  {"LFQMDepth(9)", 9},      {"LFQMDepth(#0)", -1},   {"LFQMDepth(0)", -1},
      {"LFQMDepth(#4", 3},   {"LFQMDepth(12x)", 12},   {"LFQMDepth(abc)", -1},  {"LFQMDepth(#)", -1},
      {"LFQMDepth(#99999999999)", INT16_MAX},          {"LFQMDepth(-5)", -1},
  };
  for (const TDepthCase& c : cases) {
    SCOPED_TRACE(c.token);
    TStartPosition start("4k3/8/4K3/8/8/8/8/7R w - - 0 1");
    start.problem.m_shLFQMDepth = 3;
    ApplyPredefinedHeuristicTokens(start.position, {c.token});
    EXPECT_EQ(start.problem.m_shLFQMDepth, c.expected);
  }
}

struct THeurCase {
  std::set<std::string> tokens;
  uint32_t before, after;
};

TEST(PredefinedSettings, HeuristicBitTokens) {
  const THeurCase cases[] = {
      {{"DontLetPromotedQueenMove"}, 0, SH_DONTLETPROMOTEDQUEENMOVE},
      {{"DontLetPromotedQueenMove NO"}, SH_DONTLETPROMOTEDQUEENMOVE | 1, 1},
      {{"extedge"}, SH_KEEPKINGONTHEEDGE, SH_KEEPKINGONTHEEDGE},         // case-sensitive
      {{"ExtEdge"}, 0x80004, SH_KEEPKINGWITHINEXTEDGE},
      {{"AssertBKS", "ExtEdge"}, 0, SH_KEEPKINGWITHINEXTEDGE},            // the later token wins
      {{"AssertBKS(strict)", "DontLetKingMove"}, 0x40, SH_KEEPKINGONTHEEDGE},
      {{"Unknown", "DLFU(h1"}, 0x1, 0x1},                                 // ignored forms
  };
  for (const THeurCase& c : cases) {
    TStartPosition start("4k3/8/4K3/8/8/8/8/7R w - - 0 1");
    start.position->Heur = c.before;
    ApplyPredefinedHeuristicTokens(start.position, c.tokens);
    EXPECT_EQ(start.position->Heur, c.after) << *c.tokens.begin();
  }
}

TEST(PredefinedSettings, AssertStrictnessFollowsTheWholeToken) {
  TStartPosition start("4k3/8/4K3/8/8/8/8/7R w - - 0 1");
  ApplyPredefinedHeuristicTokens(start.position, {"assertbks(STRICT)"});  // no "AssertBKS" prefix
  EXPECT_EQ(start.position->Heur, 0u);
  ApplyPredefinedHeuristicTokens(start.position, {"AssertBKS(STRICT)"});
  EXPECT_EQ(start.Params().m_bAssertSurroundedStrict, 1);
  ApplyPredefinedHeuristicTokens(start.position, {"AssertBKSx"});
  EXPECT_EQ(start.Params().m_bAssertSurroundedStrict, 0);
  EXPECT_EQ(start.position->Heur, SH_ASSERTBLACKKINGSURROUNDED);
}

TEST(PredefinedSettings, SafeModeIgnoresCase) {
  TStartPosition start("4k3/8/4K3/8/8/8/8/7R w - - 0 1");
  ApplyPredefinedHeuristicTokens(start.position, {"safemode"});
  EXPECT_TRUE(start.problem.m_bSafeMode.load());
}

TEST(PredefinedSettings, BadSquareIsShownAndEndsTheEntry) {
  TRecordingPrompt prompt;
  TStartPosition start("4k3/8/4K3/8/8/8/8/7R w - - 0 1");
  ApplyPredefinedHeuristicTokens(start.position, {"AssertBKS", "DLFU(h1,d9)", "SafeMode"});
  ASSERT_EQ(prompt.texts.size(), 1u);
  EXPECT_EQ(prompt.texts[0],
            "Error occurred in ApplyPredefinedAdditionalHeuristics() : Invalid square description at index 4: h1,d9");
  EXPECT_EQ(prompt.titles[0], "Information");
  EXPECT_EQ(prompt.kinds[0], TPromptKind::Information);
  EXPECT_EQ(start.position->Heur, SH_ASSERTBLACKKINGSURROUNDED);  // applied before the error
  EXPECT_EQ(start.Params().m_nDLFU, 0);                          // nothing of the bad token
  EXPECT_FALSE(start.problem.m_bSafeMode.load());                // skipped after it
}

TEST(PredefinedSettings, MessageTitleFollowsTheLanguage) {
  TRecordingPrompt prompt;
  TStartPosition start("4k3/8/4K3/8/8/8/8/7R w - - 0 1");
  const int language = LanguageId.load();
  LanguageId = 0;
  ApplyPredefinedHeuristicTokens(start.position, {"DLFU(i1)"});
  LanguageId = 2;
  ApplyPredefinedHeuristicTokens(start.position, {"DLFU(h)"});
  LanguageId = language;
  ASSERT_EQ(prompt.texts.size(), 2u);
  EXPECT_EQ(prompt.titles[0], "Informacja");
  EXPECT_EQ(prompt.texts[0], "Error occurred in ApplyPredefinedAdditionalHeuristics() : Invalid square");
  EXPECT_EQ(prompt.titles[1], "Інформація");
  EXPECT_EQ(prompt.texts[1],
            "Error occurred in ApplyPredefinedAdditionalHeuristics() : Invalid square description at index 1: h");
}

TEST(PredefinedSettings, DLFUSquareReading) {
  EXPECT_EQ(ParsePredefinedDLFUSquares(""), std::vector<Square>{});
  EXPECT_EQ(ParsePredefinedDLFUSquares(" h1,\tH1 ,d5e7"), (std::vector<Square>{h1, d5, e7}));
  EXPECT_EQ(ParsePredefinedDLFUSquares("h1,"), std::vector<Square>{h1});
  EXPECT_THROW(ParsePredefinedDLFUSquares("a0"), SolverError);
}

TEST(PredefinedSettings, ErrorTextWithoutThrownText) {
  EXPECT_EQ(PredefinedHeuristicsErrorText(nullptr), "Error occurred in ApplyPredefinedAdditionalHeuristics()");
}

// What applying an entry leaves on a start position.
struct TAppliedSettings {
  uint32_t heur = 0;
  int assertStrict = 0;
  int16_t lfqmDepth = 0;
  bool safeMode = false;
  std::vector<Square> dlfu;
};

TAppliedSettings ApplyEntryToFreshStart(const char* placement) {
  TStartPosition start((std::string(placement) + " w - - 0 1").c_str());
  start.position->Heur = kStartHeur;
  start.Params().m_bAssertSurroundedStrict = 7;
  ApplyPredefinedAdditionalHeuristics(start.position);
  TAppliedSettings applied{start.position->Heur, start.Params().m_bAssertSurroundedStrict,
                           start.problem.m_shLFQMDepth, start.problem.m_bSafeMode.load(), {}};
  for (int i = 0; i < start.Params().m_nDLFU; ++i) applied.dlfu.push_back(start.Params().m_sqDLFU[i]);
  return applied;
}

TEST(PredefinedSettings, ConcurrentFirstReadersAllApplyTheRightSettings) {
  // Threads released together make the first look-ups of the table at once;
  // each applies every entry, starting at a different one, to its own start
  // positions.
  constexpr size_t kThreads = 8;
  std::vector<std::vector<TAppliedSettings>> results(kThreads, std::vector<TAppliedSettings>(kEntries.size()));
  std::vector<std::string> failures(kThreads);
  std::latch go(kThreads);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      try {
        go.arrive_and_wait();
        for (size_t k = 0; k < kEntries.size(); ++k) {
          const size_t i = (t + k) % kEntries.size();
          results[t][i] = ApplyEntryToFreshStart(kEntries[i].placement);
        }
      } catch (const std::exception& e) {
        failures[t] = e.what();
      } catch (...) {
        failures[t] = "unknown exception";
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (size_t t = 0; t < kThreads; ++t) {
    SCOPED_TRACE("thread " + std::to_string(t));
    ASSERT_EQ(failures[t], "");
    for (size_t i = 0; i < kEntries.size(); ++i) {
      const TExpectedEntry& entry = kEntries[i];
      const TAppliedSettings& applied = results[t][i];
      SCOPED_TRACE(entry.placement);
      EXPECT_EQ(applied.heur, entry.heur);
      EXPECT_EQ(applied.assertStrict, entry.assertStrict < 0 ? 7 : entry.assertStrict);
      EXPECT_EQ(applied.lfqmDepth, entry.lfqmDepth);
      EXPECT_EQ(applied.safeMode, entry.safeMode);
      EXPECT_EQ(applied.dlfu, entry.dlfu);
    }
  }
}

}  // namespace
