// The state a solve shares between all its threads: the state byte with the
// thread it applies to (guarded by the problem's spin flag), the saved pair a
// break gives back, and the progress percentage.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"
#include "engine/position/search_context.h"
#include "engine/search/progress.h"
#include "problems/problem.h"

// Values of TProblem::m_nSolveState, compared as numbers.
constexpr uint8_t SOLVE_RUN = 0;
constexpr uint8_t SOLVE_PAUSE = 1;  // nodes wait while it applies to them
constexpr uint8_t SOLVE_BREAK = 2;  // nodes below the break depth end, the first one above postpones its move
constexpr uint8_t SOLVE_STOP = 3;

constexpr int32_t kAllThreads = -1;  // level of a state that applies to every thread

// ---- the spin flag: an exchange loop without sleep or back-off ----
void LockStateSpinFlag(TProblem* problem);
bool TryLockStateSpinFlag(TProblem* problem);
void UnlockStateSpinFlag(TProblem* problem);

// ---- writers, each under the spin flag; the level is stored before the state ----
// Unconditional store (Pause, Continue, Stop commands, drivers).
void StoreSchedulerState(TProblem* problem, uint8_t state, int32_t level);
// Refused (false, nothing stored) while the state is a stop.
bool TrySetSchedulerState(TProblem* problem, uint8_t state, int32_t level);
// Refused below the current state; at an equal state only level -1 or the
// current level is accepted. So a stop of all threads or of another thread
// is never overwritten.
bool TryRaiseSchedulerState(TProblem* problem, uint8_t state, int32_t level);
void SetStopStateForAll(TProblem* problem);
// The user's Stop of the running solve: marked on the problem first, so that
// a driver ending at the same moment keeps the stop instead of taking back
// its own; then a stop of every thread.
void RequestUserStop(TProblem* problem);
// A break becomes run; any other state stays.
void ClearBreakState(TProblem* problem);
// The pair a break gives back when it is received.
void StoreSavedSchedulerState(TProblem* problem, uint8_t state, int32_t level);
// Under the spin flag already held: the saved pair becomes state and level.
void ResumeSolveStateLocked(TProblem* problem);

// ---- progress and depth ----
// One first move finished: counts it and stores the new percentage.
void UpdateProgressPercentage(TProblem* problem);
// The percentage shown for `done` first moves of `divisor` (first moves
// times expected passes); no divisor gives infinity, or a not-a-number
// with the sign bit set (shown "-nan") when nothing is done either.
float ProgressPercentOf(uint64_t done, uint64_t divisor);
// m_shPlies and m_shSearchPlies become 2n-1.
void SetDepthFromMoves(TProblem* problem, int16_t moves);

// ---- readers (plain loads; re-check under the flag before acting on 2 or 3) ----
inline int32_t ContextThreadId(const TChessboard* position) {
  return position->m_pSearchContext ? position->m_pSearchContext->m_State.p.m_nThreadId : -1;
}

// Whether the problem's level (whatever the state) names this thread.
inline bool SolveStateAppliesTo(const TProblem* problem, int32_t threadId) {
  const int32_t level = problem->m_nSolveStateThreadId.load();
  return level == kAllThreads || level == threadId;
}

// The state that applies to the position's thread: SOLVE_RUN when none does.
inline uint8_t SolveStateFor(const TChessboard* position) {
  const TProblem* problem = position->m_pProblem;
  if (problem == nullptr) return SOLVE_RUN;
  const uint8_t state = problem->m_nSolveState.load();
  if (state == SOLVE_RUN || !SolveStateAppliesTo(problem, ContextThreadId(position))) return SOLVE_RUN;
  return state;
}

inline bool IsSolveStoppedFor(const TChessboard* position) { return SolveStateFor(position) >= SOLVE_STOP; }

// A break or stop (state above pause) applies to the position's thread.
inline bool IsSolveBreakOrStopFor(const TChessboard* position) { return SolveStateFor(position) > SOLVE_PAUSE; }
