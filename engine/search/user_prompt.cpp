#include "engine/search/user_prompt.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <mutex>

#include "platform/solver_error.h"

namespace {

std::atomic<IUserPrompt*> g_prompt{nullptr};
std::mutex g_headlessOutput;

// One line "<head><text>" to the error stream, whole even when several threads write.
void WriteErrorLine(const char* head, const char* text) noexcept {
  try {
    std::lock_guard<std::mutex> lock(g_headlessOutput);
    std::fprintf(stderr, "%s%s\n", head, text);
  } catch (...) {
    // The lock could not be taken: the line goes out unguarded rather than not at all.
    std::fprintf(stderr, "%s%s\n", head, text);
  }
}

// Inside a catch clause: "<head><the caught error's text>" to the error stream.
void WriteCaughtErrorLine(const char* head) noexcept {
  try {
    WriteErrorLine(head, CaughtErrorText().c_str());
  } catch (...) {
    WriteErrorLine(head, "error (no memory for its text)");
  }
}

}  // namespace

void IUserPrompt::LogNote(const std::string& text) { WriteErrorLine("", text.c_str()); }

void SetUserPrompt(IUserPrompt* prompt) { g_prompt.store(prompt); }

TPromptAnswer AskUser(TPromptKind kind, const std::string& title, const std::string& text,
                      TPromptAnswer defaultAnswer) {
  if (IUserPrompt* prompt = g_prompt.load()) {
    try {
      return prompt->Ask(kind, title, text, defaultAnswer);
    } catch (...) {
      // The window could not show it: the message goes to the error stream below.
      WriteCaughtErrorLine("The window could not show a message: ");
    }
  }
  std::lock_guard<std::mutex> lock(g_headlessOutput);
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  return defaultAnswer;
}

void RequestRepaint() {
  if (IUserPrompt* prompt = g_prompt.load()) prompt->RequestRepaint();
}

void LogEngineNote(const std::string& text) noexcept {
  if (IUserPrompt* prompt = g_prompt.load()) {
    try {
      prompt->LogNote(text);
      return;
    } catch (...) {
      WriteCaughtErrorLine("The window's log failed: ");
    }
  }
  WriteErrorLine("", text.c_str());
}

std::string CaughtErrorText() {
  try {
    throw;
  } catch (const SolverError& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

void LogCaughtError(const char* what) noexcept {
  std::string line;
  try {
    line = std::string(what) + ": " + CaughtErrorText();
  } catch (...) {
    // No memory for the line: the short form still goes to the error stream.
    WriteErrorLine(what, ": error (no memory for its text)");
    return;
  }
  LogEngineNote(line);
}
