#include "engine/search/solve_state.h"

#include <atomic>
#include <limits>

namespace {

// Holds the problem's spin flag for one scope.
class TStateSpinHold {
 public:
  explicit TStateSpinHold(TProblem* problem) : m_pProblem(problem) { LockStateSpinFlag(problem); }
  ~TStateSpinHold() { UnlockStateSpinFlag(m_pProblem); }
  TStateSpinHold(const TStateSpinHold&) = delete;
  TStateSpinHold& operator=(const TStateSpinHold&) = delete;

 private:
  TProblem* m_pProblem;
};

void StoreLocked(TProblem* problem, uint8_t state, int32_t level) {
  problem->m_nSolveStateThreadId.store(level);
  problem->m_nSolveState.store(state);
}

}  // namespace

void LockStateSpinFlag(TProblem* problem) {
  while (problem->m_bSolveStateSpin.exchange(1, std::memory_order_acquire) != 0) {
  }
}

bool TryLockStateSpinFlag(TProblem* problem) {
  return problem->m_bSolveStateSpin.exchange(1, std::memory_order_acquire) == 0;
}

void UnlockStateSpinFlag(TProblem* problem) { problem->m_bSolveStateSpin.exchange(0, std::memory_order_release); }

void StoreSchedulerState(TProblem* problem, uint8_t state, int32_t level) {
  TStateSpinHold hold(problem);
  StoreLocked(problem, state, level);
}

bool TrySetSchedulerState(TProblem* problem, uint8_t state, int32_t level) {
  TStateSpinHold hold(problem);
  if (problem->m_nSolveState.load() >= SOLVE_STOP) return false;
  StoreLocked(problem, state, level);
  return true;
}

bool TryRaiseSchedulerState(TProblem* problem, uint8_t state, int32_t level) {
  TStateSpinHold hold(problem);
  const uint8_t current = problem->m_nSolveState.load();
  if (current > state) return false;
  if (current == state && level != kAllThreads && level != problem->m_nSolveStateThreadId.load()) return false;
  StoreLocked(problem, state, level);
  return true;
}

void SetStopStateForAll(TProblem* problem) { StoreSchedulerState(problem, SOLVE_STOP, kAllThreads); }

void RequestUserStop(TProblem* problem) {
  problem->m_bStopRequested.store(1);
  SetStopStateForAll(problem);
}

void ClearBreakState(TProblem* problem) {
  TStateSpinHold hold(problem);
  if (problem->m_nSolveState.load() == SOLVE_BREAK) problem->m_nSolveState.store(SOLVE_RUN);
}

void StoreSavedSchedulerState(TProblem* problem, uint8_t state, int32_t level) {
  TStateSpinHold hold(problem);
  problem->m_cResumeState.store(state);
  problem->m_nResumeThread.store(level);
}

void ResumeSolveStateLocked(TProblem* problem) {
  StoreLocked(problem, problem->m_cResumeState.load(), problem->m_nResumeThread.load());
}

void UpdateProgressPercentage(TProblem* problem) {
  if (problem->m_bDefenceSearch != 0) return;
  if (problem->m_bSolvingFromCurrentPosition.load() != 0 && problem->m_bPercentFrozen.load() != 0) return;
  problem->m_nProgressCounter.fetch_add(1);
  const uint64_t done = problem->m_nProgressCounter.load();
  const uint64_t divisor = static_cast<uint64_t>(problem->m_nFirstMoveCount.load()) * problem->m_nExpectedPasses;
  problem->m_fProgressPercent.exchange(ProgressPercentOf(done, divisor));
}

float ProgressPercentOf(uint64_t done, uint64_t divisor) {
  // Without a divisor the window shows what a division by zero gave: infinity
  // for work done, and for none the not-a-number of 0 / 0, whose sign bit is
  // set on x86-64 (printed "-nan").
  if (divisor == 0)
    return done != 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(static_cast<double>(done) * 100.0 / static_cast<double>(divisor));
}

void SetDepthFromMoves(TProblem* problem, int16_t moves) {
  const uint16_t plies = static_cast<uint16_t>(2 * moves - 1);
  problem->m_shPlies = plies;
  problem->m_shSearchPlies = plies;
}
