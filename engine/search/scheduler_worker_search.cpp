#include "engine/search/scheduler_worker_search.h"

#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristic_set.h"
#include "engine/position/search_context.h"
#include "engine/search/black_defences.h"

namespace {

TSearchState::Plain& Ctx(TChessboard* position) { return position->m_pSearchContext->m_State.p; }

// A result no caller reads as an answer ("no entry") proves nothing.
TSearchResult AsWorkerResult(TSearchResult result) { return result == RESULT_NO_ENTRY ? RESULT_NO_MATE : result; }

template <bool kLog>
TSearchResult WorkerSearch(TChessboard* position) {
  return AsWorkerResult(SearchBlackDefencesNode<kLog>(position));
}

template <bool kLog>
TSearchResult EdgeSearch(TChessboard* position) {
  TSearchState::Plain& ctx = Ctx(position);
  const uint32_t heur = position->Heur, params = position->HeurParams;
  const uint8_t dontLetKingMove = ctx.m_bDontLetKingMove;
  position->Heur |= SH_KEEPKINGONTHEEDGE;
  ctx.m_bDontLetKingMove = 1;
  position->HeurParams = ComputeHeurParams(position);
  ++ctx.m_byEdgeProbeDepth;
  TSearchResult result = WorkerSearch<kLog>(position);
  --ctx.m_byEdgeProbeDepth;
  position->Heur = heur;
  position->HeurParams = params;
  ctx.m_bDontLetKingMove = dontLetKingMove;
  if (result != RESULT_MATE) result = WorkerSearch<kLog>(position);
  position->Heur = heur;
  position->HeurParams = params;
  ctx.m_bDontLetKingMove = dontLetKingMove;
  return result;
}

}  // namespace

TSearchResult SchedulerWorkerSearch(TChessboard* position) { return WorkerSearch<false>(position); }
TSearchResult SchedulerWorkerSearchWithMovesLog(TChessboard* position) { return WorkerSearch<true>(position); }
TSearchResult SchedulerWorkerEdgeSearch(TChessboard* position) { return EdgeSearch<false>(position); }
TSearchResult SchedulerWorkerEdgeSearchWithMovesLog(TChessboard* position) { return EdgeSearch<true>(position); }

bool IsEdgeSearchDueForChild(TChessboard* child, TEdgeBoundsAt at) {
  const int p = child->m_shPliesLeft + (at == TEdgeBoundsAt::Node ? 1 : 0);
  const bool kingHeld = (child->Heur & SH_KEEPKINGONTHEEDGE) != 0 && Ctx(child).m_bDontLetKingMove != 0;
  return p >= 17 && child->m_shLinePlies - p <= 9 && !kingHeld && child->BlackKingEdgeDistance() == 0 &&
         IsLastMovesPatternForPreSearch(child);
}

TSearchResult SearchChildWithWorkerSearch(TChessboard* child, bool bLog, TEdgeBoundsAt at) {
  if (IsEdgeSearchDueForChild(child, at))
    return bLog ? SchedulerWorkerEdgeSearchWithMovesLog(child) : SchedulerWorkerEdgeSearch(child);
  return bLog ? SchedulerWorkerSearchWithMovesLog(child) : SchedulerWorkerSearch(child);
}
