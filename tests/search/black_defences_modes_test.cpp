// The Black bodies of thread modes 1 and 2, their edge-first wrappers, the
// edge and extra-bishop probes, the lookup-free mode-2 node and the
// node-count cache, against FindMate and the mate oracle.
#include "engine/search/black_defences_modes.h"

#include <gtest/gtest.h>

#include "tests/support/random_positions.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/make_move.h"
#include "engine/position/search_context.h"
#include "engine/position/white_moves.h"
#include "engine/search/best_defence.h"
#include "engine/search/find_mate.h"
#include "engine/search/lookup_free_node.h"
#include "engine/search/mode_wrappers.h"
#include "engine/search/search_lookups.h"
#include "problems/problem.h"
#include "tests/position/test_boards.h"
#include "tests/problems/sample_collection_support.h"
#include "tests/support/oracle.h"
#include "tests/support/problem_board.h"

namespace {

using TFixture = TProblemBoard;


// Kings plus up to three men, White to move, with at least one legal move.
std::vector<std::string> RandomPositions(int wanted, unsigned seed) { return oracle::RandomSmallPositions(wanted, seed); }

std::vector<std::string> TestPositions(int randomCount) {
  std::vector<std::string> fens = {
      "6k1/5ppp/8/8/8/8/8/R5K1 w - -", "kbK5/pp6/1P6/8/8/8/8/R7 w - -",  "7k/8/5KP1/8/8/8/8/8 w - -",
      "k7/8/1K6/8/8/8/8/1Q6 w - -",    "8/5P1k/8/6K1/8/8/8/8 w - -",     "3k4/1P6/3K4/8/8/8/8/8 w - -",
      "2k5/8/2K5/8/8/8/8/3R4 w - -",   "7k/7p/5K2/8/8/8/8/6R1 w - -",    "8/8/8/3pP3/2Q5/k7/8/K7 w - d6",
  };
  for (const std::string& fen : RandomPositions(randomCount, 20250611)) fens.push_back(fen);
  return fens;
}

int MovesFor(const std::string& fen) { return fen[0] == '8' || fen[0] == '7' ? 3 : 2; }

using TWhiteNode = TSearchResult (*)(TChessboard*, uint8_t);
using TBlackBody = TSearchResult (*)(TChessboard*);

TSearchResult NoLookup(TChessboard* position, uint8_t) { return FindMateMode2NoLookup(position); }

TEST(ModeBodies, WhiteNodesAgreeWithFindMateAndTheOracle) {
  const TWhiteNode nodes[] = {&FindMateMode2, &FindMateMode2WithMovesLog, &FindMateMode1, &NoLookup};
  int mates = 0;
  for (const std::string& fen : TestPositions(120)) {
    const oracle::Position reference = oracle::FromFen(fen);
    for (int n = 1; n <= MovesFor(fen); ++n) {
      SCOPED_TRACE(fen + " n=" + std::to_string(n));
      const bool expected = oracle::WhiteMatesIn(reference, n);
      mates += expected;
      const uint16_t plies = static_cast<uint16_t>(2 * n - 1);
      TFixture plain(fen, plies);
      EXPECT_EQ(FindMate(plain.get()) == RESULT_MATE, expected);
      for (TWhiteNode node : nodes) {
        TFixture f(fen, plies);
        EXPECT_EQ(node(f.get(), 1) == RESULT_MATE, expected);
      }
    }
  }
  EXPECT_GT(mates, 10);
}

// Each child of every White move: the four bodies and the two edge-first
// wrappers of mode 2 give 1 exactly for the oracle's keys and leave the
// position as it was.
TEST(ModeBodies, BodiesRefuteExactlyTheOracleKeys) {
  const TBlackBody bodies[] = {&SearchBlackDefencesMode1, &SearchBlackDefencesMode1WithMovesLog,
                               &SearchBlackDefencesMode2, &SearchBlackDefencesMode2WithMovesLog,
                               &SearchBlackDefencesEdgeFirstMode2, &SearchBlackDefencesEdgeFirstMode1};
  int keys = 0;
  for (const std::string& fen : TestPositions(50))
    for (int n = 1; n <= 2; ++n)
      keys += ForEachWhiteChildAgainstOracle(fen, n, [&](TChessboard* child, bool isKey) {
        const TChessboard saved = *child;
        for (TBlackBody body : bodies) {
          EXPECT_EQ(body(child) == RESULT_MATE, isKey);
          EXPECT_EQ(std::memcmp(&saved, child, sizeof saved), 0);
        }
      });
  EXPECT_GT(keys, 10);
}

TEST(ModeBodies, NoPliesLeftAndNoRepliesAtTheStart) {
  struct TCase {
    const char* fen;
    uint16_t plies;
    TSearchResult expected;
  };
  const TCase cases[] = {
      {"7k/6Q1/6K1/8/8/8/8/8 b - -", 0, RESULT_MATE},     // checkmated
      {"7k/5Q2/6K1/8/8/8/8/8 b - -", 0, RESULT_NO_MATE},  // stalemate
      {"7k/6Q1/6K1/8/8/8/8/8 b - -", 2, RESULT_MATE},
      {"7k/5Q2/6K1/8/8/8/8/8 b - -", 2, RESULT_NO_MATE},
      {"7k/5Q2/6K1/8/8/8/8/8 b - -", 6, RESULT_NO_MATE},
  };
  for (const TCase& c : cases)
    for (TBlackBody body : {&SearchBlackDefencesMode1, &SearchBlackDefencesMode2}) {
      SCOPED_TRACE(std::string(c.fen) + " plies " + std::to_string(c.plies));
      TFixture f(c.fen, c.plies);
      EXPECT_EQ(body(f.get()), c.expected);
    }
}

TEST(ModeBodies, AHeldContextOrAStopGivesNoMate) {
  TFixture f("7k/8/5K2/8/8/8/8/6R1 b - -", 2);
  f.Context().m_bySchedulerHold = 2;
  EXPECT_EQ(SearchBlackDefencesMode2(f.get()), RESULT_NO_MATE);
  f.Context().m_bySchedulerHold = 0;
  f.problem.SetSolveState(3, -1);
  EXPECT_EQ(SearchBlackDefencesMode2(f.get()), RESULT_NO_MATE);
  EXPECT_EQ(SearchBlackDefencesMode1(f.get()), RESULT_NO_MATE);
}

TEST(ModeWrappers, EdgeProbeRestoresWordsSwitchesAndDepth) {
  for (const char* fen : {"7k/8/6K1/8/8/8/8/1Q6 w - -", "7k/8/8/8/8/8/8/K7 w - -"}) {
    SCOPED_TRACE(fen);
    TFixture f(fen, 3);
    f.get()->Heur = SH_DONTRECEDEBLACKKING;
    f.get()->HeurParams = 0x1234;
    f.Context().m_bDontLetKingMove = 0;
    f.Context().m_byEdgeProbeDepth = 2;
    const TSearchResult r = EdgeProbeMode2(f.get());
    EXPECT_TRUE(r == RESULT_MATE || r == RESULT_NO_MATE);
    EXPECT_EQ(f.get()->Heur, SH_DONTRECEDEBLACKKING);
    EXPECT_EQ(f.get()->HeurParams, 0x1234u);
    EXPECT_EQ(f.Context().m_bDontLetKingMove, 0);
    EXPECT_EQ(f.Context().m_bStrictEdge, 0);
    EXPECT_EQ(f.Context().m_byEdgeProbeDepth, 2);
  }
}

TEST(ModeWrappers, ExtraBishopSquaresRunRankByRankOnOneColour) {
  EXPECT_EQ(ExtraBishopProbeSquare(0, 0), MakeSquare(1, 0));   // b1
  EXPECT_EQ(ExtraBishopProbeSquare(0, 4), MakeSquare(0, 1));   // a2
  EXPECT_EQ(ExtraBishopProbeSquare(0, 31), MakeSquare(6, 7));  // g8
  EXPECT_EQ(ExtraBishopProbeSquare(1, 0), MakeSquare(0, 0));   // a1
  EXPECT_EQ(ExtraBishopProbeSquare(1, 31), MakeSquare(7, 7));  // h8
  for (int c = 0; c <= 1; ++c) {
    std::vector<Square> seen;
    for (int i = 0; i < 32; ++i) {
      const Square s = ExtraBishopProbeSquare(c, i);
      EXPECT_EQ(SquareColour(s), SquareColour(ExtraBishopProbeSquare(c, 0)));
      seen.push_back(s);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
  }
}

// The probe fails (no mate for a bishop on some square) and succeeds (mate in
// one with the rook whatever the bishop does) and gives the position back.
TEST(ModeWrappers, ExtraBishopProbeGivesThePositionBack) {
  struct TCase {
    const char* fen;
    uint16_t plies;
    bool expected;
  };
  const TCase cases[] = {{"7k/8/6K1/8/8/8/8/1N6 w - -", 3, false}, {"k7/8/1K6/8/8/8/8/7R w - -", 1, false}};
  for (const TCase& c : cases)
    for (int mode = 1; mode <= 2; ++mode) {
      SCOPED_TRACE(std::string(c.fen) + " mode " + std::to_string(mode));
      TFixture f(c.fen, c.plies);
      f.get()->m_cLineState = static_cast<uint8_t>((f.get()->m_cLineState & ~LS_ONE_COLOUR_MASK) | mode);
      const TChessboard saved = *f.get();
      EXPECT_EQ(ExtraBishopProbeMode2(f.get()), c.expected);
      EXPECT_EQ(std::memcmp(&saved, f.get(), sizeof saved), 0);
    }
}

TEST(LookupFreeNode, OnePlyRecordsTheMatingMove) {
  TFixture mate("7k/8/6K1/8/8/8/8/R7 w - -", 1);
  EXPECT_EQ(FindMateMode2NoLookup(mate.get()), RESULT_MATE);
  const TChessMove m = mate.Context().m_MatingMove;
  EXPECT_EQ(m.From, MakeSquare(0, 0));
  EXPECT_EQ(m.To, MakeSquare(0, 7));
  TFixture none("7k/8/8/6K1/8/8/8/R7 w - -", 1);
  EXPECT_EQ(FindMateMode2NoLookup(none.get()), RESULT_NO_MATE);
}

TEST(NodeCountCache, StoreAndLookUpEdgeCases) {
  TFixture f("7k/8/6K1/8/8/8/8/1Q6 w - -", 3);
  TProblem& problem = f.problem;
  TFixture other("7k/8/6K1/8/8/8/8/2Q5 w - -", 3);
  StoreNodeCountOfPosition(&problem, f.get(), 5, 6, 0);
  EXPECT_TRUE(problem.m_mapNodeCountCache.empty());
  StoreNodeCountOfPosition(&problem, f.get(), 5, 6, 1500);
  StoreNodeCountOfPosition(&problem, f.get(), 5, 7, 40);
  EXPECT_EQ(GetNodeCountOfCachedPosition(&problem, f.get(), 5, 6), 1);
  EXPECT_EQ(problem.m_nSearchNodes.load(), 1500u);
  EXPECT_EQ(problem.m_nAnalysisNodes.load(), 1500u);
  EXPECT_EQ(GetNodeCountOfCachedPosition(&problem, f.get(), 5, 7), 1);
  EXPECT_EQ(problem.m_nSearchNodes.load(), 1540u);
  // Another board or another pair: not found, counters unchanged.
  EXPECT_EQ(GetNodeCountOfCachedPosition(&problem, other.get(), 5, 6), 0);
  EXPECT_EQ(GetNodeCountOfCachedPosition(&problem, f.get(), 6, 5), 0);
  EXPECT_EQ(problem.m_nSearchNodes.load(), 1540u);
  EXPECT_EQ(problem.m_nAnalysisNodes.load(), 1540u);
  // A second store under the same pair replaces the count.
  StoreNodeCountOfPosition(&problem, f.get(), 5, 6, 7);
  EXPECT_EQ(GetNodeCountOfCachedPosition(&problem, f.get(), 5, 6), 1);
  EXPECT_EQ(problem.m_nSearchNodes.load(), 1547u);
  EXPECT_EQ(problem.m_mapNodeCountCache.at(NodeCountCacheKey(5, 6)).size(), 1u);
  StoreNodeCountOfPosition(nullptr, f.get(), 5, 6, 9);  // no problem: nothing to do
}

// The analysis of a Black-defence search: a mate stored in the register
// counts only with its node count in the cache, and the answer stays right.
TEST(ModeBodies, DefenceSearchAnswersAgreeWithTheOracle) {
  for (const std::string& fen : TestPositions(40)) {
    const oracle::Position reference = oracle::FromFen(fen);
    for (int n = 2; n <= MovesFor(fen); ++n) {
      SCOPED_TRACE(fen + " n=" + std::to_string(n));
      TFixture f(fen, static_cast<uint16_t>(2 * n - 1));
      f.problem.m_bDefenceSearch = 1;
      f.problem.m_bBestDefenceAnalysis = 1;
      EXPECT_EQ(FindMateMode2(f.get(), 1) == RESULT_MATE, oracle::WhiteMatesIn(reference, n));
      EXPECT_LE(f.problem.m_nAnalysisNodes.load(), f.problem.m_nSearchNodes.load());
    }
  }
}

}  // namespace
