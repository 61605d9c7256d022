#include "engine/search/reply_level_probe.h"

#include "engine/position/search_context.h"
#include "engine/search/quicker_mate.h"

bool FindMateOnReplyLevel(TChessboard* position) {
  if (position == nullptr || position->m_pSearchContext == nullptr) return false;
  TSearchState::Plain& ctx = position->m_pSearchContext->m_State.p;
  if (ctx.m_nCheckProbeLevel != 0) return false;
  // The probe gives back its level, margins and the plies itself; the probe
  // root it records when it is the outermost one is put back here.
  TChessboard* const probeRoot = ctx.m_pQuickerMateProbeRoot;
  const uint16_t probeRootPlies = ctx.m_shProbeStartLinePlies;
  const bool mated = LookForQuickerMateUpToRemainingPlies(position);
  ctx.m_pQuickerMateProbeRoot = probeRoot;
  ctx.m_shProbeStartLinePlies = probeRootPlies;
  return mated;
}
