#include "app/gui/main_window.h"

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) { setWindowTitle("Problemy Szachowe"); }
