// The per-node scheduler of solving control as far as FindMate uses it. This
// stand-in runs each "worker" at once in the calling thread, on the caller's
// own context (the Black-reply search of the child, exactly as the node would
// search it inline), and keeps its result for Run. Solving control replaces
// this file with the threaded scheduler of the same interface.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/position/chessboard.h"

class CScheduler {
 public:
  CScheduler(TChessboard* position, CScheduler* linked);
  // Sub-level scheduler: `markedCount` candidates were marked by the filter.
  CScheduler(TChessboard* position, CScheduler* linked, uint8_t markedCount);
  ~CScheduler();
  CScheduler(const CScheduler&) = delete;
  CScheduler& operator=(const CScheduler&) = delete;

  // Index of the first candidate whose worker has started and not finished, -1 none.
  int FindFreeSlot() const;
  // Nonzero when a worker was started on the child for candidate `index` (< 248).
  int StartWorker(TChessboard* child, uint8_t index);
  // The owner must stop: its own stop, the node context's hold byte >= 2, or a
  // stop of the problem for the node's thread.
  bool IsStopRequested() const;
  // Final result of the candidate's worker as a signed byte (1, 0, -1 doubtful,
  // -3 and below a repetition), -2 while it still runs past its budget.
  int8_t Run(uint8_t index);
  // A started candidate to take up (finished first), or 0xFFFF.
  uint16_t CollectFinishedWorker(bool preferNew);
  // Repetition reach left by the candidate's worker.
  uint16_t WorkerReach(uint8_t index) const;
  // Workers run the logged twins of the Black-reply search.
  void SetMovesLog(bool bLog) { m_bLog = bLog; }
  // Stops the scheduler (its workers end, IsStopRequested answers true).
  void Stop() { m_bStop.store(true); }

  std::atomic<uint8_t> m_nRunning{0};
  std::atomic<uint8_t> m_cFoundIndex{0};  // index + 1 of a candidate whose worker mated

 private:
  struct TSlot {
    bool m_bStarted = false;
    bool m_bCollected = false;
    int8_t m_cResult = 0;
    uint16_t m_shReach = 0;
  };
  TChessboard* m_pPosition;
  CScheduler* m_pLinked;
  uint8_t m_nMarkedCount;
  std::atomic<bool> m_bStop{false};
  bool m_bLog = false;
  std::vector<TSlot> m_vSlots;
};

// Spins until the candidate's worker is ready, then returns its repetition reach.
uint16_t WaitForWorkerResult(CScheduler* scheduler, uint8_t index);

// The result of a Black-reply search as a worker reports it (signed byte).
int8_t WorkerResultFromSearch(TSearchResult result);
