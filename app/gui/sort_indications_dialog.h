// The sort-indications dialog: a problem's sort indications (which White
// moves the engine tries first or last) as one line of text that the user
// rewrites. "OK" parses the line into the problem's indications; a bad item
// is shown (caption "Information") and the dialog stays open with the user's
// text while the problem keeps the indications it had. "Cancel" changes
// nothing. The dialog's texts are English in every language.
//
// Controls by resource number (Control(n)): 1007 the indications, 1800-1803
// the syntax help, 1 OK, 2 Cancel. GUI thread only.
#pragma once

#include <QDialog>
#include <map>

#include "app/gui/dialog_controls.h"

struct TChessboard;
struct TProblem;

class SortIndicationsDialog : public QDialog {
  Q_OBJECT

 public:
  // Edits the indications of `problem` (kept alive by the caller).
  SortIndicationsDialog(QWidget* parent, TProblem* problem);
  QWidget* Control(int number) const;
  void OnOk();

 private:
  TProblem* m_pProblem;
  TDialogControls m_controls;
};

// Runs the dialog modally on the problem of `position`; true after "OK".
// Nothing happens without a position or problem.
bool ShowSortIndicationsDialog(QWidget* owner, TChessboard* position);
