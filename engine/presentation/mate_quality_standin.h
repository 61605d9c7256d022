// Grade of a mate for the result texts. A plain version: every mate is plain
// until the presentation code grades model and ideal mates.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// Black is checkmated in `position`: 0 plain mate, 1 model mate, 2 ideal mate.
uint8_t ClassifyMateQuality(const TChessboard* position);
