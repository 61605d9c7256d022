#include "app/gui/file_dialogs.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>

#include "app/core/view_state.h"

namespace {

TFileDialogFunction& DialogFunction() {
  static TFileDialogFunction function;
  return function;
}

std::string WithoutDot(const std::string& extension) {
  return !extension.empty() && extension.front() == '.' ? extension.substr(1) : extension;
}

}  // namespace

QString FileDialogFilter(const std::string& extension) {
  const QString plain = QString::fromStdString(WithoutDot(extension));
  return QStringLiteral("%1 Files (*.%2)").arg(plain.toUpper(), plain);
}

void SetFileDialogFunction(TFileDialogFunction function) { DialogFunction() = std::move(function); }

std::string ShowOpenFileDialog(QWidget* owner, const std::string& extension) {
  if (DialogFunction()) return DialogFunction()(false, extension);
  const QString path = QFileDialog::getOpenFileName(owner, QString(), QString(), FileDialogFilter(extension));
  return path.toStdString();
}

std::string ShowSaveFileDialog(QWidget* owner, const std::string& extension) {
  if (DialogFunction()) return DialogFunction()(true, extension);
  QFileDialog dialog(owner, QString(), QString(), FileDialogFilter(extension));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QString::fromStdString(WithoutDot(extension)));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front().toStdString();
}

GuiFileCommandHost::GuiFileCommandHost(QWidget* window, QString baseTitle)
    : m_window(window), m_baseTitle(std::move(baseTitle)) {}

std::string GuiFileCommandHost::ShowOpenFileDialog(const std::string& extension) {
  return ::ShowOpenFileDialog(m_window.data(), extension);
}

std::string GuiFileCommandHost::ShowSaveFileDialog(const std::string& extension) {
  return ::ShowSaveFileDialog(m_window.data(), extension);
}

void GuiFileCommandHost::SetCaptionPath(const std::string& path) {
  if (!m_window) return;
  m_window->setWindowTitle(path.empty() ? m_baseTitle : m_baseTitle + " - " + QString::fromStdString(path));
}

void GuiFileCommandHost::Redraw() {
  RefreshView();
  if (m_window) m_window->update();
}

void GuiFileCommandHost::ProcessEvents() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
