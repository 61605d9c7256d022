// Records a problem keeps across its solves: the moves map of its settings
// (held in TProblem::m_mapSettingsMoves), the heuristic set with which a mate
// was last found at the root, and root positions proved to be mates.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <set>

#include "engine/heuristics/heuristic_snapshots.h"
#include "engine/position/chess_types.h"

struct TChessboard;
struct TProblem;

// A board proved to be a mate in `plies`.
struct TRememberedMatePosition {
  std::array<uint8_t, 64> board{};
  uint16_t plies = 0;
  auto operator<=>(const TRememberedMatePosition&) const = default;  // board bytes unsigned, then plies
};

struct TProblemSolveRecords {
  THeuristicsSnapshot m_HeuristicsSnapshot;  // guarded by the process-wide snapshot lock
  std::set<TRememberedMatePosition> m_setMatePositions;
};

// The moves map: (from, to, promotion kind) is a key.
bool IsMoveInMovesMap(const TProblem* problem, const TChessMove& move);
// The moves map holds a null move (from == to).
bool FindMovesMapNullMove(const TProblem* problem);

// Keeps the position's heuristic set unless the snapshot holds a set of a
// higher mode (a normal solve outranks a reached-position solve) or the same
// mode for the same board.
void UpdatePositionSnapshot(TProblem* problem, TChessboard* position);
// False for an empty snapshot; otherwise restores it into the position.
bool RestoreProblemHeuristicsSnapshot(TProblem* problem, TChessboard* position);

// Remembers the position's board as a mate in `plies` (once per board and plies).
void InsertPositionKey(TProblem* problem, const TChessboard* position, uint16_t plies);
// Stores every remembered mate into the problem's temporary register, on a
// copy of the position that takes each remembered board in turn.
void StorePositionPerListedMove(TProblem* problem, TChessboard* position);
