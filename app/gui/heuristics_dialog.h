// The heuristics dialog: shows the special heuristics with which the first
// pass of a solve is about to run and lets the user change every one of
// them. "OK" stores the controls into the root position (and its search
// context and problem) through the checks of app/core/heuristics_validation;
// a refused value leaves the dialog open. "Cancel" asks the caller to stop
// the solve. Control texts are English in every language; the caption and
// the messages follow LanguageId.
//
// Two ways in:
//  - ShowHeuristicsDialog: on the GUI thread (the precalculation command),
//    modal, at once.
//  - PromptHeuristicsCallback: the heuristics prompt of a solving thread's
//    root-move-list builder. It runs the prompt (one at a time, remembered
//    choice, time kept apart from the solving time) on the calling thread
//    and shows the dialog on the GUI thread, where the calling thread waits
//    for the answer; called on the GUI thread it shows the dialog directly.
#pragma once

#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>

#include "app/core/heuristics_validation.h"
#include "app/gui/dialog_controls.h"

class QAbstractButton;
class QButtonGroup;
class QLineEdit;

class HeuristicsDialog : public QDialog {
  Q_OBJECT

 public:
  // `position`: the root position the dialog edits in place (with its search
  // context and problem); `mode` and `moveList` are only handed on to the
  // continuation analysis.
  HeuristicsDialog(TChessboard* position, uint8_t mode, void* moveList, QWidget* parent = nullptr);
  ~HeuristicsDialog() override;

  // The control of a resource number (null for an unknown number).
  QWidget* Control(int control) const;
  // The controls as plain values, and the reverse (ticks, texts, disabled fields).
  THeuristicsForm ReadForm() const;
  void ShowForm(const THeuristicsForm& form);

  // Opens the sort-indications dialog for a position; without a handler
  // the button does nothing. Set by the window, read on the GUI thread.
  using TSortIndicationsHandler = std::function<void(QWidget* owner, TChessboard* position)>;
  static void SetSortIndicationsHandler(TSortIndicationsHandler handler);

 public slots:
  // "OK": stores the controls; closes only when every value was accepted.
  void accept() override;
  // "Cancel", Esc, the close button.
  void reject() override;

 private:
  void BuildControls();
  void OnShowPasses();
  void OnSortIndications();
  void Check(int control, const char* text, int x, int y, int w, int h);
  void Radio(int control, const char* text, int x, int y, int w, int h, QButtonGroup* group);
  void Static(int control, const char* text, int x, int y, int w, int h);
  void Edit(int control, int x, int y, int w, int h);
  QRect Place(int x, int y, int w, int h) const;

  TChessboard* m_pPosition;
  uint8_t m_nMode;
  void* m_pMoveList;
  TDialogControls m_controls{QStringLiteral("c")};
};

// The window that owns the dialog when a solving thread asks for it (the
// main window); null: no owner. Called on the GUI thread.
void SetHeuristicsDialogOwner(QWidget* owner);

// Runs the dialog modally on the GUI thread: kPromptAccepted (1) after "OK",
// kPromptCancelled (2) after "Cancel". Not through the prompt state (no
// remembered choice is applied or kept).
int ShowHeuristicsDialog(QWidget* owner, TChessboard* position, uint8_t mode = 0, void* moveList = nullptr);

// The problem's heuristics prompt (from any thread): RunHeuristicsPrompt with
// the dialog shown on the GUI thread, owned by the window of
// SetHeuristicsDialogOwner. Without a running GUI (shutdown) the answer is
// kPromptCancelled. On the GUI thread, waiting for another prompt keeps
// handling the window's events.
int PromptHeuristicsCallback(TChessboard* position, uint8_t mode, void* moveList);

// Replaces the dialog of PromptHeuristicsCallback (tests); called on the GUI
// thread with the dialog about to run, returns its answer. Null: exec().
using THeuristicsDialogRunner = std::function<int(HeuristicsDialog& dialog)>;
void SetHeuristicsDialogRunner(THeuristicsDialogRunner runner);
