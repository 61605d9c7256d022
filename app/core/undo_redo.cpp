#include "app/core/undo_redo.h"

#include <atomic>
#include <cstring>
#include <utility>

#include "app/core/problem_helpers.h"
#include "engine/position/chessboard.h"
#include "problems/problem.h"

namespace {

std::atomic<TUndoRedoHost*>& Host() {
  static std::atomic<TUndoRedoHost*> host{nullptr};
  return host;
}

void RefreshHost() {
  if (TUndoRedoHost* host = Host().load()) host->RefreshUIState();
}

// Applies the top of `from` to the current problem and moves the present
// state onto `to` (undo: from the undo stack to the redo stack).
void ApplyTopState(bool undo) {
  TUndoRedoHost* host = Host().load();
  if (host == nullptr) return;
  TProblem* problem = host->CurrentProblem();
  if (problem == nullptr || problem->StartPosition() == nullptr) return;

  std::optional<TProblemSnapshot> top;
  {
    TSnapshotStacksHold hold;
    TSnapshotStack& from = undo ? hold.Undo() : hold.Redo();
    if (from.empty()) return;
    top = from.back();
  }
  const bool solving = host->IsCurrentProblemSolving();
  if (solving && !(undo ? CanUndoWhileSolving(problem) : CanRedoWhileSolving(problem))) return;

  TProblemSnapshot present = TakeProblemSnapshot(*problem);
  const TProblemSnapshot& entry = *top;
  const bool variantsDiffer = !AreNamedMapsEqual(entry.m_mapVariants, problem->m_mapVariants);
  TChessboard* start = problem->StartPosition();

  if (!solving) {
    // Back to the start position, one move at a time.
    for (TChessboard* shown = host->ShownBoard(); shown != nullptr && shown != start &&
                                                  shown->m_shPliesLeft != shown->m_shLinePlies;) {
      const bool skipQuery = shown->m_pParent != nullptr && shown->m_pParent->m_shPliesLeft != shown->m_shLinePlies;
      host->TakeBackMove(true, skipQuery);
      TChessboard* next = host->ShownBoard();
      if (next == shown) break;  // the line cannot be taken back further
      shown = next;
    }
    ClearRedoList(problem->m_nId);
    const uint16_t plies = static_cast<uint16_t>(entry.m_nDepth);
    start->m_shLinePlies = plies;
    start->m_shPliesLeft = plies;
    problem->m_shPlies = static_cast<uint16_t>(plies | 1);
    problem->m_shSearchPlies = static_cast<uint16_t>(plies | 1);
    std::memcpy(start->m_aBoard, entry.m_Board, sizeof(entry.m_Board));
    start->RecountFigures(false);
  }
  if (entry.m_strText != problem->m_sDescription) problem->m_sDescription = entry.m_strText;
  if (entry.m_mapTags != problem->m_setTags) problem->m_setTags = entry.m_mapTags;
  if (variantsDiffer) {
    problem->m_mapVariants = entry.m_mapVariants;
    if (host->ShowMainVariantOption()) {
      start->RecountFigures(false);
      host->PlayMainVariant();
    }
  }
  {
    TSnapshotStacksHold hold;
    TSnapshotStack& from = undo ? hold.Undo() : hold.Redo();
    TSnapshotStack& to = undo ? hold.Redo() : hold.Undo();
    if (!from.empty()) from.pop_back();
    to.push_back(std::move(present));
  }
  host->RefreshUIState();
  host->RedrawMainWindow();
}

}  // namespace

void InstallUndoRedoHost(TUndoRedoHost* host) {
  Host().store(host);
  SetUndoStacksChangedHook(host != nullptr ? &RefreshHost : nullptr);
}

void UndoProblemEdit() { ApplyTopState(true); }
void RedoProblemEdit() { ApplyTopState(false); }

void ClearProblemEditStacks() { ClearSnapshotStacks(); }

bool IsUndoAvailable(bool idle, const TProblem* current) {
  return (idle && UndoSnapshotCount() != 0) || CanUndoWhileSolving(current);
}

bool IsRedoAvailable(bool idle, const TProblem* current) {
  return (idle && RedoSnapshotCount() != 0) || CanRedoWhileSolving(current);
}
