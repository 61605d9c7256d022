#include "app/gui/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QShortcut>
#include <QThread>
#include <exception>
#include <set>

#include "app/core/command_ids.h"
#include "app/core/navigation.h"
#include "app/core/start_folder.h"
#include "app/core/view_state.h"
#include "app/gui/board_view.h"
#include "app/gui/main_menu.h"
#include "engine/position/language.h"
#include "platform/solver_error.h"
#include "problems/collection.h"
#include "problems/options_file.h"

namespace {

const char* Pick(const char* polish, const char* english, const char* ukrainian) {
  switch (LanguageId.load()) {
    case 0: return polish;
    case 2: return ukrainian;
    default: return english;
  }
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

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle("Problemy Szachowe");
  m_board = new BoardView(this);
  setCentralWidget(m_board);
  BuildMainMenu(menuBar(), LanguageId.load(), [this](int command) { RunCommand(command); });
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
  TNavigationHooks hooks;
  hooks.ask = [this](const std::string& caption, const std::string& text, bool withCancel) {
    return Ask(caption, text, withCancel);
  };
  SetNavigationHooks(std::move(hooks));

  // The client area is the drawn board view; the menu bar comes above it.
  setMaximumSize(652, 651 + menuBar()->sizeHint().height());
  resize(BoardView::kClientWidth, BoardView::kClientHeight + menuBar()->sizeHint().height());
  RefreshUIState();
}

MainWindow::~MainWindow() {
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

void MainWindow::RunCommand(int command) {
  try {
    switch (CommandAction(command)) {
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
        close();
        break;
      case kCmdLanguagePolish:
      case kCmdLanguageEnglish:
      case kCmdLanguageUkrainian:
        SwitchLanguage(command);
        break;
      default:
        break;
    }
  } catch (const SolverError& error) {
    ReportError(error.Message());
  } catch (const std::exception& error) {
    ReportError(error.what());
  } catch (...) {
    ReportError(std::string());
  }
  RefreshUIState();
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

// The language takes effect at the refresh that follows every command.
void MainWindow::SwitchLanguage(int command) { LanguageId.store(LanguageOfCommand(command)); }

void MainWindow::RefreshUIState() {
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
  if (QAction* back = FindCommandAction(menuBar(), kCmdHistoryBack)) back->setEnabled(view.historyIndex > 0);
  if (QAction* forward = FindCommandAction(menuBar(), kCmdHistoryForward))
    forward->setEnabled(view.historyIndex >= 0 && view.historyIndex + 1 < static_cast<int>(view.history.size()));
  m_board->update();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Asking to save changes and stopping running solves belong to the file
  // and solve commands; with none of them here the window closes.
  event->accept();
}
