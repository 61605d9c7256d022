// Solving from the window: the solve commands, the solving thread from the
// start position, the presentation of its result on the board and in the
// boxes, stop and pause while the window goes on, and the busy indicator.
#include "app/core/solve_control.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QApplication>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/core/move_takeback.h"
#include "app/core/navigation.h"
#include "app/core/result_texts.h"
#include "app/core/single_instance.h"
#include "app/core/solving_threads.h"
#include "app/core/view_state.h"
#include "app/gui/board_view.h"
#include "app/gui/busy_indicator.h"
#include "app/gui/solve_presenter.h"
#include "engine/position/notation.h"
#include "engine/search/batch_solve.h"
#include "engine/search/solve_state.h"
#include "engine/search/user_prompt.h"
#include "platform/solver_error.h"
#include "problems/fen.h"
#include "problems/problem.h"
#include "tests/app/language_guard.h"
#include "tests/app/solve_test_support.h"
#include "tests/app/temp_paths.h"
#include "tests/support/oracle.h"
#include "tests/support/problem_board.h"

namespace {

using namespace solve_test_support;

// ---- a solve driver the tests steer ----
std::atomic<bool> g_driverRunning{false};
std::atomic<bool> g_driverSawPause{false};
std::atomic<bool> g_driverRelease{false};
std::atomic<int> g_driverStopDelayMs{0};
std::vector<TChessMove> g_driverSolutions;  // set before the solve starts

// Runs until a stop (or the release), then lingers for the stop delay.
int8_t SteeredDriver(TProblem* problem, bool, bool, std::vector<TChessMove>* solutions) {
  g_driverRunning = true;
  while (problem->m_nSolveState.load() != SOLVE_STOP && !g_driverRelease.load()) {
    if (problem->m_nSolveState.load() == SOLVE_PAUSE) g_driverSawPause = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(g_driverStopDelayMs.load()));
  if (g_driverRelease.load()) *solutions = g_driverSolutions;
  return 0;
}

int8_t ThrowingDriver(TProblem*, bool, bool, std::vector<TChessMove>*) { throw SolverError("Driver failure"); }

class SolveControlTest : public SampleSolveTest {
 protected:
  SolveControlTest() : SampleSolveTest(20) {}

  void SetUp() override {
    g_driverRunning = false;
    g_driverSawPause = false;
    g_driverRelease = false;
    g_driverStopDelayMs = 0;
    g_driverSolutions.clear();
    SampleSolveTest::SetUp();
  }
  void TearDown() override {
    g_driverRelease = true;
    SampleSolveTest::TearDown();
    SetSolveDriverOverride(nullptr);
    WholeVariantMode() = 0;
    if (!tempFile.empty()) std::filesystem::remove(tempFile);
  }

  // Opens a collection of the given problems (".cp" text after the marker).
  void OpenCollectionText(const std::string& problems) {
    tempFile = solve_test_support::OpenCollectionText("solve_control", problems);
  }

  bool WaitPresented(int count, int timeoutMs = 120000) {
    return WaitUntil([&] { return presenter->PresentedCount() >= count; }, timeoutMs);
  }

  std::filesystem::path tempFile;
};

TEST_F(SolveControlTest, TwoMoverShowsTheStoredKeyInTheResultAndOnTheBoard) {
  LanguageGuard english(1);
  const auto problem = CurrentProblem();
  ASSERT_NE(problem, nullptr);
  ASSERT_EQ(problem->m_nId, 1);
  ASSERT_EQ(problem->m_vAnswer.Size(), 1u);
  TChessboard* start = problem->StartPosition();
  const TChessMove key = problem->m_vAnswer[0];
  // The stored key is the only key the oracle knows.
  const std::vector<oracle::Move> keys = oracle::MatingKeys(oracle::FromFen(GetFENString(start, false)), 2);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(ToEngineMove(keys[0]).From, key.From);
  EXPECT_EQ(ToEngineMove(keys[0]).To, key.To);
  const std::string keyText = MoveToText(key, start->m_aBoard[key.From], start->m_aBoard[key.To] != 0);
  const FigureCode mover = start->m_aBoard[key.From];

  std::atomic<bool> highlightedFrom{false};
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (presenter->HighlightedSquare() == key.From) highlightedFrom = true;
  });
  watch.start(1);
  StartSolving(false, *presenter);
  EXPECT_TRUE(IsCurrentProblemSolving());
  ASSERT_TRUE(WaitPresented(1));
  watch.stop();

  const std::string status = ViewState().statusText;
  EXPECT_EQ(status.rfind(keyText, 0), 0u) << status;
  EXPECT_NE(status.find(" sec.)"), std::string::npos) << status;
  // The key is played on the board: the shown position follows the start position.
  const TChessboard* shown = ViewState().shownBoard;
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->m_pParent, problem->StartPosition());
  EXPECT_EQ(shown->m_aBoard[key.To], mover);
  EXPECT_EQ(shown->m_aBoard[key.From], 0);
  EXPECT_TRUE(highlightedFrom.load());
  EXPECT_EQ(presenter->HighlightedSquare(), 255);
  // The threat after the key: White's quickest mates were Black to pass.
  const oracle::Position passed = oracle::FromFen(GetFENString(shown, true) + " w - - 0 1");
  std::vector<oracle::Move> threats;
  int depth = 0;
  for (int n = 1; n <= 4 && threats.empty(); ++n) threats = oracle::MatingKeys(passed, depth = n);
  ASSERT_FALSE(threats.empty()) << "the sample's key threatens a mate";
  EXPECT_NE(status.find("; threat: "), std::string::npos) << status;
  EXPECT_NE(status.find(" (#" + std::to_string(depth) + ")"), std::string::npos) << status;
  for (const oracle::Move& m : threats) {
    const TChessMove threat = ToEngineMove(m);
    EXPECT_NE(status.find(MoveToText(threat, shown->m_aBoard[threat.From], shown->m_aBoard[threat.To] != 0)),
              std::string::npos)
        << status << " lacks " << oracle::MoveText(m);
  }
  // One solution: no box; the solve is over everywhere.
  EXPECT_TRUE(prompt.Messages().empty());
  EXPECT_FALSE(IsCurrentProblemSolving());
  EXPECT_FALSE(presenter->IsClockRunning(1));
  EXPECT_TRUE(WaitUntil([&] { return busy->Picture() == TBusyPicture::Idle; }, 2000));
  EXPECT_EQ(busy->BusyCount(), 0);
}

TEST_F(SolveControlTest, ThreeMoverWithTwoThreadsShowsItsKey) {
  LanguageGuard english(1);
  SetThreadsPerLevel(2);
  ASSERT_TRUE(GoToProblem(12, true, true, false));
  const auto problem = CurrentProblem();
  ASSERT_EQ(problem->m_nId, 12);
  const TChessMove key = problem->m_vAnswer[0];
  const std::vector<oracle::Move> keys =
      oracle::MatingKeys(oracle::FromFen(GetFENString(problem->StartPosition(), false)), 3);
  ASSERT_EQ(keys.size(), 1u);
  const std::string startFen = GetFENString(problem->StartPosition(), false);
  StartSolving(false, *presenter);
  // While the engine works on the start position (rebuilt for the threads)
  // the window shows a copy of it.
  const TChessboard* copy = SolveDisplayBoard(12);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(ViewState().shownBoard, copy);
  EXPECT_NE(copy, problem->StartPosition());
  EXPECT_EQ(GetFENString(copy, false), startFen);
  ASSERT_TRUE(WaitPresented(1));
  EXPECT_EQ(SolveDisplayBoard(12), nullptr);
  const TChessboard* shown = ViewState().shownBoard;
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->m_pParent, problem->StartPosition());
  EXPECT_EQ(shown->m_aBoard[key.From], 0);
  EXPECT_EQ(ToEngineMove(keys[0]).To, key.To);
  EXPECT_NE(shown->m_aBoard[key.To], 0);
  EXPECT_TRUE(prompt.Messages().empty());
}

TEST_F(SolveControlTest, AllSolutionsListsBothKeys) {
  LanguageGuard english(1);
  const char* fen = "6k1/8/6K1/8/8/8/8/RR6";
  ASSERT_EQ(oracle::MatingKeys(oracle::FromFen(std::string(fen) + " w - - 0 1"), 1).size(), 2u);
  OpenCollectionText(std::string("1 #1\n{\n\tDescription: two keys\n\tFEN: ") + fen + "\n}\n");
  ASSERT_NE(CurrentProblem(), nullptr);
  StartSolving(true, *presenter);
  ASSERT_TRUE(WaitPresented(1));
  const std::string status = ViewState().statusText;
  EXPECT_NE(status.find("Ra1-a8x"), std::string::npos) << status;
  EXPECT_NE(status.find("Rb1-b8x"), std::string::npos) << status;
  const auto messages = prompt.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, "Mate search result");
  EXPECT_EQ(messages[0].text, "More than one solution found: 2");
  // The first key found is the one played.
  ASSERT_NE(ViewState().shownBoard, nullptr);
  EXPECT_EQ(ViewState().shownBoard->m_pParent, CurrentProblem()->StartPosition());
}

TEST_F(SolveControlTest, StopDuringAMoremoverReportsAStoppedSolve) {
  LanguageGuard english(1);
  // All solutions of this five-mover take seconds.
  ASSERT_TRUE(GoToProblem(26, true, true, false));
  ASSERT_EQ(CurrentProblem()->m_nId, 26);
  StartSolving(true, *presenter);
  QTest::qWait(200);
  ASSERT_TRUE(IsCurrentProblemSolving()) << "the five-mover should still be searched";
  QElapsedTimer timer;
  timer.start();
  StopSolving(*presenter);
  EXPECT_LT(timer.elapsed(), 30000);
  EXPECT_FALSE(IsCurrentProblemSolving());
  ASSERT_TRUE(WaitPresented(1));
  EXPECT_NE(ViewState().statusText.find("stopped"), std::string::npos) << ViewState().statusText;
  EXPECT_FALSE(prompt.AnyTextContains("Not found any solutions"));
  EXPECT_FALSE(prompt.AnyTextContains("No solution"));
}

TEST_F(SolveControlTest, StopKeepsTheWindowHandlingEvents) {
  LanguageGuard english(1);
  SetSolveDriverOverride(&SteeredDriver);
  g_driverStopDelayMs = 300;
  StartSolving(false, *presenter);
  ASSERT_TRUE(WaitUntil([] { return g_driverRunning.load(); }, 20000));
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(5);
  QElapsedTimer timer;
  timer.start();
  StopSolving(*presenter);
  const qint64 waited = timer.elapsed();
  ticker.stop();
  EXPECT_GE(waited, 250);
  EXPECT_GE(ticks, 10) << "the window's events must be handled while the stop is awaited";
  EXPECT_FALSE(IsCurrentProblemSolving());
  EXPECT_FALSE(IsStopPending(1));
  ASSERT_TRUE(WaitPresented(1));
  EXPECT_EQ(ViewState().statusText.rfind(SolveStoppedText(), 0), 0u) << ViewState().statusText;
  EXPECT_TRUE(prompt.Messages().empty());  // no "Not found any solutions" box
  // The board stays on the start position.
  EXPECT_EQ(ViewState().shownBoard, CurrentProblem()->StartPosition());
}

TEST_F(SolveControlTest, PauseAndResume) {
  SetSolveDriverOverride(&SteeredDriver);
  const auto problem = CurrentProblem();
  StartSolving(false, *presenter);
  ASSERT_TRUE(WaitUntil([] { return g_driverRunning.load(); }, 20000));
  ASSERT_TRUE(WaitUntil([&] { return presenter->IsClockRunning(1) && busy->Picture() == TBusyPicture::Busy; }, 2000));
  // Pausing one thread while the panel follows all threads pauses them all.
  PauseSolving(true, *presenter);
  EXPECT_EQ(problem->m_nSolveState.load(), SOLVE_PAUSE);
  EXPECT_EQ(problem->m_nSolveStateThreadId.load(), kAllThreads);
  ASSERT_TRUE(WaitUntil([] { return g_driverSawPause.load(); }, 2000));
  EXPECT_TRUE(WaitUntil([&] { return !presenter->IsClockRunning(1); }, 2000));
  EXPECT_TRUE(WaitUntil([&] { return busy->Picture() == TBusyPicture::Paused; }, 2000));
  EXPECT_EQ(busy->PausedCount(), 1);
  // A second pause changes nothing.
  PauseSolving(false, *presenter);
  EXPECT_EQ(busy->PausedCount(), 1);
  ResumeSolving(*presenter);
  EXPECT_EQ(problem->m_nSolveState.load(), SOLVE_RUN);
  EXPECT_TRUE(WaitUntil([&] { return presenter->IsClockRunning(1); }, 2000));
  EXPECT_TRUE(WaitUntil([&] { return busy->Picture() == TBusyPicture::Busy && busy->IsAnimating(); }, 2000));
  EXPECT_EQ(busy->PausedCount(), 0);
  EXPECT_TRUE(IsCurrentProblemSolving());
  // A stop of a paused solve ends it as well.
  PauseSolving(false, *presenter);
  StopSolving(*presenter);
  EXPECT_FALSE(IsCurrentProblemSolving());
  ASSERT_TRUE(WaitPresented(1));
  EXPECT_TRUE(WaitUntil([&] { return busy->Picture() == TBusyPicture::Idle; }, 2000));
  EXPECT_EQ(busy->BusyCount(), 0);
  EXPECT_EQ(busy->PausedCount(), 0);
}

TEST_F(SolveControlTest, StartIsIgnoredWhileAStopIsPendingAndRefusedWhileSolving) {
  LanguageGuard english(1);
  RegisterSolvingThread(true, 1);
  ASSERT_TRUE(IsSolveRunning(1, true));  // marks the stop as pending
  StartSolving(false, *presenter);
  EXPECT_TRUE(prompt.Messages().empty());
  EXPECT_EQ(SolvingThreadCount(), 0u);
  RegisterSolvingThread(false, 1);
  RegisterSolvingThread(true, 1);
  StartSolving(true, *presenter);
  const auto messages = prompt.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "Search for solution of the current problem is pending");
  EXPECT_EQ(SolvingThreadCount(), 0u);
  RegisterSolvingThread(false, 1);
}

// The search solves direct mates only: a selfmate of the sample collection
// (s#1, whose direct mate in one is not its key) is refused, not answered.
TEST_F(SolveControlTest, SelfmateIsRefusedInsteadOfAnsweredWithADirectMate) {
  LanguageGuard english(1);
  ASSERT_TRUE(GoToProblem(30, true, true, false));
  ASSERT_EQ(CurrentProblem()->m_nKind, PROBLEM_SELFMATE);
  StartSolving(false, *presenter);
  const auto messages = prompt.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "Only mate problems (type=1) supported currently.");
  EXPECT_EQ(SolvingThreadCount(), 0u);
  EXPECT_FALSE(IsCurrentProblemSolving());
}

TEST_F(SolveControlTest, AResultOfAProblemNoLongerShownGoesToItsCompletionBox) {
  LanguageGuard english(1);
  SetSolveDriverOverride(&SteeredDriver);
  const auto first = CurrentProblem();
  const TChessMove key = first->m_vAnswer[0];
  g_driverSolutions = {key};
  StartSolving(false, *presenter);
  ASSERT_TRUE(WaitUntil([] { return g_driverRunning.load(); }, 20000));
  ASSERT_TRUE(GoToProblem(2, true, true, false));  // the stop question is answered No
  const auto second = CurrentProblem();
  ASSERT_EQ(second->m_nId, 2);
  g_driverRelease = true;
  ASSERT_TRUE(WaitPresented(1));
  EXPECT_TRUE(prompt.AnyTextContains("Thread solving problem 1 has completed successfully."));
  EXPECT_TRUE(prompt.AnyTextContains("1 solution(s) found of the problem 1."));
  // Problem 1 now stands after its key; the shown problem is untouched.
  ASSERT_NE(first->m_pCurrentPosition, nullptr);
  EXPECT_EQ(first->m_pCurrentPosition->m_pParent, first->StartPosition());
  EXPECT_EQ(first->m_pCurrentPosition->m_aBoard[key.From], 0);
  EXPECT_EQ(ViewState().currentId, 2);
  EXPECT_EQ(ViewState().shownBoard, second->StartPosition());
  EXPECT_FALSE(IsSolveRunning(1, false));
}

TEST_F(SolveControlTest, AFailingSolveEndsWithAMessage) {
  LanguageGuard polish(0);
  SetSolveDriverOverride(&ThrowingDriver);
  StartSolving(false, *presenter);
  ASSERT_TRUE(WaitPresented(1));
  const auto messages = prompt.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].kind, TPromptKind::Warning);
  EXPECT_EQ(messages[0].title, "An error occurred");
  EXPECT_NE(messages[0].text.find("Driver failure"), std::string::npos);
  EXPECT_FALSE(IsCurrentProblemSolving());
  EXPECT_FALSE(ViewState().shownProblemSolving.load());
  EXPECT_TRUE(WaitUntil([&] { return busy->Picture() == TBusyPicture::Idle; }, 2000));
  // The next solve starts normally.
  SetSolveDriverOverride(nullptr);
  StartSolving(false, *presenter);
  ASSERT_TRUE(WaitPresented(2));
  EXPECT_EQ(prompt.Messages().size(), 1u);
}

TEST_F(SolveControlTest, ALaterPositionWithWhiteToMoveGetsItsOwnSolve) {
  LanguageGuard english(1);
  const auto problem = CurrentProblem();
  const TChessMove key = problem->m_vAnswer[0];
  ASSERT_TRUE(PlayMoveOnShownBoard(key));
  // A Black reply: White is to move at a later position of the line.
  const oracle::Position afterKey = oracle::FromFen(GetFENString(ViewState().shownBoard, true) + " b - - 0 1");
  const std::vector<oracle::Move> replies = oracle::LegalMoves(afterKey);
  ASSERT_FALSE(replies.empty());
  ASSERT_TRUE(PlayMoveOnShownBoard(ToEngineMove(replies[0])));
  ASSERT_TRUE(ViewState().shownBoard->IsWhiteToMove());
  StartSolving(false, *presenter);
  // Registered before its thread runs; never the start-position solve.
  EXPECT_TRUE(IsCurrentProblemSolving());
  EXPECT_EQ(SolveDisplayBoard(1), nullptr);
  EXPECT_TRUE(WaitUntil([] { return !IsCurrentProblemSolving(); }, 60000));
  EXPECT_EQ(presenter->PresentedCount(), 0);
}

TEST_F(SolveControlTest, WholeVariantModeEndsWithTheLine) {
  LanguageGuard english(1);
  OpenCollectionText("1 #1\n{\n\tDescription: two keys\n\tFEN: 6k1/8/6K1/8/8/8/8/RR6\n}\n");
  StartWholeVariant(false, *presenter);
  EXPECT_EQ(WholeVariantMode().load(), 1);
  ASSERT_TRUE(WaitPresented(1));
  // The key mates: no plies are left, the mode ends.
  EXPECT_EQ(ViewState().shownBoard->m_pParent, CurrentProblem()->StartPosition());
  EXPECT_EQ(WholeVariantMode().load(), 0);
  EXPECT_FALSE(IsCurrentProblemSolving());
  // Pause and resume of the mode: with no plies left the resume ends it.
  WholeVariantMode() = 1;
  PauseSolving(false, *presenter);
  EXPECT_EQ(WholeVariantMode().load(), 2);
  ResumeSolving(*presenter);
  EXPECT_EQ(WholeVariantMode().load(), 0);
  EXPECT_FALSE(IsCurrentProblemSolving());
}

TEST_F(SolveControlTest, MovesPresentedFromAnotherThreadArePlayedOnTheWindowsThread) {
  const auto problem = CurrentProblem();
  const TChessMove key = problem->m_vAnswer[0];
  TChessboard* start = problem->StartPosition();
  std::atomic<int> results{0};
  std::atomic<bool> keyPlayed{false}, illegalPlayed{true}, onGuiThread{false};
  std::thread solver([&] {
    SolvingHost().AnimateAndPlayMove(key, 20, problem->m_nId, [&](bool played) {
      keyPlayed = played;
      onGuiThread = QThread::currentThread() == qApp->thread();
      ++results;
    });
  });
  solver.join();
  EXPECT_GE(MovePresentationCount().load(), 1);
  ASSERT_TRUE(WaitUntil([&] { return results.load() == 1 && MovePresentationCount().load() == 0; }, 5000));
  EXPECT_TRUE(keyPlayed.load());
  EXPECT_TRUE(onGuiThread.load());
  EXPECT_EQ(ViewState().shownBoard->m_pParent, start);
  EXPECT_EQ(presenter->HighlightedSquare(), 255);
  // A move the shown board refuses (White's key again, Black to move) leaves it as it is.
  TChessboard* after = ViewState().shownBoard;
  SolvingHost().AnimateAndPlayMove(key, 20, problem->m_nId, [&](bool played) {
    illegalPlayed = played;
    ++results;
  });
  ASSERT_TRUE(WaitUntil([&] { return results.load() == 2 && MovePresentationCount().load() == 0; }, 5000));
  EXPECT_FALSE(illegalPlayed.load());
  EXPECT_EQ(ViewState().shownBoard, after);
  EXPECT_EQ(presenter->HighlightedSquare(), 255);
}

TEST_F(SolveControlTest, QuitQuestionCountsTheRunningSolves) {
  LanguageGuard english(1);
  EXPECT_TRUE(ConfirmQuitWhileSolving(*presenter));
  RegisterSolvingThread(true, 1);
  RegisterSolvingThread(true, 2);
  prompt.answer = TPromptAnswer::No;
  EXPECT_FALSE(ConfirmQuitWhileSolving(*presenter));
  EXPECT_TRUE(prompt.AnyTextContains("Search for solution is pending for 2 problem(s).\nAre you sure you want to quit?"));
  prompt.answer = TPromptAnswer::Yes;
  EXPECT_TRUE(ConfirmQuitWhileSolving(*presenter));
  StopAllSolving();
  EXPECT_FALSE(IsAnySolveRunning());
  LanguageGuard polish(0);
  EXPECT_EQ(QuitWhileSolvingText(3), "Rozwiązywanie problemów w toku (3).\nCzy na pewno chcesz opuścić program?");
}

TEST(BusyIndicator, CountsOperationsAndPauses) {
  QWidget window;
  BusyIndicator busy(&window);
  EXPECT_EQ(busy.Picture(), TBusyPicture::Idle);
  busy.SetBusyIndicator(1);
  busy.SetBusyIndicator(1);
  EXPECT_EQ(busy.Picture(), TBusyPicture::Busy);
  EXPECT_TRUE(busy.IsAnimating());
  busy.SetBusyIndicator(0);
  EXPECT_EQ(busy.Picture(), TBusyPicture::Busy);  // the second operation still runs
  busy.SetBusyIndicator(-1);                       // it pauses
  EXPECT_EQ(busy.Picture(), TBusyPicture::Paused);
  EXPECT_FALSE(busy.IsAnimating());
  busy.SetBusyIndicator(2);
  EXPECT_EQ(busy.Picture(), TBusyPicture::Busy);
  EXPECT_EQ(busy.PausedCount(), 0);
  // Frames turn every 100 ms.
  const int frame = busy.Frame();
  QTest::qWait(350);
  EXPECT_NE(busy.Frame(), frame);
  // An end from another thread arrives queued.
  std::thread([&] { busy.SetBusyIndicator(7 - 7); }).join();
  EXPECT_TRUE(WaitUntil([&] { return busy.Picture() == TBusyPicture::Idle; }, 2000));
  EXPECT_EQ(busy.BusyCount(), 0);
  // The pictures differ from each other and between frames.
  const QImage idle = BusyIndicator::DrawPicture(TBusyPicture::Idle, 0).toImage();
  const QImage paused = BusyIndicator::DrawPicture(TBusyPicture::Paused, 0).toImage();
  const QImage busy0 = BusyIndicator::DrawPicture(TBusyPicture::Busy, 0).toImage();
  const QImage busy1 = BusyIndicator::DrawPicture(TBusyPicture::Busy, 1).toImage();
  EXPECT_NE(idle, paused);
  EXPECT_NE(idle, busy0);
  EXPECT_NE(busy0, busy1);
}

}  // namespace
