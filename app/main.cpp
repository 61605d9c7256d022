// The program. Start-up, in this order: the process priority (below normal,
// inherited by every thread made later), the start folder, the Qt
// application and the window's prompt, the single-instance lock with the
// second-instance note, the settings of options.ini, the threads of a search
// level for this machine, the program log ("Program opened (...)"), the main
// window, the first collection (the one named on the command line, else
// "sample_problems.cp" in the start folder; a problem with the two kings when
// nothing could be loaded), its status text, the tray icon; then the event
// loop, and at its end the log line "Program close (...)". The engine's
// messages and questions are answered by message boxes of the window.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include <sys/resource.h>

#include "app/core/command_ids.h"
#include "app/core/gui_log.h"
#include "app/core/message_feed.h"
#include "app/core/navigation.h"
#include "app/core/progress_receiver.h"
#include "app/core/single_instance.h"
#include "app/core/start_folder.h"
#include "app/core/ui_state.h"
#include "app/core/view_state.h"
#include "app/gui/busy_indicator.h"
#include "app/gui/gui_prompt.h"
#include "app/gui/main_window.h"
#include "app/gui/tray_icon.h"
#include "engine/position/language.h"
#include "platform/machine.h"
#include "platform/solver_error.h"
#include "problems/collection.h"
#include "problems/options_file.h"

namespace {

// Installs the window's prompt for the life of the event loop.
class PromptInstallation {
 public:
  explicit PromptInstallation(GuiPrompt& prompt) { SetUserPrompt(&prompt); }
  ~PromptInstallation() { SetUserPrompt(nullptr); }
};

// Routes the engine's log lines to rederERE.log in the start folder and
// writes the opening line; the closing line when the run ends.
class ProgramLog {
 public:
  ProgramLog() : m_sProgram(ProgramPath()) {
    SetGuiLogPath(StartFolder() + "/" + kGuiLogFileName);
    InstallGuiLog();
    LogProgramOpened(m_sProgram);
  }
  ~ProgramLog() {
    LogProgramClosed(m_sProgram);
    UninstallGuiLog();
  }

 private:
  std::string m_sProgram;
};

// Opens the collection; the failure's text, or empty.
std::string OpenStartCollection(const std::string& path) {
  try {
    OpenCollectionFile(path);
  } catch (const SolverError& error) {
    return error.Message();
  } catch (const std::exception& error) {
    return error.what();
  }
  return std::string();
}

// Nothing could be loaded: problem 1, a mate in 2 with the two kings on e1
// and e8, in a collection without a file, shown at once.
void ShowTwoKingProblem() {
  auto problem = std::make_unique<TProblem>();
  problem->m_nId = 1;
  problem->m_nKind = PROBLEM_DIRECT_MATE;
  TChessboard* start = problem->StartPosition();
  start->m_aBoard[MakeSquare(4, 0)] = WHITE_KING;
  start->m_aBoard[MakeSquare(4, 7)] = BLACK_KING;
  start->m_shPliesLeft = start->m_shLinePlies = problem->m_shPlies.load();
  start->RecountFigures(true);
  {
    platform::CriticalSectionGuard guard(CollectionLock());
    OpenCollection().Clear();
    OpenCollection().Insert(std::move(problem));
    OpenCollection().m_sFilePath.clear();
  }
  ShowFirstProblem();
}

// "--screenshot PATH" anywhere on the command line: the path, taken out of
// the arguments; empty when not given.
std::string TakeScreenshotOption(int& argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) != "--screenshot") continue;
    const std::string path = argv[i + 1];
    for (int j = i; j + 2 <= argc; ++j) argv[j] = argv[j + 2];
    argc -= 2;
    return path;
  }
  return std::string();
}

}  // namespace

int main(int argc, char** argv) {
  // Below normal, before any thread exists, so that every later thread has it.
  const int niceness = NiceOfPriorityCommand(kCmdPriorityBelowNormal);
  if (getpriority(PRIO_PROCESS, 0) < niceness) setpriority(PRIO_PROCESS, 0, niceness);
  RecordStartFolder();
  const std::string screenshotPath = TakeScreenshotOption(argc, argv);
  QApplication application(argc, argv);
  GuiPrompt prompt(nullptr);
  PromptInstallation installation(prompt);

  // One instance holds the lock for its whole life; a later one runs on,
  // warned as the settings ask, read from the file before it is loaded.
  TSingleInstanceLock instanceLock(SingleInstanceLockPath());
  SetSecondInstance(instanceLock.IsSecondInstance());
  TSecondInstanceNotice notice;
  if (IsSecondInstance()) {
    notice = SecondInstanceNotice(GetOptionsFilePath());
    if (notice.m_bShowNote) ShowUserMessage(TPromptKind::Information, notice.m_sCaption, notice.m_sText);
  }

  try {
    LoadOptions(GetOptionsFilePath());
  } catch (const std::exception& error) {
    ShowUserMessage(TPromptKind::Warning, "Warning", error.what());  // the defaults stay
  }
  // The saved interface language is the window's from its first text on.
  LanguageId.store(ProblemSettings().LanguageId.load());
  SetThreadsPerLevel(StartupThreadsPerLevel(platform::PhysicalCoreCount(), platform::LogicalCoreCount()));
  ProgramLog programLog;

  const bool pathGiven = argc > 1 && argv[1][0] != '\0';
  const std::string path = pathGiven ? std::string(argv[1]) : StartFolder() + "/sample_problems.cp";
  MainWindow window;
  prompt.SetOwner(&window);
  const std::string failure = OpenStartCollection(path);
  const size_t problemCount = OpenCollection().Problems().size();
  if (problemCount == 0) {
    ShowTwoKingProblem();
  } else {
    SetProgressStatusText(
        StartupStatusText(problemCount, notice.m_bStatusWarning, LanguageId.load()));
  }
  TrayIcon tray(&window);
  window.Busy()->SetTray(&tray);
  window.show();
  // The maker's message feed (an address in options.ini, none by default):
  // fetched off the GUI thread, shown from the event loop; stopped and
  // joined before the window goes.
  TMessageFeed messageFeed([](std::function<void()> work) { PostToGuiThread(std::move(work)); });
  if (screenshotPath.empty()) messageFeed.Start(ProblemSettings().MessageFeedUrl());
  if (!failure.empty()) {
    QMessageBox::warning(&window, QString::fromStdString(MainWindow::ErrorCaptionText()),
                         QString::fromStdString(MainWindow::OperationFailedText(failure)));
  }
  if (!screenshotPath.empty()) {
    // A picture of the window as the user sees it, then the program ends.
    QTimer::singleShot(500, &window, [&] {
      window.grab().save(QString::fromStdString(screenshotPath));
      application.quit();
    });
  }
  const int exitCode = application.exec();
  messageFeed.Stop();
  return exitCode;
}
