// Heuristic cut tests run on a White candidate just made, before its Black
// replies are searched (a pass with heuristics only).
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

struct TCutAnswer {
  bool m_bCut = false;
  uint32_t m_uReason = 0;  // SH_ bit of the test that cut
};

// The Heur bits under which the node runs the tests.
bool HasCutTestHeuristics(uint32_t heur);

// `child`: the position after White's candidate, its parent the node's
// position. May clear SH_SWEEPINGWHITEROOK in the child's Heur (HeurParams not
// recomputed) and set the lost-piece mark 0x2000 in its m_shHeurState.
TCutAnswer IsCutAfterWhiteMove(TChessboard* child);
