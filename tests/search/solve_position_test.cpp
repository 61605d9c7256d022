// The single-thread solve of a position against the mate oracle: the
// collection's two- and three-movers, solved without heuristics.
#include "engine/search/solve_position.h"

#include <gtest/gtest.h>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/search/solve_state.h"
#include "storage/registers/register_options.h"
#include "tests/search/probe_test_support.h"

using namespace probe_test_support;

namespace {

// Solves a copy of the problem without heuristics; the solving first moves.
std::vector<TChessMove> SolveCopy(const TProblem& problem, uint8_t solveMode, bool clearRegister, int8_t* result) {
  TProblem copy(problem);
  TChessboard* start = copy.StartPosition();
  PrepareStartPosition(start, problem.m_shPlies);
  start->Heur = 0;
  start->HeurParams = 0;
  copy.m_nSolveMode = solveMode;
  std::vector<TChessMove> solutions;
  *result = SolvePosition(start, problem.m_shPlies, &solutions, false, false, clearRegister, false, false, 1);
  return solutions;
}

class SampleSolveTest : public ::testing::TestWithParam<bool> {};

TEST_P(SampleSolveTest, TwoAndThreeMoversAgreeWithTheOracle) {
  TProblemCollection collection;
  sample_collection::LoadSamples(collection);
  const std::vector<const TProblem*> problems = DirectMates(collection, 2, 3);
  ASSERT_GE(problems.size(), 15u);
  for (const TProblem* problem : problems) {
    SCOPED_TRACE("problem " + std::to_string(problem->m_nId));
    int8_t result = -100;
    const std::vector<TChessMove> solutions = SolveCopy(*problem, SOLVE_MODE_ALL_SOLUTIONS, GetParam(), &result);
    const oracle::Position pos = sample_collection::ToOracle(*problem->StartPosition());
    const std::vector<oracle::Move> keys = oracle::MatingKeys(pos, sample_collection::StipulationMoves(*problem));
    EXPECT_EQ(result, keys.empty() ? 0 : 1);
    EXPECT_EQ(SortedTexts(solutions), sample_collection::SortedTexts(keys));
  }
}

// With the register kept the quick pass runs first; cleared, pass 1 does.
INSTANTIATE_TEST_SUITE_P(RegisterKeptOrCleared, SampleSolveTest, ::testing::Values(false, true));

TEST(SolvePositionTest, FirstSolutionModeStopsAtTheFirstKey) {
  TProblemCollection collection;
  sample_collection::LoadSamples(collection);
  const TProblem* problem = DirectMates(collection, 3, 3).front();
  int8_t result = 0;
  const std::vector<TChessMove> solutions = SolveCopy(*problem, SOLVE_MODE_FIRST_SOLUTION, true, &result);
  EXPECT_EQ(result, 1);
  ASSERT_EQ(solutions.size(), 1u);
  EXPECT_EQ(MoveText(solutions[0]), MoveText(problem->m_vAnswer[0]));
}

TEST(SolvePositionTest, OnePlyTriesCheckingMovesOnly) {
  // Ra8 mates; the quiet moves are not even tried.
  TProblemBoard pb("6k1/5ppp/8/8/8/8/8/R5K1 w", 1);
  pb.problem->m_nSolveMode = SOLVE_MODE_ALL_SOLUTIONS;
  std::vector<TChessMove> solutions;
  EXPECT_EQ(SolvePosition(pb.Position(), 1, &solutions, false, false, false, false, false, 1), 1);
  EXPECT_EQ(SortedTexts(solutions), std::vector<std::string>{"a1a8"});
  EXPECT_EQ(pb.Context().m_aMoveCount[1], 1);  // Ra8+ is White's only check
}

TEST(SolvePositionTest, StalemateIsNoSolutionAndMateIs) {
  // Qc8 mates at once; Qc7 stalemates the king in the corner.
  const char* fen = "k7/8/1K6/8/8/8/8/2Q5 w";
  TProblemBoard pb(fen, 3);
  pb.problem->m_nSolveMode = SOLVE_MODE_ALL_SOLUTIONS;
  std::vector<TChessMove> solutions;
  SolvePosition(pb.Position(), 3, &solutions, false, false, false, false, false, 1);
  const std::vector<std::string> texts = SortedTexts(solutions);
  EXPECT_EQ(texts, sample_collection::SortedTexts(oracle::MatingKeys(oracle::FromFen(fen), 2)));
  EXPECT_NE(std::find(texts.begin(), texts.end(), "c1c8"), texts.end());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "c1c7"), texts.end());
}

TEST(SolvePositionTest, PrepareOnlyAndMissingHeuristicAnswerBeforeAnySearch) {
  TProblemCollection collection;
  sample_collection::LoadSamples(collection);
  TProblem copy(*DirectMates(collection, 3, 3).front());
  TChessboard* start = copy.StartPosition();
  PrepareStartPosition(start, copy.m_shPlies);
  start->Heur = 0;
  std::vector<TChessMove> solutions;
  EXPECT_EQ(SolvePosition(start, copy.m_shPlies, &solutions, false, false, false, true, false, 1), SOLVE_PREPARED_ONLY);
  copy.m_uRequiredHeuristics = SH_KEEPKINGONTHEEDGE;
  EXPECT_EQ(SolvePosition(start, copy.m_shPlies, &solutions, false, false, false, false, false, 1),
            SOLVE_HEURISTIC_MISSING);
  EXPECT_TRUE(solutions.empty());
  EXPECT_EQ(copy.m_nSearchNodes.load(), 0u);
}

TEST(SolvePositionTest, StopOnDualEndsAtTheSecondSolution) {
  // Two keys mate in one: Ra8 and Rb8 (checked with the oracle).
  const char* fen = "6k1/5ppp/8/8/8/8/8/RR4K1 w";
  ASSERT_GE(oracle::MatingKeys(oracle::FromFen(fen), 1).size(), 2u);
  TProblemBoard pb(fen, 1);
  pb.problem->m_nSolveMode = SOLVE_MODE_ALL_SOLUTIONS;
  pb.problem->SetOption(OPT_STOPONDUAL, true);
  std::vector<TChessMove> solutions;
  EXPECT_EQ(SolvePosition(pb.Position(), 1, &solutions, false, false, false, false, false, 1), 1);
  EXPECT_EQ(solutions.size(), 2u);
}

// A stop raised during the solve is never reported as a proof: every first
// move reported after it is a real key.
TEST(SolvePositionTest, StoppedSolveReportsOnlyProvedKeys) {
  TProblemCollection collection;
  sample_collection::LoadSamples(collection);
  for (const TProblem* problem : DirectMates(collection, 3, 3)) {
    static TProblem* stopped = nullptr;
    TProblem copy(*problem);
    stopped = &copy;
    TChessboard* start = copy.StartPosition();
    PrepareStartPosition(start, copy.m_shPlies);
    start->Heur = 0;
    copy.m_nSolveMode = SOLVE_MODE_ALL_SOLUTIONS;
    SetProgressCallback([](TChessboard*, const char*) { stopped->SetSolveState(SOLVE_STOP, -1); });
    std::vector<TChessMove> solutions;
    SolvePosition(start, copy.m_shPlies, &solutions, false, false, true, false, false, 1);
    SetProgressCallback(nullptr);
    const std::vector<oracle::Move> keys =
        oracle::MatingKeys(sample_collection::ToOracle(*problem->StartPosition()), 3);
    const std::vector<std::string> keyTexts = sample_collection::SortedTexts(keys);
    for (const std::string& text : SortedTexts(solutions))
      EXPECT_NE(std::find(keyTexts.begin(), keyTexts.end(), text), keyTexts.end()) << text;
  }
}

}  // namespace

namespace {

TProblem* g_breakProblem = nullptr;
int g_breakCalls = 0;

// A break aimed at the root after the third first move: the move just
// searched is postponed (mode 1 swap, mode 2 to the end) and the solve goes on.
void RaiseBreakOnce(TChessboard* position, const char*) {
  if (++g_breakCalls != 3) return;
  g_breakProblem->SetResumeState(SOLVE_RUN, -1);
  g_breakProblem->m_shPausePlies = position->m_shPliesLeft;
  g_breakProblem->SetSolveState(SOLVE_BREAK, -1);
}

class BreakSolveTest : public ::testing::TestWithParam<uint8_t> {};

TEST_P(BreakSolveTest, PostponedFirstMoveGivesTheSameSolutions) {
  TProblemCollection collection;
  sample_collection::LoadSamples(collection);
  for (const TProblem* problem : DirectMates(collection, 2, 3)) {
    SCOPED_TRACE("problem " + std::to_string(problem->m_nId));
    TProblem copy(*problem);
    g_breakProblem = &copy;
    g_breakCalls = 0;
    copy.m_cPostponeMode = GetParam();
    TChessboard* start = copy.StartPosition();
    PrepareStartPosition(start, copy.m_shPlies);
    start->Heur = 0;
    copy.m_nSolveMode = SOLVE_MODE_ALL_SOLUTIONS;
    SetProgressCallback(&RaiseBreakOnce);
    std::vector<TChessMove> solutions;
    SolvePosition(start, copy.m_shPlies, &solutions, false, false, true, false, false, 1);
    SetProgressCallback(nullptr);
    EXPECT_EQ(copy.m_nSolveState.load(), SOLVE_RUN);
    const oracle::Position pos = sample_collection::ToOracle(*problem->StartPosition());
    EXPECT_EQ(SortedTexts(solutions),
              sample_collection::SortedTexts(oracle::MatingKeys(pos, sample_collection::StipulationMoves(*problem))));
  }
}

INSTANTIATE_TEST_SUITE_P(PostponeModes, BreakSolveTest, ::testing::Values(0, 1, 2));

}  // namespace
