// Shared pieces of the tests that solve from the window: the sample
// collection, waiting while the GUI thread handles its events, a prompt that
// the solving threads may call, the GUI-thread poster, and a fixture with the
// board, busy indicator and presenter over the opened sample collection.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/core/navigation.h"
#include "app/core/single_instance.h"
#include "app/core/solve_control.h"
#include "app/core/view_state.h"
#include "app/gui/board_view.h"
#include "app/gui/busy_indicator.h"
#include "app/gui/solve_presenter.h"
#include "engine/search/user_prompt.h"
#include "tests/app/sample_collection.h"
#include "tests/app/temp_paths.h"

namespace solve_test_support {

inline std::string SamplePath() { return SampleCollectionPath(); }

// Handles the GUI thread's events every `stepMs` until `done` holds; false
// when `timeoutMs` passed first.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs, int stepMs = 5) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QTest::qWait(stepMs);
  }
  return true;
}

// Queues the work the solving threads send to the window to this (the GUI) thread.
inline void PostGuiWorkToThisThread() {
  SetGuiThreadPoster([](std::function<void()> work) {
    QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection);
  });
}

// The navigation's own questions ("save changes?") are answered No.
inline void AnswerNavigationQuestionsNo() {
  TNavigationHooks hooks;
  hooks.ask = [](const std::string&, const std::string&, bool) { return kAnswerNo; };
  SetNavigationHooks(std::move(hooks));
}

// Writes `problems` (".cp" text after the UTF-8 marker) to a temporary file
// named after `stem`, opens it as the window does and returns its path.
inline std::filesystem::path OpenCollectionText(const std::string& stem, const std::string& problems) {
  const std::filesystem::path path = UniqueTempPath(stem, ".cp");
  std::ofstream(path) << "UTF-8\n\n\n" << problems;
  OpenCollectionFile(path.string());
  return path;
}

// Takes every message and question from any thread; questions get `answer`,
// or the offered default when `questionsTakeDefault` is set.
class SolvePrompt : public IUserPrompt {
 public:
  struct TMessage {
    TPromptKind kind;
    std::string title, text;
  };
  TPromptAnswer Ask(TPromptKind kind, const std::string& title, const std::string& text,
                    TPromptAnswer defaultAnswer) override {
    std::lock_guard<std::mutex> guard(m_lock);
    m_messages.push_back({kind, title, text});
    if (kind != TPromptKind::Question || questionsTakeDefault.load()) return defaultAnswer;
    return answer.load();
  }
  void RequestRepaint() override {}
  void LogNote(const std::string&) override {}
  std::vector<TMessage> Messages() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_messages;
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const TMessage& m : Messages()) texts.push_back(m.text);
    return texts;
  }
  // True when a title or a text holds `part`.
  bool AnyTextContains(const std::string& part) {
    for (const TMessage& m : Messages())
      if (m.text.find(part) != std::string::npos || m.title.find(part) != std::string::npos) return true;
    return false;
  }
  std::atomic<TPromptAnswer> answer{TPromptAnswer::No};
  std::atomic<bool> questionsTakeDefault{false};

 private:
  std::mutex m_lock;
  std::vector<TMessage> m_messages;
};

// The sample collection opened in a window of board, busy indicator and
// presenter, one solving thread a level; everything is restored afterwards.
class SampleSolveTest : public ::testing::Test {
 protected:
  explicit SampleSolveTest(int animationPauseMs) : m_animationPauseMs(animationPauseMs) {}

  void SetUp() override {
    SetUserPrompt(&prompt);
    savedThreads = ThreadsPerLevel();
    SetThreadsPerLevel(1);
    board = std::make_unique<BoardView>();
    busy = std::make_unique<BusyIndicator>(board.get());
    presenter = std::make_unique<SolvePresenter>(board.get());
    presenter->SetBusyIndicatorWidget(busy.get());
    presenter->SetAnimationPauseMs(m_animationPauseMs);
    AnswerNavigationQuestionsNo();
    OpenCollectionFile(SamplePath());
    board->show();
  }
  void TearDown() override {
    StopAllSolving();
    presenter.reset();  // joins the solving threads
    busy.reset();
    board.reset();
    SetThreadsPerLevel(savedThreads);
    SetUserPrompt(nullptr);
    SetNavigationHooks(TNavigationHooks());
  }

  SolvePrompt prompt;
  uint32_t savedThreads = 1;
  std::unique_ptr<BoardView> board;
  std::unique_ptr<BusyIndicator> busy;
  std::unique_ptr<SolvePresenter> presenter;

 private:
  int m_animationPauseMs;
};

}  // namespace solve_test_support
