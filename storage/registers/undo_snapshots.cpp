#include "storage/registers/undo_snapshots.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

namespace {

struct TSnapshotStacks {
  std::mutex m_Lock;
  TSnapshotStack m_Undo;
  TSnapshotStack m_Redo;
};

TSnapshotStacks& Stacks() {
  static TSnapshotStacks stacks;
  return stacks;
}

std::atomic<TUndoStacksChangedHook>& StacksChangedHook() {
  static std::atomic<TUndoStacksChangedHook> hook{nullptr};
  return hook;
}

void NotifyStacksChanged() {
  if (TUndoStacksChangedHook hook = StacksChangedHook().load()) hook();
}

std::optional<TProblemSnapshot> PopTop(TSnapshotStack& stack) {
  if (stack.empty()) return std::nullopt;
  std::optional<TProblemSnapshot> top(std::move(stack.back()));
  stack.pop_back();
  return top;
}

}  // namespace

TSnapshotStacksHold::TSnapshotStacksHold() : m_Hold(Stacks().m_Lock) {}
TSnapshotStack& TSnapshotStacksHold::Undo() { return Stacks().m_Undo; }
TSnapshotStack& TSnapshotStacksHold::Redo() { return Stacks().m_Redo; }

void PushUndoSnapshot(TProblemSnapshot snapshot) { TSnapshotStacksHold().Undo().push_back(std::move(snapshot)); }
void PushRedoSnapshot(TProblemSnapshot snapshot) { TSnapshotStacksHold().Redo().push_back(std::move(snapshot)); }

std::optional<TProblemSnapshot> PopUndoSnapshot() {
  TSnapshotStacksHold hold;
  return PopTop(hold.Undo());
}

std::optional<TProblemSnapshot> PopRedoSnapshot() {
  TSnapshotStacksHold hold;
  return PopTop(hold.Redo());
}

size_t UndoSnapshotCount() { return TSnapshotStacksHold().Undo().size(); }
size_t RedoSnapshotCount() { return TSnapshotStacksHold().Redo().size(); }

void ClearSnapshotStacks() {
  TSnapshotStacksHold hold;
  hold.Undo().clear();
  hold.Redo().clear();
}

int16_t SnapshotDepth(uint16_t plies) {
  return static_cast<int16_t>((static_cast<int32_t>(plies) + 1) / 2 * 2 - 1);
}

TProblemSnapshot TakeProblemSnapshot(const TProblem& problem) {
  TProblemSnapshot snapshot;
  snapshot.m_nDepth = SnapshotDepth(problem.m_shPlies);
  if (problem.StartPosition() != nullptr)
    std::memcpy(snapshot.m_Board, problem.StartPosition()->m_aBoard, sizeof(snapshot.m_Board));
  snapshot.m_strText = problem.m_sDescription;
  snapshot.m_mapVariants = problem.m_mapVariants;
  snapshot.m_mapTags = problem.m_setTags;
  return snapshot;
}

void SetUndoStacksChangedHook(TUndoStacksChangedHook hook) { StacksChangedHook().store(hook); }

namespace {

const TProblem* EditableProblemOf(const TChessboard* position) {
  if (position == nullptr || position->m_pProblem == nullptr) return nullptr;
  return position->m_pProblem->StartPosition() != nullptr ? position->m_pProblem : nullptr;
}

bool IsTopTextOrTagChange(const TSnapshotStack& stack, const TProblem* problem) {
  if (stack.empty() || problem == nullptr || problem->StartPosition() == nullptr) return false;
  const TProblemSnapshot& top = stack.back();
  if (top.m_nDepth / 2 + 1 != (static_cast<int32_t>(problem->m_shPlies) + 1) / 2) return false;
  if (std::memcmp(top.m_Board, problem->StartPosition()->m_aBoard, sizeof(top.m_Board)) != 0) return false;
  if (top.m_strText == problem->m_sDescription && !DoMapKeysDiffer(top.m_mapTags, problem->m_setTags)) return false;
  return AreNamedMapsEqual(top.m_mapVariants, problem->m_mapVariants);
}

}  // namespace

bool PushUndoState(const TChessboard* startPosition, bool clearRedo, const std::optional<std::string>& oldDescription,
                   const std::optional<TVariantMap>& oldVariants) {
  const TProblem* problem = EditableProblemOf(startPosition);
  if (problem == nullptr) return false;
  // The record is built before the lock is taken.
  TProblemSnapshot snapshot = TakeProblemSnapshot(*problem);
  if (oldDescription) snapshot.m_strText = *oldDescription;
  if (oldVariants) snapshot.m_mapVariants = *oldVariants;
  {
    TSnapshotStacksHold hold;
    if (clearRedo) hold.Redo().clear();
    hold.Undo().push_back(std::move(snapshot));
  }
  NotifyStacksChanged();
  return true;
}

void DropLastUndoState() {
  {
    TSnapshotStacksHold hold;
    if (hold.Undo().empty()) return;
    hold.Undo().pop_back();
  }
  NotifyStacksChanged();
}

bool CanUndoWhileSolving(const TProblem* displayed) {
  TSnapshotStacksHold hold;
  return IsTopTextOrTagChange(hold.Undo(), displayed);
}

bool CanRedoWhileSolving(const TProblem* displayed) {
  TSnapshotStacksHold hold;
  return IsTopTextOrTagChange(hold.Redo(), displayed);
}

bool VariantMoveEquals(const TVariantMove& a, const TVariantMove& b) {
  return IsSameVariantMove(a.move, b.move) && a.comment == b.comment;
}

bool VariantsEqual(const TVariant& a, const TVariant& b) {
  return a.name == b.name && std::equal(a.moves.begin(), a.moves.end(), b.moves.begin(), b.moves.end(),
                                        VariantMoveEquals);
}

bool AreNamedMapsEqual(const TVariantMap& a, const TVariantMap& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.first == y.first && VariantsEqual(x.second, y.second);
  });
}
