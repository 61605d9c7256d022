// The window's prompt: boxes always on the GUI thread, answers handed back to
// the asking thread, the defaults where no box can be shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "app/gui/gui_prompt.h"

namespace {

class CountingWidget : public QWidget {
 public:
  std::atomic<int> paints{0};

 protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(GuiPrompt, QuestionsFromAnotherThreadAreAskedOnTheGuiThread) {
  GuiPrompt prompt(nullptr);
  std::atomic<bool> onGuiThread{false};
  std::string seenText;
  prompt.SetBox([&](TPromptKind kind, const std::string&, const std::string& text, TPromptAnswer) {
    onGuiThread = QThread::currentThread() == qApp->thread();
    seenText = text;
    return kind == TPromptKind::Question ? TPromptAnswer::No : TPromptAnswer::Ok;
  });
  std::atomic<int> answer{-1};
  std::thread solver([&] {
    answer = static_cast<int>(prompt.Ask(TPromptKind::Question, "Question", "Stop?", TPromptAnswer::Yes));
  });
  // The GUI thread keeps its event loop going while the solver waits.
  for (int i = 0; i < 500 && answer.load() < 0; ++i) QTest::qWait(10);
  solver.join();
  EXPECT_TRUE(onGuiThread.load());
  EXPECT_EQ(seenText, "Stop?");
  EXPECT_EQ(answer.load(), static_cast<int>(TPromptAnswer::No));
}

TEST(GuiPrompt, AFailingBoxGivesTheDefaultAnswer) {
  GuiPrompt prompt(nullptr);
  prompt.SetBox([](TPromptKind, const std::string&, const std::string&, TPromptAnswer) -> TPromptAnswer {
    throw std::runtime_error("no screen");
  });
  EXPECT_EQ(prompt.Ask(TPromptKind::Question, "Question", "Go on?", TPromptAnswer::Cancel), TPromptAnswer::Cancel);
}

TEST(GuiPrompt, RepaintRequestsFromAnyThreadRepaintTheOwner) {
  CountingWidget owner;
  owner.resize(50, 50);
  owner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  GuiPrompt prompt(&owner);
  const int before = owner.paints.load();
  std::thread solver([&] { prompt.RequestRepaint(); });
  solver.join();
  for (int i = 0; i < 100 && owner.paints.load() == before; ++i) QTest::qWait(10);
  EXPECT_GT(owner.paints.load(), before);
}

}  // namespace
