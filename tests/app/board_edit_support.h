// Shared pieces of the board-editing tests: squares by file letter and rank,
// plain moves, a one-problem collection file opened as the window opens one,
// and a prompt that records every message as "title|text" and
// answers questions with `answer`.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/navigation.h"
#include "app/core/view_state.h"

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

// Writes the collection `text` to `path` as it stands and opens it as the
// window does; the test fails when it shows no problem.
inline void OpenCollectionTextFile(const std::filesystem::path& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  OpenCollectionFile(path.string());
  ASSERT_NE(CurrentProblem(), nullptr);
}

// A collection of one problem (its header line and FEN), opened as above.
inline void OpenOneProblemFile(const std::filesystem::path& path, const std::string& header, const std::string& fen) {
  OpenCollectionTextFile(path, "UTF-8\n" + header + "\n{\n\tDescription: t\n\tFEN: " + fen + "\n}\n");
}

}  // namespace board_edit_support
