// Root dispatch of the forced-mate passes: the verification group from the
// search context, then the root entry by the context's stage and the sign of
// the problem's quicker-mate depth. Switches only; the cases come from the
// one instance list.
#include "engine/forcedmate/find_forced_mate.h"
#include "engine/position/search_context.h"
#include "problems/problem.h"

namespace {

constexpr uint16_t kRootDepthArgument = 0x7fff;

// The problem sets its own quicker-mate depth: the 0x7fff entries.
bool UsesProblemQuickerMateDepth(const TChessboard* position) {
  return position->m_pProblem != nullptr && position->m_pProblem->m_shLFQMDepth >= 0;
}

}  // namespace

template <uint8_t VerifyHeuristics, uint8_t bLogMoves>
TSearchResult DispatchFindMateRoot(TChessboard* position) {
  const uint8_t stage = position->m_pSearchContext->m_State.p.m_HeurParams.FFMStage;
  const bool fromProblem = UsesProblemQuickerMateDepth(position);
#define FFM_ROOT_CASE_(S)                                                                                 \
  case S:                                                                                                 \
    return fromProblem ? FindMateRoot<S, VerifyHeuristics, bLogMoves, 0x7fff>(position, kRootDepthArgument) \
                       : FindMateRoot<S, VerifyHeuristics, bLogMoves, FFM_ROOT_DEPTH(S)>(position, kRootDepthArgument);
  switch (stage) {
    FFM_STAGE_LIST(FFM_ROOT_CASE_)
    default: return RESULT_NO_MATE;  // a stage above 9 runs no entry
  }
#undef FFM_ROOT_CASE_
}

template TSearchResult DispatchFindMateRoot<1, 0>(TChessboard*);
template TSearchResult DispatchFindMateRoot<0, 0>(TChessboard*);
template TSearchResult DispatchFindMateRoot<255, 0>(TChessboard*);
template TSearchResult DispatchFindMateRoot<1, 1>(TChessboard*);
template TSearchResult DispatchFindMateRoot<0, 1>(TChessboard*);
template TSearchResult DispatchFindMateRoot<255, 1>(TChessboard*);

uint8_t SelectVerificationGroup(const TChessboard* position) {
  const TSearchState::Plain& ctx = position->m_pSearchContext->m_State.p;
  if (ctx.m_byVerifyHeuristics == 1 || ctx.m_bInitialEdgeHeuristicsPass != 0 || ctx.m_bRunFFMCycleTwice != 0) return 1;
  return ctx.m_byVerifyHeuristics != 0 ? 255 : 0;
}

TSearchResult SelectAndDispatchFindMateRoot(TChessboard* position) {
  switch (SelectVerificationGroup(position)) {
    case 1: return DispatchFindMateRoot<1, 0>(position);
    case 255: return DispatchFindMateRoot<255, 0>(position);
    default: return DispatchFindMateRoot<0, 0>(position);
  }
}

TSearchResult SelectAndDispatchFindMateRootWithMovesLog(TChessboard* position) {
  switch (SelectVerificationGroup(position)) {
    case 1: return DispatchFindMateRoot<1, 1>(position);
    case 255: return DispatchFindMateRoot<255, 1>(position);
    default: return DispatchFindMateRoot<0, 1>(position);
  }
}
