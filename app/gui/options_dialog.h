// The options dialog: the process-wide settings of the solver (threads and
// levels, quick or safe mode, memory quotas, scheduler and tablebase levels
// and the behaviour switches). "OK" checks and applies the values for the
// running process, "Save settings" also writes them to options.ini, "Cancel"
// changes nothing. Checking, applying and saving are
// ValidateAndApplyOptions / ValidateApplyAndSaveOptions of
// app/core/options_validation.h; a refused value changes no setting and the
// dialog stays open with the user's text.
//
// Every control can be found by its number (Control(n)), the numbers of the
// dialog's resource: edits 861 866 951 925 926 969 987, radios 921 922,
// 976-978, 982-984, 989-991, 994 995, 997-999, check boxes 972 966 940 973
// 986, statics 952 970 (memory amounts), buttons 955 (Save settings), 1 (OK),
// 2 (Cancel). GUI thread only; no slot lets an exception out.
#pragma once

#include <QDialog>
#include <map>
#include <string>

#include "app/core/options_validation.h"
#include "app/gui/dialog_controls.h"

class QLabel;
class QPushButton;

class OptionsDialog : public QDialog {
  Q_OBJECT

 public:
  // `optionsPath`: the file "Save settings" writes (empty: GetOptionsFilePath()).
  explicit OptionsDialog(QWidget* parent, std::string optionsPath = {}, TOptionsApplyHooks hooks = {});

  // The controls as the user left them, and filling them.
  TOptionsDialogFields Fields() const;
  void SetFields(const TOptionsDialogFields& fields);
  // Caption, labels and button texts in the language.
  void ApplyLanguage(int languageId);
  // The control with the resource number; null when there is none.
  QWidget* Control(int number) const;
  // What the last accepted button reported.
  const TOptionsApplyResult& LastResult() const { return m_result; }

  // The buttons' work (also for tests).
  void OnOk();
  void OnSaveSettings();

 private:
  void BuildControls();
  void CreateToolTips();
  void UpdateMemoryPreview(int editNumber);

  std::string m_sOptionsPath;
  TOptionsApplyHooks m_hooks;
  uint64_t m_qwPhysicalBytes = 0;
  TDialogControls m_controls;
  TOptionsApplyResult m_result;
};

// Runs the dialog modally, owned by `owner`; true when it closed with OK or
// Save settings (the window then repaints with the new settings).
bool ShowOptionsDialog(QWidget* owner, const TOptionsApplyHooks& hooks = {});
