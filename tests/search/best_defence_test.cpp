// The White node of the best-defence analysis against the mate oracle, its
// two node counters and its node-count cache.
#include "engine/search/best_defence.h"

#include <gtest/gtest.h>

#include "engine/search/solve_state.h"
#include "tests/search/probe_test_support.h"

using namespace probe_test_support;

namespace {

// A problem copy set up for an analysis of its start position.
struct TAnalysis {
  TProblem copy;
  TChessboard* start;
  explicit TAnalysis(const TProblem& problem, uint16_t plies) : copy(problem), start(copy.StartPosition()) {
    PrepareStartPosition(start, plies);
    start->Heur = 0;
    start->HeurParams = 0;
    copy.m_bBestDefenceAnalysis = 1;
    copy.m_nSearchNodes = 0;
    copy.m_nAnalysisNodes = 0;
    copy.m_mapNodeCountCache.clear();
  }
};

TEST(BestDefenceTest, FindMateMode2AgreesWithTheOracle) {
  TProblemCollection collection;
  sample_collection::LoadSamples(collection);
  for (const TProblem* problem : DirectMates(collection, 2, 3)) {
    SCOPED_TRACE("problem " + std::to_string(problem->m_nId));
    const int n = sample_collection::StipulationMoves(*problem);
    const oracle::Position pos = sample_collection::ToOracle(*problem->StartPosition());
    for (int moves = n - 1; moves <= n; ++moves) {
      for (uint8_t useRegister = 0; useRegister <= 1; ++useRegister) {
        TAnalysis analysis(*problem, static_cast<uint16_t>(2 * moves - 1));
        const TSearchResult result = FindMateMode2(analysis.start, useRegister);
        EXPECT_EQ(result == RESULT_MATE, oracle::WhiteMatesIn(pos, moves)) << moves << " moves";
        EXPECT_LE(analysis.copy.m_nAnalysisNodes.load(), analysis.copy.m_nSearchNodes.load());
      }
    }
  }
}

// A mate keeps in the analysis counter only the nodes of its proof: never
// more than the general counter, which keeps every node.
TEST(BestDefenceTest, MateRewindsTheAnalysisCounterOnly) {
  TProblemCollection collection;
  sample_collection::LoadSamples(collection);
  for (const TProblem* problem : DirectMates(collection, 3, 3)) {
    TAnalysis analysis(*problem, problem->m_shPlies);
    ASSERT_EQ(FindMateMode2(analysis.start, 0), RESULT_MATE);
    EXPECT_GT(analysis.copy.m_nAnalysisNodes.load(), 0u);
    EXPECT_LT(analysis.copy.m_nAnalysisNodes.load(), analysis.copy.m_nSearchNodes.load());
  }
}

// Deep enough in the line for the register: the mate is stored with its node
// count under key 0, and a later look-up adds that count instead of searching.
TEST(BestDefenceTest, RegisterAnswerAddsTheCachedNodeCount) {
  TProblemCollection collection;
  sample_collection::LoadSamples(collection);
  TAnalysis analysis(*DirectMates(collection, 3, 3).front(), 5);
  analysis.start->m_shLinePlies = 15;  // ten plies below a line start that has no parent
  ASSERT_EQ(FindMateMode2(analysis.start, 0), RESULT_MATE);
  const auto keyZero = analysis.copy.m_mapNodeCountCache.find(0);
  ASSERT_NE(keyZero, analysis.copy.m_mapNodeCountCache.end());
  std::array<uint8_t, 64> board{};
  std::memcpy(board.data(), analysis.start->m_aBoard, 64);
  ASSERT_EQ(keyZero->second.count(board), 1u);
  const int64_t cached = keyZero->second.at(board);
  EXPECT_EQ(cached, static_cast<int64_t>(analysis.copy.m_nAnalysisNodes.load()));

  const uint64_t searchBefore = analysis.copy.m_nSearchNodes.load();
  const uint64_t analysisBefore = analysis.copy.m_nAnalysisNodes.load();
  EXPECT_EQ(FindMateMode2(analysis.start, 1), RESULT_MATE);
  EXPECT_EQ(analysis.copy.m_nSearchNodes.load(), searchBefore + cached);
  EXPECT_EQ(analysis.copy.m_nAnalysisNodes.load(), analysisBefore + cached);
}

TEST(BestDefenceTest, StoppedNodeProvesNothing) {
  TProblemCollection collection;
  sample_collection::LoadSamples(collection);
  TAnalysis analysis(*DirectMates(collection, 2, 2).front(), 3);
  analysis.copy.SetSolveState(SOLVE_STOP, -1);
  EXPECT_EQ(FindMateMode2(analysis.start, 0), RESULT_NO_MATE);
}

}  // namespace
