// Whether White can keep the Black king on the edge of the board: the answer
// to a king step off the edge is a safe capture or a check, recursively.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// Either side to move. `depth` counts White's answering moves; with
// `keepKingsTwoApart` the goal also keeps the kings exactly two apart.
bool CanWhiteKeepBlackKingOnEdge(TChessboard* position, uint16_t depth, bool keepKingsTwoApart);

// Position after a White check (Black to move): every legal Black reply is met.
bool DoAllRepliesKeepBlackKingOnEdge(TChessboard* position, uint16_t depth, bool keepKingsTwoApart);
