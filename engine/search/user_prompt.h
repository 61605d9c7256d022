// The one way the engine talks to the user: message boxes, questions and
// repaint requests. The window installs an implementation that answers on its
// own thread; without one (tests, tools) messages are written to the error
// stream and questions take their default answer.
#pragma once

#include <string>

enum class TPromptKind { Information, Warning, Error, Question };
enum class TPromptAnswer { Ok, Yes, No, Cancel };

class IUserPrompt {
 public:
  virtual ~IUserPrompt() = default;
  // Shows a message or asks a question; may be called from any thread and
  // blocks until the user has answered.
  virtual TPromptAnswer Ask(TPromptKind kind, const std::string& title, const std::string& text,
                            TPromptAnswer defaultAnswer) = 0;
  // Asks for the board and progress view to be drawn again; never blocks.
  virtual void RequestRepaint() = 0;
};

// Installs the prompt (null: back to the headless one). The caller keeps it alive.
void SetUserPrompt(IUserPrompt* prompt);

// Thread-safe entry points used by engine code.
TPromptAnswer AskUser(TPromptKind kind, const std::string& title, const std::string& text,
                      TPromptAnswer defaultAnswer = TPromptAnswer::Ok);
inline void ShowUserMessage(TPromptKind kind, const std::string& title, const std::string& text) {
  AskUser(kind, title, text, TPromptAnswer::Ok);
}
void RequestRepaint();
