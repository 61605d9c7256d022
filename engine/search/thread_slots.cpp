#include "engine/search/thread_slots.h"

#include "engine/forcedmate/find_forced_mate.h"

#include "engine/position/search_context.h"
#include "engine/search/solve_state.h"
#include "engine/search/user_prompt.h"
#include "platform/clock.h"
#include "problems/problem.h"

namespace {

void AppendThreadSlot(TThreadSlotQueue& queue) {
  TThreadSlot& slot = queue.emplace_back();
  slot.m_byResult.store(0);
  slot.m_chThreadState.store(0);
  slot.m_byResult.exchange(RESULT_NO_ENTRY);
  slot.m_chThreadState.exchange(SLOT_WAIT);
}

// A worker never released is told to leave, so that joining it cannot hang.
void EndSlotThread(TThreadSlot& slot) {
  if (!slot.m_hThread) return;
  int8_t waiting = SLOT_WAIT;
  slot.m_chThreadState.compare_exchange_strong(waiting, SLOT_CANCEL);
  slot.m_hThread->Join();
  slot.m_hThread.reset();
}

void FreeRootCopy(TThreadSlot& slot) {
  if (!slot.m_pRootCopy) return;
  FreeSearchContext(slot.m_pRootCopy.get());
  slot.m_pRootCopy.reset();
}

TChessboard* LineRootOf(TChessboard* position) {
  while (position->m_pParent != nullptr) position = position->m_pParent;
  return position;
}

// A search that raised a stop for its own thread gives the state back while
// that stop is still the one in force; whatever replaced it (a stop of every
// thread, a user's pause or another thread's stop) stays.
void ClearOwnStop(TChessboard* node) {
  auto& p = node->m_pSearchContext->m_State.p;
  if (p.m_bRaisedStop == 0) return;
  if (TProblem* problem = node->m_pProblem) {
    LockStateSpinFlag(problem);
    if (problem->m_nSolveState.load() == SOLVE_STOP && problem->m_nSolveStateThreadId.load() == p.m_nThreadId) {
      problem->m_nSolveStateThreadId.store(kAllThreads);
      problem->m_nSolveState.store(SOLVE_RUN);
    }
    UnlockStateSpinFlag(problem);
  }
  p.m_bRaisedStop = 0;
}

TSearchResult RunSlotSearch(TThreadSlot& slot) {
  try {
    return DispatchWorkerSlot(slot);
  } catch (...) {
    RecordThreadError(slot.m_pNode->m_pProblem);
    return RESULT_NO_MATE;
  }
}

}  // namespace

void ResizeThreadSlots(TThreadSlotQueue& queue, size_t n) {
  while (queue.size() < n) AppendThreadSlot(queue);
  while (queue.size() > n) PopThreadSlot(queue);
}

void PopThreadSlot(TThreadSlotQueue& queue) {
  if (queue.empty()) return;
  TThreadSlot& slot = queue.back();
  EndSlotThread(slot);
  FreeRootCopy(slot);
  slot.m_pNode = nullptr;
  slot.m_dwThreadId = 0;
  slot.m_pMoves = nullptr;
  slot.m_byMoveCount = 0;
  queue.pop_back();
}

void DestroyThreadSlots(TThreadSlotQueue& queue) {
  while (!queue.empty()) PopThreadSlot(queue);
  queue.shrink_to_fit();
}

bool IsDispatchableSlot(const TThreadSlot& slot) {
  const uint16_t depth = static_cast<uint16_t>(slot.m_shLookForQuickerMateDepth);
  const bool groupOk = slot.VerifyHeuristics == 255 || slot.VerifyHeuristics <= 1;
  return slot.m_byStage <= 9 && groupOk && (depth == 9 || depth == 11 || depth == 0x7fff);
}

void FindMateMultithreadingLevelThreadProcFFM(TThreadSlot* slot) {
  int8_t state;
  while ((state = slot->m_chThreadState.load()) == SLOT_WAIT) platform::SleepMs(0);
  if (state == SLOT_CANCEL) return;
  slot->m_chThreadState.exchange(SLOT_RUNNING);
  TChessboard* node = slot->m_pNode;
  auto& p = node->m_pSearchContext->m_State.p;
  p.m_byUseHandedMoves = 2;
  p.m_nHandedMoves = slot->m_byMoveCount;
  p.m_pHandedMoves = slot->m_pMoves;
  p.m_pLineStartPosition = LineRootOf(node);
  const TSearchResult result = RunSlotSearch(*slot);
  ClearOwnStop(node);
  const size_t markIndex = static_cast<size_t>(node->m_shPliesLeft) + 1;
  slot->m_shDepthMark = markIndex < kPlyStackSize ? p.m_aPlyValue[markIndex] : 0;
  slot->m_byResult.exchange(result);
  slot->m_chThreadState.exchange(SLOT_DONE);
}

void RecordThreadError(TProblem* problem) {
  if (problem != nullptr) problem->m_nThreadErrors.fetch_add(1);
}

bool ReportThreadErrors(TProblem* problem) {
  if (problem == nullptr || problem->m_nThreadErrors.exchange(0) == 0) return false;
  ShowUserMessage(TPromptKind::Error, "Error", "A thread has completed with error.");
  return true;
}
