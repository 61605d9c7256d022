// Manual engine control during a solve: the request the window posts, what
// the engine gives back after carrying it out, solves that still end with
// the stored key, and the thread-count button's help.
#include "app/core/analysis_reorder.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/core/navigation.h"
#include "app/core/single_instance.h"
#include "app/core/solve_control.h"
#include "app/core/solving_threads.h"
#include "app/core/view_state.h"
#include "app/gui/board_view.h"
#include "app/gui/busy_indicator.h"
#include "app/gui/solve_presenter.h"
#include "engine/position/notation.h"
#include "engine/search/progress.h"
#include "engine/search/solve_position.h"
#include "engine/search/solve_preparation.h"
#include "engine/search/solve_state.h"
#include "engine/search/user_prompt.h"
#include "problems/fen.h"
#include "problems/problem.h"
#include "tests/app/language_guard.h"
#include "tests/app/solve_test_support.h"
#include "tests/support/oracle.h"
#include "tests/support/problem_board.h"

namespace {

using solve_test_support::SampleSolveTest;

// Polls every 2 ms: the engine's requests are consumed quickly.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  return solve_test_support::WaitUntil(done, timeoutMs, 2);
}

struct TStatePair {
  uint8_t state;
  int32_t target;
};

TStatePair StateOf(const TProblem& problem) {
  return {problem.m_nSolveState.load(), problem.m_nSolveStateThreadId.load()};
}

// Questions take the offered default.
class AnalysisReorderTest : public SampleSolveTest {
 protected:
  AnalysisReorderTest() : SampleSolveTest(5) { prompt.questionsTakeDefault = true; }
};

// The request as the window posts it: the pair in force is saved, the target,
// level, mode and state 2 are set; 599 stands for the stipulation, 0xFFFF for
// every thread. A pending request keeps the pair saved before it (else its
// consumption would post it again), a stop is never replaced, and a problem
// that is not being solved is left alone.
TEST_F(AnalysisReorderTest, PostsTheRequestAndSavesTheStateInForce) {
  const auto problem = CurrentProblem();
  ASSERT_NE(problem, nullptr);
  TProblem& P = *problem;
  ASSERT_EQ(P.m_shPlies.load(), 3);  // #2
  struct TCase {
    const char* name;
    bool solving;
    TStatePair before, savedBefore;
    uint16_t level, thread;
    uint8_t mode;
    TStatePair after, savedAfter;
    uint16_t levelAfter;
  } const cases[] = {
      {"menu command", true, {SOLVE_RUN, -1}, {SOLVE_RUN, -1}, 599, 0xFFFF, 0, {SOLVE_BREAK, -1}, {SOLVE_RUN, -1}, 2},
      {"all paused", true, {SOLVE_PAUSE, -1}, {SOLVE_RUN, -1}, 7, 3, 2, {SOLVE_BREAK, 3}, {SOLVE_PAUSE, -1}, 7},
      {"one thread paused", true, {SOLVE_PAUSE, 5}, {SOLVE_RUN, -1}, 4, 0, 1, {SOLVE_BREAK, 0}, {SOLVE_PAUSE, 5}, 4},
      {"request pending", true, {SOLVE_BREAK, 4}, {SOLVE_PAUSE, -1}, 5, 1, 1, {SOLVE_BREAK, 1}, {SOLVE_PAUSE, -1}, 5},
      {"stop", true, {SOLVE_STOP, -1}, {SOLVE_RUN, -1}, 5, 1, 1, {SOLVE_STOP, -1}, {SOLVE_RUN, -1}, 0},
      {"not solved", false, {SOLVE_RUN, -1}, {SOLVE_RUN, -1}, 5, 1, 1, {SOLVE_RUN, -1}, {SOLVE_RUN, -1}, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    P.SetSolveState(c.before.state, c.before.target);
    P.SetResumeState(c.savedBefore.state, c.savedBefore.target);
    P.m_shPausePlies = 0;
    P.m_cPostponeMode = 9;
    ViewState().statusText = "Solutions found so far: ...";
    if (c.solving) RegisterSolvingThread(true, P.m_nId);
    ReorderMoveAnalysis(c.level, c.thread, c.mode, *presenter);
    RegisterSolvingThread(false, P.m_nId);
    EXPECT_EQ(P.m_nSolveState.load(), c.after.state);
    EXPECT_EQ(P.m_nSolveStateThreadId.load(), c.after.target);
    EXPECT_EQ(P.m_cResumeState.load(), c.savedAfter.state);
    EXPECT_EQ(P.m_nResumeThread.load(), c.savedAfter.target);
    EXPECT_EQ(P.m_shPausePlies.load(), c.levelAfter);
    const bool posted = c.after.state == SOLVE_BREAK;
    EXPECT_EQ(P.m_cPostponeMode.load(), posted ? c.mode : 9);
    EXPECT_EQ(ViewState().statusText.empty(), posted);
  }
  P.SetSolveState(SOLVE_RUN, kAllThreads);
  P.SetResumeState(SOLVE_RUN, kAllThreads);
}

TEST_F(AnalysisReorderTest, NotesARequestDuringAnAllSolutionsSolveFromALaterPosition) {
  const auto problem = CurrentProblem();
  TProblem& P = *problem;
  ClearAllSolutionsChangeSeen(P.m_nId);
  RegisterSolvingThread(true, P.m_nId);
  P.m_bSolvingFromCurrentPosition = 1;
  P.m_nSolveMode = SOLVE_MODE_FIRST_SOLUTION;
  ReorderMoveAnalysis(kReorderWholeStipulation, kReorderAllThreads, kReorderGoToNext, *presenter);
  EXPECT_FALSE(AllSolutionsChangeSeen(P.m_nId));
  P.m_bSolvingFromCurrentPosition = 0;
  P.m_nSolveMode = SOLVE_MODE_ALL_SOLUTIONS;
  ReorderMoveAnalysis(kReorderWholeStipulation, kReorderAllThreads, kReorderGoToNext, *presenter);
  EXPECT_FALSE(AllSolutionsChangeSeen(P.m_nId));  // from the start position
  P.m_bSolvingFromCurrentPosition = 1;
  ReorderMoveAnalysis(kReorderWholeStipulation, kReorderAllThreads, kReorderGoToNext, *presenter);
  EXPECT_TRUE(AllSolutionsChangeSeen(P.m_nId));
  RegisterSolvingThread(false, P.m_nId);
  P.m_bSolvingFromCurrentPosition = 0;
  P.m_nSolveMode = SOLVE_MODE_FIRST_SOLUTION;
  P.SetSolveState(SOLVE_RUN, kAllThreads);
  ClearAllSolutionsChangeSeen(P.m_nId);
  EXPECT_FALSE(AllSolutionsChangeSeen(P.m_nId));
}

// ---- the first-move loop of a single-thread solve gives the saved pair back ----
TProblem* g_breakProblem = nullptr;
int g_breakCalls = 0;

// After the third report a request aimed at the first moves arrives while
// another thread (5) is paused: the pause of thread 5 must be in force again
// once the request is carried out.
void PostRequestOnce(TChessboard* position, const char*) {
  if (position == nullptr || ++g_breakCalls != 3) return;
  g_breakProblem->SetResumeState(SOLVE_PAUSE, 5);
  g_breakProblem->m_shPausePlies = position->m_shPliesLeft;
  g_breakProblem->SetSolveState(SOLVE_BREAK, kAllThreads);
}

TEST_F(AnalysisReorderTest, FirstMoveRequestGivesBackTheStateInForceAndKeepsTheKeys) {
  for (int id : {12, 21}) {
    SCOPED_TRACE("problem " + std::to_string(id));
    ASSERT_TRUE(GoToProblem(id, true, true, false));
    const auto problem = CurrentProblem();
    ASSERT_EQ(problem->m_nId, id);
    for (uint8_t mode : {kReorderSwapWithNext, kReorderMoveToEnd}) {
      TProblem copy(*problem);
      g_breakProblem = &copy;
      g_breakCalls = 0;
      copy.m_cPostponeMode = mode;
      copy.SetSolveState(SOLVE_RUN, kAllThreads);
      TChessboard* start = copy.StartPosition();
      PrepareStartPosition(start, copy.m_shPlies);
      start->Heur = 0;
      copy.m_nSolveMode = SOLVE_MODE_ALL_SOLUTIONS;
      SetProgressCallback(&PostRequestOnce);
      std::vector<TChessMove> solutions;
      SolvePosition(start, copy.m_shPlies, &solutions, false, false, true, false, false, 1);
      SetProgressCallback(nullptr);
      ASSERT_GE(g_breakCalls, 3) << "the request was never posted";
      EXPECT_EQ(copy.m_nSolveState.load(), SOLVE_PAUSE) << int(mode);
      EXPECT_EQ(copy.m_nSolveStateThreadId.load(), 5) << int(mode);
      const oracle::Position pos = oracle::FromFen(GetFENString(problem->StartPosition(), false));
      const std::vector<oracle::Move> keys = oracle::MatingKeys(pos, (problem->m_shPlies.load() + 1) / 2);
      ASSERT_EQ(solutions.size(), keys.size()) << int(mode);
      for (const oracle::Move& key : keys) {
        const TChessMove expected = ToEngineMove(key);
        bool found = false;
        for (const TChessMove& m : solutions) found = found || (m.From == expected.From && m.To == expected.To);
        EXPECT_TRUE(found) << oracle::MoveText(key) << " mode " << int(mode);
      }
    }
  }
}

// ---- a multithreaded solve steered from the window ----
struct TSteeredSolve {
  int problemId;
  bool pauseFirst;     // the request comes while every thread is paused
  uint16_t levelBack;  // the request's level: the problem's plies minus this
  uint8_t mode;
};

class SteeredSolveTest : public AnalysisReorderTest, public ::testing::WithParamInterface<TSteeredSolve> {};

// A request aimed at thread 0 during a two-thread solve of a moremover is
// carried out, the state in force before it comes back, and the solve ends
// with the stored key.
TEST_P(SteeredSolveTest, EndsWithTheStoredKeyAndGivesBackTheState) {
  LanguageGuard english(1);
  const TSteeredSolve c = GetParam();
  SetThreadsPerLevel(2);
  ASSERT_TRUE(GoToProblem(c.problemId, true, true, false));
  const auto problem = CurrentProblem();
  ASSERT_EQ(problem->m_nId, c.problemId);
  ASSERT_GT(problem->m_vAnswer.Size(), 0u);
  const TChessMove key = problem->m_vAnswer[0];
  const uint16_t moves = static_cast<uint16_t>((problem->m_shPlies.load() + 1) / 2);
  const std::vector<oracle::Move> keys =
      oracle::MatingKeys(oracle::FromFen(GetFENString(problem->StartPosition(), false)), moves);
  ASSERT_EQ(keys.size(), 1u);
  ASSERT_EQ(ToEngineMove(keys[0]).From, key.From);
  ASSERT_EQ(ToEngineMove(keys[0]).To, key.To);

  StartSolving(false, *presenter);
  ASSERT_TRUE(WaitUntil([&] { return problem->m_bSolveIdle.load() == 0 && problem->m_nSearchNodes.load() > 0; },
                        60000));
  ASSERT_TRUE(IsCurrentProblemSolving()) << "the solve ended before the request";
  if (c.pauseFirst) PauseSolving(false, *presenter);
  const TStatePair before = StateOf(*problem);
  ASSERT_EQ(before.state, c.pauseFirst ? SOLVE_PAUSE : SOLVE_RUN);
  ReorderMoveAnalysis(static_cast<uint16_t>(problem->m_shPlies.load() - c.levelBack), 0, c.mode, *presenter);
  // Thread 0 carries the request out and gives the state back.
  ASSERT_TRUE(WaitUntil([&] { return problem->m_nSolveState.load() != SOLVE_BREAK; }, 60000));
  const TStatePair after = StateOf(*problem);
  EXPECT_EQ(after.state, before.state);
  EXPECT_EQ(after.target, before.target);
  if (c.pauseFirst) ResumeSolving(*presenter);
  ASSERT_TRUE(WaitUntil([&] { return presenter->PresentedCount() >= 1; }, 180000));
  const std::string status = ViewState().statusText;
  const TChessboard* start = problem->StartPosition();
  const TChessboard* shown = ViewState().shownBoard;
  ASSERT_NE(shown, nullptr);
  const std::string keyText = MoveToText(key, start->m_aBoard[key.From], start->m_aBoard[key.To] != 0);
  EXPECT_EQ(status.rfind(keyText, 0), 0u) << status;
  EXPECT_EQ(shown->m_pParent, start) << status;
  EXPECT_EQ(shown->m_aBoard[key.From], 0) << status;
  EXPECT_NE(shown->m_aBoard[key.To], 0) << status;
  EXPECT_FALSE(prompt.AnyTextContains("Not found any solutions"));
  EXPECT_FALSE(IsCurrentProblemSolving());
}

INSTANTIATE_TEST_SUITE_P(Requests, SteeredSolveTest,
                         ::testing::Values(TSteeredSolve{26, true, 2, kReorderSwapWithNext},
                                           TSteeredSolve{26, false, 2, kReorderMoveToEnd},
                                           TSteeredSolve{26, true, 0, kReorderSwapWithNext}));

// ---- the thread-count button's help ----
TEST_F(AnalysisReorderTest, ThreadButtonHelpInEachLanguage) {
  struct TCase {
    int language;
    const char* caption;
    const char* start;
    const char* part;
  } const cases[] = {
      {1, "Information", "Click the button with the thread icon at its bottom to decrease number of engine threads",
       "in such case two levels of multithreading are selected by default)"},
      {0, "Informacja", "Kliknij przycisk z ikoną wątków", "Koligacja procesorów"},
      {2, "Інформація", "Клацніть кнопку зі значком потоків", "два рівні багатопотоковості"},
  };
  for (const TCase& c : cases) {
    LanguageGuard language(c.language);
    ShowThreadButtonHelp();
    const auto messages = prompt.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().kind, TPromptKind::Information);
    EXPECT_EQ(messages.back().title, c.caption);
    EXPECT_EQ(messages.back().text, ThreadButtonHelpText());
    EXPECT_EQ(messages.back().text.rfind(c.start, 0), 0u) << messages.back().text;
    EXPECT_NE(messages.back().text.find(c.part), std::string::npos) << messages.back().text;
  }
  LanguageGuard english(1);
  EXPECT_EQ(ThreadButtonHelpText(),
            "Click the button with the thread icon at its bottom to decrease number of engine threads or at its top in "
            "order to increase number of engine threads.\n\nOpen Options dialog box to be able to change also number "
            "of levels of multithreading (by default only various possibilities of the first move are analyzed in "
            "parallel, unless your processor has at least 6 cores - in such case two levels of multithreading are "
            "selected by default)");
  LanguageGuard polish(0);
  EXPECT_NE(ThreadButtonHelpText().find("pomarańczowo"), std::string::npos);
}

}  // namespace
