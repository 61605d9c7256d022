#include "engine/search/user_prompt.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {

std::atomic<IUserPrompt*> g_prompt{nullptr};
std::mutex g_headlessOutput;

}  // namespace

void SetUserPrompt(IUserPrompt* prompt) { g_prompt.store(prompt); }

TPromptAnswer AskUser(TPromptKind kind, const std::string& title, const std::string& text,
                      TPromptAnswer defaultAnswer) {
  if (IUserPrompt* prompt = g_prompt.load()) {
    try {
      return prompt->Ask(kind, title, text, defaultAnswer);
    } catch (...) {
      return defaultAnswer;
    }
  }
  std::lock_guard<std::mutex> lock(g_headlessOutput);
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  return defaultAnswer;
}

void RequestRepaint() {
  if (IUserPrompt* prompt = g_prompt.load()) prompt->RequestRepaint();
}
