// Small lookups of the search nodes: a move in a short move list or in a move
// vector, and the node-count cache of positions already searched.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/position/chessboard.h"

struct TProblem;

// A short move list record: a first byte, a count byte and the moves.
struct TShortMoveList {
  uint8_t m_nFirst = 0;
  uint8_t m_nCount = 0;
  TChessMove m_aMoves[255];

  // False when the record is full.
  bool Append(const TChessMove& move);
};

// Moves match on from, to and the low five bits of the promotion byte.
bool IsSameSearchMove(const TChessMove& a, const TChessMove& b);

// True when the move is among the record's first m_nCount moves.
bool MoveListContains(const TShortMoveList* list, const TChessMove& move);
// True when a move (from, to, promotion) lies in [begin, end).
bool MoveVectorContains(const TChessMove* begin, const TChessMove* end, uint8_t from, uint8_t to,
                        uint8_t promotion);
inline bool MoveVectorContains(const std::vector<TChessMove>& moves, uint8_t from, uint8_t to, uint8_t promotion) {
  return MoveVectorContains(moves.data(), moves.data() + moves.size(), from, to, promotion);
}

// Key of the node-count cache: (parameter word << 32) | Heur word.
constexpr uint64_t NodeCountCacheKey(uint32_t heur, uint32_t heurParams) {
  return (static_cast<uint64_t>(heurParams) << 32) | heur;
}

// When the position's board has a recorded node count under the two words,
// adds it to the problem's search node counter (m_nSearchNodes) and returns
// 1; else 0. A key seen for
// the first time leaves an empty inner map behind. Never throws.
uint8_t TryGetCachedNodeCount(TProblem* problem, const TChessboard* position, uint32_t heur, uint32_t heurParams);
// The twin asked by the search nodes of thread modes 1 and 2: the count goes
// to m_nSearchNodes and then to m_nAnalysisNodes.
uint8_t GetNodeCountOfCachedPosition(TProblem* problem, const TChessboard* position, uint32_t heur,
                                     uint32_t heurParams);
// Records the node count of a finished search (the cache's filler).
void RecordCachedNodeCount(TProblem* problem, const TChessboard* position, uint32_t heur, uint32_t heurParams,
                           int64_t nodes);

// Allocation failures caught by the search (process-wide).
uint64_t AllocationFailureCount();
void RaiseAllocationFailureCount();
