#include "engine/search/solve_records.h"

#include <cstring>
#include <mutex>

#include "engine/position/chessboard.h"
#include "platform/solver_error.h"
#include "problems/problem.h"
#include "storage/registers/temporary_register.h"

namespace {

std::mutex& SnapshotLock() {
  static std::mutex lock;
  return lock;
}

uint32_t MovesMapKey(const TChessMove& move) {
  return move.From | (uint32_t(move.To) << 8) | (uint32_t(move.PromotionKind()) << 16);
}

bool IsFromReachedPosition(const TProblem* problem) { return problem->m_bSolvingFromCurrentPosition.load() != 0; }

bool ShouldReplaceSnapshot(const THeuristicsSnapshot& snapshot, const TChessboard* position, int8_t mode) {
  const int8_t stored = snapshot.m_cPriority;
  if (stored == 0 || mode > stored) return true;
  return mode == stored && std::memcmp(snapshot.m_aBoard, position->m_aBoard, 64) != 0;
}

}  // namespace

bool IsMoveInMovesMap(const TProblem* problem, const TChessMove& move) {
  return problem != nullptr && problem->m_mapSettingsMoves.count(MovesMapKey(move)) != 0;
}

bool FindMovesMapNullMove(const TProblem* problem) {
  if (problem == nullptr) return false;
  for (const auto& entry : problem->m_mapSettingsMoves)
    if ((entry.first & 0xFF) == ((entry.first >> 8) & 0xFF)) return true;
  return false;
}

void UpdatePositionSnapshot(TProblem* problem, TChessboard* position) {
  if (problem == nullptr || position == nullptr) return;
  const bool fromReached = IsFromReachedPosition(problem);
  std::lock_guard<std::mutex> hold(SnapshotLock());
  THeuristicsSnapshot& snapshot = problem->m_SolveRecords.m_HeuristicsSnapshot;
  if (ShouldReplaceSnapshot(snapshot, position, fromReached ? -1 : 1))
    SaveHeuristicsSnapshot(&snapshot, position, fromReached);
}

bool RestoreProblemHeuristicsSnapshot(TProblem* problem, TChessboard* position) {
  if (problem == nullptr || position == nullptr) return false;
  THeuristicsSnapshot snapshot;
  {
    std::lock_guard<std::mutex> hold(SnapshotLock());
    snapshot = problem->m_SolveRecords.m_HeuristicsSnapshot;
  }
  if (snapshot.m_cPriority == 0) return false;
  RestoreHeuristicsSnapshot(snapshot, position);
  return true;
}

void InsertPositionKey(TProblem* problem, const TChessboard* position, uint16_t plies) {
  if (problem == nullptr || position == nullptr) return;
  auto& positions = problem->m_SolveRecords.m_setMatePositions;
  TRememberedMatePosition entry;
  std::memcpy(entry.board.data(), position->m_aBoard, 64);
  entry.plies = plies;
  if (positions.size() >= positions.max_size()) throw SolverError("remembered mate positions");
  positions.insert(entry);
}

void StorePositionPerListedMove(TProblem* problem, TChessboard* position) {
  if (problem == nullptr || position == nullptr || problem->m_pRegister == nullptr) return;
  TChessboard work = *position;
  for (const TRememberedMatePosition& entry : problem->m_SolveRecords.m_setMatePositions) {
    std::memcpy(work.m_aBoard, entry.board.data(), 64);
    InsertRespectingCapacity(problem->m_pRegister, entry.plies, &work, true);
  }
}
