#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/search/user_prompt.h"

namespace {

class CountingPrompt : public IUserPrompt {
 public:
  TPromptAnswer Ask(TPromptKind, const std::string&, const std::string& text, TPromptAnswer) override {
    if (text == "throw") throw std::runtime_error("window gone");
    ++asked;
    return TPromptAnswer::Yes;
  }
  void RequestRepaint() override { ++repaints; }
  std::atomic<int> asked{0}, repaints{0};
};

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
  // A failing window never lets an exception into the engine.
  EXPECT_EQ(AskUser(TPromptKind::Error, "t", "throw", TPromptAnswer::Cancel), TPromptAnswer::Cancel);
  SetUserPrompt(nullptr);
}

}  // namespace
