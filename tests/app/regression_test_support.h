// The regression test's fixture for the window's tests: the sample
// collection's problems solved through the presenter with their lines in a
// log of the test's own.
#pragma once

#include "app/core/regression_test.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/core/navigation.h"
#include "app/core/single_instance.h"
#include "app/core/solve_control.h"
#include "app/core/solving_threads.h"
#include "app/core/view_state.h"
#include "app/gui/board_view.h"
#include "app/gui/busy_indicator.h"
#include "app/gui/solve_presenter.h"
#include "engine/search/batch_solve.h"
#include "engine/search/first_move_drivers.h"
#include "engine/search/regression_compare.h"
#include "engine/search/solve_state.h"
#include "engine/search/user_prompt.h"
#include "problems/problem.h"
#include "tests/app/language_guard.h"
#include "tests/app/solve_test_support.h"
#include "tests/app/temp_paths.h"

namespace {

using namespace solve_test_support;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The blocks of the sample collection's problems with ids first..last, the
// title line of each replaced when `titles` names one for its id.
std::string SampleProblems(int first, int last, const std::map<int, std::string>& titles = {}) {
  std::istringstream in(ReadFile(SamplePath()));
  std::string line, out;
  int id = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) {
      id = std::stoi(line);
      if (id >= first && id <= last && titles.count(id) != 0) line = titles.at(id);
    }
    if (id >= first && id <= last) out += line + "\n";
  }
  return out;
}

// The window's side: solves through the presenter, which plays the key.
class PresenterHost : public TRegressionTestHost {
 public:
  explicit PresenterHost(SolvePresenter* presenter) : m_presenter(presenter) {}
  void StartSolving(bool allSolutions) override {
    EXPECT_EQ(QThread::currentThread(), qApp->thread());
    ::StartSolving(allSolutions, *m_presenter);
    ++solvesStarted;
  }
  bool IsPresentingMove() override { return m_presenter->IsAnimating(); }
  void RegressionTestStateChanged(bool running) override {
    m_presenter->SetAnimationPauseMs(running ? 5 : SolvePresenter::kAnimationPauseMs);
    ++stateChanges;
  }
  std::atomic<int> solvesStarted{0};
  std::atomic<int> stateChanges{0};

 private:
  SolvePresenter* m_presenter;
};

// A solve driver that runs until the solve is stopped.
std::atomic<bool> g_driverRunning{false};
[[maybe_unused]] int8_t RunsUntilStopped(TProblem* problem, bool, bool, std::vector<TChessMove>*) {
  g_driverRunning = true;
  while (problem->m_nSolveState.load() != SOLVE_STOP) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return 0;
}

class RegressionTestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUserPrompt(&prompt);
    savedThreads = ThreadsPerLevel();
    SetThreadsPerLevel(1);
    savedTimeLimit = SolvingThreadSettings().SolveTimeLimit.load();
    // Work for the window's thread is queued to this (the GUI) thread.
    PostGuiWorkToThisThread();
    board = std::make_unique<BoardView>();
    presenter = std::make_unique<SolvePresenter>(board.get());
    host = std::make_unique<PresenterHost>(presenter.get());
    SetRegressionTestHost(host.get());
    AnswerNavigationQuestionsNo();
    logPath = UniqueTempPath("regression", ".log");
    SetRegressionLogPath(logPath.string());
    g_driverRunning = false;
  }
  void TearDown() override {
    StopRegressionTest();
    StopAllSolving();
    WaitUntil([] { return !IsBackgroundWorkRunning(); }, 60000);
    JoinRegressionThread();
    // The test's last posted work reaches this fixture's host.
    QCoreApplication::processEvents();
    SetRegressionTestHost(nullptr);
    presenter.reset();
    board.reset();
    SetSolveDriverOverride(nullptr);
    SetGuiThreadPoster(nullptr);
    SetNavigationHooks(TNavigationHooks());
    SetThreadsPerLevel(savedThreads);
    SetUserPrompt(nullptr);
    SetRegressionLogPath("");
    std::error_code ignored;
    std::filesystem::remove(logPath, ignored);
    std::filesystem::remove(logPath.string() + ".BAK", ignored);
    if (!collectionPath.empty()) std::filesystem::remove(collectionPath, ignored);
  }

  void OpenCollectionText(const std::string& problems) {
    collectionPath = solve_test_support::OpenCollectionText("regression", problems);
  }

  // Runs the command and waits, handling events, until the test thread ended.
  void RunTest(bool quick, TPromptAnswer mirrorAnswer) {
    prompt.answer = mirrorAnswer;
    RunRegressionTestCommand(quick);
    ASSERT_TRUE(WaitUntil([] { return !IsBackgroundWorkRunning(); }, 300000));
    JoinRegressionThread();
  }

  std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(logPath));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  SolvePrompt prompt;
  uint32_t savedThreads = 1;
  uint32_t savedTimeLimit = 0;
  std::unique_ptr<BoardView> board;
  std::unique_ptr<SolvePresenter> presenter;
  std::unique_ptr<PresenterHost> host;
  std::filesystem::path logPath, collectionPath;
};

// "[SnglSolution, 1thrd(s)] Test #<id> M<mirror> ok (<n> msec)."
void ExpectOkLine(const std::string& line, const char* label, int id, int mirror) {
  const std::regex shape(std::string("\\[") + label + ", 1thrd\\(s\\)\\] Test #" + std::to_string(id) + " M" +
                         std::to_string(mirror) + " ok \\([0-9]+ msec\\)\\.");
  EXPECT_TRUE(std::regex_match(line, shape)) << line;
}

}  // namespace
