// Shared pieces of the board-editing tests: squares by file letter and rank,
// plain moves, and a prompt that records every message as "title|text" and
// answers questions with `answer`.
#pragma once

#include <string>
#include <vector>

#include "engine/position/chess_types.h"
#include "engine/search/user_prompt.h"

namespace board_edit_support {

constexpr Square Sq(char file, int rank) { return static_cast<Square>((file - 'a') + 8 * (rank - 1)); }
inline TChessMove Move(Square from, Square to) { return TChessMove{from, to, 0, 0}; }

class RecordingPrompt : public IUserPrompt {
 public:
  TPromptAnswer Ask(TPromptKind, const std::string& title, const std::string& text, TPromptAnswer) override {
    messages.push_back(title + "|" + text);
    return answer;
  }
  void RequestRepaint() override {}
  std::vector<std::string> messages;
  TPromptAnswer answer = TPromptAnswer::Ok;
};

}  // namespace board_edit_support
