// The main window: the drawn board of the current problem with its title
// strip and panels, the menu bar, and the commands that move between
// problems. Only the GUI thread touches it; a command that fails shows its
// message and leaves the window as it was.
#pragma once

#include <QMainWindow>
#include <functional>
#include <string>

#include "app/core/ui_language.h"

class BoardView;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  BoardView* Board() const { return m_board; }

  // Carries out a command id of the menus and accelerator keys; ids this
  // window has no action for do nothing. Never throws.
  void RunCommand(int command);

  // Replaces the message boxes of the questions (tests): returns one of the
  // answers of app/core/navigation.h. None: the message boxes.
  using TQuestionAnswerer = std::function<int(const std::string& caption, const std::string& text, bool withCancel)>;
  void SetQuestionAnswerer(TQuestionAnswerer answerer) { m_answerer = std::move(answerer); }
  // Replaces the message box that reports a failed command (tests).
  using TErrorReporter = std::function<void(const std::string& caption, const std::string& text)>;
  void SetErrorReporter(TErrorReporter reporter) { m_errorReporter = std::move(reporter); }

  // The text shown for a failed command: "Operation failed:\n" and the
  // message, in the interface language.
  static std::string OperationFailedText(const std::string& message);
  static std::string ErrorCaptionText();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  int Ask(const std::string& caption, const std::string& text, bool withCancel);
  void ReportError(const std::string& message);
  void AddMissingKeys();
  void RefreshUIState();
  void SwitchLanguage(int command);

  BoardView* m_board = nullptr;
  TQuestionAnswerer m_answerer;
  TErrorReporter m_errorReporter;
  TUILanguageState m_LanguageState;
};
