// The program: records the start folder, opens the main window and runs the
// event loop.
#include <QApplication>

#include "app/core/start_folder.h"
#include "app/gui/main_window.h"

int main(int argc, char** argv) {
  RecordStartFolder();
  QApplication application(argc, argv);
  MainWindow window;
  window.show();
  return application.exec();
}
