// The multithreading levels of the single-thread search nodes: a White-to-move
// node of FindMate, FindMateMode1 or FindMateMode2 (or their moves-log forms)
// deals its ordered candidates over up to 64 worker threads, each searching a
// clone of the node with the caller's own variant, restricted to its share.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "engine/forcedmate/ffm_spawner_internal.h"  // level arithmetic shared with the forced-mate spawner
#include "engine/position/chessboard.h"
#include "engine/position/search_context.h"
#include "platform/thread.h"

// Thread modes: the search-node variant the workers of a level run.
constexpr int32_t kThreadModeFindMate = 0;  // FindMate / FindMateWithMovesLog
constexpr int32_t kThreadModeMode1 = 1;     // FindMateMode1 / FindMateMode1WithMovesLog
constexpr int32_t kThreadModeMode2 = 2;     // FindMateMode2 / FindMateMode2WithMovesLog

struct TLevelThreadSlot {
  TContextBoard m_pRootCopy;                 // heads the worker's cloned context and owns it
  TChessboard* m_pNode = nullptr;            // the clone's copy of the node
  std::atomic<uint8_t> m_byResult{RESULT_NO_ENTRY};
  uint16_t m_shDepthMark = 0;                // written before m_byResult
  std::atomic<int8_t> m_chThreadState{-1};   // -1 wait, -2 cancel, 1 running, 0 done
  uint32_t m_dwThreadId = 0;
  std::optional<platform::Thread> m_hThread;
  uint8_t bLogMoves = 0;
  int32_t m_nThreadMode = 0;
  int32_t m_nWorkerId = -1;                  // also the clone's thread id
  uint8_t m_byMoveCount = 0;
  TChessMove* m_pMoves = nullptr;            // owned by the launcher

  TLevelThreadSlot() = default;
  TLevelThreadSlot(const TLevelThreadSlot&) = delete;
  TLevelThreadSlot& operator=(const TLevelThreadSlot&) = delete;
};

using TLevelThreadSlotQueue = std::deque<TLevelThreadSlot>;

// Grows the queue with new slots or pops slots from the back until it holds n.
void ResizeLevelThreadSlots(TLevelThreadSlotQueue& queue, size_t n);
// Destroys the last slot: a worker still waiting is cancelled, its thread is
// joined, then its root copy and cloned context are freed.
void PopLevelThreadSlot(TLevelThreadSlotQueue& queue);
void DestroyLevelThreadSlots(TLevelThreadSlotQueue& queue);

// Body of every worker of these levels: waits for the release, hands the
// share to the first node of the slot's variant, searches, publishes the
// depth mark the node left at its own plies, the result, done. A thrown
// search ends with result 0 and is counted on the problem's thread errors;
// a mode other than 0, 1 and 2 gives 0 without a search.
void FindMateMultithreadingLevelThreadProc(TLevelThreadSlot* slot);

// The level of a node (White to move) with its n candidates, best first.
// 1 a worker mated; 128 the level was not built (the node searches itself);
// 0 no candidates or a stop for all threads or this thread; otherwise the
// workers' combined result (253 with the level's depth mark stored at the
// node's remaining plies of the calling context).
template <bool bLogMoves, int32_t kThreadMode>
TSearchResult FindMateMultithreadingLevel(TChessboard* node, uint8_t n, const TChessMove* moves);

extern template TSearchResult FindMateMultithreadingLevel<false, 0>(TChessboard*, uint8_t, const TChessMove*);
extern template TSearchResult FindMateMultithreadingLevel<true, 0>(TChessboard*, uint8_t, const TChessMove*);
extern template TSearchResult FindMateMultithreadingLevel<false, 1>(TChessboard*, uint8_t, const TChessMove*);
extern template TSearchResult FindMateMultithreadingLevel<true, 1>(TChessboard*, uint8_t, const TChessMove*);
extern template TSearchResult FindMateMultithreadingLevel<false, 2>(TChessboard*, uint8_t, const TChessMove*);
extern template TSearchResult FindMateMultithreadingLevel<true, 2>(TChessboard*, uint8_t, const TChessMove*);

// The plan of a level (PlanLevel, TLevelPlan) is that of every level: see
// ffm_spawner_internal.h.
