#include "engine/search/worker_handover.h"

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/search_context.h"
#include "engine/search/search_node_common.h"
#include "problems/problem.h"

namespace {

int DepthBelowRoot(const TChessboard* position) { return position->m_shLinePlies - position->m_shPliesLeft; }

}  // namespace

bool ShouldStartMultithreadingLevel(const TChessboard* position, int count, bool batches, uint8_t handOverOnEntry) {
  const TProblem* problem = position->m_pProblem;
  if (problem == nullptr || problem->m_nMultithreadingLevels <= 1) return false;
  const auto& ctx = NodeContext(position);
  const int depth = DepthBelowRoot(position);
  const uint16_t plies = position->m_shPliesLeft;
  return depth / 2 <= problem->m_nMultithreadingLevels - 1 && ctx.m_nQuickerMateLevel == 0 &&
         ctx.m_byEdgeProbeDepth == 0 && !position->IsLineRoot() && handOverOnEntry == 0 && count > 1 && !batches &&
         ctx.m_HeurParams.m_shBlockBlackPawnsPly == -1 && (position->Heur & SH_ZUGZWANGTRIANGLES) == 0 &&
         ctx.m_nWhiteFilterNesting == 0 && ctx.m_bBlackFilterRunning == 0 &&
         problem->m_bBestDefenceAnalysis.load() == 0 && problem->m_bSolvingFromCurrentPosition.load() == 0 &&
         (plies > 12 || (plies > 10 && (position->m_shHeurFlags & HF_SEARCH_0020)));
}

bool ShouldStartScheduler(const TChessboard* position, uint8_t markedCount) {
  const TProblem* problem = position->m_pProblem;
  if (problem == nullptr || problem->m_nSchedulerLevels == 0) return false;
  const auto& ctx = NodeContext(position);
  const int depth = DepthBelowRoot(position);
  const int levels = problem->m_nMultithreadingLevels;
  const uint16_t plies = position->m_shPliesLeft;
  const bool deepEnough = plies > 16 || (plies > 14 && (position->m_shHeurFlags & HF_FILTER_MARK) == 0);
  const bool inRange = depth <= 2 * (levels + problem->m_nSchedulerLevels) - 2 ||
                       (problem->m_bCustomScheduler && markedCount > 1);
  return deepEnough && 2 * levels - 2 < depth && inRange && ctx.m_nQuickerMateLevel == 0 &&
         problem->m_bNoMoreSchedulers.load() == 0 && ctx.m_bySchedulerSuppression == 0 && ctx.m_cKeySquare < 0 &&
         (!(position->Heur & SH_SINGLEQUEENMATE) || position->m_cPass >= 2 || problem->m_bThoroughMode);
}
