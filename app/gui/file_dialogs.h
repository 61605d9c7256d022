// The open and save dialogs of the File commands and the window's side of
// those commands (caption, status line, events). The dialogs go through a
// replaceable function so that tests answer them without a dialog.
#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <string>

#include "app/core/file_commands.h"

class QWidget;

// "CP Files (*.cp)" for "cp" or ".cp": the extension upper-cased, then the
// pattern of the extension.
QString FileDialogFilter(const std::string& extension);

// Answers a dialog instead of the user: save (true) or open, the extension
// as passed; returns the chosen path, empty for cancel.
using TFileDialogFunction = std::function<std::string(bool save, const std::string& extension)>;
// Installs the answering function; none: the Qt dialogs.
void SetFileDialogFunction(TFileDialogFunction function);

// An existing file to open; empty when cancelled.
std::string ShowOpenFileDialog(QWidget* owner, const std::string& extension);
// A path to save to (the extension added when the name has none); empty when
// cancelled.
std::string ShowSaveFileDialog(QWidget* owner, const std::string& extension);

// The File commands' host for a window: the dialogs above owned by the
// window, the caption as the base title with " - " and the path, the view's
// status text, repaints and the window's waiting events.
class GuiFileCommandHost : public TFileCommandHost {
 public:
  GuiFileCommandHost(QWidget* window, QString baseTitle);
  std::string ShowOpenFileDialog(const std::string& extension) override;
  std::string ShowSaveFileDialog(const std::string& extension) override;
  void SetCaptionPath(const std::string& path) override;
  void Redraw() override;
  void ProcessEvents() override;

 private:
  QPointer<QWidget> m_window;
  QString m_baseTitle;
};
