// The logged Black-reply filter of verification groups 255 and 0. Until the
// heuristic filter exists every reply is kept in its order and nothing is
// written, so the search stays complete.
#pragma once

#include "engine/position/chessboard.h"

// New count of replies to search (all of them); never a negative decision.
int FilterBlackRepliesLogged(TChessboard* position, TMoveList& replies);

// Test seam of the calling thread: while a hook is set the filter answers
// through it (a test may throw from it). Returns the previous hook.
using TFilterBlackRepliesHook = int (*)(TChessboard* position, TMoveList& replies);
TFilterBlackRepliesHook SetFilterBlackRepliesLoggedHookForTesting(TFilterBlackRepliesHook hook);
