// The main window: the drawn board of the current problem with its title
// strip and panels, the menu bar, and the commands that move between
// problems. Only the GUI thread touches it; a command that fails shows its
// message and leaves the window as it was.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>

#include "app/core/ui_language.h"
#include "app/core/ui_state.h"

class BoardView;
class CollectionWatch;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  BoardView* Board() const { return m_board; }

  // Carries out a command id of the menus and accelerator keys; ids this
  // window has no action for do nothing. Never throws; a call from another
  // thread is queued to the window's thread.
  void RunCommand(int command);
  // Whether the window carries out the command id (the others do nothing
  // until their service exists).
  static bool HasCommandHandler(int command);

  // Recomputes which menu items are enabled and checked, the buttons'
  // tooltip texts and the remaining-moves check box from the shared state,
  // and runs the language switch. Every command ends with it. GUI thread only.
  void RefreshUIState();
  // What the last refresh computed.
  const TUIState& LastUIState() const { return m_uiState; }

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
  void Dispatch(int command);
  void SwitchLanguage(int command);
  void SetProblemType(int command);
  void SetPriority(int command);
  void ToggleProcessorAffinity(int processor);
  void RefreshUIStateOrThrow();
  void ShowPositionId();
  void ClearTemporaryRegister();
  void ReadTemporaryRegister(bool chooseFile);
  void Inform(const std::string& text);
  TUIStateInput GatherUIState() const;

  BoardView* m_board = nullptr;
  TQuestionAnswerer m_answerer;
  TErrorReporter m_errorReporter;
  TUILanguageState m_LanguageState;
  TUIState m_uiState;
  bool m_uiReady = false;  // set when the constructor has built everything
  class TUndoHost;
  std::unique_ptr<TUndoHost> m_undoHost;
  class TFileHost;
  std::unique_ptr<TFileHost> m_fileHost;
  CollectionWatch* m_collectionWatch = nullptr;  // the open file's change watch, a child of the window
};
