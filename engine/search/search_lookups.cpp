#include "engine/search/search_lookups.h"

#include <atomic>
#include <cstring>
#include <new>

#include "problems/problem.h"
#include "engine/search/user_prompt.h"

namespace {

std::atomic<uint64_t> g_nAllocationFailures{0};

std::array<uint8_t, 64> BoardKey(const TChessboard* position) {
  std::array<uint8_t, 64> key;
  std::memcpy(key.data(), position->m_aBoard, 64);
  return key;
}

// Adds the recorded count to the search counter and, with bAnalysis, to the analysis counter.
uint8_t LookUpNodeCount(TProblem* problem, const TChessboard* position, uint32_t heur, uint32_t heurParams,
                        bool bAnalysis) {
  try {
    std::lock_guard<std::mutex> lock(problem->m_mtxNodeCountCache);
    auto& boards = problem->m_mapNodeCountCache[NodeCountCacheKey(heur, heurParams)];
    auto it = boards.find(BoardKey(position));
    if (it == boards.end()) return 0;
    problem->m_nSearchNodes.fetch_add(static_cast<uint64_t>(it->second));
    if (bAnalysis) problem->m_nAnalysisNodes.fetch_add(static_cast<uint64_t>(it->second));
    return 1;
  } catch (const std::bad_alloc&) {
    RaiseAllocationFailureCount();
    return 0;
  } catch (...) {
    LogCaughtError("Node count cache: lookup dropped");
    return 0;
  }
}

}  // namespace

bool TShortMoveList::Append(const TChessMove& move) {
  if (m_nCount >= sizeof(m_aMoves) / sizeof(m_aMoves[0])) return false;
  m_aMoves[m_nCount++] = move;
  return true;
}

bool IsSameSearchMove(const TChessMove& a, const TChessMove& b) {
  return a.From == b.From && a.To == b.To && a.PromotionKind() == b.PromotionKind();
}

bool MoveListContains(const TShortMoveList* list, const TChessMove& move) {
  if (list == nullptr) return false;
  for (int i = 0; i < list->m_nCount; ++i)
    if (IsSameSearchMove(list->m_aMoves[i], move)) return true;
  return false;
}

bool MoveVectorContains(const TChessMove* begin, const TChessMove* end, uint8_t from, uint8_t to,
                        uint8_t promotion) {
  const TChessMove wanted{from, to, promotion, 0};
  for (const TChessMove* m = begin; m < end; ++m)
    if (IsSameSearchMove(*m, wanted)) return true;
  return false;
}

uint8_t TryGetCachedNodeCount(TProblem* problem, const TChessboard* position, uint32_t heur, uint32_t heurParams) {
  return LookUpNodeCount(problem, position, heur, heurParams, false);
}

uint8_t GetNodeCountOfCachedPosition(TProblem* problem, const TChessboard* position, uint32_t heur,
                                     uint32_t heurParams) {
  return LookUpNodeCount(problem, position, heur, heurParams, true);
}

void RecordCachedNodeCount(TProblem* problem, const TChessboard* position, uint32_t heur, uint32_t heurParams,
                           int64_t nodes) {
  try {
    std::lock_guard<std::mutex> lock(problem->m_mtxNodeCountCache);
    problem->m_mapNodeCountCache[NodeCountCacheKey(heur, heurParams)][BoardKey(position)] = nodes;
  } catch (const std::bad_alloc&) {
    RaiseAllocationFailureCount();
  }
}

uint64_t AllocationFailureCount() { return g_nAllocationFailures.load(); }
void RaiseAllocationFailureCount() { g_nAllocationFailures.fetch_add(1); }
