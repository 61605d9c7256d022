// The multithreading levels of every search: the arithmetic, kept apart from
// the threads so that it can be checked on its own (how many workers, their
// thread ids, how the candidates are dealt, how the workers' results fold
// into one, how much stack a worker gets), the solve-state writers of the
// mate and stop hand-offs, and the one level body with the slot-queue and
// worker helpers that the forced-mate spawner and the launcher of the
// single-thread nodes share.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/forcedmate/find_forced_mate.h"
#include "engine/position/chess_types.h"
#include "engine/position/search_context.h"
#include "platform/thread.h"

struct TProblem;

// The level was not built: no worker searched; the node searches itself.
constexpr TSearchResult RESULT_LEVEL_NOT_BUILT = 128;

constexpr uint8_t kMaxLevelThreads = 64;

// Number of workers of a level: min(candidates, threads per level), lowered
// to the previous thread count c when 1 < c < that number, at most 64.
// A threads-per-level value of 0 counts as 1.
uint8_t LevelThreadCount(uint8_t count, uint8_t threadsPerLevel, uint32_t previousThreads);

// Radix of the id numbering: the threads per level, lowered to the previous
// thread count c when 1 < c < threads per level.
uint32_t LevelIdRadix(uint8_t threadsPerLevel, uint32_t previousThreads);

// Id of the first worker of a level spawned by thread `ownId`, `fullMoves`
// full moves after the line's start. Worker t gets the returned id + t.
// Computed in 64 bits; nothing when an id of the `threads` workers would be
// negative (the id -1 names every thread) or pass INT32_MAX: such a level is
// not built, so ids never wrap and never collide.
std::optional<int32_t> LevelFirstWorkerId(int32_t ownId, uint8_t threadsPerLevel, uint32_t radix,
                                          int fullMoves, uint8_t threads);

// Full moves played from the line's start to the node.
int LevelFullMovesPlayed(const TChessboard* node);

// Candidates dealt over the workers: move i goes to worker i mod T at place
// i div T of that worker's slice; slice t starts at t × per.
struct TDealtMoves {
  uint8_t per = 0;                         // slice length, ceil(count / T)
  std::vector<TChessMove> table;           // T × per places
  std::array<uint8_t, kMaxLevelThreads> counts{};

  const TChessMove* Slice(uint8_t t) const { return table.data() + static_cast<size_t>(t) * per; }
};
void DealMoves(const TChessMove* moves, uint8_t count, uint8_t threads, TDealtMoves& out);

// Folds the results of ended workers: only 1 is a mate; otherwise the
// smallest result read as a signed byte (252 < 253 < 254 < 255 < 0), and for
// 253 the largest depth word of the workers that gave 253.
struct TLevelFold {
  int8_t m_cResult = 0;
  uint16_t m_shDepthMark = 0;
  bool m_bMate = false;

  void Add(TSearchResult result, uint16_t depthMark);
  TSearchResult Result() const { return m_bMate ? RESULT_MATE : static_cast<TSearchResult>(m_cResult); }
};

// Whether the worker dispatch accepts the instance arguments (stage 0..9,
// group 255/0/1, depth 9, 11 or 0x7fff). A level with other arguments would
// only give 0 from every worker without a search, so it is not built.
bool IsDispatchableInstance(const TFFMInstanceArgs& args);

// Stack of a worker thread. The floor is max(1 MiB, line plies × 2048); on
// top of it every ply of the line gets room for the deepest recursion of a
// node, more under the sanitizers, whose frames are larger.
size_t WorkerStackBytes(uint16_t linePlies);

// Thread priority of the workers from the problem's priority value
// (-2 lowest .. 2 highest, as the settings store it).
platform::ThreadPriority WorkerPriority(int32_t problemPriority);

// ---- the solve state as a level writes it (each under the spin flag) ----
struct TStatePair {
  uint8_t state = 0;
  int32_t level = -1;
};
inline bool IsStopOfAll(const TStatePair& s) { return s.state >= 3 && s.level == -1; }
inline bool IsStopAimedAt(const TStatePair& s, int32_t id) { return s.state == 3 && s.level == id; }
// Plain reads of state and level; exact under the spin flag.
TStatePair ReadStateLocked(const TProblem* problem);

enum class TAim { Aimed, Busy, StopOfAll };

// Mate ending: aims a stop at one worker. What was in force (a run, or a
// user's pause or break) is kept in `saved` for ReleaseMateStop. Another
// thread's targeted stop is never overwritten (Busy: try again later); a
// stop of every thread gives StopOfAll.
TAim AimMateStop(TProblem* problem, int32_t workerId, TStatePair& saved);
// Puts `saved` back while the stop aimed at the worker is still in force.
void ReleaseMateStop(TProblem* problem, int32_t workerId, const TStatePair& saved);
// Stop forwarding: moves the stop aimed at `current` (the spawning thread or
// the worker stopped last) on to `workerId`. A user's pause or break and
// another thread's stop are left alone (Busy).
TAim ForwardStop(TProblem* problem, int32_t current, int32_t workerId);
// After forwarding: the stop still aimed at `current` is aimed at `ownId`.
void AimStopBack(TProblem* problem, int32_t current, int32_t ownId);

// ---------------------------------------------------------------------------
// The plan of a level before any thread: worker count, first worker id and
// the shares (worker t searches moves t, t + T, t + 2T, ...). Nothing when
// the ids of the level would leave the 32-bit range.
struct TLevelPlan {
  uint8_t m_nThreads = 0;
  int32_t m_nFirstId = 0;
  TDealtMoves m_Dealt;
};
std::optional<TLevelPlan> PlanLevel(const TChessboard* node, uint8_t n, const TChessMove* moves);

// ---------------------------------------------------------------------------
// One level body for every kind of level (the forced-mate spawner and the
// launcher of the single-thread nodes). The kinds differ only in their slot
// record and worker procedure, which TLevelSlots hides.

// A worker as the level body sees it; everything lives in its slot.
struct TLevelWorkerRef {
  std::atomic<int8_t>* state = nullptr;
  std::atomic<uint8_t>* result = nullptr;
  const uint16_t* depthMark = nullptr;
  platform::Thread* thread = nullptr;  // null until started
  TChessboard* rootCopy = nullptr;     // heads the worker's cloned context
  int32_t id = -1;
};

// What the body hands a slot before its thread starts.
struct TLevelWorkerStart {
  TContextBoard rootCopy;       // owns the worker's cloned context
  TChessboard* node = nullptr;  // the clone's copy of the node
  int32_t id = -1;
  uint8_t count = 0;            // the share
  TChessMove* moves = nullptr;
  size_t stackBytes = 0;
  platform::ThreadPriority priority = platform::ThreadPriority::Normal;
};

class TLevelSlots {
 public:
  virtual void Resize(size_t n) = 0;  // may throw std::bad_alloc
  // Fills slot t and starts its worker; false when no thread could be made.
  virtual bool Start(size_t t, TLevelWorkerStart&& start) = 0;
  virtual TLevelWorkerRef Worker(size_t t) = 0;
  virtual void Destroy() = 0;  // joins every thread, frees every slot

 protected:
  ~TLevelSlots() = default;
};

struct TLevelOptions {
  bool buildable = true;               // false: the level is refused (128) after the entry tests
  std::mutex* mateSection = nullptr;   // held around each worker's mate hand-off
};

// The level of a node (White to move) with its candidates, best first:
// 1 a worker mated; 128 not built (the node searches itself); 0 no
// candidates, a stop for all or for this thread, or the workers' fold;
// otherwise the fold, for 253 with the level's depth mark stored at the
// node's remaining plies of the calling context.
TSearchResult RunLevelBody(TChessboard* node, uint8_t count, const TChessMove* moves, TLevelSlots& slots,
                           const TLevelOptions& options);

// ---- slot queues: the same operations for every slot record ----

// Cancels a worker still waiting for release, joins its thread and frees
// the root copy with its cloned context.
void ReleaseSlotResources(std::atomic<int8_t>& state, std::optional<platform::Thread>& thread,
                          TContextBoard& rootCopy);

template <class Slot>
void PopSlot(std::deque<Slot>& queue) {
  if (queue.empty()) return;
  Slot& slot = queue.back();
  ReleaseSlotResources(slot.m_chThreadState, slot.m_hThread, slot.m_pRootCopy);
  slot.m_pNode = nullptr;
  slot.m_dwThreadId = 0;
  slot.m_pMoves = nullptr;
  slot.m_byMoveCount = 0;
  queue.pop_back();
}

// New slots get result 254 and state wait (each exchanged after a plain zero).
template <class Slot>
void ResizeSlotQueue(std::deque<Slot>& queue, size_t n) {
  while (queue.size() < n) {
    Slot& slot = queue.emplace_back();
    slot.m_byResult.store(0);
    slot.m_chThreadState.store(0);
    slot.m_byResult.exchange(RESULT_NO_ENTRY);
    slot.m_chThreadState.exchange(-1);
  }
  while (queue.size() > n) PopSlot(queue);
}

template <class Slot>
void DestroySlotQueue(std::deque<Slot>& queue) {
  while (!queue.empty()) PopSlot(queue);
  queue.shrink_to_fit();
}

// TLevelSlots over a queue of one slot record: `fill(slot)` writes the
// fields of that record's kind, `proc` is its worker procedure.
template <class Slot, class Fill>
class TLevelSlotsOf final : public TLevelSlots {
 public:
  TLevelSlotsOf(std::deque<Slot>& queue, void (*proc)(Slot*), Fill fill)
      : m_Queue(queue), m_pProc(proc), m_Fill(fill) {}

  void Resize(size_t n) override { ResizeSlotQueue(m_Queue, n); }
  bool Start(size_t t, TLevelWorkerStart&& start) override {
    Slot& slot = m_Queue[t];
    slot.m_pRootCopy = std::move(start.rootCopy);
    slot.m_pNode = start.node;
    slot.m_nWorkerId = start.id;
    slot.m_byMoveCount = start.count;
    slot.m_pMoves = start.moves;
    m_Fill(slot);
    Slot* raw = &slot;
    void (*proc)(Slot*) = m_pProc;
    slot.m_hThread = platform::Thread::Start([raw, proc] { proc(raw); }, start.stackBytes, start.priority);
    if (!slot.m_hThread) return false;
    slot.m_dwThreadId = slot.m_hThread->Id();
    return true;
  }
  TLevelWorkerRef Worker(size_t t) override {
    Slot& slot = m_Queue[t];
    return {&slot.m_chThreadState, &slot.m_byResult, &slot.m_shDepthMark,
            slot.m_hThread ? &*slot.m_hThread : nullptr, slot.m_pRootCopy.get(), slot.m_nWorkerId};
  }
  void Destroy() override { DestroySlotQueue(m_Queue); }

 private:
  std::deque<Slot>& m_Queue;
  void (*m_pProc)(Slot*);
  Fill m_Fill;
};

// ---- what the levels of this process did ----
// Counts that only grow, kept for tests: a test reads them before and while
// a level runs to see that its workers really search and how the level ended.
struct TLevelEvents {
  std::atomic<uint64_t> m_nLevelsStarted{0};     // levels whose workers were released
  std::atomic<uint64_t> m_nWorkersSearching{0};  // workers that took their share and began to search
  std::atomic<uint64_t> m_nWorkersEnded{0};      // workers that published their result
  std::atomic<uint64_t> m_nStopsForwarded{0};    // a stop aimed at a spawning thread, aimed at one of its workers
  std::atomic<uint64_t> m_nLevelsEndedByOwnStop{0};  // levels ended by a stop aimed at their spawning thread
};
TLevelEvents& LevelEvents();

// ---- the worker body shared by every worker procedure ----

// Waits while the slot reads wait; false when it was cancelled. Else marks it running.
bool WaitForWorkerRelease(std::atomic<int8_t>& state);
// The node's context searches the share at its next node; the line root is
// the top of the node's parent chain.
void HandWorkerShare(TChessboard* node, uint8_t count, TChessMove* moves);
// Counts a thrown search as a thread error of the problem.
void RecordWorkerError(TChessboard* node);
// Gives back a stop the worker's search raised for its own id while it is
// still the one in force (a stop of all, a pause or another thread's stop stays).
void ClearWorkerOwnStop(TChessboard* node);
// Publishes depth mark, result and done state, in this order.
void PublishWorkerResult(TChessboard* node, size_t markIndex, uint16_t& depthMark, std::atomic<uint8_t>& result,
                         std::atomic<int8_t>& state, TSearchResult value);

// Where a worker's search leaves its depth mark: the forced-mate nodes at
// the node's remaining plies + 1, the single-thread nodes at their own.
constexpr size_t kMarkAboveNode = 1;
constexpr size_t kMarkAtNode = 0;

// Every worker procedure: wait for release, take the share, run `search`
// on the slot (a throw counts as a thread error and gives 0), publish.
template <class Slot, class Search>
void RunLevelWorker(Slot* slot, size_t markOffset, Search search) {
  if (!WaitForWorkerRelease(slot->m_chThreadState)) return;
  TChessboard* node = slot->m_pNode;
  HandWorkerShare(node, slot->m_byMoveCount, slot->m_pMoves);
  LevelEvents().m_nWorkersSearching.fetch_add(1);
  TSearchResult result = RESULT_NO_MATE;
  try {
    result = search(*slot);
  } catch (...) {
    RecordWorkerError(node);
    result = RESULT_NO_MATE;
  }
  ClearWorkerOwnStop(node);
  PublishWorkerResult(node, node->m_shPliesLeft + markOffset, slot->m_shDepthMark, slot->m_byResult,
                      slot->m_chThreadState, result);
  LevelEvents().m_nWorkersEnded.fetch_add(1);
}
