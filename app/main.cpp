// The program: records the start folder, opens the collection named on the
// command line (else "sample_problems.cp" in the start folder), shows its
// first problem in the main window and runs the event loop.
#include <QApplication>
#include <QMessageBox>
#include <exception>
#include <string>

#include "app/core/navigation.h"
#include "app/core/start_folder.h"
#include "app/gui/main_window.h"
#include "platform/solver_error.h"

int main(int argc, char** argv) {
  RecordStartFolder();
  QApplication application(argc, argv);
  const std::string path = argc > 1 ? std::string(argv[1]) : StartFolder() + "/sample_problems.cp";
  MainWindow window;
  std::string failure;
  try {
    OpenCollectionFile(path);
  } catch (const SolverError& error) {
    failure = error.Message();
  } catch (const std::exception& error) {
    failure = error.what();
  }
  window.show();
  if (!failure.empty()) {
    QMessageBox::warning(&window, QString::fromStdString(MainWindow::ErrorCaptionText()),
                         QString::fromStdString(MainWindow::OperationFailedText(failure)));
  }
  return application.exec();
}
