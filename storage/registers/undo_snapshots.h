// Undo and redo of edits of the displayed problem (start position,
// description, tags, variants): the snapshot record, the two process-wide
// stacks, pushing a problem's state and the tests the menu, the undo and redo
// commands and the temporary register use. The window's thread and the
// solving threads may both reach the stacks, so one lock guards the pair.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "problems/problem.h"

struct TProblemSnapshot {
  int16_t m_nDepth = 0;  // the problem's plies made odd: ((plies + 1) / 2) * 2 - 1
  uint8_t m_Board[64] = {};
  std::string m_strText;
  TVariantMap m_mapVariants;
  std::set<std::string> m_mapTags;
};

using TSnapshotStack = std::deque<TProblemSnapshot>;  // the top is the back

// The lock of both stacks, held while it lives: the only way to the stacks
// themselves, for an undo or redo command that moves a snapshot from one to
// the other in one step. References taken from it are not kept beyond it.
class TSnapshotStacksHold {
 public:
  TSnapshotStacksHold();
  TSnapshotStacksHold(const TSnapshotStacksHold&) = delete;
  TSnapshotStacksHold& operator=(const TSnapshotStacksHold&) = delete;
  TSnapshotStack& Undo();
  TSnapshotStack& Redo();

 private:
  std::unique_lock<std::mutex> m_Hold;
};

// Single steps on a ready record, each under the lock.
void PushUndoSnapshot(TProblemSnapshot snapshot);
void PushRedoSnapshot(TProblemSnapshot snapshot);
// The top taken off the stack; nothing for an empty stack.
std::optional<TProblemSnapshot> PopUndoSnapshot();
std::optional<TProblemSnapshot> PopRedoSnapshot();
size_t UndoSnapshotCount();
size_t RedoSnapshotCount();
void ClearSnapshotStacks();

// The problem's plies made odd, as a snapshot keeps them.
int16_t SnapshotDepth(uint16_t plies);

// The present state of a problem with a start position: its plies made odd,
// start board, description, variants and tags.
TProblemSnapshot TakeProblemSnapshot(const TProblem& problem);

// Called after every PushUndoState and DropLastUndoState that changed the
// undo stack (the window refreshes its menus); none by default. Set once at
// start-up, before any edit.
using TUndoStacksChangedHook = void (*)();
void SetUndoStacksChangedHook(TUndoStacksChangedHook hook);

// Pushes the state of the start position's problem onto the undo stack, with
// `oldDescription` in place of its present description and `oldVariants` in
// place of its present variants when given. With clearRedo the redo stack is
// emptied first, in the same step. False, pushing nothing, for a position
// without a problem or a problem without a start position.
bool PushUndoState(const TChessboard* startPosition, bool clearRedo,
                   const std::optional<std::string>& oldDescription = std::nullopt,
                   const std::optional<TVariantMap>& oldVariants = std::nullopt);
// Removes the top of the undo stack (a command that pushed a state and then
// failed); nothing for an empty stack.
void DropLastUndoState();

// Whether the top of the undo (redo) stack may be applied while the problem
// is being solved: it keeps the problem's number of moves, start board and
// variants and differs from it in its description or tag names. False for an
// empty stack or no problem.
bool CanUndoWhileSolving(const TProblem* displayed);
bool CanRedoWhileSolving(const TProblem* displayed);

// Same from square, to square and promotion kind, and the same comment.
bool VariantMoveEquals(const TVariantMove& a, const TVariantMove& b);
// The same name, the same number of moves and VariantMoveEquals pair by pair.
bool VariantsEqual(const TVariant& a, const TVariant& b);
// The same number of entries and, walking both in name order, equal names
// and VariantsEqual variants.
bool AreNamedMapsEqual(const TVariantMap& a, const TVariantMap& b);

namespace snapshot_detail {
template <typename K, typename V>
const K& KeyOf(const std::pair<const K, V>& element) {
  return element.first;
}
template <typename K>
const K& KeyOf(const K& element) {
  return element;
}
}  // namespace snapshot_detail

// Different sizes, or a different key at some place in order (values are not compared).
template <typename MapA, typename MapB>
bool DoMapKeysDiffer(const MapA& a, const MapB& b) {
  if (a.size() != b.size()) return true;
  auto ib = b.begin();
  for (auto ia = a.begin(); ia != a.end(); ++ia, ++ib)
    if (!(snapshot_detail::KeyOf(*ia) == snapshot_detail::KeyOf(*ib))) return true;
  return false;
}
