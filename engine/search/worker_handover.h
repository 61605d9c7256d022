// FindMate's hand-over of its candidates to worker threads: a multithreading
// level of thread mode 0 (every worker runs FindMate on the same position with
// a slice of the list) and the per-node scheduler of the deeper levels.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// Result of StartMode0Threads when no thread could be created.
constexpr TSearchResult RESULT_NO_THREADS = 128;

// Deals the candidates round-robin over T = min(count, threads per level,
// the problem's worker cap, 64) workers, each on a clone of the context with
// the hand-over flag 2 and its slice. 0 at once without candidates or on a
// stop; 128 when no thread can be made; 1 as soon as a worker mates (the others
// are stopped); else the smallest worker result read as a signed byte, with
// the highest repetition reach of the workers in m_aPlyValue[plies - 1] for 253.
// A worker that throws counts as 0; a stop makes every worker return at once.
TSearchResult StartMode0Threads(TChessboard* position, int count, const TChessMove* moves);
TSearchResult StartMode0ThreadsWithMovesLog(TChessboard* position, int count, const TChessMove* moves);

// Whether the node at `position` hands its list to a level (step H1).
// `handOverOnEntry`: the hand-over flag seen on entry; `batches`: the list
// comes in batches.
bool ShouldStartMultithreadingLevel(const TChessboard* position, int count, bool batches, uint8_t handOverOnEntry);
// Whether the node may make a scheduler (the conditions of step H2 before its waits).
bool ShouldStartScheduler(const TChessboard* position, uint8_t markedCount);
