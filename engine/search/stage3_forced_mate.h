// The stage-3 forced-mate node of the heuristic cut test: the forced-mate
// template with stage 3, VerifyHeuristics 0, no moves log, registers on, the
// queen-move depth cap on and no quicker-mate step.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// White to move: 1 when White forces mate within the move budget (search
// depth 2 * budget - 1 plies) and the node's plies left; else 0.
TSearchResult FindForcedMateStage3(TChessboard* node, uint16_t budget);
