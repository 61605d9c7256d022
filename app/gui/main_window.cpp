#include "app/gui/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QShortcut>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <QMenu>
#include <QCheckBox>
#include <QScreen>
#include <QElapsedTimer>
#include <bit>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>
#include <sched.h>
#include <sys/resource.h>

#include "app/core/command_ids.h"
#include "app/core/navigation.h"
#include "app/core/start_folder.h"
#include "app/core/problem_helpers.h"
#include "app/core/undo_redo.h"
#include "app/core/view_state.h"
#include "app/gui/board_view.h"
#include "app/gui/main_menu.h"
#include "engine/position/chessboard_id.h"
#include "engine/position/language.h"
#include "engine/search/user_prompt.h"
#include "engine/heuristics/heuristic_texts.h"
#include "engine/predicates/probe_predicates_standin.h"
#include "engine/search/cut_tests.h"
#include "engine/search/progress.h"
#include "platform/solver_error.h"
#include "problems/collection.h"
#include "problems/fen.h"
#include "problems/options_file.h"
#include "problems/problem.h"
#include "storage/registers/shell_services.h"
#include "storage/registers/register_files.h"
#include "storage/registers/register_options.h"
#include "storage/registers/temporary_register.h"
#include "storage/registers/undo_snapshots.h"

// The command services of the window's other parts.
#include "app/core/file_commands.h"
#include "app/gui/file_dialogs.h"
#include "app/gui/collection_watch.h"
#include "app/core/move_takeback.h"
#include "app/core/position_setting.h"
#include "app/core/problem_fields_model.h"
#include "app/gui/clipboard_commands.h"
#include "app/gui/progress_panel.h"
#include "app/core/window_utilities.h"
#include "app/core/analysis_reorder.h"
#include "app/core/clipboard_texts.h"
#include "app/core/heuristics_validation.h"
#include "app/core/mouse_input.h"
#include "app/core/regression_test.h"
#include "app/core/register_save.h"
#include "app/core/solve_control.h"
#include "app/core/solving_threads.h"
#include "app/core/variant_play.h"
#include "app/gui/about_dialog.h"
#include "app/gui/busy_indicator.h"
#include "app/gui/find_dialog.h"
#include "app/gui/heuristics_dialog.h"
#include "app/gui/inplace_editors.h"
#include "app/gui/options_dialog.h"
#include "app/gui/problem_fields.h"
#include "app/gui/save_register_dialog.h"
#include "app/gui/solve_presenter.h"
#include "app/gui/sort_indications_dialog.h"
#include "app/gui/variant_player.h"
#include "app/gui/window_utilities_gui.h"

namespace {

// The text of the exception being handled: a SolverError's message, any
// other standard exception's what(), empty for anything else. Called only
// inside a catch block.
std::string CurrentExceptionText() {
  try {
    throw;
  } catch (const SolverError& error) {
    return error.Message();
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return std::string();
  }
}

const char* Pick(const char* polish, const char* english, const char* ukrainian) {
  return SelectLanguageText(LanguageId.load(), polish, english, ukrainian);
}

// Keys of the moving commands, installed when the menu bar has none for them.
struct TWindowKey {
  QKeySequence key;
  int command;
};

const TWindowKey kNavigationKeys[] = {
    {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right), kCmdNextProblem},
    {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left), kCmdPreviousProblem},
    {QKeySequence(Qt::CTRL | Qt::Key_Home), kCmdFirstProblem},
    {QKeySequence(Qt::CTRL | Qt::Key_End), kCmdLastProblem},
    {QKeySequence(Qt::CTRL | Qt::Key_Minus), kCmdHistoryBack},
    {QKeySequence(Qt::CTRL | Qt::Key_Plus), kCmdHistoryForward},
    {QKeySequence(Qt::CTRL | Qt::Key_Equal), kCmdHistoryForward},
    {QKeySequence(Qt::CTRL | Qt::Key_N), kCmdNewProblem},
};

std::function<std::string()>& FenCheckFileChooser() {
  static std::function<std::string()> chooser;
  return chooser;
}

}  // namespace

void MainWindow::SetFenCheckFileChooser(std::function<std::string()> chooser) {
  FenCheckFileChooser() = std::move(chooser);
}

// Undo and redo of problem edits reach the window through this host.
class MainWindow::TUndoHost : public TUndoRedoHost {
 public:
  explicit TUndoHost(MainWindow* window) : m_window(window) {}
  TProblem* CurrentProblem() override { return ::CurrentProblem().get(); }
  TChessboard* ShownBoard() override { return ViewState().shownBoard; }
  bool IsCurrentProblemSolving() override { return ::IsCurrentProblemSolving(); }
  void TakeBackMove(bool clearStatus, bool skipQuery) override {
    ::TakeBackMove(clearStatus, skipQuery);
  }
  bool ShowMainVariantOption() override { return ProblemSettings().ShowMainVariant.load(); }
  void PlayMainVariant() override { ::PlayMainVariant(false, true, false); }
  // The stacks may change on a solving thread: the window is refreshed on its own.
  void RefreshUIState() override { m_window->RefreshUIState(); }
  void RedrawMainWindow() override {
    QPointer<BoardView> board(m_window->Board());
    if (QThread::currentThread() == board->thread()) {
      board->update();
      return;
    }
    QMetaObject::invokeMethod(
        board.data(),
        [board] {
          if (!board.isNull()) board->update();
        },
        Qt::QueuedConnection);
  }

 private:
  MainWindow* m_window;
};

// The File commands reach the window through this host: the window's dialogs,
// caption, status line and repaints, and the state of its in-place fields.
class MainWindow::TFileHost : public GuiFileCommandHost {
 public:
  explicit TFileHost(MainWindow* window) : GuiFileCommandHost(window, QStringLiteral("Problemy Szachowe")) {}
  bool IsProblemListOpen() override { return ViewState().problemSelectorOpen; }
  void PlayMainVariant() override { ::PlayMainVariant(false, true, false); }
  bool IsAnimatingMove() override { return ::VariantPresentationState().load() != kPresentationIdle; }
};

// The in-place editors and fields reach the window through this host.
class MainWindow::TEditorsHost : public TInPlaceEditorsHost {
 public:
  explicit TEditorsHost(MainWindow* window) : m_window(window) {}
  QWidget* ClientArea() override { return m_window->m_board; }
  TShellRect DescriptionLineRect() override {
    const TShellRect painted = MouseLayout().description;
    return painted.right > painted.left ? painted : TInPlaceEditorsHost::DescriptionLineRect();
  }
  TShellRect ProblemNumberBoxRect() override {
    const QRect painted = m_window->m_board->ProblemNumberRect();
    return painted.isEmpty() ? TInPlaceEditorsHost::ProblemNumberBoxRect() : BoardView::ToShellRect(painted);
  }
  int PromptSaveChanges() override { return PromptSaveProblemChanges(*m_window->m_fileHost, false); }
  void RedrawMainWindow() override { m_window->m_board->update(); }
  void RefreshUIState() override { m_window->RefreshUIState(); }
  bool CommitVariantName(TVariantFieldMode mode, const std::string& text, const std::string& renamedName) override {
    return CommitVariantNameField(mode, text, renamedName, *m_window->m_variantPlayer);
  }
  std::string FollowedVariantName() override { return ::FollowedVariantName(); }

 private:
  MainWindow* m_window;
};

// The mouse handler reaches the window's other parts through this host.
class MainWindow::TMouseHost : public BoardMouseHost {
 public:
  explicit TMouseHost(MainWindow* window) : BoardMouseHost(window->m_board), m_window(window) {}
  bool IsWindowReady() override { return m_window->m_uiReady; }
  void RefreshUIState() override { m_window->RefreshUIState(); }
  void ToggleProgressArea() override { m_window->ResizeProgressArea(true); }
  void RefitProgressArea() override { m_window->ResizeProgressArea(false); }
  void ShowTagField() override { m_window->m_fields->ShowTagField(false); }
  void SaveMovesAsMainVariant() override { ::SaveMovesAsMainVariant(); }
  void ShowProblemSelector() override { m_window->m_fields->ShowProblemSelector(false); }
  void ShowDescriptionEditor() override { m_window->m_editors->ShowDescriptionEditor(); }
  void ShowOptionsDialog() override { m_window->ShowOptions(); }
  bool SaveChanges() override { return ::SaveChanges(*m_window->m_fileHost); }
  int SolveControlState() override {
    const auto problem = ::CurrentProblem();
    return problem != nullptr ? problem->m_nSolveState.load() : 0;
  }
  void StartSolving(bool allSolutions) override { ::StartSolving(allSolutions, *m_window->m_presenter); }
  void StopSolving() override {
    StopRegressionTest();
    ::StopSolving(*m_window->m_presenter);
  }
  void ResumeSolving() override { ::ResumeSolving(*m_window->m_presenter); }
  bool AskHeuristics() override {
    SetAskForHeuristics(true);
    return true;
  }
  void ScheduleEngineReply() override {
    QPointer<MainWindow> window(m_window);
    QTimer::singleShot(200, m_window, [window] {
      if (!window.isNull()) window->StartSolvingCommand(false);
    });
  }
  bool IsRegressionTestRequested() override { return IsRegressionTestRunning(); }
  void ClearRegressionTestRequest() override { StopRegressionTest(); }

 private:
  MainWindow* m_window;
};

// The regression test starts its solves and follows their presentation here.
class MainWindow::TRegressionHost : public TRegressionTestHost {
 public:
  explicit TRegressionHost(MainWindow* window) : m_window(window) {}
  void StartSolving(bool allSolutions) override { ::StartSolving(allSolutions, *m_window->m_presenter); }
  bool IsPresentingMove() override { return m_window->m_presenter->IsAnimating(); }
  void RegressionTestStateChanged(bool running) override {
    m_window->m_presenter->SetAnimationPauseMs(running ? 100 : SolvePresenter::kAnimationPauseMs);
    m_window->RefreshUIState();
  }

 private:
  MainWindow* m_window;
};

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle("Problemy Szachowe");
  m_board = new BoardView(this);
  setCentralWidget(m_board);
  BuildMainMenu(menuBar(), LanguageId.load(), [this](int command) { RunCommand(command); });
  // One item per processor the system has, the highest one included.
  const uint64_t processors = SystemProcessorMask();
  SetAffinityItems(menuBar(), processors != 0 ? 64 - std::countl_zero(processors) : QThread::idealThreadCount());
  AddMissingKeys();
  connect(m_board, &BoardView::previousProblemClicked, this, [this] { RunCommand(kCmdPreviousProblem); });
  connect(m_board, &BoardView::nextProblemClicked, this, [this] { RunCommand(kCmdNextProblem); });

  // Work that other threads hand to the window runs queued on its thread.
  QPointer<MainWindow> self(this);
  SetGuiThreadPoster([self](std::function<void()> function) {
    if (self.isNull()) return;
    QMetaObject::invokeMethod(
        self.data(),
        [self, function = std::move(function)] {
          if (self.isNull()) return;
          try {
            function();
          } catch (...) {
            // Nothing leaves a queued call.
          }
        },
        Qt::QueuedConnection);
  });
  SetViewRefreshHook([self] {
    if (self.isNull()) return;
    if (QThread::currentThread() == self->thread()) {
      self->RefreshUIState();
    } else {
      PostToGuiThread([self] {
        if (!self.isNull()) self->RefreshUIState();
      });
    }
  });
  m_progressPanel = InstallProgressPanel(m_board).panel;
  m_undoHost = std::make_unique<TUndoHost>(this);
  InstallUndoRedoHost(m_undoHost.get());
  m_fileHost = std::make_unique<TFileHost>(this);
  m_collectionWatch = new CollectionWatch(*m_fileHost, this);
  TNavigationHooks hooks;
  hooks.ask = [this](const std::string& caption, const std::string& text, bool withCancel) {
    return Ask(caption, text, withCancel);
  };
  hooks.promptSaveChanges = [this](bool solveRunning) {
    return static_cast<int>(PromptSaveProblemChanges(*m_fileHost, solveRunning));
  };
  hooks.stopSolving = [this] { ::StopSolving(*m_presenter); };
  hooks.closeEditors = [this] {
    m_editors->CloseDescriptionEditor(false);
    m_editors->CloseCommentEditor(false);
  };
  hooks.problemEntered = [this] {
    ResetMouseInputState();
    ResizeProgressArea(false);  // an enlarged area fits the new problem's line
  };
  hooks.playMainVariant = [](bool play) {
    if (play) ShowMainVariantIfEnabled();
  };

  // Solving: the presenter is the solving threads' host; the busy
  // indicator turns the window icon while a solve runs.
  m_busy = new BusyIndicator(this, this);
  m_presenter = std::make_unique<SolvePresenter>(m_board);
  m_presenter->SetBusyIndicatorWidget(m_busy);
  m_regressionHost = std::make_unique<TRegressionHost>(this);
  SetRegressionTestHost(m_regressionHost.get());
  SetHeuristicsDialogOwner(this);
  // While the heuristics dialog is open the solve's clock stops and the busy
  // indicator counts one operation less (the presenter queues both).
  // They go through the installed solving host, so they are set once for
  // the process and never change while a solving thread may read them.
  static std::once_flag promptHooksSet;
  std::call_once(promptHooksSet, [] {
    HeuristicsPromptHooks().beforeDialog = [](TProblem* problem) {
      if (problem != nullptr) SolvingHost().StopClock(problem->m_nId);
      SolvingHost().SetBusyIndicator(0);
    };
    HeuristicsPromptHooks().afterDialog = [](TProblem* problem) {
      SolvingHost().SetBusyIndicator(1);
      if (problem != nullptr) SolvingHost().StartClock(problem->m_nId);
    };
  });
  HeuristicsDialog::SetSortIndicationsHandler([](QWidget* owner, TChessboard* position) {
    ShowSortIndicationsDialog(owner, position);
  });

  // Variants on the board, the in-place editors and fields.
  m_variantPlayer = new VariantPlayer(this);
  m_editorsHost = std::make_unique<TEditorsHost>(this);
  m_editors = std::make_unique<InPlaceEditors>(*m_editorsHost);
  m_fields = std::make_unique<ProblemFields>(*m_editorsHost, *m_editors);
  m_editors->CreateRemainingMovesCheckbox();
  m_variantPlayer->SetNameFieldHook([this](TVariantFieldMode mode) { m_editors->ShowVariantNameField(mode); });
  m_variantPlayer->SetRegressionTestProbe([] { return IsRegressionTestRunning(); });
  connect(m_variantPlayer, &VariantPlayer::presentationFinished, this, [this](bool) { RefreshUIState(); });
  SetNavigationHooks(std::move(hooks));

  TPasteHooks pasteHooks;
  pasteHooks.playMainVariant = [] { ::PlayMainVariant(false, true, false); };
  pasteHooks.refitProgressArea = [self] {
    if (!self.isNull()) self->ResizeProgressArea(false);
  };
  pasteHooks.wholeVariantMode = [] { return WholeVariantMode().load() != 0; };
  SetPasteHooks(std::move(pasteHooks));

  // Mouse input on the board, its context menu, and keys kept from the
  // window's shortcuts while an in-place editor has them.
  m_mouseHost = std::make_unique<TMouseHost>(this);
  m_board->SetMouseInputHost(m_mouseHost.get());
  m_board->installEventFilter(this);
  qApp->installEventFilter(this);

  // The client area is the drawn board view; the menu bar comes above it.
  // The enlarged progress area makes the client area up to 959 pixels high.
  setMaximumSize(652, ProgressAreaClientHeight(true, 1000) + 94 + menuBar()->sizeHint().height());
  resize(BoardView::kClientWidth, BoardView::kClientHeight + menuBar()->sizeHint().height());
  m_uiReady = true;
  RefreshUIState();
}

MainWindow::~MainWindow() {
  qApp->removeEventFilter(this);
  m_board->SetMouseInputHost(nullptr);
  SetRegressionTestHost(nullptr);
  StopRegressionTest();
  m_presenter.reset();  // stops the solves and joins their threads
  JoinRegressionThread();
  SetHeuristicsDialogOwner(nullptr);
  HeuristicsDialog::SetSortIndicationsHandler(nullptr);
  SetPasteHooks(TPasteHooks());
  m_fields.reset();
  m_editors.reset();
  delete m_variantPlayer;  // a running presentation ends with it
  m_variantPlayer = nullptr;
  delete m_collectionWatch;  // before the host it works through
  m_collectionWatch = nullptr;
  InstallUndoRedoHost(nullptr);
  SetViewRefreshHook(nullptr);
  SetGuiThreadPoster(nullptr);
  SetNavigationHooks(TNavigationHooks());
}

void MainWindow::AddMissingKeys() {
  std::set<QKeySequence> taken;
  for (const QAction* action : menuBar()->findChildren<QAction*>())
    for (const QKeySequence& key : action->shortcuts()) taken.insert(key);
  for (const QShortcut* shortcut : findChildren<QShortcut*>()) taken.insert(shortcut->key());
  for (const TWindowKey& entry : kNavigationKeys) {
    if (taken.count(entry.key) != 0) continue;
    const int command = entry.command;
    auto* action = new QAction(this);
    action->setShortcut(entry.key);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
    addAction(action);
  }
}

bool MainWindow::HasCommandHandler(int command) {
  if (command >= kCmdAffinityFirst && command <= kCmdAffinityLast) return true;
  if (command >= kCmdVariantBranchFirst && command <= kCmdVariantBranchLast) return true;
  return CommandTable().count(CommandAction(command)) != 0;
}

const std::vector<int>& MainWindow::WaitingCommands() {
  static const std::vector<int> waiting = {
      // Precalculated endgame data and the global register.
      kCmdPrecalculate, kCmdMaxMateNext, kCmdMaxMatePrevious, kCmdGlobalRegisterStatus, kCmdNextPositionOfType,
      kCmdPreviousPositionOfType, kCmdVerifyGeneratedData, kCmdVerifyPrecalcFiles, kCmdVerifyPrecalcFilesResume,
      kCmdVerifyPartialData, kCmdPastePositionByIndex,
      // The position information of the precalculated data.
      kCmdPositionInformation};
  return waiting;
}

// Every command the window carries out, by the action its id stands for
// (CommandAction folds the accelerator and context-menu ids). Ids missing
// here do nothing: 127, 197 and Ctrl+P have no action by design.
const std::unordered_map<int, MainWindow::TCommandHandler>& MainWindow::CommandTable() {
  static const std::unordered_map<int, TCommandHandler> table = [] {
    std::unordered_map<int, TCommandHandler> t;
    const TCommandHandler fileCommand = [](MainWindow& w, int, int action) {
      // Another collection ends a running regression test.
      if (action == kCmdOpenDefaultFile || action == kCmdOpenSampleFile || action == kCmdOpenFile ||
          action == kCmdNewFile)
        StopRegressionTest();
      RunFileCommand(action, *w.m_fileHost);
      w.m_collectionWatch->Rearm();  // the open file may have changed
    };
    for (int id : {kCmdOpenDefaultFile, kCmdOpenSampleFile, kCmdOpenFile, kCmdSaveChanges, kCmdSaveAs, kCmdNewFile,
                   kCmdAppendProblems, kCmdRemoveProblemsInFile, kCmdAppendTagsFromFile})
      t[id] = fileCommand;
    const TCommandHandler clipboardCommand = [](MainWindow&, int command, int) { RunClipboardCommand(command); };
    for (int id : {kCmdCopyFullFen, kCmdCopyFen, kCmdCopy, kCmdCopyWithoutVariants, kCmdCopyWithoutVariantsOrTags,
                   kCmdBoardCopyPosition, kCmdBoardCopyFen, kCmdBoardNewInstance, kCmdPaste, kCmdPasteMirror,
                   kCmdCopyMovesFull, kCmdCopyMovesShort, kCmdCopyVariantsFull, kCmdCopyVariantsShort,
                   kCmdOpenManual, kCmdOpenReadme})
      t[id] = clipboardCommand;
    const TCommandHandler nothing = [](MainWindow&, int, int) {};
    for (int id : {kCmdNoAction127, kAccCtrlP, kCmdProblemTypeHelpmate}) t[id] = nothing;
    t[kCmdNextProblem] = [](MainWindow&, int, int) { GoToProblem(+1, false, true, true); };
    t[kCmdPreviousProblem] = [](MainWindow&, int, int) { GoToProblem(-1, false, true, true); };
    t[kCmdFirstProblem] = [](MainWindow&, int, int) { GoToFirstProblem(); };
    t[kCmdLastProblem] = [](MainWindow&, int, int) { GoToLastProblem(); };
    t[kCmdHistoryBack] = [](MainWindow&, int, int) { GoBackInHistory(); };
    t[kCmdHistoryForward] = [](MainWindow&, int, int) { GoForwardInHistory(); };
    t[kCmdNewProblem] = [](MainWindow&, int, int) { CreateNewProblem(); };
    t[kCmdNewPlayedLineProblem] = [](MainWindow&, int, int) { CreateGameProblem(); };
    t[kCmdExit] = t[kCmdTrayCloseProgram] = [](MainWindow& w, int, int) { w.close(); };
    t[kCmdTrayShowProgram] = [](MainWindow& w, int, int) {
      w.showNormal();
      w.raise();
      w.activateWindow();
    };
    t[kCmdTogglePositionSetting] = [](MainWindow&, int, int) { OnTogglePositionSettingCommand(); };
    t[kCmdSwapColours] = [](MainWindow&, int, int) { OnSwapColoursCommand(); };
    t[kCmdRotate90] = [](MainWindow&, int, int) { OnRotate90Command(); };
    t[kCmdShiftLeft] = [](MainWindow&, int, int) { OnShiftLeftCommand(); };
    t[kCmdShiftRight] = [](MainWindow&, int, int) { OnShiftRightCommand(); };
    t[kCmdShiftUp] = [](MainWindow&, int, int) { OnShiftUpCommand(); };
    t[kCmdShiftDown] = [](MainWindow&, int, int) { OnShiftDownCommand(); };
    t[kCmdMoveBack] = [](MainWindow&, int, int) { OnMoveBackCommand(); };
    t[kCmdRedoMove] = [](MainWindow&, int, int) { OnRedoMoveCommand(); };
    t[kCmdUndoChange] = [](MainWindow&, int, int) { UndoProblemEdit(); };
    t[kCmdRedoChange] = [](MainWindow&, int, int) { RedoProblemEdit(); };
    t[kCmdProblemTypeDirectMate] = t[kCmdProblemTypeSelfmate] = [](MainWindow& w, int, int action) {
      w.SetProblemType(action);
    };
    t[kCmdRotateBoardView] = [](MainWindow& w, int, int) {
      ViewState().boardViewRotated = !ViewState().boardViewRotated;
      w.m_board->update();
    };
    t[kCmdClearTempRegister] = [](MainWindow& w, int, int) { w.ClearTemporaryRegister(); };
    t[kCmdReadTempRegister] = t[kCmdReadTempRegisterFrom] = [](MainWindow& w, int, int action) {
      w.ReadTemporaryRegister(action == kCmdReadTempRegisterFrom);
    };
    t[kCmdDisplayPositionId] = [](MainWindow& w, int, int) { w.ShowPositionId(); };
    for (int id : {kCmdPriorityHigh, kCmdPriorityAboveNormal, kCmdPriorityNormal, kCmdPriorityBelowNormal,
                   kCmdPriorityLow})
      t[id] = [](MainWindow&, int, int action) { SetPriorityCommand(action); };
    for (int id : {kCmdLanguagePolish, kCmdLanguageEnglish, kCmdLanguageUkrainian})
      t[id] = [](MainWindow& w, int, int action) { w.SwitchLanguage(action); };

    // Solving (152, 655 and 153, 675 fold into 140 and 141).
    t[kCmdSolve] = [](MainWindow& w, int, int) { w.StartSolvingCommand(false); };
    t[kCmdFindAllSolutions] = [](MainWindow& w, int, int) { w.StartSolvingCommand(true); };
    t[kCmdSelectHeuristicsSolve] = t[kCmdSelectHeuristicsAllSolutions] = [](MainWindow& w, int, int action) {
      SetAskForHeuristics(true);
      w.StartSolvingCommand(action == kCmdSelectHeuristicsAllSolutions);
    };
    t[kCmdSolveShowMainVariant] = [](MainWindow& w, int, int) {
      StartWholeVariant((QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) != 0, *w.m_presenter);
    };
    t[kCmdStopSolving] = [](MainWindow& w, int, int) {
      StopRegressionTest();
      w.m_presenter->ClearRegressionTestRequest();
      StopSolving(*w.m_presenter);
    };
    // Pause and resume belong to a running variant presentation first.
    t[kCmdPause] = [](MainWindow& w, int, int) {
      if (!PauseVariantPresentation()) PauseSolving(false, *w.m_presenter);
    };
    t[kCmdPauseOneThread] = [](MainWindow& w, int, int) { PauseSolving(true, *w.m_presenter); };
    t[kCmdResume] = [](MainWindow& w, int, int) {
      if (!ResumeVariantPresentation()) ResumeSolving(*w.m_presenter);
    };
    // Manual engine control: the move under analysis at the top level of every thread.
    t[kCmdSkipCurrentMove] = [](MainWindow& w, int, int) {
      ReorderMoveAnalysis(kReorderWholeStipulation, kReorderAllThreads, kReorderGoToNext, *w.m_presenter);
    };
    // The progress-line menu: the move of the entry it was opened on.
    t[kCmdBoardSkipToNextMove] = t[kCmdBoardSwapWithNextMove] = t[kCmdBoardMoveToLast] =
        [](MainWindow& w, int, int action) {
          if (!w.m_menuEntryValid) return;
          const uint8_t mode = action == kCmdBoardSkipToNextMove     ? kReorderGoToNext
                               : action == kCmdBoardSwapWithNextMove ? kReorderSwapWithNext
                                                                     : kReorderMoveToEnd;
          ReorderMoveAnalysis(w.m_menuEntryLevel, static_cast<uint16_t>(w.m_menuEntryThread), mode, *w.m_presenter);
        };
    t[kAccHeuristicCutDiagnostic] = [](MainWindow& w, int, int) { w.ShowHeuristicCutDiagnostic(); };
    t[kCmdRegressionTest] = [](MainWindow&, int, int) { RunRegressionTestCommand(false); };
    t[kCmdQuickRegressionTest] = [](MainWindow&, int, int) { RunRegressionTestCommand(true); };

    // Variants on the board.
    for (int id : {kCmdSaveMainVariant, kCmdSaveVariantAs, kCmdShowMainVariant, kCmdAnimateMainVariant,
                   kCmdShowVariant, kCmdAnimateVariant, kCmdStopVariantAnimation, kCmdRenameVariant,
                   kCmdRemoveVariant})
      t[id] = [](MainWindow& w, int command, int) { RunVariantCommand(command, *w.m_variantPlayer); };

    // The in-place fields and editors.
    for (int id : {kCmdSelectProblemNumber, kCmdSelectProblemFromList, kCmdAddTag, kCmdRemoveTag})
      t[id] = [](MainWindow& w, int command, int) { w.m_fields->RunCommand(command); };
    for (int id : {kCmdEditDescription, kCmdCommentLastMove})
      t[id] = [](MainWindow& w, int command, int) { w.m_editors->RunCommand(command); };
    t[kCmdEditMoveComment] = [](MainWindow& w, int command, int) { w.m_editors->RunCommand(command); };

    // Finding problems (630, 653 and 673 fold into 156, 158 and 157).
    for (int id : {kCmdFindProblem, kCmdFindPrevious, kCmdFindNext, kCmdFindSimilarPositions})
      t[id] = [](MainWindow& w, int, int action) { RunFindCommand(action, &w); };

    // The description-link menu.
    t[kCmdLinkOpenInBrowser] = [](MainWindow& w, int, int) {
      if (!w.m_menuLink.empty()) w.m_mouseHost->OpenLink(w.m_menuLink);
    };
    t[kCmdLinkCopyAddress] = [](MainWindow& w, int, int) {
      if (!w.m_menuLink.empty()) CopyTextToClipboard(w.m_menuLink);
    };

    // Dialogs and small utilities.
    t[kCmdOptions] = [](MainWindow& w, int, int) { w.ShowOptions(); };
    t[kCmdSortIndications] = [](MainWindow& w, int, int) { w.ShowSortIndications(); };
    t[kCmdSaveTempRegister] = t[kCmdSaveTempRegisterAs] = [](MainWindow& w, int, int action) {
      GuiSaveRegisterHost host(&w);
      RunSaveRegisterCommand(action, host);
    };
    t[kCmdAbout] = [](MainWindow& w, int, int) { ShowAboutWindow(&w); };
    t[kCmdCheckFensFromFile] = [](MainWindow& w, int, int) { RunCheckFenCodesCommand(&w, FenCheckFileChooser()); };
    t[kCmdThreads] = [](MainWindow&, int, int) { ShowThreadButtonHelp(); };
    t[kCmdToggleProgressArea] = [](MainWindow& w, int, int) { w.ResizeProgressArea(true); };
    for (int id : {kCmdIncreaseStipulation, kCmdDecreaseStipulation, kCmdIncreaseStipulationBy10,
                   kCmdDecreaseStipulationBy10})
      t[id] = [](MainWindow& w, int, int action) { OnChangeStipulationCommand(action, *w.m_mouseHost); };
    return t;
  }();
  return table;
}

void MainWindow::RunCommand(int command) {
  if (QThread::currentThread() != thread()) {
    // Only the window's thread touches the window.
    QPointer<MainWindow> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, command] {
          if (!self.isNull()) self->RunCommand(command);
        },
        Qt::QueuedConnection);
    return;
  }
  try {
    Dispatch(command);
  } catch (...) {
    ReportError(CurrentExceptionText());
  }
  RefreshUIState();
}

void MainWindow::Dispatch(int command) {
  if (command >= kCmdAffinityFirst && command <= kCmdAffinityLast) {
    ToggleProcessorAffinity(command - kCmdAffinityFirst);
    return;
  }
  if (command >= kCmdVariantBranchFirst && command <= kCmdVariantBranchLast) {
    RunVariantCommand(command, *m_variantPlayer);
    return;
  }
  const int action = CommandAction(command);
  // Leaving the problem closes the fields first (the selector included).
  if (action == kCmdNextProblem || action == kCmdPreviousProblem) m_fields->CloseAllFields();
  const auto& table = CommandTable();
  const auto entry = table.find(action);
  if (entry != table.end()) entry->second(*this, command, action);
}

std::string MainWindow::OperationFailedText(const std::string& message) {
  return std::string(Pick("Operacja nie powiodła się:\n", "Operation failed:\n", "Операція не вдалася:\n")) +
         message;
}

std::string MainWindow::ErrorCaptionText() { return Pick("Wystąpił błąd", "An error has occurred", "Сталася помилка"); }

void MainWindow::ReportError(const std::string& message) {
  try {
    const std::string text = OperationFailedText(message);
    if (m_errorReporter) {
      m_errorReporter(ErrorCaptionText(), text);
      return;
    }
    QMessageBox::warning(this, QString::fromStdString(ErrorCaptionText()), QString::fromStdString(text));
  } catch (...) {
    // Reporting must not throw out of a slot.
  }
}

int MainWindow::Ask(const std::string& caption, const std::string& text, bool withCancel) {
  if (m_answerer) return m_answerer(caption, text, withCancel);
  QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
  if (withCancel) buttons |= QMessageBox::Cancel;
  const auto answer =
      QMessageBox::question(this, QString::fromStdString(caption), QString::fromStdString(text), buttons);
  if (answer == QMessageBox::Yes) return kAnswerYes;
  if (answer == QMessageBox::No) return kAnswerNo;
  return withCancel ? kAnswerCancel : kAnswerNo;
}

void MainWindow::Inform(const std::string& text) {
  ShowUserMessage(TPromptKind::Information, Pick("Informacja", "Information", "Інформація"), text);
}

// The language takes effect at the refresh that follows every command.
// The language stays while a regression test runs (its log compares texts).
void MainWindow::SwitchLanguage(int command) {
  if (IsRegressionTestRunning()) return;
  LanguageId.store(LanguageOfCommand(command));
}

// Direct mate and selfmate keep the number of moves: a mate in n (2n - 1
// plies) becomes a selfmate in n (2n + 1 plies) and back. The played line is
// taken back first; a change of kind empties the problem's temporary register.
void MainWindow::SetProblemType(int command) {
  const TProblemCollection::TProblemPtr problem = CurrentProblem();
  if (problem == nullptr || problem->StartPosition() == nullptr) return;
  TChessboard* start = problem->StartPosition();
  TakeBackAllMoves(false, true);
  if (ViewState().shownBoard != start) SetAsCurrentPosition(start, false, true);
  const uint16_t plies = problem->m_shPlies.load();
  uint16_t newPlies = plies;
  if (command == kCmdProblemTypeDirectMate) {
    if (problem->m_nKind == PROBLEM_SELFMATE) {
      const uint16_t moves = static_cast<uint16_t>(plies >> 1);
      newPlies = static_cast<uint16_t>(moves * 2 - 1);
      if (problem->m_tempRegister) ClearRegister(problem->m_tempRegister.get(), 0, true);
    } else {
      newPlies = static_cast<uint16_t>(((plies + 1) >> 1) * 2 - 1);
    }
    SetProblemKind(*problem, PROBLEM_DIRECT_MATE);
  } else {
    if (problem->m_nKind == PROBLEM_DIRECT_MATE) {
      newPlies = static_cast<uint16_t>(((plies + 1) >> 1) * 2 + 1);
      if (problem->m_tempRegister) ClearRegister(problem->m_tempRegister.get(), 0, true);
    } else {
      newPlies = static_cast<uint16_t>((plies & ~1u) + 1);
    }
    SetProblemKind(*problem, PROBLEM_SELFMATE);
  }
  problem->m_shPlies = newPlies;
  problem->m_shSearchPlies = newPlies;
  start->m_shLinePlies = newPlies;
  start->m_shPliesLeft = newPlies;
  m_board->update();
}

// The mask the menu shows with the processor's bit inverted becomes the
// affinity of every thread; the refresh that follows shows what is in force.
void MainWindow::ToggleProcessorAffinity(int processor) {
  uint64_t shown = 0;
  for (int bit = 0; bit < 64; ++bit) {
    const auto it = m_uiState.checked.find(kCmdAffinityFirst + bit);
    if (it != m_uiState.checked.end() && it->second) shown |= uint64_t{1} << bit;
  }
  ::ToggleProcessorAffinity(processor, shown);
}

void MainWindow::ShowPositionId() {
  const TChessboard* board = ViewState().shownBoard;
  if (board == nullptr) return;
  TChessboardId id;
  BuildChessboardId(&id, board->m_aBoard);
  const std::string identifier = ToAlphanum6(id);
  const std::string fileName = identifier + "." + GetCaseSignature(identifier);
  std::string text = " Id: " + identifier +
                     (LanguageId.load() == 0 ? "\n Id (jako unikalna nazwa pliku): " : "\n Id (as a unique file name): ") +
                     fileName;
  // No progress line is peeked from here: the FEN of the shown board follows.
  text += "\n FEN code: " + GetFENString(const_cast<TChessboard*>(board), true);
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
  Inform(text);
}

void MainWindow::ClearTemporaryRegister() {
  const TProblemCollection::TProblemPtr problem = CurrentProblem();
  if (problem == nullptr) return;
  if (IsSolveRunning(problem->m_nId, false)) {
    const TPromptAnswer answer = AskUser(
        TPromptKind::Question, Pick("Pytanie", "Question", "Питання"),
        Pick("Trwa analiza. Czy na pewno usunąć dane tymczasowe z pamięci?",
             "Analysis pending. Are you sure you want to delete temporary data from memory?",
             "Триває аналіз. Ви впевнені, що хочете видалити тимчасові дані з пам'яті?"),
        TPromptAnswer::Cancel);
    if (answer != TPromptAnswer::Ok && answer != TPromptAnswer::Yes) return;
  }
  if (problem->m_tempRegister) ClearRegister(problem->m_tempRegister.get(), 0, false);
}

// Reads a saved temporary register into the current problem's register:
// the file of its start position, or one the user picks. Refused while the
// problem is solved.
void MainWindow::ReadTemporaryRegister(bool chooseFile) {
  const TProblemCollection::TProblemPtr problem = CurrentProblem();
  if (problem == nullptr || problem->StartPosition() == nullptr || !problem->m_tempRegister) return;
  if (IsSolveRunning(problem->m_nId, false)) {
    Inform(Pick("Trwa analiza.", "Analysis is pending.", "Триває аналіз."));
    return;
  }
  std::string path;
  if (chooseFile) {
    path = ::ShowOpenFileDialog(this, "tmpReg");
    if (path.empty()) return;
  } else {
    path = SavedTemporaryRegisterPath(problem->StartPosition()).string();
  }
  if (!std::ifstream(path, std::ios::binary).is_open()) {
    Inform(std::string("Error reading file ") + path);
    return;
  }
  const bool ok = LoadTemporaryRegisterFile(problem->m_tempRegister.get(), path,
                                            problem->StartPosition()->m_shPliesLeft,
                                            RegisterSettings().LogToFileTmpRegLoad.load() != 0);
  const std::string text =
      RegisterReadReportText(path, ok, RegisterSettings().ClearRegisterOnStartSolving.load() != 0);
  ShowUserMessage(ok ? TPromptKind::Information : TPromptKind::Warning, Pick("Informacja", "Information", "Інформація"),
                  text);
}

TUIStateInput MainWindow::GatherUIState() const {
  TUIStateInput in;
  in.uiReady = m_uiReady;
  in.languageId = LanguageId.load();
  in.priorityCommand = PriorityCommandInForce();
  in.affinityMask = AffinityMaskInForce();
  const TViewState& view = ViewState();
  const TChessboard* shown = view.shownBoard;
  const TProblemCollection::TProblemPtr problem = CurrentProblem();
  in.hasPosition = shown != nullptr;
  if (shown != nullptr) {
    in.pliesLeft = shown->m_shPliesLeft;
    in.linePlies = shown->m_shLinePlies;
  }
  in.currentProblemSolving = IsCurrentProblemSolving();
  in.variantPresentationState = ::VariantPresentationState().load();
  const bool presenting =
      view.variantPresentations.load() > 0 || (m_variantPlayer != nullptr && m_variantPlayer->IsPresenting());
  if (in.variantPresentationState == kPresentationIdle && presenting) in.variantPresentationState = kPresentationPlaying;
  in.wholeVariantMode = WholeVariantMode().load();
  in.regressionTestRequested = IsRegressionTestRunning();
  if (m_presenter != nullptr) in.peekedThread = m_presenter->PeekedThread();
  in.historyIndex = view.historyIndex;
  in.historySize = static_cast<int32_t>(view.history.size());
  in.lastSearchFoundProblems = !view.foundProblems.empty();
  in.undoStackEmpty = UndoSnapshotCount() == 0;
  in.redoStackEmpty = RedoSnapshotCount() == 0;
  if (problem != nullptr) {
    in.atStartPosition = shown == nullptr || shown == problem->StartPosition();
    in.problemKind = problem->m_nKind;
    in.solveControlState = problem->m_nSolveState.load();
    in.solveControlTarget = problem->m_nSolveStateThreadId.load();
    in.solveThreadCount = problem->m_nRootThreads.load();
    in.canUndoWhileSolving = CanUndoWhileSolving(problem.get());
    in.canRedoWhileSolving = CanRedoWhileSolving(problem.get());
    in.redoListEmpty = GetRedoList(problem->m_nId).empty();
    in.problemChanged = IsCurrentProblemChanged();
    const TProblemCollection::TProblemMap problems = OpenCollection().Problems();
    in.firstProblemOfCollection = problems.empty() || problems.begin()->first == problem->m_nId;
    in.hasVariant = !problem->m_mapVariants.empty();
    in.hasMainVariant = problem->m_mapVariants.count(MainVariantName(in.languageId)) != 0;
    in.tags = problem->m_setTags;
  }
  return in;
}

void MainWindow::RefreshUIState() {
  if (QThread::currentThread() != thread()) {
    // Only the window's thread touches the menus.
    QPointer<MainWindow> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
          if (!self.isNull()) self->RefreshUIState();
        },
        Qt::QueuedConnection);
    return;
  }
  try {
    RefreshUIStateOrThrow();
  } catch (...) {
    ReportError(CurrentExceptionText());
  }
}

void MainWindow::RefreshUIStateOrThrow() {
  if (!m_uiReady) return;
  TViewState& view = ViewState();
  TLanguageSwitchTargets targets;
  targets.m_pCollection = &OpenCollection();
  targets.m_nCurrentProblemId = view.currentId;
  targets.m_pSavedStateVariants = &view.saved.variants;
  targets.m_pShownTags = &view.saved.tags;
  targets.m_pKnownTags = &view.knownTags;
  targets.m_fnStoreLanguageId = [](int language) {
    SaveOptionValue(GetOptionsFilePath(), "LanguageId", std::to_string(language));
  };
  TWindowMenus menus;
  menus.bar = menuBar();
  menus.descriptionLink = m_linkMenu;
  menus.variant = m_variantMenu;
  menus.moveComment = m_commentMenu;
  const bool manualEngineControl = ProblemSettings().EnableManualEngineControl.load();
  ApplyUILanguage(m_LanguageState, LanguageId.load(), targets, menus, manualEngineControl);

  m_uiState = ComputeUIState(GatherUIState());
  // Skipping the analysed move is there only with manual engine control on.
  if (!manualEngineControl) m_uiState.enabled[kCmdSkipCurrentMove] = false;
  for (const auto& [command, enabled] : m_uiState.enabled)
    if (QAction* action = FindCommandAction(menuBar(), command)) action->setEnabled(enabled);
  if (m_editors != nullptr) {
    m_editors->ShowRemainingMovesCheckbox(m_uiState.showRemainingMovesCheck);
    if (QCheckBox* box = m_editors->RemainingMovesCheckbox())
      box->setToolTip(QString::fromUtf8(
          Pick("Zaznacz, aby wyświetlać pozostałą liczbę ruchów (zamiast numeracji porządkowej)",
               "Check this box to display remaining number of moves (instead of ordinal numbering)",
               "Позначте, щоб показувати кількість ходів, що залишилися (замість порядкової нумерації)")));
  }
  for (const auto& [command, checked] : m_uiState.checked) {
    if (QAction* action = FindCommandAction(menuBar(), command)) {
      if (checked && !action->isCheckable()) action->setCheckable(true);
      if (action->isCheckable()) action->setChecked(checked);
    }
  }
  m_board->update();
}

namespace {

// Handles the window's events until `done` holds or the time is over.
template <typename TDone>
void PumpEventsUntil(TDone done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < timeoutMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
}

}  // namespace

bool MainWindow::PrepareToClose() {
  if (m_closing) return false;
  m_closing = true;
  struct TReset {
    bool& flag;
    ~TReset() { flag = false; }
  } reset{m_closing};
  try {
    m_fields->CloseAllFields();
    m_editors->CloseDescriptionEditor(false);
    m_editors->CloseCommentEditor(false);
    if (PromptSaveProblemChanges(*m_fileHost, IsCurrentProblemSolving()) != 0) return false;
    if (!ConfirmQuitWhileSolving(*m_presenter)) return false;
    // The regression test ends at its next check; its thread waits for
    // work it posted here, so the events go on while it finishes.
    StopRegressionTest();
    VariantStopRequest().store(true);
    StopAllSolving();
    PumpEventsUntil([] { return !IsBackgroundWorkRunning() && RunningSolvingThreadCount() == 0; }, 30000);
    if (!IsBackgroundWorkRunning()) JoinRegressionThread();
    if (RunningSolvingThreadCount() == 0) JoinSolvingThreads();
  } catch (...) {
    ReportError(CurrentExceptionText());
  }
  return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (PrepareToClose()) {
    event->accept();
  } else {
    event->ignore();
  }
}

// Whether the keyboard focus is in an open in-place editor or field.
bool MainWindow::EditorHasFocus() const {
  if (m_editors == nullptr || m_fields == nullptr) return false;
  if (!m_editors->IsAnyEditorOpen() && !m_fields->IsTagFieldOpen() && !m_fields->IsProblemSelectorOpen())
    return false;
  for (QWidget* field : {static_cast<QWidget*>(m_editors->DescriptionEditor()),
                         static_cast<QWidget*>(m_editors->CommentEditor()),
                         static_cast<QWidget*>(m_editors->VariantNameField()),
                         static_cast<QWidget*>(m_fields->TagField()),
                         static_cast<QWidget*>(m_fields->ProblemSelector())})
    if (field != nullptr && FocusWithin(field)) return true;
  return false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  try {
    // While an editor has the focus the window's shortcuts leave its keys alone.
    if (event->type() == QEvent::ShortcutOverride && EditorHasFocus()) {
      event->accept();
      return false;
    }
    // The scaling warning comes once, after the first paint.
    if (watched == m_board && event->type() == QEvent::Paint && !m_scalingChecked && m_uiReady) {
      m_scalingChecked = true;
      QPointer<MainWindow> self(this);
      QTimer::singleShot(0, this, [self] {
        if (!self.isNull()) self->CheckScalingWarning();
      });
    }
    if (watched == m_board && event->type() == QEvent::ContextMenu) {
      const auto* menuEvent = static_cast<QContextMenuEvent*>(event);
      OnBoardRightButton(menuEvent->pos(), menuEvent->globalPos(), menuEvent->modifiers());
      return true;
    }
  } catch (...) {
    // Nothing leaves an event filter.
  }
  return QMainWindow::eventFilter(watched, event);
}

QMenu* MainWindow::ShowVariantBranchMenu(const QPoint& clientPoint, const QPoint& globalPos) {
  const auto problem = CurrentProblem();
  if (problem == nullptr || problem->m_mapVariants.empty()) return nullptr;
  const TMouseLayout layout = MouseLayout();
  const int ply = ProgressCellIndexAt(clientPoint.x(), clientPoint.y(), layout.movesRowHeight, layout.firstShownRow);
  std::vector<std::string> names;
  for (const TBranchIcon& icon : layout.branchIcons)
    if (icon.rect.Contains(clientPoint.x(), clientPoint.y())) names = icon.variants;
  if (names.empty() || ply < 0) return nullptr;
  const std::vector<TVariantMenuItem> items = BuildVariantBranchMenu(names, ply);
  if (items.empty()) return nullptr;
  std::vector<QString> texts;
  for (const TVariantMenuItem& item : items) texts.push_back(QString::fromStdString(item.text));
  if (m_branchMenu == nullptr) m_branchMenu = new QMenu(this);
  FillVariantBranchMenu(m_branchMenu, texts, [this](int command) { RunCommand(command); });
  m_branchMenu->popup(globalPos);
  return m_branchMenu;
}

// Flips the progress area (toggle) or fits an enlarged one to the current
// problem; the window and the board take the new height.
void MainWindow::ResizeProgressArea(bool toggle) {
  if (toggle)
    ::ToggleProgressArea(this, true);
  else
    ::RefitProgressArea(this);
  m_board->FitToProgressArea();
}

// The right button on the client area: the first case that matches acts.
void MainWindow::OnBoardRightButton(const QPoint& point, const QPoint& globalPos, Qt::KeyboardModifiers modifiers) {
  if (m_mouseHost->IsMoveAnimating() || m_presenter->IsAnimating()) return;
  // A move of the progress line: the menu of manual engine control.
  if (ShowProgressLineMenu(point, globalPos) != nullptr) return;
  const int x = point.x(), y = point.y();
  const TMouseLayout layout = MouseLayout();
  TViewState& view = ViewState();
  const auto problem = CurrentProblem();
  const bool solving = IsCurrentProblemSolving();
  const bool ctrl = (modifiers & Qt::ControlModifier) != 0;
  // The problem number: the list of problems with their descriptions.
  if (m_board->ProblemNumberRect().contains(point)) {
    m_fields->ShowProblemSelector(true);
    return;
  }
  // The start/stop button pauses what runs, or finds all solutions.
  if (IsOnStartStopButton(x, y)) {
    if (m_rightPauseRunning) return;
    m_rightPauseRunning = true;
    struct TReset {
      bool& flag;
      ~TReset() { flag = false; }
    } reset{m_rightPauseRunning};
    if (solving || ::VariantPresentationState().load() != kPresentationIdle || WholeVariantMode().load() != 0) {
      if (!solving && PauseVariantPresentation()) {
        RefreshUIState();
        return;
      }
      RunGuarded([&] { PauseSolving(ctrl && m_presenter->PeekedThread() != -1, *m_presenter); });
      return;
    }
    if (ctrl) SetAskForHeuristics(true);
    StartSolvingCommand(true);
    return;
  }
  if (problem == nullptr) return;
  TChessboard* start = problem->StartPosition();
  // A man of the position being set is taken off the board.
  const uint8_t square = BoardSquareAt(x, y, view.boardViewRotated);
  if (square != kNoSquare) {
    if (view.positionSettingMode && !solving && view.shownBoard == start && start->m_aBoard[square] != 0) {
      RunGuarded([&] {
        PushUndoState(start, true);
        start->m_aBoard[square] = 0;
        ShowPositionStatus(start);
      });
      m_board->update();
    }
    return;
  }
  // Up to ten moves back or ten redone.
  if (layout.moveBack.Contains(x, y) && !solving) {
    int made = 1;
    for (const TChessboard* board = view.shownBoard; board != nullptr && board != start; board = board->m_pParent)
      ++made;
    const int n = std::min(made, 10);
    RunGuarded([&] {
      for (int i = 1; i <= 10; ++i) TakeBackMove(true, i < n);
    });
    return;
  }
  if (layout.redoMove.Contains(x, y) && !solving) {
    const int n = std::min<int>(static_cast<int>(GetRedoList(problem->m_nId).size()), 10);
    RunGuarded([&] {
      for (int i = 1; i <= 10 && !GetRedoList(problem->m_nId).empty(); ++i) RedoMove(i < n);
    });
    return;
  }
  // The stipulation arrows change it by ten moves.
  if (layout.stipulation.Contains(x, y)) {
    if (!solving && view.positionSettingMode) {
      const int step = y <= (layout.stipulation.bottom - layout.stipulation.top) / 2 ? 10 : -10;
      RunGuarded([&] { ChangeStipulation(step, *m_mouseHost); });
    }
    return;
  }
  if (layout.addTag.Contains(x, y)) {
    m_fields->ShowTagField(true);
    return;
  }
  if (ShowDescriptionLinkMenu(point, globalPos) != nullptr) return;
  if (ShowVariantBranchMenu(point, globalPos) != nullptr) return;
  // A move of the moves list: the comment of its variant move.
  const int cell = ProgressCellIndexAt(x, y, layout.movesRowHeight, layout.firstShownRow);
  if (cell >= 0 && !solving && !MouseInputState().detailsView) {
    ShowMoveCommentMenu(cell, globalPos);
    return;
  }
  if (layout.markMainVariant.Contains(x, y)) ShowVariantMenu(globalPos);
}

void MainWindow::ShowMoveCommentMenu(int ply, const QPoint& globalPos) {
  const auto problem = CurrentProblem();
  const TChessboard* shown = ViewState().shownBoard;
  if (problem == nullptr || shown == nullptr) return;
  // The moves listed: those played and those waiting to be redone.
  int listed = 0;
  for (const TChessboard* board = shown; board != nullptr && board != problem->StartPosition();
       board = board->m_pParent)
    ++listed;
  listed += static_cast<int>(GetRedoList(problem->m_nId).size());
  if (ply >= listed) return;
  const auto variantLength = [&problem](const std::string& name) {
    const auto it = problem->m_mapVariants.find(name);
    return it == problem->m_mapVariants.end() ? 0 : static_cast<int>(it->second.moves.size());
  };
  const std::string mainName = MainVariantName(LanguageId.load());
  const std::string followed = ::FollowedVariantName();
  std::string name;
  if (ply < variantLength(mainName))
    name = mainName;
  else if (ply < variantLength(followed))
    name = followed;
  if (name.empty()) {
    ShowUserMessage(TPromptKind::Information, Pick("Informacja", "Information", "Інформація"),
                    CommentsOutsideVariantsText());
    return;
  }
  m_editors->SetSelectedVariantMove(TVariantMoveRef{name, static_cast<size_t>(ply)});
  if (m_commentMenu == nullptr) {
    m_commentMenu = new QMenu(this);
    BuildPopupMenu(m_commentMenu, kMenuMoveComment, LanguageId.load(), [this](int command) { RunCommand(command); });
  }
  m_commentMenu->popup(globalPos);
}

void MainWindow::ShowVariantMenu(const QPoint& globalPos) {
  const auto problem = CurrentProblem();
  if (problem == nullptr) return;
  if (m_variantMenu == nullptr) {
    m_variantMenu = new QMenu(this);
    BuildPopupMenu(m_variantMenu, kMenuVariant, LanguageId.load(), [this](int command) { RunCommand(command); });
  }
  const TViewState& view = ViewState();
  const bool presenting = ::VariantPresentationState().load() != kPresentationIdle ||
                          (m_variantPlayer != nullptr && m_variantPlayer->IsPresenting());
  const bool hasMain = problem->m_mapVariants.count(MainVariantName(LanguageId.load())) != 0;
  const bool hasVariants = !problem->m_mapVariants.empty();
  // Rename needs the followed variant to reach beyond the main variant's part of the moves made.
  bool renameable = false;
  if (hasVariants && !presenting) {
    const auto followed = problem->m_mapVariants.find(::FollowedVariantName());
    int made = 0;
    for (const TChessboard* board = view.shownBoard; board != nullptr && board != problem->StartPosition();
         board = board->m_pParent)
      ++made;
    const auto main = problem->m_mapVariants.find(MainVariantName(LanguageId.load()));
    const int mainPart = main == problem->m_mapVariants.end()
                             ? 0
                             : std::min(made, static_cast<int>(main->second.moves.size()));
    renameable = followed != problem->m_mapVariants.end() && static_cast<int>(followed->second.moves.size()) > mainPart;
  }
  const std::map<int, bool> enabled = {
      {kCmdSaveMainVariant, view.shownBoard != problem->StartPosition() && !presenting},
      {kCmdSaveVariantAs, view.shownBoard != problem->StartPosition() && !presenting},
      {kCmdShowMainVariant, hasMain && !presenting},
      {kCmdAnimateMainVariant, hasMain && !presenting},
      {kCmdStopVariantAnimation, presenting},
      {kCmdShowVariant, hasVariants && !presenting},
      {kCmdAnimateVariant, hasVariants && !presenting},
      {kCmdRemoveVariant, hasVariants && !presenting},
      {kCmdRenameVariant, renameable}};
  for (const auto& [command, on] : enabled)
    if (QAction* action = FindMenuCommandAction(m_variantMenu, command)) action->setEnabled(on);
  m_variantMenu->popup(globalPos);
}

// Runs a step of the right-button handler; a failure is reported.
template <typename TStep>
void MainWindow::RunGuarded(TStep step) {
  try {
    step();
  } catch (...) {
    ReportError(CurrentExceptionText());
  }
  RefreshUIState();
}

QMenu* MainWindow::ShowDescriptionLinkMenu(const QPoint& clientPoint, const QPoint& globalPos) {
  std::string address;
  for (const TDescriptionLink& link : MouseLayout().links)
    if (link.rect.Contains(clientPoint.x(), clientPoint.y())) address = link.address;
  if (address.empty()) return nullptr;
  m_menuLink = address;
  if (m_linkMenu == nullptr) {
    m_linkMenu = new QMenu(this);
    BuildPopupMenu(m_linkMenu, kMenuDescriptionLink, LanguageId.load(), [this](int command) { RunCommand(command); });
  }
  m_linkMenu->popup(globalPos);
  return m_linkMenu;
}

void MainWindow::StartSolvingCommand(bool allSolutions) {
  try {
    StartSolving(allSolutions, *m_presenter);
  } catch (const SolverError& error) {
    ReportError(error.Message());
  } catch (const std::exception& error) {
    ReportError(error.what());
  }
  RefreshUIState();
}

void MainWindow::ShowOptions() {
  TOptionsApplyHooks hooks;
  QPointer<MainWindow> self(this);
  hooks.updateManualEngineControlMenus = [self](bool enabled) {
    if (self.isNull()) return;
    SetManualEngineControlItems(self->menuBar(), self->m_progressMenu, enabled, LanguageId.load());
    self->RefreshUIState();
  };
  if (ShowOptionsDialog(this, hooks)) RefreshUIState();
}

void MainWindow::ShowSortIndications() {
  if (ShowSortIndicationsDialog(this, ViewState().shownBoard)) {
    m_board->update();
    RefreshUIState();
  }
}

// ---- the progress-line menu ----

bool MainWindow::ProgressEntryReorderable(bool manualEngineControl, int pliesMade, int fixedLevels) {
  if (!manualEngineControl || pliesMade == 1) return false;
  return !(fixedLevels != 0 && (pliesMade & 1) != 0 && pliesMade <= 2 * fixedLevels + 1);
}

QMenu* MainWindow::ShowProgressLineMenu(const QPoint& clientPoint, const QPoint& globalPos) {
  if (m_progressPanel == nullptr || !m_progressPanel->isVisible() ||
      !m_progressPanel->geometry().contains(clientPoint))
    return nullptr;
  const std::optional<ProgressLineMove> entry =
      m_progressPanel->EntryAt(clientPoint - m_progressPanel->geometry().topLeft());
  if (!entry.has_value()) return nullptr;
  m_menuEntryLevel = entry->m_shPliesBefore;
  m_menuEntryThread = entry->m_nThreadId;
  m_menuEntryValid = true;
  if (m_progressMenu == nullptr) {
    m_progressMenu = new QMenu(this);
    BuildPopupMenu(m_progressMenu, kMenuBoard, LanguageId.load(), [this](int command) { RunCommand(command); });
  } else {
    ApplyPopupMenuLanguage(m_progressMenu, kMenuBoard, LanguageId.load());
  }
  // The reorder items follow manual engine control; 256 and 257 also the entry.
  const bool manual = ProblemSettings().EnableManualEngineControl.load();
  SetManualEngineControlItems(nullptr, m_progressMenu, manual, LanguageId.load());
  // The threads split the first moves of the multithreaded levels among them.
  int fixedLevels = 0;
  if (const auto problem = CurrentProblem();
      problem != nullptr && (problem->m_nSolveMode.load() & SOLVE_MODE_MULTITHREADED_ROOT) != 0)
    fixedLevels = problem->m_nMultithreadingLevels.load();
  const bool reorderable = ProgressEntryReorderable(manual, entry->m_shPliesMade, fixedLevels);
  for (int command : {kCmdBoardSwapWithNextMove, kCmdBoardMoveToLast})
    if (QAction* action = FindMenuCommandAction(m_progressMenu, command)) action->setEnabled(reorderable);
  m_progressMenu->popup(globalPos);
  return m_progressMenu;
}

// ---- the display-scaling warning ----

namespace {

std::function<bool()>& ScalingReading() {
  static std::function<bool()> reading;
  return reading;
}

}  // namespace

void MainWindow::SetScalingReading(std::function<bool()> reading) { ScalingReading() = std::move(reading); }

bool MainWindow::DisplayScalingDetected() {
  if (ScalingReading()) return ScalingReading()();
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return false;
  return screen->devicePixelRatio() != 1.0 || qRound(screen->logicalDotsPerInch()) != 96;
}

std::string MainWindow::ScalingWarningText() {
  return Pick(
      "Wygląda na to, że włączone jest niestandardowe skalowanie ekranu (jest to niestandardowe powiększenie "
      "wyświetlanych elementów na stosunkowo małych monitorach o wysokiej rozdzielczości, aby były lepiej "
      "widoczne).\n\nNiestandardowe skalowanie może czasami powodować problemy z wyświetlaniem w tym programie. "
      "Jeśli wystąpią takie problemy, zaleca się przełączenie na standardowe skalowanie lub wyłączenie skalowania "
      "(zmniejszenie do 100%) w ustawieniach ekranu.\n\nWybierz 'Nie', aby ten komunikat nie był więcej "
      "wyświetlany.",
      "It looks like non-standard display scaling is on (it is a non-standard enlargement of displayed elements on "
      "relatively small monitors with high resolution to make them more visible).\n\nNon-standard scaling can "
      "occasionally cause display problems in this program. If you experience such problems, it is recommended to "
      "switch to standard scaling or set scaling off (reduce to 100%) in display settings.\n\nSelect 'No' to "
      "prevent displaying this message again.",
      "Схоже, що увімкнено нестандартне масштабування екрана (це нестандартне збільшення елементів, що "
      "відображаються, на відносно малих моніторах з високою роздільною здатністю, щоб зробити їх помітнішими)."
      "\n\nНестандартне масштабування іноді може спричиняти проблеми з відображенням у цій програмі. Якщо у вас "
      "виникають такі проблеми, рекомендується перейти на стандартне масштабування або вимкнути масштабування "
      "(зменшити до 100%) у налаштуваннях екрана.\n\nВиберіть 'Ні', щоб це повідомлення більше не "
      "відображалося.");
}

void MainWindow::CheckScalingWarning() {
  try {
    if (m_scalingWarningShown || ProblemSettings().ScalingWarningDismissed.load()) return;
    if (!DisplayScalingDetected()) return;
    m_scalingWarningShown = true;
    const TPromptAnswer answer = AskUser(TPromptKind::Question, Pick("Informacja", "Information", "Інформація"),
                                         ScalingWarningText(), TPromptAnswer::Yes);
    if (answer == TPromptAnswer::No) {
      ProblemSettings().ScalingWarningDismissed.store(true);
      SaveOptionValue(GetOptionsFilePath(), "ScalingWarningDismissed", "1");
    }
  } catch (...) {
    ReportError(CurrentExceptionText());
  }
}

// ---- the heuristic-cut diagnostic ----

void MainWindow::ShowHeuristicCutDiagnostic() {
  TChessboard* board = ViewState().shownBoard;
  if (board == nullptr) return;
  const std::string text = GetHeuristicsText(board);
  bool doubtful = false;
  if ((board->m_shPliesLeft & 1) != 0) {
    doubtful = CheckHeuristicCut(board, nullptr) != 0;  // White to move
  } else if (board->m_pParent != nullptr) {
    doubtful = IsCutAfterWhiteMove(board).m_bCut;  // Black to move, after White's move
  }
  ShowUserMessage(TPromptKind::Information, "IsMateDoubtful", text + " " + (doubtful ? "Doubtful" : "No"));
}
