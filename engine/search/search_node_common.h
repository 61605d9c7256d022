// Helpers shared by the White and Black search nodes: the context's hold byte,
// the polling of the problem's solve state, and register look-ups and stores.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/position/chessboard.h"
#include "engine/position/search_context.h"
#include "problems/problem.h"

inline TSearchState::Plain& NodeContext(const TChessboard* position) {
  return position->m_pSearchContext->m_State.p;
}

// The context's own pause and stop byte (0 run, 1 pause, 2+ stop); other threads write it.
inline uint8_t ContextHold(const TChessboard* position) {
  return std::atomic_ref<uint8_t>(NodeContext(position).m_bySchedulerHold).load();
}
inline void SetContextHold(TSearchContext* context, uint8_t value) {
  std::atomic_ref<uint8_t>(context->m_State.p.m_bySchedulerHold).store(value);
}

inline bool IsQuickerMateProbeRunning(const TChessboard* position) {
  return NodeContext(position).m_nQuickerMateLevel != 0;
}

// What a node does after polling the solve state at one of its list points.
enum class TPoll : uint8_t {
  Go,         // nothing applies: go on
  Stop,       // return 0 at once, store nothing
  EndBelow,   // a pause aimed above this node: give up (0, or 1 right below the pause depth)
  Resumed,    // the pause was aimed at this node: state resumed; search the interrupted move again
};

// Polls the problem's state for this thread: waits (100 ms sleeps) while a
// wait applies and while the context is held (10 ms sleeps).
TPoll PollSolveState(TChessboard* position);

// The answer of a White node that gives up under a pause aimed above it.
inline TSearchResult WhiteResultBelowPause(const TChessboard* position) {
  const uint16_t pausePlies = position->m_pProblem ? position->m_pProblem->m_shPausePlies.load() : 0;
  return position->m_shPliesLeft + 1 == pausePlies ? RESULT_MATE : RESULT_NO_MATE;
}

// A stop, break or context stop applies: nothing may be stored.
bool IsNodeInterrupted(const TChessboard* position);

// The temporary register lookup of a node (register key and one-colour mark
// handled); 254 when the position may not be looked up.
uint8_t LookUpTemporaryRegister(TChessboard* position, uint16_t plies, uint16_t lowerBoundPlies);
// The store conditions of the nodes (hand-over aside).
bool MayStoreNodeResult(const TChessboard* position);
// Stores mate / no mate at `depth` in the main store (capacity protocol).
void StoreNodeResult(TChessboard* position, uint16_t depth, bool mate);
// Stores "no mate under these heuristics" in the sub-register of Heur/HeurParams.
void StoreDoubtfulResult(TChessboard* position, uint16_t depth);

// Postpones candidate i - 1 of the list by the problem's postpone mode.
void PostponeCandidate(const TChessboard* position, TMoveList& list, int i);
// The poll of a Black node before reply `j` (j == list.Size() after the
// last reply). False: a stop ends the node. A resumed break postpones the
// reply before j and steps j back; after the last reply only when
// `bRetryLastReply`.
bool PollBeforeReply(TChessboard* position, TMoveList& list, int& j, bool bRetryLastReply);
