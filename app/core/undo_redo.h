// Undo and redo of edits of the current problem (commands 208 "Undo last
// change" and 209 "Redo last change"). The stacks, PushUndoState,
// DropLastUndoState and the while-solving tests are in
// storage/registers/undo_snapshots.h; this applies a saved state to the
// current problem through the window's services.
#pragma once

#include "storage/registers/undo_snapshots.h"

struct TChessboard;
struct TProblem;

// What undo and redo need of the window. Every call comes on the window's thread.
class TUndoRedoHost {
 public:
  virtual ~TUndoRedoHost() = default;
  virtual TProblem* CurrentProblem() = 0;  // null when there is none
  virtual TChessboard* ShownBoard() = 0;
  virtual bool IsCurrentProblemSolving() = 0;
  // One move back on the shown line (the move goes to the problem's redo list).
  virtual void TakeBackMove(bool clearStatus, bool skipQuery) = 0;
  virtual bool ShowMainVariantOption() = 0;
  virtual void PlayMainVariant() = 0;
  virtual void RefreshUIState() = 0;
  virtual void RedrawMainWindow() = 0;
};

// The host undo and redo work through, or none; its RefreshUIState also
// follows every PushUndoState and DropLastUndoState. The host outlives its
// installation: install none before it goes.
void InstallUndoRedoHost(TUndoRedoHost* host);

// Undo: the top of the undo stack becomes the current problem's state and
// the present state goes to the redo stack. Nothing with an empty stack, or
// while the problem is solved unless only its description or tags change
// (then the board and the line shown stay). Otherwise the played line is
// taken back to the start position first and the problem's list of
// taken-back moves is emptied. Redo is the same with the stacks swapped.
void UndoProblemEdit();
void RedoProblemEdit();

// Another problem becomes current: both stacks are emptied.
void ClearProblemEditStacks();

// Whether the menu offers undo (redo): idle with a non-empty stack, or a
// change that may be applied while the problem is solved.
bool IsUndoAvailable(bool idle, const TProblem* current);
bool IsRedoAvailable(bool idle, const TProblem* current);
