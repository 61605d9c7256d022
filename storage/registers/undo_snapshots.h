// Undo and redo of edits of the displayed problem (start position,
// description, tags, variants): the snapshot record, the two process-wide
// stacks and the tests the menu and the undo and redo commands use. The
// window's thread and the solving threads may both reach the stacks, so one
// lock guards the pair.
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

// Single steps, each under the lock.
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

// Push a snapshot of the position's problem with `text` in place of its
// description, or with `variants` in place of its variants. Nothing happens
// for a position without a problem or a problem without a start position.
void PushUndoSnapshotWithText(const TChessboard* position, const std::string& text);
void PushUndoSnapshotWithVariants(const TChessboard* position, const TVariantMap& variants);

// The top of the stack differs from the displayed problem only in its
// description or tag names: same number of moves, same start board, same
// variants. False for an empty stack or no problem.
bool IsUndoTopTextOrTagChange(const TProblem* displayed);
bool IsRedoTopTextOrTagChange(const TProblem* displayed);

// Equal size, names and records of two variant maps.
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
