#include "engine/search/scheduler_standin.h"

#include <atomic>

#include "engine/position/search_context.h"
#include "engine/search/black_defences.h"
#include "engine/search/solve_state_standin.h"

CScheduler::CScheduler(TChessboard* position, CScheduler* linked) : CScheduler(position, linked, 0) {}

CScheduler::CScheduler(TChessboard* position, CScheduler* linked, uint8_t markedCount)
    : m_pPosition(position), m_pLinked(linked), m_nMarkedCount(markedCount), m_vSlots(256) {}

CScheduler::~CScheduler() { m_bStop.store(true); }

int CScheduler::FindFreeSlot() const { return -1; }  // a worker has always finished when StartWorker returns

int CScheduler::StartWorker(TChessboard* child, uint8_t index) {
  if (index >= 248 || IsStopRequested()) return 0;
  TSlot& slot = m_vSlots[index];
  const TSearchResult result = SearchChildAfterWhiteMove(child, m_bLog);
  slot.m_bStarted = true;
  slot.m_bCollected = false;
  slot.m_cResult = WorkerResultFromSearch(result);
  slot.m_shReach = child->m_pSearchContext->m_State.p.m_aPlyValue[child->m_shPliesLeft];
  if (slot.m_cResult > 0 && m_cFoundIndex.load() == 0) m_cFoundIndex.store(static_cast<uint8_t>(index + 1));
  return 1;
}

bool CScheduler::IsStopRequested() const {
  if (m_bStop.load()) return true;
  TSearchContext* context = m_pPosition->m_pSearchContext;
  if (context != nullptr &&
      std::atomic_ref<uint8_t>(context->m_State.p.m_bySchedulerHold).load() >= 2)
    return true;
  return IsSolveStoppedFor(m_pPosition);
}

int8_t CScheduler::Run(uint8_t index) {
  TSlot& slot = m_vSlots[index];
  if (!slot.m_bStarted) return 0;
  slot.m_bCollected = true;
  return slot.m_cResult;
}

uint16_t CScheduler::CollectFinishedWorker(bool) {
  for (size_t i = 0; i < m_vSlots.size(); ++i)
    if (m_vSlots[i].m_bStarted && !m_vSlots[i].m_bCollected) return static_cast<uint16_t>(i);
  return 0xFFFF;
}

uint16_t CScheduler::WorkerReach(uint8_t index) const { return m_vSlots[index].m_shReach; }

uint16_t WaitForWorkerResult(CScheduler* scheduler, uint8_t index) { return scheduler->WorkerReach(index); }

int8_t WorkerResultFromSearch(TSearchResult result) {
  if (result == RESULT_NO_ENTRY) return 0;  // nothing known: read like a reply that escapes
  return static_cast<int8_t>(result);
}
