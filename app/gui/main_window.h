// The main window: the drawn board of the current problem with its title
// strip and panels, the menu bar, and the commands that move between
// problems. Only the GUI thread touches it; a command that fails shows its
// message and leaves the window as it was.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/core/ui_language.h"
#include "app/core/ui_state.h"

class QMenu;
class BoardView;
class BusyIndicator;
class CollectionWatch;
class InPlaceEditors;
class ProgressPanel;
class ProblemFields;
class SolvePresenter;
class VariantPlayer;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  BoardView* Board() const { return m_board; }
  // The window's parts that tests and the start-up reach.
  VariantPlayer* Player() const { return m_variantPlayer; }
  InPlaceEditors* Editors() const { return m_editors.get(); }
  ProblemFields* Fields() const { return m_fields.get(); }
  SolvePresenter* Presenter() const { return m_presenter.get(); }
  BusyIndicator* Busy() const { return m_busy; }

  // Carries out a command id of the menus and accelerator keys; ids this
  // window has no action for do nothing. Never throws; a call from another
  // thread is queued to the window's thread.
  void RunCommand(int command);
  // Whether the window carries out the command id (the others do nothing
  // until their service exists).
  static bool HasCommandHandler(int command);
  // The menu commands that do nothing yet because their service belongs to
  // work still to come (precalculated data, the tablebase, manual engine
  // control, the menus of the moves list).
  static const std::vector<int>& WaitingCommands();

  // Recomputes which menu items are enabled and checked, the buttons'
  // tooltip texts and the remaining-moves check box from the shared state,
  // and runs the language switch. Every command ends with it. GUI thread only.
  void RefreshUIState();
  // What the last refresh computed.
  const TUIState& LastUIState() const { return m_uiState; }

  // Asks to save the current problem, asks before ending running solves,
  // stops them and waits for their threads while handling events. False
  // when the user keeps the window open.
  bool PrepareToClose();

  // The variant and branch menu of the moves list at a client point (the
  // right button on a branch mark); null when no variant passes there. The
  // menu is a child of the window, shown at `globalPos` without waiting.
  QMenu* ShowVariantBranchMenu(const QPoint& clientPoint, const QPoint& globalPos);
  // The menu of a description link at a client point (the right button on
  // a link): open it in the browser or copy its address. Null when no link
  // lies there.
  QMenu* ShowDescriptionLinkMenu(const QPoint& clientPoint, const QPoint& globalPos);
  // The address the link menu was last opened on.
  const std::string& MenuLinkAddress() const { return m_menuLink; }

  // The menu of a progress-line entry at a client point (the right button
  // on a move of the progress panel): go to the next move, swap with the
  // next, move to the end. The entry is remembered for the three commands.
  // Null when no entry lies there.
  QMenu* ShowProgressLineMenu(const QPoint& clientPoint, const QPoint& globalPos);
  // Whether items 256 and 257 may act on an entry: manual engine control on,
  // the entry's plies from the root `pliesMade` not 1, and not one of the
  // White moves of the levels whose first moves are fixed per thread
  // (`fixedLevels` of them: odd plies up to 2 * fixedLevels + 1).
  static bool ProgressEntryReorderable(bool manualEngineControl, int pliesMade, int fixedLevels);
  ProgressPanel* Progress() const { return m_progressPanel; }

  // The display-scaling warning: shown once per window when the display is
  // scaled and the user has not dismissed it for good; "No" writes
  // ScalingWarningDismissed=1 into options.ini. Runs after the first paint.
  void CheckScalingWarning();
  bool ScalingWarningShown() const { return m_scalingWarningShown; }
  static std::string ScalingWarningText();
  // Whether the screen is scaled: a device pixel ratio other than 1 or a
  // logical resolution other than 96 dpi. Tests replace the reading.
  static bool DisplayScalingDetected();
  static void SetScalingReading(std::function<bool()> reading);

  // The heuristic-cut diagnostic of the shown position (Ctrl+Shift+D): its
  // heuristics text and whether a mate there is doubtful.
  void ShowHeuristicCutDiagnostic();

  // Replaces the message boxes of the questions (tests): returns one of the
  // answers of app/core/navigation.h. None: the message boxes.
  using TQuestionAnswerer = std::function<int(const std::string& caption, const std::string& text, bool withCancel)>;
  void SetQuestionAnswerer(TQuestionAnswerer answerer) { m_answerer = std::move(answerer); }
  // Replaces the message box that reports a failed command (tests).
  using TErrorReporter = std::function<void(const std::string& caption, const std::string& text)>;
  void SetErrorReporter(TErrorReporter reporter) { m_errorReporter = std::move(reporter); }

  // Replaces the file dialog of the FEN-code check (tests); none: the dialog.
  static void SetFenCheckFileChooser(std::function<std::string()> chooser);

  // The text shown for a failed command: "Operation failed:\n" and the
  // message, in the interface language.
  static std::string OperationFailedText(const std::string& message);
  static std::string ErrorCaptionText();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int Ask(const std::string& caption, const std::string& text, bool withCancel);
  void ReportError(const std::string& message);
  void AddMissingKeys();
  void Dispatch(int command);
  // A command's handler: the window, the id as given and the action it stands for.
  using TCommandHandler = void (*)(MainWindow& window, int command, int action);
  static const std::unordered_map<int, TCommandHandler>& CommandTable();
  void SwitchLanguage(int command);
  void SetProblemType(int command);
  void ToggleProcessorAffinity(int processor);
  void RefreshUIStateOrThrow();
  void ShowPositionId();
  void ClearTemporaryRegister();
  void ReadTemporaryRegister(bool chooseFile);
  void Inform(const std::string& text);
  TUIStateInput GatherUIState() const;
  void StartSolvingCommand(bool allSolutions);
  void OnBoardRightButton(const QPoint& point, const QPoint& globalPos, Qt::KeyboardModifiers modifiers);
  void ShowMoveCommentMenu(int ply, const QPoint& globalPos);
  void ShowVariantMenu(const QPoint& globalPos);
  template <typename TStep>
  void RunGuarded(TStep step);
  void ResizeProgressArea(bool toggle);
  void ShowOptions();
  void ShowSortIndications();
  void OpenBranchMenuItem(int command);
  bool EditorHasFocus() const;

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
  VariantPlayer* m_variantPlayer = nullptr;      // a child of the window
  BusyIndicator* m_busy = nullptr;               // a child of the window
  class TEditorsHost;
  std::unique_ptr<TEditorsHost> m_editorsHost;
  std::unique_ptr<InPlaceEditors> m_editors;  // outlives the fields
  std::unique_ptr<ProblemFields> m_fields;
  std::unique_ptr<SolvePresenter> m_presenter;  // stops and joins the solves when it goes
  class TMouseHost;
  std::unique_ptr<TMouseHost> m_mouseHost;
  class TRegressionHost;
  std::unique_ptr<TRegressionHost> m_regressionHost;
  QMenu* m_branchMenu = nullptr;  // the variant and branch menu, a child of the window
  QMenu* m_linkMenu = nullptr;    // the description-link menu, a child of the window
  QMenu* m_commentMenu = nullptr;  // the move-comment menu, a child of the window
  QMenu* m_variantMenu = nullptr;  // the main-variant mark's menu, a child of the window
  bool m_rightPauseRunning = false;  // the start/stop button's right-button pause runs
  std::string m_menuLink;         // the link it was opened on
  bool m_closing = false;         // PrepareToClose runs
  ProgressPanel* m_progressPanel = nullptr;  // a child of the board view
  QMenu* m_progressMenu = nullptr;  // the progress-line menu, a child of the window
  // The progress-line entry the menu was opened on: its remaining plies + 1
  // and its thread.
  uint16_t m_menuEntryLevel = 0;
  int32_t m_menuEntryThread = 0;
  bool m_menuEntryValid = false;
  bool m_scalingWarningShown = false;
  bool m_scalingChecked = false;  // the first paint asked for the check
};
