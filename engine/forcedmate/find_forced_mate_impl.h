// Body of the forced-mate search node; included only by the units that
// instantiate it (engine/forcedmate/instances/).
#pragma once

#include "engine/forcedmate/find_forced_mate.h"

template <uint8_t Stage, uint8_t VerifyHeuristics, uint8_t bLogMoves, uint8_t bUseRegisters,
          uint8_t bLimitDepthAfterQueenMove, int16_t LookForQuickerMateDepth>
TSearchResult FindForcedMate(TChessboard* node, uint16_t n) {
  (void)node;
  (void)n;
  return RESULT_NO_MATE;
}
