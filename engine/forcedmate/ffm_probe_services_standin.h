// Services of later subsystems that the forced-mate node's quicker-mate step
// calls, in their plainest sound form until their subsystems bring them.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// Rook-contact quicker-mate probe: finds nothing (no mate is ever claimed).
bool LookForQuickerMateByRookContact(TChessboard* position);

// The square of the cheapest man among the first `count` reach entries (the
// square in the low six bits); entries flagged 0x40 (pinned) or 0x80 (behind
// another capturer) are skipped; of equal values the first wins. 255: none.
uint8_t FindLeastValuableFigureSquare(const TChessboard* position, const uint8_t* entries, uint8_t count);
