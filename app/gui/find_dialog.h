// The find dialog: the criteria of the problem search (a description text,
// FEN or position identifier; the stipulation; twelve material ranges; the
// black king on the edge; unsolved problems; a FEN code; two tags; a
// heuristic and forced SafeMode), kept between openings. "OK" checks the
// fields in order (the first refused one is shown under "Information" and
// the dialog stays open with every value read so far kept), asks before a
// search by heuristics, runs the search on the window's thread and closes
// with Accepted. During a search by heuristics the progress line is updated
// and the events are processed, so "Stop" ends the search early (the dialog
// then closes with Accepted too); without a search "Stop" closes with
// Rejected. "Reset" puts every criterion back to its start value.
//
// Controls by resource number (Control(n)): 710 search text, 730 case, 735
// regular expression, 744/748 moves, the range fields 754/758 pieces,
// 774/778 white pieces, 773/777 black pieces, 764/768 figures, 784/788 and
// 783/787 white and black figures, 794/798 major figures, 802/804 and
// 793/797 white and black major figures, 807/809 pawns, 812/814 and 763/767
// white and black pawns, 815 edge, 816 unsolved, 825 FEN, 835/836 tags, 842
// include relaxed, 845 heuristic, 855 forced SafeMode, 850 progress, 817
// Reset, 1 OK, 2 Stop; the labels by their numbers. GUI thread only.
#pragma once

#include <QDialog>
#include <map>
#include <string>

#include "app/gui/dialog_controls.h"

class FindDialog : public QDialog {
  Q_OBJECT

 public:
  explicit FindDialog(QWidget* parent);
  ~FindDialog() override;
  QWidget* Control(int number) const;

  void OnOk();
  void OnStop();
  void OnReset();
  // The progress line of a search by heuristics; processes the waiting events.
  void ShowProgress(double fraction, int found);

 protected:
  void reject() override;

 private:
  void ApplyLanguage();
  void ShowStoredCriteria();
  bool ReadAndSearch();
  std::string FieldText(int number) const;

  TDialogControls m_controls;
  bool m_searchRunning = false;
};

// Runs the dialog modally; true when it closed after a search.
bool ShowFindDialog(QWidget* owner);

// The window's find commands (156 find problem, 157 find previous, 158 find
// next, 207 find similar positions; the accelerators 630, 673 and 653 map to
// them). Never throw: a failure shows "Operation failed:". False for another
// command id.
bool RunFindCommand(int commandId, QWidget* owner);

// The dialog's texts in the interface language (tests).
std::string FindDialogImproperMovesText(bool aboveMaximum);
std::string FindDialogImproperRangeText(int category);
std::string FindDialogImproperFenText();
std::string FindDialogSolveRunningText();
std::string FindDialogHeuristicsQuestionText();
