// The save-register dialog: before the current problem's temporary register
// is written to a file it asks for the largest file size in MB and whether
// to compress. Every opening shows "32" and a clear check box. "OK" with a
// size above 0 closes with the answers (kept as LastSaveRegisterRequest());
// any other size shows "Invalid value" and the dialog stays open. "Cancel"
// stores nothing.
//
// Controls by resource number (Control(n)): 1711 size label, 1700 size
// field, 1710 "MB", 1715 "Compress data", 1 OK, 2 Cancel. GUI thread only.
#pragma once

#include <QDialog>
#include <map>
#include <optional>

#include "app/core/register_save.h"
#include "app/gui/dialog_controls.h"

class SaveRegisterDialog : public QDialog {
  Q_OBJECT

 public:
  explicit SaveRegisterDialog(QWidget* parent);
  QWidget* Control(int number) const;
  void ApplyLanguage(int languageId);
  // The answers after "OK"; nothing before or after "Cancel".
  const std::optional<TSaveRegisterRequest>& Request() const { return m_request; }
  void OnOk();

 private:
  TDialogControls m_controls;
  std::optional<TSaveRegisterRequest> m_request;
};

// Runs the dialog modally; the answers, or nothing when cancelled.
std::optional<TSaveRegisterRequest> ShowSaveRegisterDialog(QWidget* owner);

// The window's side of the save command (178, 193): the dialog above and the
// save-file dialog of app/gui/file_dialogs.h, both owned by `owner`.
class GuiSaveRegisterHost : public TSaveRegisterHost {
 public:
  explicit GuiSaveRegisterHost(QWidget* owner) : m_owner(owner) {}
  std::optional<TSaveRegisterRequest> AskSaveRegisterOptions() override { return ShowSaveRegisterDialog(m_owner); }
  std::string ShowSaveFileDialog(const std::string& extension) override;

 private:
  QWidget* m_owner;
};
