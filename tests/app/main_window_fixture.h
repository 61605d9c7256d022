// Shared pieces of the tests that drive the main window: a prompt that
// records the program's messages and answers its questions, and square names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/position/chess_types.h"
#include "engine/search/user_prompt.h"

namespace main_window_fixture {

// Records the titles and texts of the program's messages; every question
// gets `answer`.
class RecordingPrompt : public IUserPrompt {
 public:
  explicit RecordingPrompt(TPromptAnswer initialAnswer = TPromptAnswer::Yes) : answer(initialAnswer) {}
  TPromptAnswer Ask(TPromptKind, const std::string& title, const std::string& text, TPromptAnswer) override {
    titles.push_back(title);
    texts.push_back(text);
    return answer;
  }
  void RequestRepaint() override {}
  std::vector<std::string> titles, texts;
  TPromptAnswer answer;
};

// The square of a name such as "e4".
inline uint8_t Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

}  // namespace main_window_fixture
