// Slots of the forced-mate level workers: the record through which a level
// spawner hands a worker its position, its share of the moves and the
// arguments of the search instance, and through which the worker answers.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "engine/position/chessboard.h"
#include "engine/position/search_context.h"
#include "platform/thread.h"

// Values of TThreadSlot::m_chThreadState.
constexpr int8_t SLOT_WAIT = -1;
constexpr int8_t SLOT_CANCEL = -2;
constexpr int8_t SLOT_RUNNING = 1;
constexpr int8_t SLOT_DONE = 0;

struct TThreadSlot {
  TContextBoard m_pRootCopy;                 // heads the worker's cloned context and owns it
  TChessboard* m_pNode = nullptr;            // the node searched: a record of the cloned ply stack
  std::atomic<uint8_t> m_byResult{RESULT_NO_ENTRY};
  uint16_t m_shDepthMark = 0;                // written before m_byResult
  std::atomic<int8_t> m_chThreadState{SLOT_WAIT};
  uint32_t m_dwThreadId = 0;
  std::optional<platform::Thread> m_hThread;
  int32_t m_nWorkerId = -1;
  uint8_t m_byMoveCount = 0;
  TChessMove* m_pMoves = nullptr;            // owned by the spawner
  // Arguments of the search instance the worker runs.
  uint8_t bLogMoves = 0;
  int16_t m_shLookForQuickerMateDepth = -9;
  uint8_t bUseRegisters = 1;
  uint8_t m_byStage = 0;
  uint8_t VerifyHeuristics = 255;
  uint8_t bQueenMoveDepthCap = 0;

  TThreadSlot() = default;
  TThreadSlot(const TThreadSlot&) = delete;
  TThreadSlot& operator=(const TThreadSlot&) = delete;
};

using TThreadSlotQueue = std::deque<TThreadSlot>;

// Grows the queue with new slots or pops slots from the back until it holds n.
void ResizeThreadSlots(TThreadSlotQueue& queue, size_t n);
// Destroys the last slot. A worker still waiting for release is cancelled
// and every worker thread is joined before its context is freed.
void PopThreadSlot(TThreadSlotQueue& queue);
void DestroyThreadSlots(TThreadSlotQueue& queue);

// Whether the slot names a search instance that exists (stage 0..9,
// verification group 255, 0 or 1, quicker-mate depth 9, 11 or 32767).
bool IsDispatchableSlot(const TThreadSlot& slot);

// Body of every forced-mate level worker: waits for the release, runs the
// instance the slot names (DispatchWorkerSlot), publishes the depth mark, the
// result and then the done state. A thrown search (an unsupported stage,
// group or depth included) ends with result 0 and is counted on the
// problem's thread errors.
void FindMateMultithreadingLevelThreadProcFFM(TThreadSlot* slot);

// Counts a worker thread that ended by an exception on the problem (may be null).
void RecordThreadError(TProblem* problem);
// Tells the user once about the thread errors counted since the last call:
// "A thread has completed with error." True when there were any.
bool ReportThreadErrors(TProblem* problem);
