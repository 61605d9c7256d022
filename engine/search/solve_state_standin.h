// Former home of the solve-state readers; kept while the last includers move
// to engine/search/solve_state.h.
#pragma once

#include "engine/search/solve_state.h"

inline void LockSolveState(TProblem* problem) { LockStateSpinFlag(problem); }
inline bool TryLockSolveState(TProblem* problem) { return TryLockStateSpinFlag(problem); }
inline void UnlockSolveState(TProblem* problem) { UnlockStateSpinFlag(problem); }
