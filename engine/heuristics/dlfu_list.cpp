#include "engine/heuristics/dlfu_list.h"

#include <cstring>

#include "engine/heuristics/heuristic_set.h"
#include "engine/position/chessboard.h"
#include "engine/position/history.h"
#include "engine/position/search_context.h"

namespace {

bool IsPawnLike(const TChessboard* position, Square square) {
  return IsBlackPawn(position->m_aBoard[square]) || DidFigureStartAsBlackPawn(position, square);
}

// The square the man now on `square` stood on at the start of the line.
Square TraceOrigin(const TChessboard* position, Square square) {
  Square origin = square;
  for (const TChessboard* q = position; q->m_pParent != nullptr; q = q->m_pParent)
    if (q->m_LastMove.To == origin) origin = q->m_LastMove.From;
  return origin;
}

bool IsListedInPosition(const TChessboard* position, Square square) {
  for (Square listed : position->m_aDLFUSquares)
    if (listed == square) return true;
  return false;
}

// Switching DLFU on below the root records where it started.
void SwitchDLFUOn(TChessboard* position, THeuristicParams& p, bool pawnLike) {
  position->Heur |= SH_DONTLETFIGUREUNBLOCK;
  if (position->IsLineRoot()) return;
  p.m_nDLFUStartPlies = position->m_shPliesLeft;
  p.m_bDLFUSetAtRoot = 0;
  if (pawnLike) p.m_bDLFUInclPawns = 1;
}

void ShiftDown(Square* list, uint8_t index, uint8_t count) {
  std::memmove(list + index, list + index + 1, static_cast<size_t>(count - index - 1));
}

}  // namespace

uint8_t AddToDLFUList(TChessboard* position, Square square) {
  THeuristicParams* params = HeuristicParamsOf(position);
  if (params == nullptr || square > 63) return kDLFURefused;
  THeuristicParams& p = *params;
  const bool pawnLike = IsPawnLike(position, square);
  if (position->Heur & SH_DONTLETFIGUREUNBLOCK) {
    if (IsListedInPosition(position, square)) return kDLFURefused;
  } else {
    SwitchDLFUOn(position, p, pawnLike);
  }
  if (position->IsLineRoot() && p.m_bDLFUInclPawns == 0) p.m_bDLFUInclPawns = pawnLike ? 1 : 0;
  if (pawnLike && p.m_bDLFUInclPawns == 0) return kDLFURefused;
  if (p.m_nDLFU >= kDLFUCapacity) return kDLFURefused;
  const uint8_t index = p.m_nDLFU++;
  p.m_sqDLFU[index] = square;
  p.m_sqDLFUOrigin[index] = TraceOrigin(position, square);
  position->m_aDLFUSquares[index] = square;
  return index;
}

void RemoveFromDLFUList(TChessboard* position, uint8_t index, uint8_t* count) {
  THeuristicParams* params = HeuristicParamsOf(position);
  if (params == nullptr) return;
  uint8_t& n = count != nullptr ? *count : params->m_nDLFU;
  const uint8_t used = n < kDLFUCapacity ? n : kDLFUCapacity;
  if (index >= used) return;  // nothing listed there
  if (index + 1 < used) {
    ShiftDown(params->m_sqDLFU, index, used);
    ShiftDown(params->m_sqDLFUOrigin, index, used);
    ShiftDown(position->m_aDLFUSquares, index, used);
  }
  --n;
}

uint8_t FindInDLFUList(const TChessboard* position, Square square) {
  const THeuristicParams* params = HeuristicParamsOf(position);
  const uint8_t used = params == nullptr ? kDLFUCapacity : (params->m_nDLFU < 8 ? params->m_nDLFU : 8);
  for (uint8_t i = 0; i < used; ++i)
    if (position->m_aDLFUSquares[i] == square) return i;
  return kDLFURefused;
}

void RebuildDLFUList(TChessboard* position) {
  THeuristicParams* params = HeuristicParamsOf(position);
  if (params == nullptr) return;
  THeuristicParams& p = *params;
  if (p.m_nDLFU > kDLFUCapacity) p.m_nDLFU = kDLFUCapacity;
  position->Heur |= SH_DONTLETFIGUREUNBLOCK;
  std::memset(position->m_aDLFUSquares, 0xFF, sizeof(position->m_aDLFUSquares));
  std::memcpy(position->m_aDLFUSquares, p.m_sqDLFU, p.m_nDLFU);
  const bool atRoot = position->IsLineRoot();
  bool listsPawn = false;
  for (uint8_t i = 0; i < p.m_nDLFU; ++i) {
    const Square s = p.m_sqDLFU[i];
    const bool onBoard = s < 64;
    listsPawn = listsPawn || (onBoard && IsBlackPawn(position->m_aBoard[s]));
    p.m_sqDLFUOrigin[i] = atRoot || !onBoard ? s : TraceOrigin(position, s);
  }
  p.m_bDLFUSetAtRoot = atRoot ? 1 : 0;
  if (atRoot) p.m_bDLFUInclPawns = listsPawn ? 1 : 0;
  p.m_nDLFUStartPlies = position->m_shPliesLeft;
  RecomputeHeurParams(position);
}

void SetDLFUSquares(TChessboard* position, uint8_t count, const Square* squares) {
  THeuristicParams* params = HeuristicParamsOf(position);
  if (params == nullptr || position->m_cPass >= 2) return;
  position->Heur |= SH_DONTLETFIGUREUNBLOCK;
  uint8_t taken = 0;
  for (uint8_t i = 0; i < count && taken < kDLFUCapacity; ++i)
    if (squares[i] < 64) params->m_sqDLFU[taken++] = squares[i];
  params->m_nDLFU = taken;
  RebuildDLFUList(position);
}
