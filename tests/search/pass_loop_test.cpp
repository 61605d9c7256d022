// The pass loop in both forms: the logged solve writes the golden moves log of
// a two-mover, both forms give the oracle's keys, and the loop honours a
// pause and a stop without overwriting them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/search/progress.h"
#include "engine/search/solve_position.h"
#include "engine/search/solve_state.h"
#include "storage/registers/register_options.h"
#include "tests/search/probe_test_support.h"
#include "tests/support/moves_log_fixture.h"

using namespace probe_test_support;

namespace {

namespace fs = std::filesystem;
using moves_log_fixture::MaskPositionIds;
using moves_log_fixture::PositionId;

// The log files land in a fresh working folder of this test.
struct TWorkingFolder : moves_log_fixture::TWorkingFolder {
  TWorkingFolder() : moves_log_fixture::TWorkingFolder("pass_loop_test") {}
};

TEST(PassLoop, LoggedTwoMoverMatchesTheGoldenLog) {
  TWorkingFolder folder;
  TProblemBoard pb("kbK5/pp6/1P6/8/8/8/8/R7 w - -", 3);
  pb.problem->m_nId = 21;
  pb.problem->m_nSolveMode = SOLVE_MODE_FIRST_SOLUTION;
  std::vector<TChessMove> solutions;
  ASSERT_EQ(SolvePositionWithMovesLog(pb.Position(), 3, &solutions, false, false, true, false, false, 1), 1);
  EXPECT_EQ(SortedTexts(solutions), std::vector<std::string>{"a1a6"});
  EXPECT_EQ(pb.Context().m_pMovesLog, nullptr);  // closed on return
  // The early return leaves no pointer to the finished call's first-move list.
  EXPECT_EQ(pb.Context().m_aMoveList[3], nullptr);
  EXPECT_EQ(MoveText(pb.Context().m_LastFirstMove), "a1a6");

  std::vector<std::string> ids;
  const std::string log = MaskPositionIds(folder.Read("MovesLogger_problem21_thread0.log"), &ids);
  const fs::path golden = fs::path(__FILE__).parent_path() / "data" / "pass_loop_two_mover.log";
  EXPECT_EQ(log, TWorkingFolder::ReadFile(golden));
  ASSERT_EQ(ids.size(), 16u);
  EXPECT_EQ(ids[0], PositionId("kbK5/pp6/1P6/8/8/8/R7/8 b - -", 2));   // after 1.Ra2
  EXPECT_EQ(ids[8], PositionId("kbK5/pp6/RP6/8/8/8/8/8 b - -", 2));  // after the key 1.Ra6
  EXPECT_EQ(ids[9], PositionId("kbK5/p7/pP6/8/8/8/8/8 w - -", 1));   // after 1 ... b7:a6
}

// Both forms against the oracle on the collection's two- and three-movers;
// only the logged form writes a file.
class BothFormsTest : public ::testing::TestWithParam<bool> {};

TEST_P(BothFormsTest, KeysOfTheOracle) {
  const bool logged = GetParam();
  TWorkingFolder folder;
  TProblemCollection collection;
  sample_collection::LoadSamples(collection);
  const std::vector<const TProblem*> problems = DirectMates(collection, 2, 3);
  ASSERT_GE(problems.size(), 15u);
  for (const TProblem* problem : problems) {
    SCOPED_TRACE("problem " + std::to_string(problem->m_nId));
    TProblem copy(*problem);
    TChessboard* start = copy.StartPosition();
    PrepareStartPosition(start, problem->m_shPlies);
    start->Heur = 0;
    start->HeurParams = 0;
    copy.m_nSolveMode = SOLVE_MODE_ALL_SOLUTIONS;
    std::vector<TChessMove> solutions;
    const int8_t result =
        logged ? SolvePositionWithMovesLog(start, copy.m_shPlies, &solutions, false, false, true, false, false, 1)
               : SolvePosition(start, copy.m_shPlies, &solutions, false, false, true, false, false, 1);
    const oracle::Position pos = sample_collection::ToOracle(*problem->StartPosition());
    const std::vector<oracle::Move> keys = oracle::MatingKeys(pos, sample_collection::StipulationMoves(*problem));
    EXPECT_EQ(result, keys.empty() ? 0 : 1);
    EXPECT_EQ(SortedTexts(solutions), sample_collection::SortedTexts(keys));
    const std::string file = "MovesLogger_problem" + std::to_string(copy.m_nId) + "_thread0.log";
    EXPECT_EQ(folder.Exists(file), logged);
    EXPECT_EQ(start->m_pSearchContext->m_State.p.m_pMovesLog, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(UnloggedAndLogged, BothFormsTest, ::testing::Values(false, true));

// A stop rule ends the solve by its own return: it leaves no stop behind, so
// the next solve of the same problem finds the solutions again.
TEST(PassLoop, AStopRuleLeavesNoStopForTheNextSolve) {
  const char* fen = "6k1/5ppp/8/8/8/8/8/RR4K1 w";  // Ra8 and Rb8 both mate
  const std::vector<std::string> keys = sample_collection::SortedTexts(oracle::MatingKeys(oracle::FromFen(fen), 1));
  ASSERT_EQ(keys.size(), 2u);
  TWorkingFolder folder;
  TProblemBoard pb(fen, 1);
  pb.problem->m_nSolveMode = SOLVE_MODE_ALL_SOLUTIONS;
  pb.problem->SetOption(OPT_STOPONDUAL, true);
  for (const bool logged : {false, true, false}) {
    std::vector<TChessMove> solutions;
    EXPECT_EQ(logged ? SolvePositionWithMovesLog(pb.Position(), 1, &solutions, false, false, false, false, false, 1)
                     : SolvePosition(pb.Position(), 1, &solutions, false, false, false, false, false, 1),
              1);
    EXPECT_EQ(SortedTexts(solutions), keys);
    EXPECT_EQ(pb.problem->m_nSolveState.load(), SOLVE_RUN);
  }
}

// The process-wide hook hears of every first move searched without a mate;
// the context's report time is taken only when a hook was called. A solve
// from a reached position (no context reset) still clears the relaxation's
// blocked-square/key-figure toggle.
TEST(PassLoop, ProgressHookAndTheStartOfAReachedPosition) {
  static std::atomic<int> reports{0};
  TProblemBoard pb("kbK5/pp6/1P6/8/8/8/8/R7 w - -", 3);
  pb.problem->m_nSolveMode = SOLVE_MODE_ALL_SOLUTIONS;
  pb.problem->m_bSolvingFromCurrentPosition = 1;
  pb.Context().m_HeurParams.m_bKeyFigureDLFUSwap = 1;
  SetProgressCallback(nullptr);
  std::vector<TChessMove> solutions;
  ASSERT_EQ(SolvePosition(pb.Position(), 3, &solutions, false, false, true, false, false, 1), 1);
  EXPECT_EQ(pb.Context().m_ullLastProgressTick, 0u);
  EXPECT_EQ(pb.Context().m_HeurParams.m_bKeyFigureDLFUSwap, 0);

  SetProgressCallback([](TChessboard*, const char*) { ++reports; });
  solutions.clear();
  ASSERT_EQ(SolvePosition(pb.Position(), 3, &solutions, false, false, true, false, false, 1), 1);
  SetProgressCallback(nullptr);
  EXPECT_EQ(SortedTexts(solutions), std::vector<std::string>{"a1a6"});
  // Every legal first move but the key is searched and refuted once.
  const int legal = static_cast<int>(oracle::LegalMoves(oracle::FromFen("kbK5/pp6/1P6/8/8/8/8/R7 w - -")).size());
  EXPECT_EQ(reports.load(), legal - 1);
  EXPECT_NE(pb.Context().m_ullLastProgressTick, 0u);
}

// ---- pause and stop during the passes ----

TProblem* g_problem = nullptr;
std::atomic<int> g_reports{0};
std::atomic<int32_t> g_pauseLevel{kAllThreads};

// After the second finished first move: a pause for g_pauseLevel.
void PauseAfterSecondMove(TChessboard*, const char*) {
  if (g_reports.fetch_add(1) + 1 == 2) g_problem->SetSolveState(SOLVE_PAUSE, g_pauseLevel.load());
}

struct TStateFixture {
  TProblemCollection collection;
  std::unique_ptr<TProblem> copy;
  TChessboard* start = nullptr;

  TStateFixture() {
    sample_collection::LoadSamples(collection);
    copy = std::make_unique<TProblem>(*DirectMates(collection, 3, 3).front());
    start = copy->StartPosition();
    PrepareStartPosition(start, copy->m_shPlies);
    start->Heur = 0;
    start->HeurParams = 0;
    copy->m_nSolveMode = SOLVE_MODE_ALL_SOLUTIONS;
    g_problem = copy.get();
    g_reports = 0;
  }
  ~TStateFixture() { SetProgressCallback(nullptr); }
  int8_t Solve(std::vector<TChessMove>* solutions, bool logged = false) {
    return logged ? SolvePositionWithMovesLog(start, copy->m_shPlies, solutions, false, false, true, false, false, 1)
                  : SolvePosition(start, copy->m_shPlies, solutions, false, false, true, false, false, 1);
  }
};

TEST(PassLoopState, AStopGivenBeforeTheStartIsKeptAndNothingIsSearched) {
  for (const int32_t level : {kAllThreads, 0}) {
    for (const bool logged : {false, true}) {
      TWorkingFolder folder;
      TStateFixture f;
      f.copy->SetSolveState(SOLVE_STOP, level);
      std::vector<TChessMove> solutions;
      EXPECT_EQ(f.Solve(&solutions, logged), 0);
      EXPECT_TRUE(solutions.empty());
      EXPECT_EQ(f.copy->m_nSolveState.load(), SOLVE_STOP);  // the loop's reset did not overwrite it
      EXPECT_EQ(f.copy->m_nSolveStateThreadId.load(), level);
      EXPECT_EQ(f.copy->m_nSearchNodes.load(), 0u);
    }
  }
}

// The loop waits in the pause; a stop given during the pause ends the solve
// without searching another first move and stays in force afterwards.
TEST(PassLoopState, APauseHoldsTheLoopAndAStopEndsIt) {
  TStateFixture f;
  g_pauseLevel = kAllThreads;
  SetProgressCallback(&PauseAfterSecondMove);
  std::atomic<int> reportsDuringPause{-1};
  std::thread commander([&] {
    while (g_reports.load() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    reportsDuringPause = g_reports.load();
    f.copy->SetSolveState(SOLVE_STOP, kAllThreads);
  });
  std::vector<TChessMove> solutions;
  f.Solve(&solutions);
  commander.join();
  EXPECT_EQ(reportsDuringPause.load(), 2);
  EXPECT_EQ(g_reports.load(), 2);
  EXPECT_EQ(f.copy->m_nSolveState.load(), SOLVE_STOP);
  EXPECT_EQ(f.copy->m_nSolveStateThreadId.load(), kAllThreads);
}

// A pause aimed at another thread does not hold thread 0: the solve ends
// with the oracle's keys and leaves that pause alone.
TEST(PassLoopState, APauseOfAnotherThreadDoesNotHoldTheLoop) {
  TStateFixture f;
  g_pauseLevel = 5;
  SetProgressCallback(&PauseAfterSecondMove);
  std::vector<TChessMove> solutions;
  f.Solve(&solutions);
  EXPECT_GT(g_reports.load(), 2);
  EXPECT_EQ(SortedTexts(solutions),
            sample_collection::SortedTexts(oracle::MatingKeys(sample_collection::ToOracle(*f.start), 3)));
  EXPECT_EQ(f.copy->m_nSolveState.load(), SOLVE_PAUSE);
  EXPECT_EQ(f.copy->m_nSolveStateThreadId.load(), 5);
}

}  // namespace
