#include "engine/search/solving_thread.h"

#include <cstring>
#include <exception>
#include <utility>

#include "engine/position/search_context.h"
#include "engine/search/first_move_drivers.h"
#include "engine/search/moves_log.h"
#include "engine/search/solve_state.h"
#include "engine/search/thread_slots.h"
#include "platform/clock.h"

namespace {

std::atomic<TFirstMoveSearch> g_searchOverride{nullptr};

uint8_t RunFirstMoveSearch(TFirstMoveWorker* worker) {
  if (TFirstMoveSearch search = g_searchOverride.load()) return search(worker);
  if (SolvingThreadSettings().LogMoves.load() != 0) return SolveFirstMoveWithMovesLog(worker);
  return SolveFirstMove(worker);
}

// The worker's search; an exception ends it with result 0 and is counted.
void SearchGuarded(TFirstMoveWorker* worker, TProblem* problem) {
  try {
    RunFirstMoveSearch(worker);
    // A worker ends with result 1 or 2; 0 is left only by a search that
    // ended by an exception it caught itself.
    if (worker->m_nResult == 0) RecordThreadError(problem);
  } catch (...) {
    worker->m_nResult = 0;
    RecordThreadError(problem);
  }
}

// Gives back a stop this thread raised for its own first move: only a stop
// aimed at this very thread is released, so a stop of all threads, another
// thread's stop and a user's pause or break stay in force.
void ReleaseOwnStop(TProblem* problem, TSearchState::Plain& ctx) {
  if (ctx.m_bRaisedStop == 0) return;
  if (problem != nullptr) {
    LockStateSpinFlag(problem);
    if (problem->m_nSolveState.load() == SOLVE_STOP && problem->m_nSolveStateThreadId.load() == ctx.m_nThreadId) {
      problem->m_nSolveStateThreadId.store(kAllThreads);
      problem->m_nSolveState.store(SOLVE_RUN);
    }
    UnlockStateSpinFlag(problem);
  }
  ctx.m_bRaisedStop = 0;
}

}  // namespace

void SetFirstMoveSearchOverride(TFirstMoveSearch search) { g_searchOverride.store(search); }

void CreateSearchBoardCopy(TFirstMoveWorker* worker, const TChessboard* root) {
  worker->m_pPosition = nullptr;
  worker->m_pOwnedPosition.reset();
  worker->m_nResult = 0;
  worker->m_vSolutions.Clear();
  TContextBoard copy = CopyContextBoard(*root);
  if (copy->m_pSearchContext == nullptr) throw CannotAllocateMemory();  // the root has no context to clone
  TSearchState::Plain& ctx = copy->m_pSearchContext->m_State.p;
  // The copy opens a moves log of its own; the root's file and lists stay the root's.
  ctx.m_pMovesLog = nullptr;
  ctx.m_shWorkerNumber = 0;
  ctx.m_pFirstMoves1 = ctx.m_pFirstMoves2 = ctx.m_pFirstMoves3 = nullptr;
  ctx.m_bRaisedStop = 0;
  worker->m_pOwnedPosition = std::move(copy);
  worker->m_pPosition = worker->m_pOwnedPosition.get();
}

void FreeSearchBoardCopy(TFirstMoveWorker* worker) {
  if (TChessboard* copy = worker->m_pOwnedPosition.get(); copy != nullptr && copy->m_pSearchContext != nullptr)
    CloseMovesLog(copy->m_pSearchContext);
  worker->m_pOwnedPosition.reset();
  worker->m_pPosition = nullptr;
}

uint32_t SolvingThreadProc(TFirstMoveWorker* worker, std::atomic<uint32_t>* workersDone) {
  TChessboard* position = worker->m_pPosition;
  TProblem* problem = position != nullptr ? position->m_pProblem : nullptr;
  if (position != nullptr && position->m_pSearchContext != nullptr) {
    SearchGuarded(worker, problem);
    TSearchState::Plain& ctx = position->m_pSearchContext->m_State.p;
    std::memset(ctx.m_aMoveIndexA, 0xFF, sizeof(ctx.m_aMoveIndexA));
    std::memset(ctx.m_aMoveIndexB, 0xFF, sizeof(ctx.m_aMoveIndexB));
    std::memset(ctx.m_aMoveCount, 0, sizeof(ctx.m_aMoveCount));
    for (auto& list : ctx.m_aMoveList) list = nullptr;
    ctx.m_pFirstMoves1 = ctx.m_pFirstMoves2 = ctx.m_pFirstMoves3 = nullptr;
    ReleaseOwnStop(problem, ctx);
  } else {
    worker->m_nResult = 0;
    RecordThreadError(problem);
  }
  if (problem != nullptr) problem->m_nWorkersDone.fetch_add(1);
  if (workersDone != nullptr) workersDone->fetch_add(1);
  platform::SleepMs(0);
  return 1;
}
