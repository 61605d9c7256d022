// The program: records the start folder, reads options.ini, opens the
// collection named on the command line (else "sample_problems.cp" in the
// start folder), shows its first problem in the main window and runs the
// event loop. The engine's messages and questions are answered by message
// boxes of the window.
#include <QApplication>
#include <QMessageBox>
#include <exception>
#include <string>

#include "app/core/navigation.h"
#include "app/core/start_folder.h"
#include "app/gui/gui_prompt.h"
#include "app/gui/main_window.h"
#include "platform/solver_error.h"
#include "problems/options_file.h"

namespace {

// Installs the window's prompt for the life of the event loop.
class PromptInstallation {
 public:
  explicit PromptInstallation(GuiPrompt& prompt) { SetUserPrompt(&prompt); }
  ~PromptInstallation() { SetUserPrompt(nullptr); }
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

}  // namespace

int main(int argc, char** argv) {
  RecordStartFolder();
  QApplication application(argc, argv);
  GuiPrompt prompt(nullptr);
  PromptInstallation installation(prompt);
  try {
    LoadOptions(GetOptionsFilePath());
  } catch (const std::exception& error) {
    ShowUserMessage(TPromptKind::Warning, "Warning", error.what());  // the defaults stay
  }
  const std::string path = argc > 1 ? std::string(argv[1]) : StartFolder() + "/sample_problems.cp";
  MainWindow window;
  prompt.SetOwner(&window);
  const std::string failure = OpenStartCollection(path);
  window.show();
  if (!failure.empty()) {
    QMessageBox::warning(&window, QString::fromStdString(MainWindow::ErrorCaptionText()),
                         QString::fromStdString(MainWindow::OperationFailedText(failure)));
  }
  return application.exec();
}
