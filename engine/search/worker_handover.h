// When FindMate hands its candidates to worker threads: a multithreading
// level (FindMateMultithreadingLevel, level_launcher.h) near the root, the
// per-node scheduler on the deeper levels.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// Whether the node at `position` hands its list to a level.
// `handOverOnEntry`: the hand-over flag seen on entry; `batches`: the list
// comes in batches.
bool ShouldStartMultithreadingLevel(const TChessboard* position, int count, bool batches, uint8_t handOverOnEntry);
// Whether the node may make a scheduler (the conditions tested before its waits).
bool ShouldStartScheduler(const TChessboard* position, uint8_t markedCount);
