// Body of the forced-mate root entry; included only by the units that
// instantiate it (engine/forcedmate/instances/).
#pragma once

#include "engine/forcedmate/find_forced_mate.h"

template <uint8_t Stage, uint8_t VerifyHeuristics, uint8_t bLogMoves, int16_t LookForQuickerMateDepth>
TSearchResult FindMateRoot(TChessboard* position, uint16_t n) {
  (void)position;
  (void)n;
  return RESULT_NO_MATE;
}
