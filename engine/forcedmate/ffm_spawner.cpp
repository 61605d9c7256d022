// The level spawner of the forced-mate search: one body for every instance.
// It deals a node's candidates over worker threads that re-enter the same
// instance on copies of the node, waits for them while it watches the solve
// state, stops the others when one mates, and folds their results.
#include <algorithm>
#include <climits>
#include <memory>
#include <new>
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

namespace {

// ---------------------------------------------------------------------------
// One level

class TForcedMateLevel {
 public:
  TForcedMateLevel(TChessboard* node, const TFFMInstanceArgs& args)
      : m_pNode(node), m_pProblem(node->m_pProblem), m_pContext(node->m_pSearchContext), m_Args(args),
        m_nOwnId(node->m_pSearchContext->m_State.p.m_nThreadId) {}
  ~TForcedMateLevel() { Destroy(); }
  TForcedMateLevel(const TForcedMateLevel&) = delete;
  TForcedMateLevel& operator=(const TForcedMateLevel&) = delete;

  TSearchResult Run(uint8_t count, const TChessMove* moves);

 private:
  bool Plan(uint8_t count, const TChessMove* moves);
  bool StartWorkers();
  bool StartWorker(uint8_t t);
  void CancelStarted(uint8_t started);
  void Release();
  TSearchResult WaitForWorkers();
  TSearchResult EndWithMate(size_t finder);
  TSearchResult EndWithStop();
  TSearchResult CollectAll(TLevelFold fold);
  void StopWorkerForMate(TThreadSlot& slot);
  void ForwardStopTo(TThreadSlot& slot, int32_t& current, bool& stopOfAll);
  bool HasWorkerEnded(const TThreadSlot& slot) const;
  bool AnyEndedWithMate() const;
  void WaitUntilNoneRuns(size_t except);
  void DropProgressEntries();
  void Destroy();

  TChessboard* m_pNode;
  TProblem* m_pProblem;
  TSearchContext* m_pContext;
  TFFMInstanceArgs m_Args;
  int32_t m_nOwnId;
  uint8_t m_nThreads = 0;
  int32_t m_nFirstId = 0;
  TDealtMoves m_Dealt;
  TThreadSlotQueue m_Slots;
  std::vector<platform::Thread*> m_Live;      // threads still waited for
  std::vector<uint8_t> m_LiveSlot;            // their slot numbers
  std::vector<const TChessboard*> m_Keys;     // the workers' ply stacks: their progress keys
};

TSearchResult TForcedMateLevel::Run(uint8_t count, const TChessMove* moves) {
  if (!Plan(count, moves)) return RESULT_LEVEL_NOT_BUILT;
  ResizeThreadSlots(m_Slots, m_nThreads);  // an allocation failure goes to the caller: no thread exists yet
  try {
    m_Live.reserve(m_nThreads);
    m_LiveSlot.reserve(m_nThreads);
    m_Keys.reserve(m_nThreads);
  } catch (const std::bad_alloc&) {
    return RESULT_LEVEL_NOT_BUILT;
  }
  if (!StartWorkers()) return RESULT_LEVEL_NOT_BUILT;
  Release();
  return WaitForWorkers();
}

bool TForcedMateLevel::Plan(uint8_t count, const TChessMove* moves) {
  const auto& p = m_pContext->m_State.p;
  const uint32_t previous = m_pProblem->GetPreviousThreadCount();
  m_nThreads = LevelThreadCount(count, p.m_nWorkerCount, previous);
  const uint32_t radix = LevelIdRadix(p.m_nWorkerCount, previous);
  const auto first = LevelFirstWorkerId(m_nOwnId, p.m_nWorkerCount, radix, LevelFullMovesPlayed(m_pNode), m_nThreads);
  if (!first) return false;
  m_nFirstId = *first;
  try {
    DealMoves(moves, count, m_nThreads, m_Dealt);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool TForcedMateLevel::StartWorkers() {
  for (uint8_t t = 0; t < m_nThreads; ++t) {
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

// Clears per-ply move entries of a worker's context. Entries at and below
// the node are stale lists of earlier searches; above it only the first
// worker keeps the line's entries, so the progress shows that line once.
void ClearWorkerPlyEntries(TSearchState::Plain& p, uint16_t nodePlies, bool keepLine) {
  const size_t end = keepLine ? static_cast<size_t>(nodePlies) + 1 : static_cast<size_t>(kPlyStackSize);
  for (size_t i = 0; i < end; ++i) {
    p.m_aMoveCount[i] = 0;
    p.m_aMoveList[i] = nullptr;
  }
}

bool TForcedMateLevel::StartWorker(uint8_t t) {
  TThreadSlot& slot = m_Slots[t];
  const uint16_t plies = m_pNode->m_shPliesLeft;
  auto board = std::make_unique<TChessboard>();
  const TChessboard* root = m_pContext->m_State.p.m_pOwnerPosition;
  if (root != nullptr) *board = *root;
  board->m_pSearchContext = nullptr;
  TSearchContext* clone = CloneSearchContext(m_pContext, board.get());  // throws on no memory
  board->m_pSearchContext = clone;
  slot.m_pRootCopy = std::move(board);

  const int32_t id = m_nFirstId + t;
  auto& p = clone->m_State.p;
  p.m_nThreadId = id;
  ClearWorkerPlyEntries(p, plies, t == 0);
  TChessboard* copy = &clone->m_pPlyStack[plies + 1];
  *copy = *m_pNode;  // the node itself, wherever the caller keeps it; its parents stay the caller's
  copy->m_pSearchContext = clone;

  slot.m_nWorkerId = id;
  slot.m_pNode = copy;
  slot.bLogMoves = m_Args.logMoves;
  slot.m_byStage = m_Args.stage;
  slot.bQueenMoveDepthCap = m_Args.limitDepthAfterQueenMove;
  slot.bUseRegisters = m_Args.useRegisters;
  slot.VerifyHeuristics = m_Args.verifyHeuristics;
  slot.m_shLookForQuickerMateDepth = m_Args.lookForQuickerMateDepth;
  slot.m_byMoveCount = m_Dealt.counts[t];
  slot.m_pMoves = const_cast<TChessMove*>(m_Dealt.Slice(t));
  m_Keys.push_back(clone->m_pPlyStack);

  TThreadSlot* raw = &slot;
  slot.m_hThread = platform::Thread::Start([raw] { FindMateMultithreadingLevelThreadProcFFM(raw); },
                                           WorkerStackBytes(m_pNode->m_shLinePlies),
                                           WorkerPriority(m_pProblem->m_nThreadPriority));
  if (!slot.m_hThread) return false;
  slot.m_dwThreadId = slot.m_hThread->Id();
  m_Live.push_back(&*slot.m_hThread);
  m_LiveSlot.push_back(t);
  return true;
}

// Workers 0 .. started-1 never searched: they leave at once and are joined.
void TForcedMateLevel::CancelStarted(uint8_t started) {
  for (uint8_t t = 0; t < started; ++t) m_Slots[t].m_chThreadState.exchange(SLOT_CANCEL);
  std::vector<platform::Thread*> threads;
  for (uint8_t t = 0; t < started; ++t)
    if (m_Slots[t].m_hThread) threads.push_back(&*m_Slots[t].m_hThread);
  platform::WaitAll(threads);
}

void TForcedMateLevel::Release() {
  for (auto& slot : m_Slots) slot.m_chThreadState.exchange(SLOT_RUNNING);
}

bool TForcedMateLevel::HasWorkerEnded(const TThreadSlot& slot) const {
  return slot.m_chThreadState.load() <= 0 || !slot.m_hThread || slot.m_hThread->HasEnded();
}

bool TForcedMateLevel::AnyEndedWithMate() const {
  for (const auto& slot : m_Slots)
    if (slot.m_chThreadState.load() == SLOT_DONE && slot.m_byResult.load() == RESULT_MATE) return true;
  return false;
}

TSearchResult TForcedMateLevel::WaitForWorkers() {
  TLevelFold fold;
  while (!m_Live.empty()) {
    if (platform::WaitAll(m_Live, 0)) break;
    int index;
    while ((index = platform::WaitAny(m_Live, 1)) < 0) {
      if (m_pProblem->m_nSolveState.load() == SOLVE_STOP && m_pProblem->m_nSolveStateThreadId.load() == m_nOwnId)
        return EndWithStop();
    }
    const size_t j = static_cast<size_t>(index);
    TThreadSlot& slot = m_Slots[m_LiveSlot[j]];
    // The thread has ended, so its slot is final.
    const TSearchResult result = slot.m_byResult.load();
    if (result == RESULT_MATE || AnyEndedWithMate()) return EndWithMate(m_LiveSlot[j]);
    fold.Add(result, slot.m_shDepthMark);
    m_Live.erase(m_Live.begin() + static_cast<std::ptrdiff_t>(j));
    m_LiveSlot.erase(m_LiveSlot.begin() + static_cast<std::ptrdiff_t>(j));
  }
  return CollectAll(fold);
}

TSearchResult TForcedMateLevel::CollectAll(TLevelFold fold) {
  WaitUntilNoneRuns(SIZE_MAX);
  for (const auto& slot : m_Slots) fold.Add(slot.m_byResult.load(), slot.m_shDepthMark);
  DropProgressEntries();
  const TSearchResult result = fold.Result();
  if (result == RESULT_REPETITION) m_pContext->m_State.p.m_aPlyValue[m_pNode->m_shPliesLeft] = fold.m_shDepthMark;
  return result;
}

void TForcedMateLevel::StopWorkerForMate(TThreadSlot& slot) {
  TStatePair saved;
  for (;;) {
    if (HasWorkerEnded(slot)) return;
    const TAim aim = AimMateStop(m_pProblem, slot.m_nWorkerId, saved);
    if (aim == TAim::StopOfAll) return;
    if (aim == TAim::Busy) {
      platform::SleepMs(0);
      continue;
    }
    while (!HasWorkerEnded(slot) && m_pProblem->m_nSolveStateThreadId.load() == slot.m_nWorkerId &&
           m_pProblem->m_nSolveState.load() == SOLVE_STOP)
      platform::SleepMs(0);
    if (HasWorkerEnded(slot)) {
      ReleaseMateStop(m_pProblem, slot.m_nWorkerId, saved);
      return;
    }
  }
}

TSearchResult TForcedMateLevel::EndWithMate(size_t finder) {
  for (size_t i = 0; i < m_Slots.size(); ++i) {
    if (i == finder || m_Slots[i].m_chThreadState.load() <= 0) continue;
    StopWorkerForMate(m_Slots[i]);
    const TStatePair s{m_pProblem->m_nSolveState.load(), m_pProblem->m_nSolveStateThreadId.load()};
    if (IsStopOfAll(s)) break;  // every worker sees it by itself
  }
  WaitUntilNoneRuns(finder);
  DropProgressEntries();
  return RESULT_MATE;
}

void TForcedMateLevel::ForwardStopTo(TThreadSlot& slot, int32_t& current, bool& stopOfAll) {
  for (;;) {
    if (HasWorkerEnded(slot)) return;
    const TAim aim = ForwardStop(m_pProblem, current, slot.m_nWorkerId);
    if (aim == TAim::StopOfAll) {
      stopOfAll = true;
      return;
    }
    if (aim == TAim::Busy) {
      platform::SleepMs(0);
      continue;
    }
    current = slot.m_nWorkerId;
    while (!HasWorkerEnded(slot) && m_pProblem->m_nSolveStateThreadId.load() == slot.m_nWorkerId &&
           m_pProblem->m_nSolveState.load() == SOLVE_STOP)
      platform::SleepMs(0);
    if (HasWorkerEnded(slot)) return;
  }
}

TSearchResult TForcedMateLevel::EndWithStop() {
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

void TForcedMateLevel::WaitUntilNoneRuns(size_t except) {
  for (size_t i = 0; i < m_Slots.size(); ++i) {
    if (i == except) continue;
    while (m_Slots[i].m_chThreadState.load() > 0) platform::SleepMs(0);
  }
}

void TForcedMateLevel::DropProgressEntries() {
  for (const TChessboard* key : m_Keys) ReportProgress(nullptr, reinterpret_cast<const char*>(key));
}

// A worker context still holding the spawning context's moves-log stream
// must not close it; a stream the worker opened itself is closed here.
void ReleaseWorkerMovesLog(TThreadSlot& slot, const TSearchContext* spawner) {
  if (!slot.m_pRootCopy || slot.m_pRootCopy->m_pSearchContext == nullptr) return;
  TSearchContext* worker = slot.m_pRootCopy->m_pSearchContext;
  if (worker->m_State.p.m_pMovesLog == spawner->m_State.p.m_pMovesLog)
    worker->m_State.p.m_pMovesLog = nullptr;
  else
    CloseMovesLog(worker);
}

void TForcedMateLevel::Destroy() {
  // Every thread is joined before its context goes (PopThreadSlot).
  for (auto& slot : m_Slots)
    if (slot.m_hThread) slot.m_hThread->Join();
  for (auto& slot : m_Slots) ReleaseWorkerMovesLog(slot, m_pContext);
  DestroyThreadSlots(m_Slots);
}

}  // namespace

TSearchResult RunForcedMateLevel(TChessboard* node, uint8_t count, const TChessMove* moves, uint16_t n,
                                 const TFFMInstanceArgs& args) {
  (void)n;  // every worker searches with the bound of the workers
  if (count == 0) return RESULT_NO_MATE;
  if (node == nullptr || node->m_pProblem == nullptr || node->m_pSearchContext == nullptr || moves == nullptr)
    return RESULT_LEVEL_NOT_BUILT;
  if (IsStoppedAtEntry(node->m_pProblem, node->m_pSearchContext->m_State.p.m_nThreadId)) return RESULT_NO_MATE;
  if (!IsDispatchableInstance(args) || node->m_shPliesLeft + 1 >= kPlyStackSize) return RESULT_LEVEL_NOT_BUILT;
  TForcedMateLevel level(node, args);
  return level.Run(count, moves);
}
