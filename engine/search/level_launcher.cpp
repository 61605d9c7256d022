#include "engine/search/level_launcher.h"

#include <mutex>
#include <new>
#include <vector>

#include "engine/position/search_context.h"
#include "engine/search/best_defence.h"
#include "engine/search/find_mate.h"
#include "engine/search/moves_log.h"
#include "engine/search/progress.h"
#include "engine/search/solve_state.h"
#include "engine/search/thread_slots.h"
#include "platform/clock.h"
#include "problems/problem.h"

namespace {

// Serialises the mate hand-offs of all launchers of the process, so that
// levels of different threads aim the one targeted stop one at a time.
std::mutex g_csLevelMateStop;

// ---- slots ----

void AppendLevelSlot(TLevelThreadSlotQueue& queue) {
  TLevelThreadSlot& slot = queue.emplace_back();
  slot.m_byResult.store(0);
  slot.m_chThreadState.store(0);
  slot.m_byResult.exchange(RESULT_NO_ENTRY);
  slot.m_chThreadState.exchange(SLOT_WAIT);
}

// A worker never released is told to leave, so that joining it cannot hang.
void EndLevelSlotThread(TLevelThreadSlot& slot) {
  if (!slot.m_hThread) return;
  int8_t waiting = SLOT_WAIT;
  slot.m_chThreadState.compare_exchange_strong(waiting, SLOT_CANCEL);
  slot.m_hThread->Join();
  slot.m_hThread.reset();
}

TChessboard* LineRootOf(TChessboard* position) {
  while (position->m_pParent != nullptr) position = position->m_pParent;
  return position;
}

// ---- the worker ----

TSearchResult RunVariant(TChessboard* node, bool log, int32_t mode) {
  switch (mode) {
    case kThreadModeFindMate:
      return log ? FindMateWithMovesLog(node) : FindMate(node, 1);
    case kThreadModeMode1:
      return log ? FindMateMode1WithMovesLog(node, 1) : FindMateMode1(node, 1);
    case kThreadModeMode2:
      return log ? FindMateMode2WithMovesLog(node, 1) : FindMateMode2(node, 1);
    default:
      return RESULT_NO_MATE;
  }
}

TSearchResult RunSlotSearch(TLevelThreadSlot& slot) {
  try {
    return RunVariant(slot.m_pNode, slot.bLogMoves != 0, slot.m_nThreadMode);
  } catch (...) {
    RecordThreadError(slot.m_pNode->m_pProblem);
    return RESULT_NO_MATE;
  }
}

// A search that raised a stop for its own id gives the state back while that
// stop is still the one in force; a stop of all threads, a user's pause or
// another thread's stop stays.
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

// ---- the solve state (hand-off helpers shared with the forced-mate spawner) ----

bool IsStoppedAtEntry(TProblem* problem, int32_t ownId) {
  if (problem->m_nSolveState.load() < SOLVE_STOP) return false;
  LockStateSpinFlag(problem);
  const TStatePair s = ReadStateLocked(problem);
  UnlockStateSpinFlag(problem);
  return s.state >= SOLVE_STOP && (s.level == kAllThreads || s.level == ownId);
}

// ---- one level ----

class TSearchLevel {
 public:
  TSearchLevel(TChessboard* node, bool log, int32_t mode)
      : m_pNode(node), m_pProblem(node->m_pProblem), m_pContext(node->m_pSearchContext), m_bLog(log), m_nMode(mode),
        m_nOwnId(node->m_pSearchContext->m_State.p.m_nThreadId) {}
  ~TSearchLevel() { Destroy(); }
  TSearchLevel(const TSearchLevel&) = delete;
  TSearchLevel& operator=(const TSearchLevel&) = delete;

  TSearchResult Run(uint8_t n, const TChessMove* moves);

 private:
  bool StartWorkers();
  bool StartWorker(uint8_t t);
  void CancelStarted(uint8_t started);
  TSearchResult WaitForWorkers();
  TSearchResult CollectAll(TLevelFold fold);
  TSearchResult EndWithMate(size_t finder);
  TSearchResult EndWithStop();
  bool StopWorkerForMate(TLevelThreadSlot& slot);
  void ForwardStopTo(TLevelThreadSlot& slot, int32_t& current, bool& stopOfAll);
  bool HasWorkerEnded(const TLevelThreadSlot& slot) const;
  void WaitWhileStopAimedAt(const TLevelThreadSlot& slot) const;
  bool AnyEndedWithMate() const;
  void WaitUntilNoneRuns(size_t except);
  void DropProgressEntries();
  void Destroy();

  TChessboard* m_pNode;
  TProblem* m_pProblem;
  TSearchContext* m_pContext;
  bool m_bLog;
  int32_t m_nMode;
  int32_t m_nOwnId;
  TLevelPlan m_Plan;
  TLevelThreadSlotQueue m_Slots;
  std::vector<platform::Thread*> m_Live;
  std::vector<uint8_t> m_LiveSlot;
  std::vector<const TChessboard*> m_Keys;  // the workers' ply stacks: their progress keys
};

TSearchResult TSearchLevel::Run(uint8_t n, const TChessMove* moves) {
  try {
    std::optional<TLevelPlan> plan = PlanLevel(m_pNode, n, moves);
    if (!plan) return RESULT_LEVEL_NOT_BUILT;
    m_Plan = std::move(*plan);
    ResizeLevelThreadSlots(m_Slots, m_Plan.m_nThreads);
    m_Live.reserve(m_Plan.m_nThreads);
    m_LiveSlot.reserve(m_Plan.m_nThreads);
    m_Keys.reserve(m_Plan.m_nThreads);
  } catch (const std::bad_alloc&) {
    return RESULT_LEVEL_NOT_BUILT;  // no thread exists yet
  }
  if (!StartWorkers()) return RESULT_LEVEL_NOT_BUILT;
  for (auto& slot : m_Slots) slot.m_chThreadState.exchange(SLOT_RUNNING);
  return WaitForWorkers();
}

bool TSearchLevel::StartWorkers() {
  for (uint8_t t = 0; t < m_Plan.m_nThreads; ++t) {
    bool started = false;
    try {
      started = StartWorker(t);
    } catch (const std::bad_alloc&) {
      started = false;
    }
    if (!started) {
      CancelStarted(t);
      return false;
    }
  }
  return true;
}

bool TSearchLevel::StartWorker(uint8_t t) {
  TLevelThreadSlot& slot = m_Slots[t];
  const uint16_t plies = m_pNode->m_shPliesLeft;
  auto board = std::make_unique<TChessboard>();
  if (const TChessboard* root = m_pContext->m_State.p.m_pOwnerPosition) *board = *root;
  board->m_pSearchContext = nullptr;
  TSearchContext* clone = CloneSearchContext(m_pContext, board.get());  // throws on no memory
  board->m_pSearchContext = clone;
  slot.m_pRootCopy = std::move(board);

  auto& calling = m_pContext->m_State.p;
  for (size_t i = static_cast<size_t>(plies) + 1; i < static_cast<size_t>(kPlyStackSize); ++i) {
    calling.m_aMoveCount[i] = 0;
    calling.m_aMoveList[i] = nullptr;
  }
  const int32_t id = m_Plan.m_nFirstId + t;
  clone->m_State.p.m_nThreadId = id;
  TChessboard* copy = &clone->m_pPlyStack[plies + 1];
  *copy = *m_pNode;  // the node itself; its parents stay the caller's
  copy->m_pSearchContext = clone;

  slot.m_pNode = copy;
  slot.bLogMoves = m_bLog ? 1 : 0;
  slot.m_nThreadMode = m_nMode;
  slot.m_nWorkerId = id;
  slot.m_byMoveCount = m_Plan.m_Dealt.counts[t];
  slot.m_pMoves = const_cast<TChessMove*>(m_Plan.m_Dealt.Slice(t));
  m_Keys.push_back(clone->m_pPlyStack);

  TLevelThreadSlot* raw = &slot;
  slot.m_hThread = platform::Thread::Start([raw] { FindMateMultithreadingLevelThreadProc(raw); },
                                           WorkerStackBytes(m_pNode->m_shLinePlies),
                                           WorkerPriority(m_pProblem->m_nThreadPriority));
  if (!slot.m_hThread) return false;
  slot.m_dwThreadId = slot.m_hThread->Id();
  m_Live.push_back(&*slot.m_hThread);
  m_LiveSlot.push_back(t);
  return true;
}

// Workers 0 .. started-1 never searched: they leave at once and are joined.
void TSearchLevel::CancelStarted(uint8_t started) {
  std::vector<platform::Thread*> threads;
  for (uint8_t t = 0; t < started; ++t) {
    m_Slots[t].m_chThreadState.exchange(SLOT_CANCEL);
    if (m_Slots[t].m_hThread) threads.push_back(&*m_Slots[t].m_hThread);
  }
  platform::WaitAll(threads);
}

bool TSearchLevel::HasWorkerEnded(const TLevelThreadSlot& slot) const {
  return slot.m_chThreadState.load() <= 0 || !slot.m_hThread || slot.m_hThread->HasEnded();
}

// Until the worker has ended or the stop aimed at it was replaced.
void TSearchLevel::WaitWhileStopAimedAt(const TLevelThreadSlot& slot) const {
  while (!HasWorkerEnded(slot) && IsStopAimedAt(ReadStateLocked(m_pProblem), slot.m_nWorkerId)) platform::SleepMs(0);
}

bool TSearchLevel::AnyEndedWithMate() const {
  for (const auto& slot : m_Slots)
    if (slot.m_chThreadState.load() == SLOT_DONE && slot.m_byResult.load() == RESULT_MATE) return true;
  return false;
}

TSearchResult TSearchLevel::WaitForWorkers() {
  TLevelFold fold;
  while (!m_Live.empty()) {
    if (platform::WaitAll(m_Live, 0)) break;
    int index;
    while ((index = platform::WaitAny(m_Live, 1)) < 0) {
      if (m_pProblem->m_nSolveState.load() == SOLVE_STOP && m_pProblem->m_nSolveStateThreadId.load() == m_nOwnId)
        return EndWithStop();
    }
    const size_t j = static_cast<size_t>(index);
    const TLevelThreadSlot& slot = m_Slots[m_LiveSlot[j]];
    const TSearchResult result = slot.m_byResult.load();  // the thread has ended: the slot is final
    if (result == RESULT_MATE || AnyEndedWithMate()) return EndWithMate(m_LiveSlot[j]);
    fold.Add(result, slot.m_shDepthMark);
    m_Live.erase(m_Live.begin() + static_cast<std::ptrdiff_t>(j));
    m_LiveSlot.erase(m_LiveSlot.begin() + static_cast<std::ptrdiff_t>(j));
  }
  return CollectAll(fold);
}

TSearchResult TSearchLevel::CollectAll(TLevelFold fold) {
  WaitUntilNoneRuns(SIZE_MAX);
  for (const auto& slot : m_Slots) fold.Add(slot.m_byResult.load(), slot.m_shDepthMark);
  DropProgressEntries();
  const TSearchResult result = fold.Result();
  if (result == RESULT_REPETITION) m_pContext->m_State.p.m_aPlyValue[m_pNode->m_shPliesLeft] = fold.m_shDepthMark;
  return result;
}

// Steps a to d of one worker's hand-off run inside g_csLevelMateStop; the
// section is left before each retry. False when a stop of all threads came.
bool TSearchLevel::StopWorkerForMate(TLevelThreadSlot& slot) {
  TStatePair saved;
  for (;;) {
    std::unique_lock<std::mutex> section(g_csLevelMateStop);
    if (HasWorkerEnded(slot)) return true;
    const TAim aim = AimMateStop(m_pProblem, slot.m_nWorkerId, saved);
    if (aim == TAim::StopOfAll) return false;
    if (aim == TAim::Aimed) {
      WaitWhileStopAimedAt(slot);
      if (HasWorkerEnded(slot)) {
        ReleaseMateStop(m_pProblem, slot.m_nWorkerId, saved);
        return true;
      }
    }
    section.unlock();
    platform::SleepMs(0);
  }
}

TSearchResult TSearchLevel::EndWithMate(size_t finder) {
  for (size_t i = 0; i < m_Slots.size(); ++i) {
    if (i == finder || m_Slots[i].m_chThreadState.load() <= 0) continue;
    if (!StopWorkerForMate(m_Slots[i])) break;  // every worker sees the stop of all by itself
  }
  WaitUntilNoneRuns(finder);
  DropProgressEntries();
  return RESULT_MATE;
}

void TSearchLevel::ForwardStopTo(TLevelThreadSlot& slot, int32_t& current, bool& stopOfAll) {
  for (;;) {
    if (HasWorkerEnded(slot)) return;
    const TAim aim = ForwardStop(m_pProblem, current, slot.m_nWorkerId);
    if (aim == TAim::StopOfAll) {
      stopOfAll = true;
      return;
    }
    if (aim == TAim::Aimed) {
      current = slot.m_nWorkerId;
      WaitWhileStopAimedAt(slot);
      if (HasWorkerEnded(slot)) return;
    }
    platform::SleepMs(0);
  }
}

// A stop aimed at this thread: handed to each worker in turn, then back.
TSearchResult TSearchLevel::EndWithStop() {
  int32_t current = m_nOwnId;
  bool stopOfAll = false;
  for (auto& slot : m_Slots) {
    if (slot.m_chThreadState.load() <= 0) continue;
    ForwardStopTo(slot, current, stopOfAll);
    if (stopOfAll) break;
  }
  if (current != m_nOwnId) AimStopBack(m_pProblem, current, m_nOwnId);
  WaitUntilNoneRuns(SIZE_MAX);
  DropProgressEntries();
  return RESULT_NO_MATE;
}

void TSearchLevel::WaitUntilNoneRuns(size_t except) {
  for (size_t i = 0; i < m_Slots.size(); ++i) {
    if (i == except) continue;
    while (m_Slots[i].m_chThreadState.load() > 0) platform::SleepMs(0);
  }
}

void TSearchLevel::DropProgressEntries() {
  for (const TChessboard* key : m_Keys) ReportProgress(nullptr, reinterpret_cast<const char*>(key));
}

// A worker context still holding the caller's moves-log stream must not close
// it; a stream the worker opened itself is closed here.
void ReleaseWorkerMovesLog(TLevelThreadSlot& slot, const TSearchContext* caller) {
  if (!slot.m_pRootCopy || slot.m_pRootCopy->m_pSearchContext == nullptr) return;
  TSearchContext* worker = slot.m_pRootCopy->m_pSearchContext;
  if (worker->m_State.p.m_pMovesLog == caller->m_State.p.m_pMovesLog)
    worker->m_State.p.m_pMovesLog = nullptr;
  else
    CloseMovesLog(worker);
}

void TSearchLevel::Destroy() {
  for (auto& slot : m_Slots)
    if (slot.m_hThread) slot.m_hThread->Join();
  for (auto& slot : m_Slots) ReleaseWorkerMovesLog(slot, m_pContext);
  DestroyLevelThreadSlots(m_Slots);
}

TSearchResult LaunchLevel(TChessboard* node, uint8_t n, const TChessMove* moves, bool log, int32_t mode) {
  if (n == 0) return RESULT_NO_MATE;
  if (node == nullptr || node->m_pProblem == nullptr || node->m_pSearchContext == nullptr || moves == nullptr)
    return RESULT_LEVEL_NOT_BUILT;
  if (IsStoppedAtEntry(node->m_pProblem, node->m_pSearchContext->m_State.p.m_nThreadId)) return RESULT_NO_MATE;
  if (node->m_shPliesLeft + 1 >= kPlyStackSize) return RESULT_LEVEL_NOT_BUILT;
  TSearchLevel level(node, log, mode);
  return level.Run(n, moves);
}

}  // namespace

void ResizeLevelThreadSlots(TLevelThreadSlotQueue& queue, size_t n) {
  while (queue.size() < n) AppendLevelSlot(queue);
  while (queue.size() > n) PopLevelThreadSlot(queue);
}

void PopLevelThreadSlot(TLevelThreadSlotQueue& queue) {
  if (queue.empty()) return;
  TLevelThreadSlot& slot = queue.back();
  EndLevelSlotThread(slot);
  if (slot.m_pRootCopy) {
    FreeSearchContext(slot.m_pRootCopy.get());
    slot.m_pRootCopy.reset();
  }
  slot.m_pNode = nullptr;
  slot.m_dwThreadId = 0;
  slot.m_pMoves = nullptr;
  slot.m_byMoveCount = 0;
  queue.pop_back();
}

void DestroyLevelThreadSlots(TLevelThreadSlotQueue& queue) {
  while (!queue.empty()) PopLevelThreadSlot(queue);
  queue.shrink_to_fit();
}

void FindMateMultithreadingLevelThreadProc(TLevelThreadSlot* slot) {
  int8_t state;
  while ((state = slot->m_chThreadState.load()) == SLOT_WAIT) platform::SleepMs(0);
  if (state == SLOT_CANCEL) return;
  slot->m_chThreadState.exchange(SLOT_RUNNING);
  TChessboard* node = slot->m_pNode;
  auto& p = node->m_pSearchContext->m_State.p;
  // Only FindMate's nodes take a handed share; under the other variants a
  // pending share would be picked up by some deeper FindMate node of the
  // worker, so their workers search the whole list (same answers).
  if (slot->m_nThreadMode == kThreadModeFindMate) {
    p.m_byUseHandedMoves = 2;
    p.m_nHandedMoves = slot->m_byMoveCount;
    p.m_pHandedMoves = slot->m_pMoves;
  }
  p.m_pLineStartPosition = LineRootOf(node);
  const TSearchResult result = RunSlotSearch(*slot);
  ClearOwnStop(node);
  const size_t markIndex = static_cast<size_t>(node->m_shPliesLeft) + 1;
  slot->m_shDepthMark = markIndex < kPlyStackSize ? p.m_aPlyValue[markIndex] : 0;
  slot->m_byResult.exchange(result);
  slot->m_chThreadState.exchange(SLOT_DONE);
}

std::optional<TLevelPlan> PlanLevel(const TChessboard* node, uint8_t n, const TChessMove* moves) {
  const auto& p = node->m_pSearchContext->m_State.p;
  const uint32_t previous = node->m_pProblem != nullptr ? node->m_pProblem->GetPreviousThreadCount() : 0;
  TLevelPlan plan;
  plan.m_nThreads = LevelThreadCount(n, p.m_nWorkerCount, previous);
  const uint32_t radix = LevelIdRadix(p.m_nWorkerCount, previous);
  const auto first = LevelFirstWorkerId(p.m_nThreadId, p.m_nWorkerCount, radix, LevelFullMovesPlayed(node),
                                        plan.m_nThreads);
  if (!first) return std::nullopt;
  plan.m_nFirstId = *first;
  DealMoves(moves, n, plan.m_nThreads, plan.m_Dealt);
  return plan;
}

template <bool bLogMoves, int32_t kThreadMode>
TSearchResult FindMateMultithreadingLevel(TChessboard* node, uint8_t n, const TChessMove* moves) {
  static_assert(kThreadMode >= kThreadModeFindMate && kThreadMode <= kThreadModeMode2);
  return LaunchLevel(node, n, moves, bLogMoves, kThreadMode);
}

template TSearchResult FindMateMultithreadingLevel<false, 0>(TChessboard*, uint8_t, const TChessMove*);
template TSearchResult FindMateMultithreadingLevel<true, 0>(TChessboard*, uint8_t, const TChessMove*);
template TSearchResult FindMateMultithreadingLevel<false, 1>(TChessboard*, uint8_t, const TChessMove*);
template TSearchResult FindMateMultithreadingLevel<true, 1>(TChessboard*, uint8_t, const TChessMove*);
template TSearchResult FindMateMultithreadingLevel<false, 2>(TChessboard*, uint8_t, const TChessMove*);
template TSearchResult FindMateMultithreadingLevel<true, 2>(TChessboard*, uint8_t, const TChessMove*);
