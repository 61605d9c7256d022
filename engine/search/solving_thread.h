// The first-move worker thread: its position copy and its thread procedure.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/position/chessboard.h"
#include "engine/search/first_move_worker.h"

// Gives the worker its own copy of the root position (all 144 bytes) with a
// search context cloned from the root's; result 0, no solutions. Throws
// CannotAllocateMemory and leaves the worker without a position then.
void CreateSearchBoardCopy(TFirstMoveWorker* worker, const TChessboard* root);
// Frees the worker's position copy and context (closing its moves log).
void FreeSearchBoardCopy(TFirstMoveWorker* worker);

// The worker thread procedure: runs the per-first-move search (with the moves
// log when SolvingThreadSettings().LogMoves is on), clears the context's
// per-ply tables, counts itself in the problem's m_nWorkersDone and in
// `workersDone` (may be null) and gives back a stop it raised for its own
// thread. Never throws: a worker that ends by an exception keeps result 0 and
// is counted on the problem's thread errors. Returns 1.
uint32_t SolvingThreadProc(TFirstMoveWorker* worker, std::atomic<uint32_t>* workersDone = nullptr);

// Replaces the per-first-move search run by SolvingThreadProc (null: the
// real one). For tests that need a worker to fail.
using TFirstMoveSearch = uint8_t (*)(TFirstMoveWorker* worker);
void SetFirstMoveSearchOverride(TFirstMoveSearch search);
