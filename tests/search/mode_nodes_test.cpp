// The White nodes of thread modes 1 and 2 with their moves-log twins, the
// scheduler worker searches, the probe by problem depth of mode 1, the
// one-man mate test of the relaxation and the line-limit test.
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
#include "engine/search/black_defences.h"
#include "engine/search/find_mate.h"
#include "engine/search/line_limit.h"
#include "engine/search/quicker_mate.h"
#include "engine/search/relaxation_search.h"
#include "engine/search/scheduler_worker_search.h"
#include "problems/problem.h"
#include "tests/position/test_boards.h"
#include "tests/problems/sample_collection_support.h"
#include "tests/support/oracle.h"
#include "tests/support/problem_board.h"

namespace {

using TFixture = TProblemBoard;


// Random small-material positions (kings plus up to three men), White to move.
std::vector<std::string> RandomPositions(int wanted, unsigned seed) { return oracle::RandomSmallPositions(wanted, seed); }

// Composed positions: stalemate traps, promotions, castling and en passant keys.
const char* const kComposed[] = {
    "6k1/5ppp/8/8/8/8/8/R5K1 w - -",     "kbK5/pp6/1P6/8/8/8/8/R7 w - -",
    "7k/8/5KP1/8/8/8/8/8 w - -",         "k7/8/1K6/8/8/8/8/1Q6 w - -",
    "8/5P1k/8/6K1/8/8/8/8 w - -",        "3k4/1P6/3K4/8/8/8/8/8 w - -",
    "6k1/8/8/8/8/8/8/R3K3 w Q -",        "5rk1/5ppp/8/8/8/8/8/4K2R w K -",
    "8/8/8/3pP3/2Q5/k7/8/K7 w - d6",     "2k5/8/2K5/8/8/8/8/3R4 w - -",
    "r5k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -", "7k/7p/5K2/8/8/8/8/6R1 w - -",
};

std::vector<std::string> TestPositions(int randomCount) {
  std::vector<std::string> fens(std::begin(kComposed), std::end(kComposed));
  for (const std::string& fen : RandomPositions(randomCount, 20250301)) fens.push_back(fen);
  return fens;
}

int MovesFor(const std::string& fen) { return fen[0] == '8' || fen[0] == '7' ? 3 : 2; }

using TWhiteNode = TSearchResult (*)(TChessboard*, uint8_t);

TEST(ModeNodes, AgreeWithFindMateAndTheOracle) {
  const TWhiteNode nodes[] = {&FindMateMode1, &FindMateMode1WithMovesLog, &FindMateMode2WithMovesLog};
  int mates = 0;
  for (const std::string& fen : TestPositions(150)) {
    const oracle::Position reference = oracle::FromFen(fen);
    for (int n = 1; n <= MovesFor(fen); ++n) {
      SCOPED_TRACE(fen + " n=" + std::to_string(n));
      const bool expected = oracle::WhiteMatesIn(reference, n);
      mates += expected;
      const uint16_t plies = static_cast<uint16_t>(2 * n - 1);
      {
        TFixture f(fen, plies);
        EXPECT_EQ(FindMate(f.get()) == RESULT_MATE, expected);
      }
      for (TWhiteNode node : nodes)
        for (uint8_t lookUp = 0; lookUp <= 1; ++lookUp) {
          TFixture f(fen, plies);
          EXPECT_EQ(node(f.get(), lookUp) == RESULT_MATE, expected) << "look-up " << int(lookUp);
        }
    }
  }
  EXPECT_GT(mates, 10);  // the sample holds mates at all
}

// Every White move's child, searched by the worker routines, the Black node
// and the oracle's list of keys.
TEST(SchedulerWorkerSearch, EqualsTheBlackNodeAndTheOracle) {
  int keys = 0;
  for (const std::string& fen : TestPositions(60))
    for (int n = 1; n <= 2; ++n)
      keys += ForEachWhiteChildAgainstOracle(fen, n, [&](TChessboard* child, bool isKey) {
        const TChessboard saved = *child;
        const TSearchResult plain = SearchBlackDefences(child);
        EXPECT_EQ(SchedulerWorkerSearch(child), plain);
        EXPECT_EQ(SchedulerWorkerSearchWithMovesLog(child), plain);
        EXPECT_EQ(SchedulerWorkerEdgeSearch(child) == RESULT_MATE, isKey);
        EXPECT_EQ(SchedulerWorkerEdgeSearchWithMovesLog(child) == RESULT_MATE, isKey);
        EXPECT_EQ(plain == RESULT_MATE, isKey);
        EXPECT_EQ(std::memcmp(&saved, child, sizeof saved), 0);
      });
  EXPECT_GT(keys, 10);
}

TEST(SchedulerWorkerSearch, EdgeSearchRestoresHeuristicsAndSwitches) {
  // The words and switches the edge run forces are given back after it.
  TFixture f("7k/8/6K1/8/8/8/8/1Q6 w - -", 3);
  TChessboard* child = CopyToNextPly(f.get());
  TChessMove move{MakeSquare(1, 0), MakeSquare(1, 6), 0, 0};  // Qb7
  ASSERT_EQ(MakeWhiteMove(child, move), MOVE_MADE);
  child->Heur = SH_DONTRECEDEBLACKKING;
  child->HeurParams = 0x1234;
  f.Context().m_bDontLetKingMove = 0;
  f.Context().m_byEdgeProbeDepth = 3;
  const TSearchResult r = SchedulerWorkerEdgeSearch(child);
  EXPECT_EQ(r, RESULT_MATE);  // 1.Qb7 Kg8 2.Qg7#
  EXPECT_EQ(child->Heur, SH_DONTRECEDEBLACKKING);
  EXPECT_EQ(child->HeurParams, 0x1234u);
  EXPECT_EQ(f.Context().m_bDontLetKingMove, 0);
  EXPECT_EQ(f.Context().m_byEdgeProbeDepth, 3);
}

// With LFQMDepth 3 the probe tries depths 1 and 3 only: it holds exactly when
// White mates in two, whatever the plies left; the position and the general
// node counter are as before, the analysis counter keeps the probe's nodes.
TEST(LookForQuickerMateByProblemDepthMode1, FindsTheMatesOfItsDepthsOnly) {
  int found = 0;
  for (const std::string& fen : TestPositions(60)) {
    const oracle::Position reference = oracle::FromFen(fen);
    TFixture f(fen, 7);
    f.problem.m_shLFQMDepth = 3;
    f.problem.m_nSearchNodes = 17;
    f.problem.m_nAnalysisNodes = 5;
    const TChessboard saved = *f.get();
    SCOPED_TRACE(fen);
    const bool expected = oracle::WhiteMatesIn(reference, 2);
    found += expected;
    EXPECT_EQ(LookForQuickerMateByProblemDepthMode1(f.get()), expected);
    EXPECT_EQ(std::memcmp(&saved, f.get(), sizeof saved), 0);
    EXPECT_EQ(f.problem.m_nSearchNodes.load(), 17u);
    EXPECT_GE(f.problem.m_nAnalysisNodes.load(), 5u);
    EXPECT_EQ(f.Context().m_nQuickerMateLevel, 0);
    EXPECT_EQ(f.Context().m_shAdditionalMoves, 0);
  }
  EXPECT_GT(found, 5);
}

TEST(LookForQuickerMateByProblemDepthMode1, EndsAtOnceInsideIterativeDeepening) {
  TFixture f("7k/5Q2/6K1/8/8/8/8/8 w - -", 5);
  f.Context().m_nIterativeDeepeningLevel = 1;
  f.problem.m_nSearchNodes = 9;
  EXPECT_FALSE(LookForQuickerMateByProblemDepthMode1(f.get()));
  EXPECT_EQ(f.Context().m_nQuickerMateLevel, 0);
  EXPECT_EQ(f.problem.m_nSearchNodes.load(), 9u);
}

// The one-man mate test against the oracle: true exactly when one of the
// man's moves is a mating key.
TEST(FindMateHelperForRelaxation, AgreesWithTheOracleKeysOfTheMan) {
  for (const std::string& fen : TestPositions(60)) {
    const oracle::Position reference = oracle::FromFen(fen);
    for (int n = 1; n <= 2; ++n) {
      const std::vector<oracle::Move> keys = oracle::MatingKeys(reference, n);
      for (int sq = 0; sq < 64; ++sq) {
        const bool expected = std::any_of(keys.begin(), keys.end(), [sq](const oracle::Move& m) { return m.from == sq; });
        TFixture f(fen, static_cast<uint16_t>(2 * n - 1));
        const TChessboard saved = *f.get();
        SCOPED_TRACE(fen + " square " + std::to_string(sq) + " n=" + std::to_string(n));
        EXPECT_EQ(FindMateHelperForRelaxation(f.get(), static_cast<Square>(sq), 0), expected);
        EXPECT_EQ(std::memcmp(&saved, f.get(), sizeof saved), 0);
      }
    }
  }
}

TEST(FindMateHelperForRelaxation, RejectsBadSquaresAndNoPlies) {
  TFixture f("7k/5Q2/6K1/8/8/8/8/8 w - -", 1);
  EXPECT_TRUE(FindMateHelperForRelaxation(f.get(), MakeSquare(5, 6), 0));   // Qf7-g7 / Qf8
  EXPECT_FALSE(FindMateHelperForRelaxation(f.get(), MakeSquare(6, 5), 0));  // the king cannot mate
  EXPECT_FALSE(FindMateHelperForRelaxation(f.get(), MakeSquare(7, 7), 0));  // a Black man
  EXPECT_FALSE(FindMateHelperForRelaxation(f.get(), MakeSquare(0, 0), 0));  // empty
  EXPECT_FALSE(FindMateHelperForRelaxation(f.get(), 64, 0));                // off the board
  EXPECT_FALSE(FindMateHelperForRelaxation(f.get(), 0xFF, 0));
  f.get()->m_shPliesLeft = 0;
  EXPECT_FALSE(FindMateHelperForRelaxation(f.get(), MakeSquare(5, 6), 0));
}

// Line index: N = 4 threads per level; the full moves played pick the formula.
TEST(LineLimit, IndexAndTargetTable) {
  struct TCase {
    uint16_t linePlies, pliesLeft;
    int16_t threadId;
    uint8_t levels;
    int32_t index;
    int16_t target;
    bool accepted;
  };
  const TCase cases[] = {
      {9, 9, 1, 2, 8, 8, true},     // m = 0: N + own * N
      {9, 9, 1, 2, 8, 7, false},
      {9, 9, 1, 2, 8, 9, false},
      {9, 7, 0, 2, 4, 4, true},     // m = 1
      {9, 7, 0, 1, 4, 4, false},    // m reaches the levels
      {9, 5, 5, 3, 24, 24, true},   // m = 2: 4 * 5 + (5 - 4) * 4
      {9, 5, 5, 2, 24, 24, false},
      {9, 9, -1, 2, 0, 0, true},    // the root thread
  };
  for (const TCase& c : cases) {
    TFixture f("7k/8/6K1/8/8/8/8/1Q6 w - -", c.pliesLeft);
    f.get()->m_shLinePlies = c.linePlies;
    f.Context().m_nWorkerCount = 4;
    f.Context().m_nThreadId = c.threadId;
    f.problem.m_nMultithreadingLevels = c.levels;
    SCOPED_TRACE(std::to_string(c.linePlies) + "/" + std::to_string(c.pliesLeft) + " id " + std::to_string(c.threadId));
    EXPECT_EQ(ComputeLineProgressIndex(f.get()), c.index);
    EXPECT_EQ(CheckMovesPlayedAgainstLineLimit(f.get(), c.target), c.accepted);
  }
}

TEST(LineLimit, LongLinesSaturateInsteadOfOverflowing) {
  TFixture f("7k/8/6K1/8/8/8/8/1Q6 w - -", 1);
  f.get()->m_shLinePlies = 501;
  f.Context().m_nWorkerCount = 64;
  f.Context().m_nThreadId = 3;
  f.problem.m_nMultithreadingLevels = 255;
  EXPECT_EQ(ComputeLineProgressIndex(f.get()), INT32_MAX);
  EXPECT_FALSE(CheckMovesPlayedAgainstLineLimit(f.get(), 3));
}

}  // namespace
