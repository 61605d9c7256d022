#include "app/gui/main_window.h"

#include <QAction>
#include <QCloseEvent>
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
#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <optional>
#include <set>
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
#include "platform/solver_error.h"
#include "problems/collection.h"
#include "problems/fen.h"
#include "problems/options_file.h"
#include "problems/problem.h"
#include "storage/registers/shell_services_standin.h"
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
#include "app/gui/clipboard_commands.h"
#include "app/gui/progress_panel.h"

namespace {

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

// The ids of every thread of the process (Linux keeps the niceness per thread).
std::vector<pid_t> ProcessThreadIds() {
  std::vector<pid_t> ids;
  const QStringList entries = QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    bool ok = false;
    const int id = entry.toInt(&ok);
    if (ok) ids.push_back(static_cast<pid_t>(id));
  }
  return ids;
}

uint64_t ProcessAffinityMask() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return 0;
  uint64_t mask = 0;
  for (int cpu = 0; cpu < 64 && cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &set)) mask |= uint64_t{1} << cpu;
  return mask;
}

}  // namespace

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
  void PlayMainVariant() override {}  // variants on the board are not shown yet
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
};

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle("Problemy Szachowe");
  m_board = new BoardView(this);
  setCentralWidget(m_board);
  BuildMainMenu(menuBar(), LanguageId.load(), [this](int command) { RunCommand(command); });
  SetAffinityItems(menuBar(), QThread::idealThreadCount());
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
  InstallProgressPanel(m_board);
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
  SetNavigationHooks(std::move(hooks));

  // The client area is the drawn board view; the menu bar comes above it.
  setMaximumSize(652, 651 + menuBar()->sizeHint().height());
  resize(BoardView::kClientWidth, BoardView::kClientHeight + menuBar()->sizeHint().height());
  m_uiReady = true;
  RefreshUIState();
}

MainWindow::~MainWindow() {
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
  switch (CommandAction(command)) {
    case kCmdOpenDefaultFile:
    case kCmdOpenSampleFile:
    case kCmdOpenFile:
    case kCmdSaveChanges:
    case kCmdSaveAs:
    case kCmdNewFile:
    case kCmdAppendProblems:
    case kCmdRemoveProblemsInFile:
    case kCmdAppendTagsFromFile:
    case kCmdMoveBack:
    case kCmdRedoMove:
    case kCmdTogglePositionSetting:
    case kCmdSwapColours:
    case kCmdRotate90:
    case kCmdShiftLeft:
    case kCmdShiftRight:
    case kCmdShiftUp:
    case kCmdShiftDown:
    case kCmdCopyFullFen:
    case kCmdCopyFen:
    case kCmdCopy:
    case kCmdCopyWithoutVariants:
    case kCmdCopyWithoutVariantsOrTags:
    case kCmdBoardCopyPosition:
    case kCmdBoardCopyFen:
    case kCmdBoardNewInstance:
    case kCmdPaste:
    case kCmdPasteMirror:
    case kCmdCopyMovesFull:
    case kCmdCopyMovesShort:
    case kCmdCopyVariantsFull:
    case kCmdCopyVariantsShort:
    case kCmdOpenManual:
    case kCmdOpenReadme:
    case kCmdTrayShowProgram:
    case kCmdTrayCloseProgram:
    case kCmdNoAction127:
    case kAccCtrlP:
    case kCmdProblemTypeHelpmate:
    case kCmdExit:
    case kCmdNextProblem:
    case kCmdPreviousProblem:
    case kCmdFirstProblem:
    case kCmdLastProblem:
    case kCmdHistoryBack:
    case kCmdHistoryForward:
    case kCmdNewProblem:
    case kCmdNewPlayedLineProblem:
    case kCmdUndoChange:
    case kCmdRedoChange:
    case kCmdProblemTypeDirectMate:
    case kCmdProblemTypeSelfmate:
    case kCmdRotateBoardView:
    case kCmdClearTempRegister:
    case kCmdReadTempRegister:
    case kCmdReadTempRegisterFrom:
    case kCmdDisplayPositionId:
    case kCmdPriorityHigh:
    case kCmdPriorityAboveNormal:
    case kCmdPriorityNormal:
    case kCmdPriorityBelowNormal:
    case kCmdPriorityLow:
    case kCmdLanguagePolish:
    case kCmdLanguageEnglish:
    case kCmdLanguageUkrainian:
      return true;
    default:
      return false;
  }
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
  } catch (const SolverError& error) {
    ReportError(error.Message());
  } catch (const std::exception& error) {
    ReportError(error.what());
  } catch (...) {
    ReportError(std::string());
  }
  RefreshUIState();
}

void MainWindow::Dispatch(int command) {
  if (command >= kCmdAffinityFirst && command <= kCmdAffinityLast) {
    ToggleProcessorAffinity(command - kCmdAffinityFirst);
    return;
  }
  const int action = CommandAction(command);
  switch (action) {
    case kCmdOpenDefaultFile:
    case kCmdOpenSampleFile:
    case kCmdOpenFile:
    case kCmdSaveChanges:
    case kCmdSaveAs:
    case kCmdNewFile:
    case kCmdAppendProblems:
    case kCmdRemoveProblemsInFile:
    case kCmdAppendTagsFromFile:
      RunFileCommand(action, *m_fileHost);
      m_collectionWatch->Rearm();  // the open file may have changed
      return;
    default:
      break;
  }
  // The clipboard's entries take the accelerator numbers (610, 620) too;
  // 120 and 121 went to the File commands above when those exist.
  if (RunClipboardCommand(command)) return;
  switch (action) {
    case kCmdNextProblem:
      GoToProblem(+1, false, true, true);
      break;
    case kCmdPreviousProblem:
      GoToProblem(-1, false, true, true);
      break;
    case kCmdFirstProblem:
      GoToFirstProblem();
      break;
    case kCmdLastProblem:
      GoToLastProblem();
      break;
    case kCmdHistoryBack:
      GoBackInHistory();
      break;
    case kCmdHistoryForward:
      GoForwardInHistory();
      break;
    case kCmdNewProblem:
      CreateNewProblem();
      break;
    case kCmdNewPlayedLineProblem:
      CreateGameProblem();
      break;
    case kCmdExit:
    case kCmdTrayCloseProgram:
      close();
      break;
    case kCmdTrayShowProgram:
      showNormal();
      raise();
      activateWindow();
      break;
    case kCmdTogglePositionSetting:
      OnTogglePositionSettingCommand();
      break;
    case kCmdSwapColours:
      OnSwapColoursCommand();
      break;
    case kCmdRotate90:
      OnRotate90Command();
      break;
    case kCmdShiftLeft:
      OnShiftLeftCommand();
      break;
    case kCmdShiftRight:
      OnShiftRightCommand();
      break;
    case kCmdShiftUp:
      OnShiftUpCommand();
      break;
    case kCmdShiftDown:
      OnShiftDownCommand();
      break;
    case kCmdMoveBack:
      OnMoveBackCommand();
      break;
    case kCmdRedoMove:
      OnRedoMoveCommand();
      break;
    case kCmdUndoChange:
      UndoProblemEdit();
      break;
    case kCmdRedoChange:
      RedoProblemEdit();
      break;
    case kCmdProblemTypeDirectMate:
    case kCmdProblemTypeSelfmate:
      SetProblemType(action);
      break;
    case kCmdRotateBoardView:
      ViewState().boardViewRotated = !ViewState().boardViewRotated;
      m_board->update();
      break;
    case kCmdClearTempRegister:
      ClearTemporaryRegister();
      break;
    case kCmdReadTempRegister:
    case kCmdReadTempRegisterFrom:
      ReadTemporaryRegister(action == kCmdReadTempRegisterFrom);
      break;
    case kCmdDisplayPositionId:
      ShowPositionId();
      break;
    case kCmdPriorityHigh:
    case kCmdPriorityAboveNormal:
    case kCmdPriorityNormal:
    case kCmdPriorityBelowNormal:
    case kCmdPriorityLow:
      SetPriority(action);
      break;
    case kCmdLanguagePolish:
    case kCmdLanguageEnglish:
    case kCmdLanguageUkrainian:
      SwitchLanguage(action);
      break;
    default:
      // 127, 197 and Ctrl+P have no action; the commands whose services are
      // not built yet do nothing either.
      break;
  }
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
void MainWindow::SwitchLanguage(int command) { LanguageId.store(LanguageOfCommand(command)); }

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

// Linux keeps the niceness per thread: every thread of the process gets the
// new value, and the threads started later inherit it. A raise the user may
// not make fails with a message; the menu then shows the priority in force.
void MainWindow::SetPriority(int command) {
  const int nice = NiceOfPriorityCommand(command);
  if (nice == -1000) return;
  std::string failure;
  for (pid_t id : ProcessThreadIds()) {
    errno = 0;
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(id), nice) != 0 && failure.empty())
      failure = std::strerror(errno);
  }
  if (!failure.empty())
    throw SolverError(std::string(Pick("Nie można zmienić priorytetu: ", "The priority could not be changed: ",
                                       "Не вдалося змінити пріоритет: ")) +
                      failure);
}

// The mask the menu showed, with the processor's bit inverted, becomes the
// affinity of every thread of the process (Linux keeps it per thread; the
// threads started later inherit it from the window's thread).
void MainWindow::ToggleProcessorAffinity(int processor) {
  uint64_t shown = 0;
  for (int bit = 0; bit < 64; ++bit) {
    const auto it = m_uiState.checked.find(kCmdAffinityFirst + bit);
    if (it != m_uiState.checked.end() && it->second) shown |= uint64_t{1} << bit;
  }
  const uint64_t current = ProcessAffinityMask();
  if (current == 0) return;  // the mask cannot be read
  const std::optional<uint64_t> wanted = ToggledAffinityMask(shown, current, processor);
  if (!wanted) {
    Inform(AffinityChangedOutsideText());
    return;
  }
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu = 0; cpu < 64; ++cpu)
    if ((*wanted >> cpu) & 1u) CPU_SET(cpu, &set);
  std::string failure;
  for (pid_t id : ProcessThreadIds()) {
    if (sched_setaffinity(id, sizeof(set), &set) != 0 && failure.empty()) failure = std::strerror(errno);
  }
  if (!failure.empty())
    throw SolverError(std::string(Pick("Nie można zmienić przydziału procesorów: ",
                                       "The processor affinity could not be changed: ",
                                       "Не вдалося змінити прив'язку до процесорів: ")) +
                      failure);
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
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, 0);
  in.priorityCommand = PriorityCommandOfNice(errno == 0 ? nice : 0);
  in.affinityMask = ProcessAffinityMask();
  const TViewState& view = ViewState();
  const TChessboard* shown = view.shownBoard;
  const TProblemCollection::TProblemPtr problem = CurrentProblem();
  in.hasPosition = shown != nullptr;
  if (shown != nullptr) {
    in.pliesLeft = shown->m_shPliesLeft;
    in.linePlies = shown->m_shLinePlies;
  }
  in.currentProblemSolving = IsCurrentProblemSolving();
  in.variantPresentationState = view.variantPresentations.load() > 0 ? 1 : 0;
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
  } catch (const SolverError& error) {
    ReportError(error.Message());
  } catch (const std::exception& error) {
    ReportError(error.what());
  } catch (...) {
    ReportError(std::string());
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
  ApplyUILanguage(m_LanguageState, LanguageId.load(), targets, menus, false);

  m_uiState = ComputeUIState(GatherUIState());
  for (const auto& [command, enabled] : m_uiState.enabled)
    if (QAction* action = FindCommandAction(menuBar(), command)) action->setEnabled(enabled);
  for (const auto& [command, checked] : m_uiState.checked) {
    if (QAction* action = FindCommandAction(menuBar(), command)) {
      if (checked && !action->isCheckable()) action->setCheckable(true);
      if (action->isCheckable()) action->setChecked(checked);
    }
  }
  m_board->update();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Asking to save changes and stopping running solves belong to the file
  // and solve commands; with none of them here the window closes.
  event->accept();
}
