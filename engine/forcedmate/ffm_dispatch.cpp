// The leaf dispatch of the level workers: switches from a slot's six values
// to the one forced-mate instance they name. Every case is generated from the
// instance list, so no stage, group or depth can be missed.
#include "engine/forcedmate/find_forced_mate.h"
#include "engine/search/thread_slots.h"
#include "platform/solver_error.h"

namespace {

constexpr const char* kBadStage = "Error: no implementation in FindMateMultithreadingLevelThreadProcFFM for bAllowExceptions";
constexpr const char* kBadGroup = "Error: no implementation in FindMateMultithreadingLevelThreadProcFFM for VerifyHeuristics";
constexpr const char* kBadDepth =
    "Error: no implementation in FindMateMultithreadingLevelThreadProcFFM for m_shLookForQuickerMateDepth";

template <uint8_t S, uint8_t V, uint8_t L, uint8_t R, uint8_t Q>
TSearchResult RunByDepth(TThreadSlot& slot) {
  switch (static_cast<uint16_t>(slot.m_shLookForQuickerMateDepth)) {
    case 9: return FindForcedMate<S, V, L, R, Q, kFFMDepth9>(slot.m_pNode, kWorkerBound);
    case 11: return FindForcedMate<S, V, L, R, Q, kFFMDepth11>(slot.m_pNode, kWorkerBound);
    case 0x7fff: return FindForcedMate<S, V, L, R, Q, kFFMDepthFromProblem>(slot.m_pNode, kWorkerBound);
    default: throw SolverError(kBadDepth);
  }
}

template <uint8_t S, uint8_t V>
TSearchResult DispatchGroup(TThreadSlot& slot) {
  return slot.bLogMoves != 0 ? DispatchFFMInstance<S, V, 1>(slot) : DispatchFFMInstance<S, V, 0>(slot);
}

template <uint8_t S>
TSearchResult DispatchStage(TThreadSlot& slot) {
  switch (slot.VerifyHeuristics) {
    case 255: return DispatchGroup<S, 255>(slot);
    case 0: return DispatchGroup<S, 0>(slot);
    case 1: return DispatchGroup<S, 1>(slot);
    default: throw SolverError(kBadGroup);
  }
}

}  // namespace

template <uint8_t Stage, uint8_t VerifyHeuristics, uint8_t bLogMoves>
TSearchResult DispatchFFMInstance(TThreadSlot& slot) {
  if (slot.bUseRegisters != 0) {
    return slot.bQueenMoveDepthCap != 0 ? RunByDepth<Stage, VerifyHeuristics, bLogMoves, 1, 1>(slot)
                                        : RunByDepth<Stage, VerifyHeuristics, bLogMoves, 1, 0>(slot);
  }
  return slot.bQueenMoveDepthCap != 0 ? RunByDepth<Stage, VerifyHeuristics, bLogMoves, 0, 1>(slot)
                                      : RunByDepth<Stage, VerifyHeuristics, bLogMoves, 0, 0>(slot);
}

#define FFM_INSTANTIATE_DISPATCH_(S)                                   \
  template TSearchResult DispatchFFMInstance<S, 255, 1>(TThreadSlot&); \
  template TSearchResult DispatchFFMInstance<S, 255, 0>(TThreadSlot&); \
  template TSearchResult DispatchFFMInstance<S, 0, 1>(TThreadSlot&);   \
  template TSearchResult DispatchFFMInstance<S, 0, 0>(TThreadSlot&);   \
  template TSearchResult DispatchFFMInstance<S, 1, 1>(TThreadSlot&);   \
  template TSearchResult DispatchFFMInstance<S, 1, 0>(TThreadSlot&);
FFM_STAGE_LIST(FFM_INSTANTIATE_DISPATCH_)

TSearchResult DispatchWorkerSlot(TThreadSlot& slot) {
#define FFM_STAGE_CASE_(S) \
  case S: return DispatchStage<S>(slot);
  switch (slot.m_byStage) {
    FFM_STAGE_LIST(FFM_STAGE_CASE_)
    default: throw SolverError(kBadStage);
  }
#undef FFM_STAGE_CASE_
}
