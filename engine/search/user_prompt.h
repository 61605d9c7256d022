// The one way the engine talks to the user: message boxes, questions, repaint
// requests and the engine's log notes. The window installs an implementation
// that answers on its own thread; without one (tests, tools) messages and
// notes are written to the error stream and questions take their default
// answer.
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
  // Takes a line for the engine's log (something the engine dropped and went
  // on past); may be called from any thread, never blocks on the user. The
  // default writes the line to the error stream, as without a window.
  virtual void LogNote(const std::string& text);
};

// Installs the prompt (null: back to the headless one). The caller keeps it alive.
void SetUserPrompt(IUserPrompt* prompt);

// Thread-safe entry points used by engine code. A prompt that fails (throws)
// is answered as without a window, and the failure is noted in the log.
TPromptAnswer AskUser(TPromptKind kind, const std::string& title, const std::string& text,
                      TPromptAnswer defaultAnswer = TPromptAnswer::Ok);
inline void ShowUserMessage(TPromptKind kind, const std::string& title, const std::string& text) {
  AskUser(kind, title, text, TPromptAnswer::Ok);
}
void RequestRepaint();

// Writes one line to the engine's log: the installed prompt's LogNote, else
// the error stream. Never throws; a failing prompt's line goes to the error
// stream.
void LogEngineNote(const std::string& text) noexcept;

// Only inside a catch clause: logs "<what>: <the caught error's text>" for
// an error the caller drops before it goes on. SolverError and the standard
// exceptions give their texts, anything else "unknown error".
void LogCaughtError(const char* what) noexcept;
// The caught error's text, as LogCaughtError writes it (inside a catch clause only).
std::string CaughtErrorText();
