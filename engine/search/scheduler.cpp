#include "engine/search/scheduler.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unistd.h>

#include "engine/position/attacks.h"
#include "engine/search/scheduler_worker_search.h"
#include "engine/search/search_node_common.h"
#include "engine/search/solve_state.h"
#include "engine/search/thread_slots.h"
#include "platform/clock.h"
#include "problems/problem.h"

namespace {

std::recursive_mutex g_csScheduler;
std::atomic<TSchedulerClock> g_clock{nullptr};
std::atomic<TRetireSearchStateHook> g_pfnRetireSearchState{nullptr};
std::atomic<uint32_t> g_nSchedulerWorkers{0};

uint32_t PhysicalMemoryCap() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 64;
  const uint64_t mib = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) >> 20;
  return static_cast<uint32_t>(std::max<uint64_t>(1, mib * 20 / 100));
}

std::atomic<uint32_t> g_nSchedulerWorkersMax{PhysicalMemoryCap()};

uint64_t Now() {
  const TSchedulerClock clock = g_clock.load();
  return clock ? clock() : platform::TickCountMs();
}

struct TLevelRow {
  int q, f, e;
};
constexpr TLevelRow kLevelRows[9] = {{3, -1, 10}, {5, 0, 7},   {11, 1, 3},  {17, 2, 2}, {21, 3, 2},
                                     {25, 5, 2},  {35, 8, 2},  {55, 13, 2}, {83, 21, 2}};

uint8_t Hold(const TSearchContext* context) {
  return std::atomic_ref<uint8_t>(const_cast<TSearchContext*>(context)->m_State.p.m_bySchedulerHold).load();
}

// The solve state halts this position's thread: a stop, or a break above it.
bool IsHaltedBySolveState(const TChessboard* position) {
  if (position == nullptr || position->m_pProblem == nullptr) return false;
  const uint8_t state = SolveStateFor(position);
  if (state >= SOLVE_STOP) return true;
  return state == SOLVE_BREAK && position->m_shPliesLeft < position->m_pProblem->m_shPausePlies.load();
}

platform::ThreadPriority ToPlatformPriority(int priority) {
  if (priority >= 2) return platform::ThreadPriority::Highest;
  if (priority == 1) return platform::ThreadPriority::AboveNormal;
  if (priority == 0) return platform::ThreadPriority::Normal;
  if (priority >= -2) return platform::ThreadPriority::BelowNormal;
  return platform::ThreadPriority::Lowest;
}

}  // namespace

void SetSchedulerClock(TSchedulerClock clock) { g_clock.store(clock); }
void SetRetireSearchStateHook(TRetireSearchStateHook hook) { g_pfnRetireSearchState.store(hook); }
uint32_t SchedulerWorkersRunning() { return g_nSchedulerWorkers.load(); }
uint32_t SchedulerWorkersMax() { return g_nSchedulerWorkersMax.load(); }
void SetSchedulerWorkersMax(uint32_t cap) { g_nSchedulerWorkersMax.store(cap); }

int LowerThreadPriority(int priority) {
  switch (priority) {
    case 15: return 2;
    case 2: return 1;
    case 1: return 0;
    case 0: return -1;
    case -1: return -2;
    case -2: return -15;
    case -15: return -15;
    default: return priority;
  }
}

// ---- construction and teardown ----

CScheduler::CScheduler(TChessboard* node, CScheduler* parent, uint8_t preferred) : m_byPreferred(preferred) {
  Init(node, parent);
}

CScheduler::CScheduler(TChessboard* node, CScheduler* parent, uint8_t preferred, uint8_t startLevel)
    : m_byStartLevel(startLevel), m_bCustom(true), m_byPreferred(preferred) {
  Init(node, parent);
  m_bInLevels = true;
}

void CScheduler::Init(TChessboard* node, CScheduler* parent) {
  m_pNode = node;
  m_pParent = parent;
  m_shNodePlies = node->m_shPliesLeft;
  m_shRootPlies = node->m_shLinePlies;
  if (const TProblem* problem = node->m_pProblem) {
    m_byMultithreadingLevels = problem->m_nMultithreadingLevels;
    m_bySchedulerLevels = problem->m_nSchedulerLevels;
  }
  const int p = m_shRootPlies - m_shNodePlies;
  const int ml = m_byMultithreadingLevels;
  m_bInLevels = 2 * ml - 2 < p && p <= 2 * (ml + m_bySchedulerLevels) - 2;
  const uint64_t t0 = Now();
  for (int i = 0; i < 8; ++i) m_suspendTimes[i] = m_resumeTimes[i] = t0 - 500 - i;
  if (m_pParent != nullptr) {
    std::lock_guard guard(m_pParent->m_csChildren);
    m_pParent->m_children.insert(this);
  }
}

CScheduler::~CScheduler() {
  m_bClosing.store(1);
  {
    TSearchState& state = m_pNode->m_pSearchContext->m_State;
    platform::CriticalSectionGuard guard(*state.m_csLevels);
    auto it = state.m_mapLevels.find(m_shNodePlies);
    if (it != state.m_mapLevels.end() && it->second == this) state.m_mapLevels.erase(it);
  }
  StopAllWorkers();
  TSearchState* ownerState = &m_pNode->m_pSearchContext->m_State;
  std::lock_guard guard(g_csScheduler);  // an enclosing scheduler may be suspending this one
  for (TSlot& slot : m_slots) {
    slot.thread.reset();  // joined by StopAllWorkers
    if (!slot.board) continue;
    if (const TRetireSearchStateHook hook = g_pfnRetireSearchState.load())
      hook(&slot.board->m_pSearchContext->m_State, ownerState);
    slot.board.reset();
  }
  if (m_pParent != nullptr) {
    std::lock_guard children(m_pParent->m_csChildren);
    m_pParent->m_children.erase(this);
  }
}

// Every worker whose thread lives is told to stop and joined, also the
// workers of slots a break abandoned (they count as finished but still run).
void CScheduler::StopAllWorkers() {
  m_bClosing.store(1);
  for (int k = 0; k < kSchedulerSlots; ++k) {
    if (!m_slots[k].thread || m_slots[k].thread->HasEnded()) continue;
    TSearchContext* context = WorkerContext(k);
    std::atomic_ref<uint8_t>(context->m_State.p.m_byStopRequests).fetch_add(1);
    SetHold(k, 2);
  }
  for (TSlot& slot : m_slots)
    if (slot.thread) slot.thread->Join();
}

// ---- slot states ----

bool CScheduler::IsRunningSlot(int k) const {
  return m_slots[k].notStarted.load() == 0 && m_slots[k].finished.load() == 0;
}

bool CScheduler::IsActiveSlot(int k) const { return IsRunningSlot(k) && m_slots[k].suspended.load() == 0; }

bool CScheduler::AnyOtherActive(int k) const {
  for (int i = 0; i < m_byMoveCount && i < kSchedulerSlots; ++i)
    if (i != k && IsActiveSlot(i)) return true;
  return false;
}

TSearchContext* CScheduler::WorkerContext(int k) const {
  return m_slots[k].board ? m_slots[k].board->m_pSearchContext : nullptr;
}

void CScheduler::SetHold(int k, uint8_t value) {
  if (TSearchContext* context = WorkerContext(k)) SetContextHold(context, value);
}

bool CScheduler::IsStopRequested() const {
  return m_bClosing.load() != 0 || ContextHold(m_pNode) >= 2 || IsHaltedBySolveState(m_pNode);
}

bool CScheduler::IsSlotHalted(int k) const {
  const TSearchContext* context = WorkerContext(k);
  if (context != nullptr && (Hold(context) >= 2 || IsHaltedBySolveState(m_slots[k].record))) return true;
  return ContextHold(m_pNode) >= 2 || IsHaltedBySolveState(m_pNode);
}

bool CScheduler::MustWaitForRun(int k) const {
  return (m_bSuspended.load() != 0 || ContextHold(m_pNode) == 1) && !IsSlotHalted(k);
}

int CScheduler::FindFirstRunningSlot() const {
  if (m_byRunning.load() == 0) return -1;
  for (int k = 0; k < kSchedulerSlots; ++k)
    if (IsRunningSlot(k)) return k;
  return -1;
}

// ---- quanta and time accounting ----

void CScheduler::QuantumRow(int& q, int& f, int& e, int k) const {
  const int level = (m_shRootPlies - m_shNodePlies - 2 * m_byMultithreadingLevels + 2) / 2;
  if (m_bCustom && level > m_bySchedulerLevels) {
    q = 6, e = 1;
    f = (k < m_byStartLevel || m_byRunning.load() <= 1) ? 2 : -1;
    return;
  }
  const int d = std::clamp(m_bySchedulerLevels - level, 0, 8);
  q = kLevelRows[d].q, f = kLevelRows[d].f, e = kLevelRows[d].e;
}

int CScheduler::ComputeQuantum(uint8_t k) const {
  int q, f, e;
  QuantumRow(q, f, e, k);
  bool runningBelow = false;
  for (int i = 0; i < k && !runningBelow; ++i) runningBelow = IsRunningSlot(i);
  if (m_byRunning.load() == 1 || k == 0 || !runningBelow) return q;
  const bool privileged = k < m_byLeadingChecks || k < m_byPreferred;
  if (!privileged) return f;
  return f > 0 ? f * e : (f == 0 ? 2 : 1);
}

uint32_t CScheduler::QuantumMs(int code) { return code > 0 ? 1000u * code : (code == 0 ? 300u : 100u); }
uint32_t CScheduler::QuantumCredit(int code) { return code > 0 ? 10u * code : (code == 0 ? 3u : 1u); }

void CScheduler::PushTime(std::array<uint64_t, 8>& history) {
  std::copy_backward(history.begin(), history.end() - 1, history.end());
  history[0] = Now();
}

uint64_t CScheduler::GetRunTimeSince(uint64_t start, uint64_t waited, bool held) const {
  std::array<uint64_t, 8> s, r;
  {
    std::lock_guard guard(g_csScheduler);
    s = m_suspendTimes, r = m_resumeTimes;
  }
  if (r[0] <= start) {
    if (s[0] < r[0]) return waited;
    if (s[0] == r[0]) return held ? 0 : waited;
    return s[0] > start ? s[0] - start : 0;
  }
  const bool resumedLast = r[0] > s[0] || (r[0] == s[0] && !held);
  uint64_t sum = 0;
  auto add = [&](uint64_t from, uint64_t to) {
    const uint64_t begin = std::max(from, start);
    if (to > begin) sum += to - begin;
    return from <= start;
  };
  if (resumedLast) {
    if (add(r[0], Now())) return sum;
    for (int i = 1; i < 8; ++i)
      if (add(r[i], s[i - 1])) return sum;
    add(start, s[7]);
    return sum;
  }
  for (int i = 0; i < 8; ++i)
    if (add(r[i], s[i])) return sum;
  return sum;
}

// ---- choosing the next slot ----

int CScheduler::PickNextSlot(bool preferNew) {
  for (auto it = m_queuedSlots.begin(); it != m_queuedSlots.end(); ++it) {
    if (m_slots[*it].finished.load() == 0) continue;
    const int k = *it;
    m_queuedSlots.erase(it);
    return k;
  }
  const int running = m_byRunning.load();
  if (preferNew && m_bInLevels) {
    if (running == 0) return -1;
    int q, f, e;
    QuantumRow(q, f, e, 0);
    uint32_t smallest = UINT32_MAX;
    for (int k = 0, seen = 0; k < kSchedulerSlots && seen < running; ++k)
      if (IsRunningSlot(k)) ++seen, smallest = std::min(smallest, m_slots[k].credit.load());
    if (smallest >= 10u * static_cast<uint32_t>(q)) return -1;
  }
  std::lock_guard guard(m_csSlots);
  if (running == 1) return FindFirstRunningSlot();
  int best = -1;
  for (int i = 0; i < kSchedulerSlots; ++i) {
    if (!IsRunningSlot(i)) continue;
    if (best < 0) {
      best = i;
      continue;
    }
    const uint32_t w = (i >= m_byLeadingChecks && i >= m_byPreferred) ? i - best + 4 : i - best + 2;
    if (!(m_slots[best].credit.load() > m_slots[i].credit.load() * w)) break;
    best = i;
  }
  return best;
}

// ---- suspension ----

bool CScheduler::SetSlotSuspended(int k, bool suspend, bool propagated) {
  std::lock_guard global(g_csScheduler);
  TSlot& slot = m_slots[k];
  bool resumed = false;
  {
    std::lock_guard guard(m_csSlots);
    if (slot.finished.load() != 0 || m_bClosing.load() != 0 || !slot.board) return false;
    if (suspend) {
      if (propagated) slot.suspendedBefore.store(slot.suspended.load());
      slot.suspended.store(1);
      SetHold(k, 1);
    } else if (!propagated) {
      if (!AnyOtherActive(k)) {
        slot.suspended.store(0);
        SetHold(k, 0);
        resumed = true;
      }
    } else {
      const uint8_t stay = (slot.suspendedBefore.load() != 0 || AnyOtherActive(k)) ? 1 : 0;
      slot.suspended.store(stay);
      SetHold(k, stay);
      resumed = stay == 0;
    }
  }
  SuspendChildrenOf(k, suspend);
  return resumed;
}

// The schedulers that slot k's worker owns deeper in its line follow the slot.
void CScheduler::SuspendChildrenOf(int k, bool suspend) {
  const TSearchContext* context = WorkerContext(k);
  std::lock_guard children(m_csChildren);
  for (CScheduler* child : m_children)
    if (child->m_pNode->m_pSearchContext == context) child->SetSuspended(suspend);
}

bool CScheduler::SetSuspended(bool suspend) {
  std::lock_guard global(g_csScheduler);
  if (m_bClosing.load() != 0 || (m_bSuspended.load() != 0) == suspend) return false;
  m_bBusy.store(1);
  if (suspend) m_bSuspended.store(1);
  bool resumed = false;
  for (int i = 0; i < kSchedulerSlots && !resumed; ++i) {
    if (IsRunningSlot(i))
      resumed = SetSlotSuspended(i, suspend, true);
    else if (m_slots[i].notStarted.load() != 0 && m_slots[i].board)
      SetHold(i, suspend ? 1 : 0);
  }
  PushTime(suspend ? m_suspendTimes : m_resumeTimes);
  if (!suspend) m_bSuspended.store(0);
  m_bBusy.store(0);
  return resumed;
}

void CScheduler::SuspendActiveSlots() {
  std::lock_guard global(g_csScheduler);
  for (int i = 0; i < m_byMoveCount && i < kSchedulerSlots; ++i)
    if (IsActiveSlot(i)) SetSlotSuspended(i, true, false);
}

// A break at this slot's depth aimed at its worker (or at every thread)
// ends the slot: a running one is abandoned as doubtful; the state is given back.
void CScheduler::BreakCheck(int k, bool abandon) {
  TProblem* problem = m_pNode->m_pProblem;
  if (problem == nullptr || problem->m_nSolveState.load() != SOLVE_BREAK || m_slots[k].record == nullptr) return;
  std::lock_guard global(g_csScheduler);
  LockStateSpinFlag(problem);
  const int32_t target = problem->m_nSolveStateThreadId.load();
  const TSearchContext* context = WorkerContext(k);
  const bool matches = problem->m_nSolveState.load() == SOLVE_BREAK &&
                       problem->m_shPausePlies.load() == (m_slots[k].record->m_shPliesLeft | 1) &&
                       (target == -1 || (context && target == context->m_State.p.m_nThreadId));
  if (matches) {
    if (abandon) {
      std::lock_guard guard(m_csSlots);
      if (m_slots[k].finished.load() == 0) {
        m_slots[k].result.store(static_cast<int8_t>(RESULT_DOUBTFUL));
        m_slots[k].finished.store(1);
      }
    }
    ResumeSolveStateLocked(problem);
  }
  UnlockStateSpinFlag(problem);
}

// ---- workers ----

bool CScheduler::CreateWorkerBoard(int k, TChessboard* child) {
  TSearchContext* source = child->m_pSearchContext;
  try {
    const TChessboard* root = source->m_State.p.m_pOwnerPosition ? source->m_State.p.m_pOwnerPosition : child;
    // The worker's thread does not exist yet: nobody else writes its context.
    TContextBoard board = CopyContextBoard(*root);
    auto& p = board->m_pSearchContext->m_State.p;
    p.m_bySchedulerHold = 0;
    p.m_byStopRequests = 0;
    p.m_bRaisedStop = 0;
    p.m_shWorkerNumber = static_cast<int16_t>(k + 1);  // the owner's moves log stays open
    const size_t index = static_cast<size_t>(child->m_shPliesLeft) + 1;
    if (index >= kPlyStackSize) return false;
    TChessboard* record = &board->m_pSearchContext->m_pPlyStack[index];
    std::memcpy(static_cast<void*>(record), child, sizeof(TChessboard));
    record->m_pSearchContext = board->m_pSearchContext;
    p.m_pLineStartPosition = board.get();
    m_slots[k].record = record;
    m_slots[k].board = std::move(board);
    return true;
  } catch (const CannotAllocateMemory&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// A run of leading moves that give a discovered or double check is privileged.
void CScheduler::NoteLeadingCheck(int k, const TChessboard* child) {
  if (k != m_byLeadingChecks || !child->HasBlackKing() || !child->IsBlackInCheck()) return;
  const Square king = child->BlackKingSquare();
  const Square moved = child->m_LastMove.To;
  for (int sq = 0; sq < 64; ++sq) {
    const FigureCode man = child->m_aBoard[sq];
    if (sq == moved || man == 0 || !IsWhite(man)) continue;
    if (DoesPieceOnSquareAttackSquare(child, king, static_cast<Square>(sq))) {
      ++m_byLeadingChecks;
      return;
    }
  }
}

platform::Thread* CScheduler::StartWorker(TChessboard* child, uint8_t k, uint8_t moveCount) {
  if (k >= kSchedulerSlots || m_slots[k].notStarted.load() == 0) return nullptr;
  if (g_nSchedulerWorkers.load() >= g_nSchedulerWorkersMax.load()) return nullptr;
  std::unique_lock global(g_csScheduler);
  for (;;) {
    if (m_bClosing.load() != 0) return nullptr;
    const uint8_t hold = ContextHold(child);
    if (hold == 0 && m_bSuspended.load() == 0) break;
    if (hold >= 2 || IsHaltedBySolveState(child)) return nullptr;
    global.unlock();
    platform::SleepMs(10);
    global.lock();
  }
  NoteLeadingCheck(k, child);
  if (!m_slots[k].board && !CreateWorkerBoard(k, child)) return nullptr;
  if (m_bClosing.load() != 0) return nullptr;
  ++m_byRunning;
  ++g_nSchedulerWorkers;
  m_byMoveCount = std::max<uint8_t>(m_byMoveCount, moveCount != 0 ? moveCount : static_cast<uint8_t>(k + 1));
  const size_t stack = std::max<size_t>(1u << 20, static_cast<size_t>(child->m_shLinePlies) * 2048);
  const TProblem* problem = m_pNode->m_pProblem;
  int priority = problem ? problem->m_nThreadPriority : 0;
  if (!(k == 0 && IsOnLeadingLines())) priority = LowerThreadPriority(LowerThreadPriority(priority));
  m_slots[k].thread = platform::Thread::Start([this, k] { WorkerProc(k); }, stack, ToPlatformPriority(priority));
  if (!m_slots[k].thread) {
    --m_byRunning;
    --g_nSchedulerWorkers;
    return nullptr;
  }
  m_slots[k].notStarted.store(0);
  return &*m_slots[k].thread;
}

bool CScheduler::IsOnLeadingLines() const {
  for (const CScheduler* s = m_pParent; s != nullptr; s = s->m_pParent) {
    for (int i = 0; i < s->m_byMoveCount && i < kSchedulerSlots; ++i) {
      if (s->IsActiveSlot(i)) break;
      if (s->IsRunningSlot(i) && s->m_slots[i].suspended.load() != 0) return false;
    }
  }
  return true;
}

void CScheduler::WorkerProc(int k) {
  TSlot& slot = m_slots[k];
  TChessboard* record = slot.record;
  TSearchContext* context = record->m_pSearchContext;
  TSearchResult result = RESULT_NO_MATE;
  try {
    result = SearchChildWithWorkerSearch(record, m_bLog, TEdgeBoundsAt::Child);
  } catch (...) {
    result = RESULT_NO_MATE;
    RecordThreadError(m_pNode->m_pProblem);
  }
  auto& p = context->m_State.p;
  {
    std::lock_guard guard(m_csSlots);
    if (slot.finished.load() == 0) {  // a break may have abandoned the slot meanwhile
      slot.depthMark.store(p.m_aPlyValue[record->m_shPliesLeft]);
      slot.raisedStop.store(p.m_bRaisedStop);
      slot.result.store(static_cast<int8_t>(result));
      uint8_t none = 0;
      if (result == RESULT_MATE) m_byWinner.compare_exchange_strong(none, static_cast<uint8_t>(k + 1));
      slot.finished.store(1);
    }
  }
  if (const TRetireSearchStateHook hook = g_pfnRetireSearchState.load()) {
    const bool nested = m_pParent != nullptr;
    hook(&context->m_State, nested ? nullptr : &m_pNode->m_pSearchContext->m_State);
  }
  ResetSearchArrays(context->m_State);
  --g_nSchedulerWorkers;
  --m_byRunning;
}

// ---- running a quantum ----

// Waits up to `ms` for slot k's worker to end; true when it has. A stop of
// the owner reaches the worker at once, so its own deeper schedulers end too.
bool CScheduler::WaitForSlot(int k, uint32_t ms) {
  platform::Thread* thread = &*m_slots[k].thread;
  const uint64_t until = platform::TickCountMs() + ms;
  for (;;) {
    if (IsStopRequested() || ContextHold(m_pNode) >= 2) {
      SetHold(k, 2);
      thread->Join();
    }
    const uint64_t now = platform::TickCountMs();
    if (thread->HasEnded()) return true;
    if (now >= until) return false;
    platform::Thread* const one[] = {thread};
    platform::WaitAny(one, static_cast<uint32_t>(std::min<uint64_t>(until - now, 50)));
  }
}

int8_t CScheduler::FinishRun(int k) {
  while (m_slots[k].finished.load() == 0) platform::SleepMs(0);
  if (m_slots[k].raisedStop.exchange(0) != 0) NodeContext(m_pNode).m_bRaisedStop = 1;
  {
    std::lock_guard global(g_csScheduler);
    if (AnyOtherActive(-1)) SuspendActiveSlots();
  }
  BreakCheck(k, false);
  m_queuedSlots.erase(static_cast<uint8_t>(k));
  return m_slots[k].result.load();
}

int8_t CScheduler::Run(uint8_t k) {
  if (k >= kSchedulerSlots || m_slots[k].notStarted.load() != 0) return RESULT_NO_MATE;
  if (m_slots[k].finished.load() != 0) return FinishRun(k);
  m_queuedSlots.insert(k);
  int code = 0;
  for (;;) {
    while (MustWaitForRun(k)) platform::SleepMs(10);
    code = ComputeQuantum(k);
    if (m_slots[k].suspended.load() == 0) break;
    if (AnyOtherActive(k)) SuspendActiveSlots();
    std::lock_guard global(g_csScheduler);
    if (MustWaitForRun(k)) continue;
    SetSlotSuspended(k, false, false);
    break;
  }
  uint32_t t = QuantumMs(code);
  uint64_t start = Now();
  bool ended = WaitForSlot(k, t);
  while (!ended && m_slots[k].result.load() == -2) {
    const TSearchContext* context = WorkerContext(k);
    const uint64_t e = GetRunTimeSince(start, t, context && Hold(context) != 0);
    while (m_bSuspended.load() != 0 && !IsSlotHalted(k)) platform::SleepMs(10);
    if (e + 30 >= t) break;
    t -= static_cast<uint32_t>(e);
    start = Now();
    ended = WaitForSlot(k, t);
  }
  if (ended || m_slots[k].finished.load() != 0) return FinishRun(k);
  SetSlotSuspended(k, true, false);
  m_slots[k].credit.fetch_add(QuantumCredit(code));
  if (m_slots[k].finished.load() != 0) return FinishRun(k);
  SuspendActiveSlots();
  BreakCheck(k, true);
  return -2;
}

uint16_t WaitForWorkerResult(CScheduler* scheduler, uint8_t k) {
  return scheduler->DepthMarkWhenFinished(k);
}

uint16_t CScheduler::DepthMarkWhenFinished(uint8_t k) const {
  if (k >= kSchedulerSlots || m_slots[k].notStarted.load() != 0) return 0;
  while (m_slots[k].finished.load() == 0) platform::SleepMs(0);
  platform::SleepMs(0);
  return m_slots[k].depthMark.load();
}
