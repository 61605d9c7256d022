#include "engine/search/thread_slots.h"

#include "engine/forcedmate/ffm_spawner_internal.h"

#include "engine/position/search_context.h"
#include "engine/search/solve_state.h"
#include "engine/search/user_prompt.h"
#include "platform/clock.h"
#include "problems/problem.h"

void ResizeThreadSlots(TThreadSlotQueue& queue, size_t n) { ResizeSlotQueue(queue, n); }

void PopThreadSlot(TThreadSlotQueue& queue) { PopSlot(queue); }

void DestroyThreadSlots(TThreadSlotQueue& queue) { DestroySlotQueue(queue); }

bool IsDispatchableSlot(const TThreadSlot& slot) {
  const uint16_t depth = static_cast<uint16_t>(slot.m_shLookForQuickerMateDepth);
  const bool groupOk = slot.VerifyHeuristics == 255 || slot.VerifyHeuristics <= 1;
  return slot.m_byStage <= 9 && groupOk && (depth == 9 || depth == 11 || depth == 0x7fff);
}

void FindMateMultithreadingLevelThreadProcFFM(TThreadSlot* slot) {
  RunLevelWorker(slot, kMarkAboveNode, [](TThreadSlot& s) { return DispatchWorkerSlot(s); });
}

void RecordThreadError(TProblem* problem) {
  if (problem != nullptr) problem->m_nThreadErrors.fetch_add(1);
}

bool ReportThreadErrors(TProblem* problem) {
  if (problem == nullptr || problem->m_nThreadErrors.exchange(0) == 0) return false;
  ShowUserMessage(TPromptKind::Error, "Error", "A thread has completed with error.");
  return true;
}
