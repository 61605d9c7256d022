// A problem whose start position is set from a FEN, with its own search
// context, and a prompt that records the messages shown to the user.
#pragma once

#include "tests/heuristics/start_position_support.h"

#include <string>
#include <vector>

#include "engine/position/search_context.h"
#include "engine/search/user_prompt.h"
#include "problems/problem.h"

namespace heuristics_test {

struct TStartPosition {
  TProblem problem{1u};
  TChessboard* position;

  explicit TStartPosition(const char* fen, uint16_t plies = 13) : position(heuristics_support::SetStartFromFen(problem, fen, plies)) {}
  THeuristicParams& Params() { return position->m_pSearchContext->m_State.p.m_HeurParams; }
};

class TRecordingPrompt : public IUserPrompt {
 public:
  TRecordingPrompt() { SetUserPrompt(this); }
  ~TRecordingPrompt() override { SetUserPrompt(nullptr); }
  TPromptAnswer Ask(TPromptKind kind, const std::string& title, const std::string& text,
                    TPromptAnswer answer) override {
    kinds.push_back(kind);
    titles.push_back(title);
    texts.push_back(text);
    return answer;
  }
  void RequestRepaint() override {}
  std::vector<TPromptKind> kinds;
  std::vector<std::string> titles, texts;
};

}  // namespace heuristics_test
