// The drop-down fields over the main window: the problem selector (control
// 501: the number box of command 154 and the problem list of command 155)
// and the tag field (control 503, commands 161 add and 162 remove). Typing a
// number and Return, or choosing an item, makes that problem current;
// browsing the list with the arrow keys shows each problem in turn. The tag
// field adds a tag to the current problem or removes one, keeping the set of
// known tags (the view state's and the program-wide used tags) in step.
//
// The fields share the editors' key and focus handling: constructing a
// ProblemFields installs its Return and Escape handler on the editors, so
// Return commits every open field and keeps the editors' texts, and Escape
// closes them all. Only the GUI thread uses it; no entry throws.
//
// Entry points for the window:
//   154 / accelerator 634   CloseProblemNumberField(), ShowProblemSelector(false)
//   155 / accelerator 640   CloseProblemNumberField(), ShowProblemSelector(true)
//   "Click to select another problem"  ShowProblemSelector(false)
//   161 (Ctrl+T), the add-tag button   ShowTagField(false)
//   162 (Ctrl+Shift+T)                 ShowTagField(true)
//   navigation's closeEditors hook    the editors' closes (the selector stays open
//                                      while a problem is shown from it)
#pragma once

#include <QComboBox>
#include <QObject>
#include <QPointer>

#include "app/gui/inplace_editors.h"

class ProblemFields : public QObject {
  Q_OBJECT

 public:
  // The editors outlive the fields.
  ProblemFields(TInPlaceEditorsHost& host, InPlaceEditors& editors, QObject* parent = nullptr);
  ~ProblemFields() override;

  // Carries out 154 / 634 and 155 / 640 (an open selector is closed and
  // opened again) and 161 / 162; false for any other id.
  bool RunCommand(int command);
  // Closes the selector, the tag field and the variant-name field (the
  // navigation to the next or previous problem does so first).
  void CloseAllFields();

  // ---- problem selector (501) ----
  // Nothing when the save prompt refuses or the selector is open already.
  void ShowProblemSelector(bool list);
  // Return in the selector: goes to the problem whose number the typed text
  // begins with and closes the fields; an unknown number keeps it open.
  void GoToTypedProblemNumber();
  // A selection in the list: shows the chosen problem; a final choice (a
  // click or Return in the open list) also closes the selector, a browsing
  // step (arrow keys in the closed field) keeps it open. A list closed
  // without a choice closes the selector.
  void OnProblemListSelection(int index, bool final);
  // Closes the selector, clears the view's drop-down flag and shows the
  // displayed position again.
  void CloseProblemNumberField();
  bool IsProblemSelectorOpen() const { return !m_selector.isNull(); }
  bool IsProblemListMode() const { return m_listMode; }
  QComboBox* ProblemSelector() const { return m_selector.data(); }

  // ---- tag field (503) ----
  // Nothing when it is open; removing without a tag on the problem tells
  // the user and opens nothing.
  void ShowTagField(bool removing);
  // Return in the tag field: adds or removes the typed tag (see the rules of
  // DecideTagCommit); a refusal or a cancelled question keeps it open.
  void CommitTagField();
  void CloseTagField();
  bool IsTagFieldOpen() const { return !m_tagField.isNull(); }
  bool IsTagFieldRemoving() const { return m_tagRemoving; }
  QComboBox* TagField() const { return m_tagField.data(); }

  // Return: commits the selector, the tag field and the variant-name field
  // when open, then closes the description and comment editors keeping
  // their texts. Escape: closes every field and editor, dropping the texts.
  bool HandleKey(int key);

 private:
  QComboBox* MakeCombo(const char* name, bool selector);
  bool FillTagField(bool removing);

  TInPlaceEditorsHost& m_host;
  InPlaceEditors& m_editors;
  QPointer<QComboBox> m_selector;
  QPointer<QComboBox> m_tagField;
  bool m_listMode = false;
  bool m_tagRemoving = false;
};
