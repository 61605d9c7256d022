#include "engine/search/quicker_mate.h"

#include <algorithm>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/search_context.h"
#include "engine/search/best_defence.h"
#include "engine/search/probe_callees.h"
#include "engine/search/quicker_mate_internal.h"
#include "engine/search/queen_probes.h"
#include "engine/search/search_node_common.h"
#include "problems/problem.h"

namespace quicker_mate_detail {

TSearchState::Plain& Ctx(TChessboard* position) { return position->m_pSearchContext->m_State.p; }

TProbeFrame::TProbeFrame(TChessboard* position, bool bRestoreAnalysisNodes)
    : m_pPosition(position), m_shPlies(position->m_shPliesLeft), m_bRestoreAnalysis(bRestoreAnalysisNodes) {
  TSearchState::Plain& ctx = Ctx(position);
  ++ctx.m_nQuickerMateLevel;
  if (TProblem* problem = position->m_pProblem) {
    m_nSearchNodes = problem->m_nSearchNodes.load();
    m_nAnalysisNodes = problem->m_nAnalysisNodes.load();
  }
  m_shSavedMoves = ctx.m_shQuickerMateSavedMoves;
  m_shAdditionalMoves = ctx.m_shAdditionalMoves;
}

TProbeFrame::~TProbeFrame() {
  TSearchState::Plain& ctx = Ctx(m_pPosition);
  m_pPosition->m_shPliesLeft = m_shPlies;
  TProblem* problem = m_pPosition->m_pProblem;
  if (problem != nullptr && m_bRestoreCounters) {
    problem->m_nSearchNodes.exchange(m_nSearchNodes);
    if (m_bRestoreAnalysis) problem->m_nAnalysisNodes.exchange(m_nAnalysisNodes);
  }
  const bool outermost = ctx.m_nQuickerMateLevel == 1;
  ctx.m_shQuickerMateSavedMoves = outermost ? 0 : m_shSavedMoves;
  ctx.m_shAdditionalMoves = outermost ? 0 : m_shAdditionalMoves;
  --ctx.m_nQuickerMateLevel;
}

bool IsLateQueenProbeExcluded(TChessboard* position) {
  const uint16_t plies = position->m_shPliesLeft;
  const uint16_t minimum = (position->m_shHeurFlags & HF_FILTER_MARK) != 0 ? 13 : 11;
  return position->m_cPass > 1 || position->IsWhiteInCheck() ||
         Ctx(position).m_ZugzwangRecord.m_bRootSearchRunning != 0 || plies <= minimum ||
         (position->Heur & SH_SWEEPINGWHITEROOK) != 0;
}

bool HasSinglePieceMaterial(const TChessboard* position) {
  return position->WhitePieceCount() == 1 && position->BlackPieceCount() == 0;
}

namespace {

// The margins of one depth i at the outermost probe.
void SetOutermostMargins(TChessboard* position, uint16_t plies, uint16_t i, uint16_t limit) {
  TSearchState::Plain& ctx = Ctx(position);
  const int16_t moves = static_cast<int16_t>((static_cast<int>(plies) - i) / 2);
  ctx.m_shQuickerMateSavedMoves = moves;
  if (i + 6 == limit) {
    const bool materialAllows = ctx.m_bWhiteFilterPawnFlag == 0 || HasSinglePieceMaterial(position);
    if (materialAllows && plies - i > 14 && (position->m_shHeurFlags & HF_GLOBAL_REGISTER) == 0) {
      ctx.m_bMateWithAdditionalMoves = 0;
      ctx.m_shAdditionalMoves = moves;
    }
  } else if (i + 6 > limit && ctx.m_shAdditionalMoves > 0) {
    ctx.m_shAdditionalMoves = moves;
  }
}

// Runs the queen probe before depth i when it applies; 1 found, 0 not run or
// failed (the probe is then turned off), per `allowed`.
bool TryQueenProbeBeforeDepth(TChessboard* position, const TProbeHooks& hooks, uint16_t plies, uint16_t i,
                              uint16_t limit, bool* allowed) {
  TSearchState::Plain& ctx = Ctx(position);
  if (!*allowed || position->m_bWhitePieceSquaresValid != 1) return false;
  if (!(i >= plies / 3 || i + 1 >= limit) || ctx.m_nCutEvalNesting != 0) return false;
  --ctx.m_nQuickerMateLevel;
  const bool found = hooks.m_pfnQueenProbe(position);
  ++ctx.m_nQuickerMateLevel;
  if (!found) *allowed = false;
  return found;
}

}  // namespace

bool RunProbeDepths(TChessboard* position, uint16_t limit, const TProbeHooks& hooks) {
  TSearchState::Plain& ctx = Ctx(position);
  const uint16_t plies = position->m_shPliesLeft;
  bool queenProbeAllowed = !IsLateQueenProbeExcluded(position);
  if (ctx.m_nQuickerMateLevel == 1) {
    ctx.m_shQuickerMateSavedMoves = 0;
    ctx.m_shAdditionalMoves = 0;
    ctx.m_shProbeStartLinePlies = plies;
    ctx.m_pQuickerMateProbeRoot = position;
  }
  limit = std::min(limit, plies);
  for (uint16_t i = 1; i <= limit; i += 2) {
    if (TryQueenProbeBeforeDepth(position, hooks, plies, i, limit, &queenProbeAllowed)) return true;
    const TChessboard saved = *position;
    const int16_t u = static_cast<int16_t>((static_cast<int>(plies) - i) / 2);
    const bool nested = ctx.m_nQuickerMateLevel > 1;
    if (nested) {
      ctx.m_shQuickerMateSavedMoves += u;
      if (ctx.m_shAdditionalMoves != 0) ctx.m_shAdditionalMoves += u;
    } else {
      SetOutermostMargins(position, plies, i, limit);
    }
    ctx.m_aPlyValue[i] = ctx.m_aPlyValue[plies];
    position->m_shPliesLeft = i;
    const TSearchResult result = hooks.m_pfnSearch(position);
    *position = saved;
    if (nested && ctx.m_shAdditionalMoves != 0) ctx.m_shAdditionalMoves -= u;
    // Under a break the node right below the break ply answers 1 without a
    // proof, and a stop cuts the search short: neither is a quicker mate.
    if (IsNodeInterrupted(position)) return false;
    if (IsMateResult(result)) return true;
  }
  return false;
}

TSearchResult SearchWithFindMate(TChessboard* position) { return RunFindMate(position); }
bool RunLateQueenProbe(TChessboard* position) { return EnterLateSearchQueenProbe(position, nullptr); }

}  // namespace quicker_mate_detail

using namespace quicker_mate_detail;

uint16_t ProbeDepthLimit(uint16_t pliesLeft, uint16_t cap) { return std::min(pliesLeft, cap); }

bool LookForQuickerMateWithCap(TChessboard* position, uint16_t cap) {
  TProbeFrame frame(position, false);
  return RunProbeDepths(position, cap, TProbeHooks{&SearchWithFindMate, &RunLateQueenProbe});
}

bool LookForQuickerMateUpTo1(TChessboard* position) { return LookForQuickerMateWithCap(position, 1); }
bool LookForQuickerMateUpTo3(TChessboard* position) { return LookForQuickerMateWithCap(position, 3); }
bool LookForQuickerMateUpTo5(TChessboard* position) { return LookForQuickerMateWithCap(position, 5); }
bool LookForQuickerMateUpTo7(TChessboard* position) { return LookForQuickerMateWithCap(position, 7); }
bool LookForQuickerMateUpTo9(TChessboard* position) { return LookForQuickerMateWithCap(position, 9); }
bool LookForQuickerMateUpTo11Plies(TChessboard* position) { return LookForQuickerMateWithCap(position, 11); }
bool LookForQuickerMateUpTo13Plies(TChessboard* position) { return LookForQuickerMateWithCap(position, 13); }
bool LookForQuickerMateUpTo15(TChessboard* position) { return LookForQuickerMateWithCap(position, 15); }
bool LookForQuickerMateUpTo17(TChessboard* position) { return LookForQuickerMateWithCap(position, 17); }
bool LookForQuickerMateUpTo19(TChessboard* position) { return LookForQuickerMateWithCap(position, 19); }
bool LookForQuickerMateUpToRemainingPlies(TChessboard* position) {
  return LookForQuickerMateWithCap(position, 0x7FFF);
}

bool LookForQuickerMate(TChessboard* position, int16_t depth) {
  if (depth < 1 || depth > 18) return false;
  const uint16_t cap = static_cast<uint16_t>((depth & 1) != 0 ? depth : depth - 1);
  return LookForQuickerMateWithCap(position, cap);
}
