// The parts of solving control that the position code needs: the process-wide
// progress hook and the reading of a problem's shared solve state.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/position/chessboard.h"
#include "engine/position/search_context.h"
#include "platform/clock.h"
#include "problems/problem.h"

// Values of TProblem::m_nSolveState.
constexpr uint8_t SOLVE_RUN = 0;
constexpr uint8_t SOLVE_PAUSE = 1;  // nodes wait while it applies to them
constexpr uint8_t SOLVE_BREAK = 2;  // nodes below the pause ply end, the first one above postpones its move
constexpr uint8_t SOLVE_STOP = 3;

// The engine progress hook: a position and a text (null for none).
using TProgressCallback = void (*)(TChessboard* position, const char* text);

inline std::atomic<TProgressCallback>& ProgressCallbackSlot() {
  static std::atomic<TProgressCallback> slot{nullptr};
  return slot;
}

inline void SetProgressCallback(TProgressCallback callback) { ProgressCallbackSlot().store(callback); }

// Calls the hook when one is set.
inline void ReportProgress(TChessboard* position, const char* text) {
  if (TProgressCallback callback = ProgressCallbackSlot().load()) callback(position, text);
}

inline int16_t ContextThreadId(const TChessboard* position) {
  return position->m_pSearchContext ? position->m_pSearchContext->m_State.p.m_shThreadId : -1;
}

// Whether the problem's state (whatever its value) names this context's thread.
inline bool SolveStateAppliesTo(const TProblem* problem, int16_t threadId) {
  const int32_t target = problem->m_nSolveStateThreadId.load();
  return target == -1 || target == threadId;
}

// The state that applies to the position's thread: SOLVE_RUN when none does.
inline uint8_t SolveStateFor(const TChessboard* position) {
  const TProblem* problem = position->m_pProblem;
  if (problem == nullptr) return SOLVE_RUN;
  const uint8_t state = problem->m_nSolveState.load();
  if (state == SOLVE_RUN || !SolveStateAppliesTo(problem, ContextThreadId(position))) return SOLVE_RUN;
  return state;
}

inline bool IsSolveStoppedFor(const TChessboard* position) { return SolveStateFor(position) == SOLVE_STOP; }

// A break or stop (state above 1) applies to the position's thread.
inline bool IsSolveBreakOrStopFor(const TChessboard* position) { return SolveStateFor(position) > SOLVE_PAUSE; }

// The problem's state spin flag: taken by an atomic exchange repeated until 0 was read.
inline void LockSolveState(TProblem* problem) {
  while (problem->m_bSolveStateSpin.exchange(1) != 0) platform::SleepMs(0);
}
inline bool TryLockSolveState(TProblem* problem) { return problem->m_bSolveStateSpin.exchange(1) == 0; }
inline void UnlockSolveState(TProblem* problem) { problem->m_bSolveStateSpin.store(0); }

// Under the spin flag, writes the problem's resume state and thread back as the current state.
inline void ResumeSolveStateLocked(TProblem* problem) {
  problem->m_nSolveState.store(problem->m_cResumeState);
  problem->m_nSolveStateThreadId.store(problem->m_shResumeThread);
}
