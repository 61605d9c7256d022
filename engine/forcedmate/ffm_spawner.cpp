// The level body of every multithreading level, and the level spawner of the
// forced-mate search built on it. A level deals a node's candidates over
// worker threads that search copies of the node, waits for them while it
// watches the solve state, stops the others when one mates, and folds their
// results. The spawner (one body for every instance) and the launcher of the
// single-thread nodes differ only in their slot record and worker procedure.
#include <algorithm>
#include <climits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "engine/forcedmate/ffm_spawner_internal.h"
#include "engine/position/search_context.h"
#include "engine/search/moves_log.h"
#include "engine/search/progress.h"
#include "engine/search/solve_state.h"
#include "engine/search/thread_slots.h"
#include "platform/clock.h"
#include "problems/problem.h"

// ---------------------------------------------------------------------------
// Arithmetic of a level

uint8_t LevelThreadCount(uint8_t count, uint8_t threadsPerLevel, uint32_t previousThreads) {
  uint32_t threads = std::min<uint32_t>(count, std::max<uint8_t>(threadsPerLevel, 1));
  if (previousThreads > 1 && previousThreads < threads) threads = previousThreads;
  return static_cast<uint8_t>(std::min<uint32_t>(threads, kMaxLevelThreads));
}

uint32_t LevelIdRadix(uint8_t threadsPerLevel, uint32_t previousThreads) {
  const uint32_t perLevel = std::max<uint8_t>(threadsPerLevel, 1);
  return previousThreads > 1 && previousThreads < perLevel ? previousThreads : perLevel;
}

std::optional<int32_t> LevelFirstWorkerId(int32_t ownId, uint8_t threadsPerLevel, uint32_t radix, int fullMoves,
                                          uint8_t threads) {
  const int64_t perLevel = std::max<uint8_t>(threadsPerLevel, 1);
  int64_t previous = 0, current = perLevel;
  for (int i = 1; i < fullMoves; ++i) {
    previous = current;
    current *= static_cast<int64_t>(radix) + 1;
    if (current > INT32_MAX) return std::nullopt;  // every id of this level lies beyond 32 bits
  }
  const int64_t first = (static_cast<int64_t>(ownId) - previous) * static_cast<int64_t>(radix) + current;
  const int64_t last = first + (threads > 0 ? threads - 1 : 0);
  if (first < 0 || last > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(first);
}

int LevelFullMovesPlayed(const TChessboard* node) {
  return (static_cast<int>(node->m_shLinePlies) - static_cast<int>(node->m_shPliesLeft)) / 2;
}

void DealMoves(const TChessMove* moves, uint8_t count, uint8_t threads, TDealtMoves& out) {
  out.counts.fill(0);
  out.table.clear();
  if (count == 0 || threads == 0) {
    out.per = 0;
    return;
  }
  out.per = static_cast<uint8_t>((count + threads - 1) / threads);
  out.table.assign(static_cast<size_t>(threads) * out.per, TChessMove{});
  for (int i = 0; i < count; ++i) {
    const int t = i % threads;
    out.table[static_cast<size_t>(t) * out.per + static_cast<size_t>(i / threads)] = moves[i];
    ++out.counts[static_cast<size_t>(t)];
  }
}

void TLevelFold::Add(TSearchResult result, uint16_t depthMark) {
  if (result == RESULT_MATE) {
    m_bMate = true;
    return;
  }
  m_cResult = std::min(m_cResult, static_cast<int8_t>(result));
  if (result == RESULT_REPETITION) m_shDepthMark = std::max(m_shDepthMark, depthMark);
}

bool IsDispatchableInstance(const TFFMInstanceArgs& args) {
  const uint16_t depth = static_cast<uint16_t>(args.lookForQuickerMateDepth);
  const bool groupOk = args.verifyHeuristics == 255 || args.verifyHeuristics <= 1;
  return args.stage <= 9 && groupOk && (depth == 9 || depth == 11 || depth == 0x7fff);
}

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitizedBuild = true;
#else
constexpr bool kSanitizedBuild = false;
#endif
#else
constexpr bool kSanitizedBuild = false;
#endif

constexpr size_t kMiB = size_t{1} << 20;
// Room for the recursion of one ply and for the fixed part of a worker's
// call chain (thread procedure, dispatch, probes at the root of the worker).
constexpr size_t kStackPerPly = kSanitizedBuild ? 160 * 1024 : 48 * 1024;
constexpr size_t kStackBase = kSanitizedBuild ? 32 * kMiB : 8 * kMiB;

}  // namespace

size_t WorkerStackBytes(uint16_t linePlies) {
  const size_t floor = std::max<size_t>(kMiB, static_cast<size_t>(linePlies) * 2048);
  const size_t plies = std::min<size_t>(linePlies, kPlyStackSize);
  return std::max(floor, kStackBase + plies * kStackPerPly);
}

platform::ThreadPriority WorkerPriority(int32_t problemPriority) {
  if (problemPriority <= -2) return platform::ThreadPriority::Lowest;
  if (problemPriority == -1) return platform::ThreadPriority::BelowNormal;
  if (problemPriority == 0) return platform::ThreadPriority::Normal;
  if (problemPriority == 1) return platform::ThreadPriority::AboveNormal;
  return platform::ThreadPriority::Highest;
}

// ---------------------------------------------------------------------------
// The solve state as the spawner reads and writes it

TStatePair ReadStateLocked(const TProblem* problem) {
  return {problem->m_nSolveState.load(), problem->m_nSolveStateThreadId.load()};
}

namespace {

class TSpinHold {
 public:
  explicit TSpinHold(TProblem* problem) : m_pProblem(problem) { LockStateSpinFlag(problem); }
  ~TSpinHold() { UnlockStateSpinFlag(m_pProblem); }
  TSpinHold(const TSpinHold&) = delete;
  TSpinHold& operator=(const TSpinHold&) = delete;

 private:
  TProblem* m_pProblem;
};

void StoreLocked(TProblem* problem, const TStatePair& s) {
  problem->m_nSolveStateThreadId.store(s.level);
  problem->m_nSolveState.store(s.state);
}

// A stop of every thread or of this thread is in force.
bool IsStoppedAtEntry(TProblem* problem, int32_t ownId) {
  if (problem->m_nSolveState.load() != SOLVE_STOP) return false;
  TSpinHold hold(problem);
  const TStatePair s = ReadStateLocked(problem);
  return s.state >= SOLVE_STOP && (s.level == kAllThreads || s.level == ownId);
}

}  // namespace

// Mate ending: aims a stop at one worker. What was in force (a run, a pause
// or a break of the user) is kept in `saved` and put back by ReleaseStop.
// Another thread's targeted stop is never overwritten: Busy, try again.
TAim AimMateStop(TProblem* problem, int32_t workerId, TStatePair& saved) {
  TSpinHold hold(problem);
  const TStatePair s = ReadStateLocked(problem);
  if (IsStopOfAll(s)) return TAim::StopOfAll;
  if (s.state >= SOLVE_STOP && s.level != workerId) return TAim::Busy;
  if (!IsStopAimedAt(s, workerId)) saved = s;
  StoreLocked(problem, {SOLVE_STOP, workerId});
  return TAim::Aimed;
}

// Puts back what was in force, unless someone has replaced the stop meanwhile.
void ReleaseMateStop(TProblem* problem, int32_t workerId, const TStatePair& saved) {
  TSpinHold hold(problem);
  if (IsStopAimedAt(ReadStateLocked(problem), workerId)) StoreLocked(problem, saved);
}

// Stop forwarding: moves the stop aimed at `current` (this thread or the
// worker last stopped) on to the next worker. A user's pause or break and
// another thread's stop are left alone: Busy, try again.
TAim ForwardStop(TProblem* problem, int32_t current, int32_t workerId) {
  TSpinHold hold(problem);
  const TStatePair s = ReadStateLocked(problem);
  if (IsStopOfAll(s)) return TAim::StopOfAll;
  if (s.state != SOLVE_RUN && !IsStopAimedAt(s, current) && !IsStopAimedAt(s, workerId)) return TAim::Busy;
  StoreLocked(problem, {SOLVE_STOP, workerId});
  return TAim::Aimed;
}

// After forwarding: the stop is aimed back at the spawning thread.
void AimStopBack(TProblem* problem, int32_t current, int32_t ownId) {
  TSpinHold hold(problem);
  if (IsStopAimedAt(ReadStateLocked(problem), current)) StoreLocked(problem, {SOLVE_STOP, ownId});
}

// ---------------------------------------------------------------------------
// The plan, the slots and the worker body

std::optional<TLevelPlan> PlanLevel(const TChessboard* node, uint8_t n, const TChessMove* moves) {
  const auto& p = node->m_pSearchContext->m_State.p;
  const uint32_t previous = node->m_pProblem != nullptr ? node->m_pProblem->GetPreviousThreadCount() : 0;
  TLevelPlan plan;
  plan.m_nThreads = LevelThreadCount(n, p.m_nWorkerCount, previous);
  const uint32_t radix = LevelIdRadix(p.m_nWorkerCount, previous);
  const auto first =
      LevelFirstWorkerId(p.m_nThreadId, p.m_nWorkerCount, radix, LevelFullMovesPlayed(node), plan.m_nThreads);
  if (!first) return std::nullopt;
  plan.m_nFirstId = *first;
  DealMoves(moves, n, plan.m_nThreads, plan.m_Dealt);
  return plan;
}

void ReleaseSlotResources(std::atomic<int8_t>& state, std::optional<platform::Thread>& thread,
                          TContextBoard& rootCopy) {
  if (thread) {
    int8_t waiting = SLOT_WAIT;  // a worker never released is told to leave, so joining cannot hang
    state.compare_exchange_strong(waiting, SLOT_CANCEL);
    thread->Join();
    thread.reset();
  }
  rootCopy.reset();  // frees the cloned context with the record
}

bool WaitForWorkerRelease(std::atomic<int8_t>& state) {
  int8_t s;
  while ((s = state.load()) == SLOT_WAIT) platform::SleepMs(0);
  if (s == SLOT_CANCEL) return false;
  state.exchange(SLOT_RUNNING);
  return true;
}

void HandWorkerShare(TChessboard* node, uint8_t count, TChessMove* moves) {
  auto& p = node->m_pSearchContext->m_State.p;
  p.m_byUseHandedMoves = 2;
  p.m_nHandedMoves = count;
  p.m_pHandedMoves = moves;
  TChessboard* root = node;
  while (root->m_pParent != nullptr) root = root->m_pParent;
  p.m_pLineStartPosition = root;
}

void RecordWorkerError(TChessboard* node) { RecordThreadError(node->m_pProblem); }

TLevelEvents& LevelEvents() {
  static TLevelEvents events;
  return events;
}

void ClearWorkerOwnStop(TChessboard* node) {
  auto& p = node->m_pSearchContext->m_State.p;
  if (p.m_bRaisedStop == 0) return;
  if (TProblem* problem = node->m_pProblem) {
    TSpinHold hold(problem);
    if (IsStopAimedAt(ReadStateLocked(problem), p.m_nThreadId)) StoreLocked(problem, {SOLVE_RUN, kAllThreads});
  }
  p.m_bRaisedStop = 0;
}

void PublishWorkerResult(TChessboard* node, size_t markIndex, uint16_t& depthMark, std::atomic<uint8_t>& result,
                         std::atomic<int8_t>& state, TSearchResult value) {
  depthMark = markIndex < kPlyStackSize ? node->m_pSearchContext->m_State.p.m_aPlyValue[markIndex] : 0;
  result.exchange(value);
  state.exchange(SLOT_DONE);
}

namespace {

// ---------------------------------------------------------------------------
// One level

class TLevelBody {
 public:
  TLevelBody(TChessboard* node, TLevelSlots& slots, std::mutex* mateSection)
      : m_pNode(node), m_pProblem(node->m_pProblem), m_pContext(node->m_pSearchContext), m_Slots(slots),
        m_pMateSection(mateSection), m_nOwnId(node->m_pSearchContext->m_State.p.m_nThreadId) {}
  ~TLevelBody() { Destroy(); }
  TLevelBody(const TLevelBody&) = delete;
  TLevelBody& operator=(const TLevelBody&) = delete;

  TSearchResult Run(uint8_t count, const TChessMove* moves);

 private:
  bool StartWorkers();
  bool StartWorker(uint8_t t);
  void CancelStarted(uint8_t started);
  TSearchResult WaitForWorkers();
  TSearchResult CollectAll(TLevelFold fold);
  TSearchResult EndWithMate(size_t finder);
  TSearchResult EndWithStop();
  bool StopWorkerForMate(const TLevelWorkerRef& worker);
  void ForwardStopTo(const TLevelWorkerRef& worker, int32_t& current, bool& stopOfAll);
  void WaitWhileStopAimedAt(const TLevelWorkerRef& worker) const;
  bool AnyEndedWithMate();
  void WaitUntilNoneRuns(size_t except);
  void DropProgressEntries();
  void Destroy();
  TLevelWorkerRef Worker(size_t t) { return m_Slots.Worker(t); }
  static bool HasEnded(const TLevelWorkerRef& worker) {
    return worker.state->load() <= 0 || worker.thread == nullptr || worker.thread->HasEnded();
  }
  static bool IsRunning(const TLevelWorkerRef& worker) { return worker.state->load() > 0; }

  TChessboard* m_pNode;
  TProblem* m_pProblem;
  TSearchContext* m_pContext;
  TLevelSlots& m_Slots;
  std::mutex* m_pMateSection;
  int32_t m_nOwnId;
  TLevelPlan m_Plan;
  size_t m_nSlots = 0;                     // slots that exist
  std::vector<platform::Thread*> m_Live;   // threads still waited for
  std::vector<uint8_t> m_LiveSlot;         // their slot numbers
  std::vector<const TChessboard*> m_Keys;  // the workers' ply stacks: their progress keys
};

TSearchResult TLevelBody::Run(uint8_t count, const TChessMove* moves) {
  try {
    std::optional<TLevelPlan> plan = PlanLevel(m_pNode, count, moves);
    if (!plan) return RESULT_LEVEL_NOT_BUILT;
    m_Plan = std::move(*plan);
  } catch (const std::bad_alloc&) {
    return RESULT_LEVEL_NOT_BUILT;
  }
  // An allocation failure of the slots goes to the caller: no thread exists yet.
  m_Slots.Resize(m_Plan.m_nThreads);
  m_nSlots = m_Plan.m_nThreads;
  try {
    m_Live.reserve(m_nSlots);
    m_LiveSlot.reserve(m_nSlots);
    m_Keys.reserve(m_nSlots);
  } catch (const std::bad_alloc&) {
    return RESULT_LEVEL_NOT_BUILT;  // no thread exists yet
  }
  if (!StartWorkers()) return RESULT_LEVEL_NOT_BUILT;
  for (size_t t = 0; t < m_nSlots; ++t) Worker(t).state->exchange(SLOT_RUNNING);
  LevelEvents().m_nLevelsStarted.fetch_add(1);
  return WaitForWorkers();
}

bool TLevelBody::StartWorkers() {
  for (uint8_t t = 0; t < m_Plan.m_nThreads; ++t) {
    bool started = false;
    try {
      started = StartWorker(t);
    } catch (const CannotAllocateMemory&) {
      started = false;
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

// Clears per-ply move entries of a worker's context. Entries at and below
// the node are stale lists of earlier searches; above it only the first
// worker keeps the line's entries, so the progress shows that line once.
// The calling context keeps its own entries: its frames outlive the level.
void ClearWorkerPlyEntries(TSearchState::Plain& p, uint16_t nodePlies, bool keepLine) {
  const size_t end = keepLine ? static_cast<size_t>(nodePlies) + 1 : static_cast<size_t>(kPlyStackSize);
  for (size_t i = 0; i < end; ++i) {
    p.m_aMoveCount[i] = 0;
    p.m_aMoveList[i] = nullptr;
  }
}

bool TLevelBody::StartWorker(uint8_t t) {
  const uint16_t plies = m_pNode->m_shPliesLeft;
  TContextBoard board(new TChessboard());
  if (const TChessboard* root = m_pContext->m_State.p.m_pOwnerPosition) *board = *root;
  board->m_pSearchContext = nullptr;
  // Owned by `board` from here on, also when the worker cannot be started.
  board->m_pSearchContext = CloneSearchContext(m_pContext, board.get());  // throws CannotAllocateMemory
  TSearchContext* clone = board->m_pSearchContext;

  const int32_t id = m_Plan.m_nFirstId + t;
  auto& p = clone->m_State.p;
  p.m_nThreadId = id;
  ClearWorkerPlyEntries(p, plies, t == 0);
  TChessboard* copy = &clone->m_pPlyStack[plies + 1];
  *copy = *m_pNode;  // the node itself, wherever the caller keeps it; its parents stay the caller's
  copy->m_pSearchContext = clone;
  m_Keys.push_back(clone->m_pPlyStack);

  TLevelWorkerStart start;
  start.rootCopy = std::move(board);
  start.node = copy;
  start.id = id;
  start.count = m_Plan.m_Dealt.counts[t];
  start.moves = const_cast<TChessMove*>(m_Plan.m_Dealt.Slice(t));
  start.stackBytes = WorkerStackBytes(m_pNode->m_shLinePlies);
  start.priority = WorkerPriority(m_pProblem->m_nThreadPriority);
  if (!m_Slots.Start(t, std::move(start))) return false;
  m_Live.push_back(Worker(t).thread);
  m_LiveSlot.push_back(t);
  return true;
}

// Workers 0 .. started-1 never searched: they leave at once and are joined.
void TLevelBody::CancelStarted(uint8_t started) {
  std::vector<platform::Thread*> threads;
  for (uint8_t t = 0; t < started; ++t) {
    const TLevelWorkerRef worker = Worker(t);
    worker.state->exchange(SLOT_CANCEL);
    if (worker.thread != nullptr) threads.push_back(worker.thread);
  }
  platform::WaitAll(threads);
}

// Until the worker has ended or the stop aimed at it was replaced.
void TLevelBody::WaitWhileStopAimedAt(const TLevelWorkerRef& worker) const {
  while (!HasEnded(worker) && IsStopAimedAt(ReadStateLocked(m_pProblem), worker.id)) platform::SleepMs(0);
}

bool TLevelBody::AnyEndedWithMate() {
  for (size_t t = 0; t < m_nSlots; ++t) {
    const TLevelWorkerRef worker = Worker(t);
    if (worker.state->load() == SLOT_DONE && worker.result->load() == RESULT_MATE) return true;
  }
  return false;
}

TSearchResult TLevelBody::WaitForWorkers() {
  TLevelFold fold;
  while (!m_Live.empty()) {
    if (platform::WaitAll(m_Live, 0)) break;
    int index;
    while ((index = platform::WaitAny(m_Live, 1)) < 0) {
      if (m_pProblem->m_nSolveState.load() == SOLVE_STOP && m_pProblem->m_nSolveStateThreadId.load() == m_nOwnId)
        return EndWithStop();
    }
    const size_t j = static_cast<size_t>(index);
    const TLevelWorkerRef worker = Worker(m_LiveSlot[j]);
    const TSearchResult result = worker.result->load();  // the thread has ended: the slot is final
    if (result == RESULT_MATE || AnyEndedWithMate()) return EndWithMate(m_LiveSlot[j]);
    fold.Add(result, *worker.depthMark);
    m_Live.erase(m_Live.begin() + static_cast<std::ptrdiff_t>(j));
    m_LiveSlot.erase(m_LiveSlot.begin() + static_cast<std::ptrdiff_t>(j));
  }
  return CollectAll(fold);
}

TSearchResult TLevelBody::CollectAll(TLevelFold fold) {
  WaitUntilNoneRuns(SIZE_MAX);
  for (size_t t = 0; t < m_nSlots; ++t) {
    const TLevelWorkerRef worker = Worker(t);
    fold.Add(worker.result->load(), *worker.depthMark);
  }
  DropProgressEntries();
  const TSearchResult result = fold.Result();
  if (result == RESULT_REPETITION) m_pContext->m_State.p.m_aPlyValue[m_pNode->m_shPliesLeft] = fold.m_shDepthMark;
  return result;
}

// Aims the stop at one worker until it has ended, then puts back what was in
// force. With a mate section the hand-off of each worker runs inside it, left
// before each retry. False when a stop of all threads came.
bool TLevelBody::StopWorkerForMate(const TLevelWorkerRef& worker) {
  TStatePair saved;
  for (;;) {
    std::unique_lock<std::mutex> section;
    if (m_pMateSection != nullptr) section = std::unique_lock<std::mutex>(*m_pMateSection);
    if (HasEnded(worker)) return true;
    const TAim aim = AimMateStop(m_pProblem, worker.id, saved);
    if (aim == TAim::StopOfAll) return false;
    if (aim == TAim::Aimed) {
      WaitWhileStopAimedAt(worker);
      if (HasEnded(worker)) {
        ReleaseMateStop(m_pProblem, worker.id, saved);
        return true;
      }
    }
    if (section.owns_lock()) section.unlock();
    platform::SleepMs(0);
  }
}

TSearchResult TLevelBody::EndWithMate(size_t finder) {
  for (size_t t = 0; t < m_nSlots; ++t) {
    const TLevelWorkerRef worker = Worker(t);
    if (t == finder || !IsRunning(worker)) continue;
    if (!StopWorkerForMate(worker)) break;  // every worker sees the stop of all by itself
  }
  WaitUntilNoneRuns(finder);
  DropProgressEntries();
  return RESULT_MATE;
}

void TLevelBody::ForwardStopTo(const TLevelWorkerRef& worker, int32_t& current, bool& stopOfAll) {
  for (;;) {
    if (HasEnded(worker)) return;
    const TAim aim = ForwardStop(m_pProblem, current, worker.id);
    if (aim == TAim::StopOfAll) {
      stopOfAll = true;
      return;
    }
    if (aim == TAim::Aimed) {
      LevelEvents().m_nStopsForwarded.fetch_add(1);
      current = worker.id;
      WaitWhileStopAimedAt(worker);
      if (HasEnded(worker)) return;
    }
    platform::SleepMs(0);
  }
}

// A stop aimed at this thread: handed to each worker in turn, then back.
TSearchResult TLevelBody::EndWithStop() {
  int32_t current = m_nOwnId;
  bool stopOfAll = false;
  for (size_t t = 0; t < m_nSlots; ++t) {
    const TLevelWorkerRef worker = Worker(t);
    if (!IsRunning(worker)) continue;
    ForwardStopTo(worker, current, stopOfAll);
    if (stopOfAll) break;
  }
  if (current != m_nOwnId) AimStopBack(m_pProblem, current, m_nOwnId);
  WaitUntilNoneRuns(SIZE_MAX);
  DropProgressEntries();
  LevelEvents().m_nLevelsEndedByOwnStop.fetch_add(1);
  return RESULT_NO_MATE;
}

void TLevelBody::WaitUntilNoneRuns(size_t except) {
  for (size_t t = 0; t < m_nSlots; ++t) {
    if (t == except) continue;
    const TLevelWorkerRef worker = Worker(t);
    while (IsRunning(worker)) platform::SleepMs(0);
  }
}

void TLevelBody::DropProgressEntries() {
  for (const TChessboard* key : m_Keys) ReportProgressEntryDropped(key);
}

// A worker context still holding the calling context's moves-log stream
// must not close it; a stream the worker opened itself is closed here.
void ReleaseWorkerMovesLog(TChessboard* rootCopy, const TSearchContext* caller) {
  if (rootCopy == nullptr || rootCopy->m_pSearchContext == nullptr) return;
  TSearchContext* worker = rootCopy->m_pSearchContext;
  if (worker->m_State.p.m_pMovesLog == caller->m_State.p.m_pMovesLog)
    worker->m_State.p.m_pMovesLog = nullptr;
  else
    CloseMovesLog(worker);
}

void TLevelBody::Destroy() {
  // Every thread is joined before its context goes.
  for (size_t t = 0; t < m_nSlots; ++t)
    if (platform::Thread* thread = Worker(t).thread) thread->Join();
  for (size_t t = 0; t < m_nSlots; ++t) ReleaseWorkerMovesLog(Worker(t).rootCopy, m_pContext);
  m_Slots.Destroy();
}

void FillInstanceArgs(TThreadSlot& slot, const TFFMInstanceArgs& args) {
  slot.bLogMoves = args.logMoves;
  slot.m_byStage = args.stage;
  slot.bQueenMoveDepthCap = args.limitDepthAfterQueenMove;
  slot.bUseRegisters = args.useRegisters;
  slot.VerifyHeuristics = args.verifyHeuristics;
  slot.m_shLookForQuickerMateDepth = args.lookForQuickerMateDepth;
}

}  // namespace

TSearchResult RunLevelBody(TChessboard* node, uint8_t count, const TChessMove* moves, TLevelSlots& slots,
                           const TLevelOptions& options) {
  if (count == 0) return RESULT_NO_MATE;
  if (node == nullptr || node->m_pProblem == nullptr || node->m_pSearchContext == nullptr || moves == nullptr)
    return RESULT_LEVEL_NOT_BUILT;
  if (IsStoppedAtEntry(node->m_pProblem, node->m_pSearchContext->m_State.p.m_nThreadId)) return RESULT_NO_MATE;
  if (!options.buildable || node->m_shPliesLeft + 1 >= kPlyStackSize) return RESULT_LEVEL_NOT_BUILT;
  TLevelBody level(node, slots, options.mateSection);
  return level.Run(count, moves);
}

TSearchResult RunForcedMateLevel(TChessboard* node, uint8_t count, const TChessMove* moves, uint16_t n,
                                 const TFFMInstanceArgs& args) {
  (void)n;  // every worker searches with the bound of the workers
  TThreadSlotQueue queue;
  auto fill = [&args](TThreadSlot& slot) { FillInstanceArgs(slot, args); };
  TLevelSlotsOf<TThreadSlot, decltype(fill)> slots(queue, &FindMateMultithreadingLevelThreadProcFFM, fill);
  return RunLevelBody(node, count, moves, slots, {IsDispatchableInstance(args), nullptr});
}
