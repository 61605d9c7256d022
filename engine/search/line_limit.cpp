#include "engine/search/line_limit.h"

#include <cstdint>
#include <limits>

#include "engine/position/search_context.h"
#include "problems/problem.h"

namespace {

int FullMovesPlayed(const TChessboard* position) {
  return (static_cast<int>(position->m_shLinePlies) - static_cast<int>(position->m_shPliesLeft)) / 2;
}

constexpr int64_t kIndexMax = std::numeric_limits<int32_t>::max();
constexpr int64_t kIndexMin = std::numeric_limits<int32_t>::min();

int32_t Saturate(int64_t value) {
  return static_cast<int32_t>(value > kIndexMax ? kIndexMax : value < kIndexMin ? kIndexMin : value);
}

}  // namespace

int32_t ComputeLineProgressIndex(const TChessboard* position) {
  const TSearchState::Plain& ctx = position->m_pSearchContext->m_State.p;
  const int64_t n = ctx.m_nWorkerCount;
  const int64_t d = n;  // no earlier thread count is kept after a change of the count
  const int64_t own = ctx.m_nThreadId;
  const int m = FullMovesPlayed(position);
  if (m <= 1) return Saturate(n + own * d);
  int64_t x = n, previous = n;
  for (int i = 0; i < m - 1; ++i) {
    previous = x;
    x *= d + 1;
    if (x > kIndexMax) return Saturate(x);
  }
  return Saturate(x + (own - previous) * d);
}

bool CheckMovesPlayedAgainstLineLimit(const TChessboard* position, int32_t target) {
  const TProblem* problem = position->m_pProblem;
  if (problem == nullptr || position->m_pSearchContext == nullptr) return false;
  if (FullMovesPlayed(position) >= problem->m_nMultithreadingLevels) return false;
  const int64_t first = ComputeLineProgressIndex(position);
  const int64_t last = first;  // plus the earlier thread count, none kept
  return first <= target && target <= last;
}
