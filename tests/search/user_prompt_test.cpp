#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/search/user_prompt.h"
#include "platform/solver_error.h"

namespace {

class CountingPrompt : public IUserPrompt {
 public:
  TPromptAnswer Ask(TPromptKind, const std::string&, const std::string& text, TPromptAnswer) override {
    if (text == "throw") throw std::runtime_error("window gone");
    ++asked;
    return TPromptAnswer::Yes;
  }
  void RequestRepaint() override { ++repaints; }
  void LogNote(const std::string& text) override {
    if (text == "throw") throw std::runtime_error("log full");
    notes.push_back(text);
  }
  std::atomic<int> asked{0}, repaints{0};
  std::vector<std::string> notes;
};

// The note LogCaughtError writes for `thrown`, as the prompt receives it.
template <class Thrown>
std::string NoteFor(Thrown thrown) {
  CountingPrompt prompt;
  SetUserPrompt(&prompt);
  try {
    throw thrown;
  } catch (...) {
    LogCaughtError("Dropped");
  }
  SetUserPrompt(nullptr);
  return prompt.notes.size() == 1 ? prompt.notes[0] : "notes: " + std::to_string(prompt.notes.size());
}

TEST(UserPrompt, HeadlessTakesTheDefaultAnswer) {
  SetUserPrompt(nullptr);
  EXPECT_EQ(AskUser(TPromptKind::Question, "Title", "Question?", TPromptAnswer::No), TPromptAnswer::No);
  RequestRepaint();  // nothing to do, must not fail
}

TEST(UserPrompt, InstalledPromptAnswersFromAnyThread) {
  CountingPrompt prompt;
  SetUserPrompt(&prompt);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([] {
      for (int j = 0; j < 50; ++j) {
        EXPECT_EQ(AskUser(TPromptKind::Question, "t", "q", TPromptAnswer::No), TPromptAnswer::Yes);
        RequestRepaint();
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(prompt.asked, 400);
  EXPECT_EQ(prompt.repaints, 400);
  SetUserPrompt(nullptr);
}

// A failing window never lets an exception into the engine: the message
// goes to the error stream with the window's error, and the default answer
// is taken.
TEST(UserPrompt, AFailingWindowFallsBackToTheErrorStream) {
  CountingPrompt prompt;
  SetUserPrompt(&prompt);
  testing::internal::CaptureStderr();
  EXPECT_EQ(AskUser(TPromptKind::Error, "Error", "throw", TPromptAnswer::Cancel), TPromptAnswer::Cancel);
  LogEngineNote("throw");
  const std::string err = testing::internal::GetCapturedStderr();
  SetUserPrompt(nullptr);
  EXPECT_EQ(err,
            "The window could not show a message: window gone\n"
            "Error: throw\n"
            "The window's log failed: log full\n"
            "throw\n");
}

TEST(UserPrompt, NotesGoToTheWindowOrTheErrorStream) {
  CountingPrompt prompt;
  SetUserPrompt(&prompt);
  LogEngineNote("first");
  SetUserPrompt(nullptr);
  EXPECT_EQ(prompt.notes, std::vector<std::string>{"first"});
  testing::internal::CaptureStderr();
  LogEngineNote("second");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "second\n");
  EXPECT_EQ(prompt.notes.size(), 1u);
}

TEST(UserPrompt, CaughtErrorsAreNotedWithTheirTexts) {
  EXPECT_EQ(NoteFor(SolverError("Invalid position.")), "Dropped: Invalid position.");
  EXPECT_EQ(NoteFor(std::runtime_error("disk full")), "Dropped: disk full");
  EXPECT_EQ(NoteFor(42), "Dropped: unknown error");
}

}  // namespace
