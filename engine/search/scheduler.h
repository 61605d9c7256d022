// The per-node scheduler of the scheduler levels: every candidate move of a
// White node gets its own worker thread and search context, and the owner
// node hands out time quanta so that only one worker of a scheduler runs at
// a time. Schedulers nest through their workers' deeper nodes; suspending a
// slot suspends everything below it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

#include "engine/position/chessboard.h"
#include "engine/position/search_context.h"
#include "platform/thread.h"

constexpr int kSchedulerSlots = 248;

// Clock of the time accounting (milliseconds); tests install their own.
using TSchedulerClock = uint64_t (*)();
void SetSchedulerClock(TSchedulerClock clock);  // null: the system tick count

// Called when a worker's search context is retired: (worker state, owner state or null).
using TRetireSearchStateHook = void (*)(TSearchState* worker, TSearchState* parent);
void SetRetireSearchStateHook(TRetireSearchStateHook hook);

// Scheduler workers running in the process and their cap (20 % of the
// physical memory in MiB).
uint32_t SchedulerWorkersRunning();
uint32_t SchedulerWorkersMax();
void SetSchedulerWorkersMax(uint32_t cap);

// Windows thread priority levels, one step down (15 2 1 0 -1 -2 -15).
int LowerThreadPriority(int priority);

class CScheduler {
 public:
  // A node inside the scheduler levels; `preferred` leading moves are privileged.
  CScheduler(TChessboard* node, CScheduler* parent, uint8_t preferred = 0);
  // The custom form beyond the levels (owners pass the preferred count twice).
  CScheduler(TChessboard* node, CScheduler* parent, uint8_t preferred, uint8_t startLevel);
  ~CScheduler();
  CScheduler(const CScheduler&) = delete;
  CScheduler& operator=(const CScheduler&) = delete;

  // Starts the worker of slot k on its own copy of `child`; null when no
  // worker could be started (cap, closing, stop, memory, thread creation).
  platform::Thread* StartWorker(TChessboard* child, uint8_t k, uint8_t moveCount = 0);
  // Gives slot k one quantum: its result when the worker has ended, -2 (254)
  // when the quantum ran out and the slot was suspended.
  int8_t Run(uint8_t k);
  // Slot to run next; -1 none, or (preferNew) a new move should start first.
  int PickNextSlot(bool preferNew);
  int FindFirstRunningSlot() const;
  bool IsStopRequested() const;
  // Suspends or resumes the whole scheduler (from an enclosing one).
  bool SetSuspended(bool suspend);
  // Ends every worker (the owner's stop).
  void StopAllWorkers();
  // Workers run the logged forms of their search.
  void SetMovesLog(bool bLog) { m_bLog = bLog; }
  // Spins until slot k has finished, yields once, returns its depth mark.
  uint16_t DepthMarkWhenFinished(uint8_t k) const;

  // Quantum code of slot k: c > 0 c seconds, 0 300 ms, < 0 100 ms.
  int ComputeQuantum(uint8_t k) const;
  static uint32_t QuantumMs(int code);
  static uint32_t QuantumCredit(int code);
  // Run time of the scheduler during a wait of `waited` ms begun at `start`.
  uint64_t GetRunTimeSince(uint64_t start, uint64_t waited, bool held) const;

  std::atomic<uint8_t> m_byRunning{0};
  std::atomic<uint8_t> m_byWinner{0};  // 1 + slot of a worker that mated
  bool m_bInLevels = false;

 private:
  friend class CSchedulerTestAccess;
  struct TSlot {
    TContextBoard board;  // owns the worker's context
    std::optional<platform::Thread> thread;
    std::atomic<uint8_t> notStarted{1};
    std::atomic<uint8_t> suspended{0};
    std::atomic<uint8_t> finished{0};
    std::atomic<uint8_t> suspendedBefore{0};
    std::atomic<uint8_t> raisedStop{0};
    TChessboard* record = nullptr;  // the worker's copy of the child
    std::atomic<int8_t> result{-2};
    std::atomic<uint32_t> credit{0};
    std::atomic<uint16_t> depthMark{0};
  };

  void Init(TChessboard* node, CScheduler* parent);
  bool IsRunningSlot(int k) const;
  bool IsActiveSlot(int k) const;
  bool AnyOtherActive(int k) const;
  bool IsSlotHalted(int k) const;
  bool IsOnLeadingLines() const;
  bool MustWaitForRun(int k) const;
  TSearchContext* WorkerContext(int k) const;
  void SetHold(int k, uint8_t value);
  bool SetSlotSuspended(int k, bool suspend, bool propagated);
  void SuspendChildrenOf(int k, bool suspend);
  void SuspendActiveSlots();
  void BreakCheck(int k, bool abandon);
  bool CreateWorkerBoard(int k, TChessboard* child);
  void NoteLeadingCheck(int k, const TChessboard* child);
  void WorkerProc(int k);
  bool WaitForSlot(int k, uint32_t ms);
  int8_t FinishRun(int k);
  void PushTime(std::array<uint64_t, 8>& history);
  void QuantumRow(int& q, int& f, int& e, int k) const;

  std::mutex m_csSlots;
  TChessboard* m_pNode = nullptr;
  CScheduler* m_pParent = nullptr;
  std::set<CScheduler*> m_children;
  std::mutex m_csChildren;
  uint16_t m_shNodePlies = 0;
  uint16_t m_shRootPlies = 0;
  uint8_t m_byMoveCount = 0;
  uint8_t m_bySchedulerLevels = 0;
  uint8_t m_byStartLevel = 0;
  uint8_t m_byMultithreadingLevels = 0;
  bool m_bCustom = false;
  std::atomic<uint8_t> m_bClosing{0};
  std::atomic<uint8_t> m_bSuspended{0};
  std::atomic<uint8_t> m_bBusy{0};
  uint8_t m_byLeadingChecks = 0;
  uint8_t m_byPreferred = 0;
  bool m_bLog = false;
  std::array<uint64_t, 8> m_suspendTimes{};
  std::array<uint64_t, 8> m_resumeTimes{};
  std::set<uint8_t> m_queuedSlots;
  std::array<TSlot, kSchedulerSlots> m_slots;
};

// Spins until slot k has finished, yields once, returns its depth mark.
uint16_t WaitForWorkerResult(CScheduler* scheduler, uint8_t k);
