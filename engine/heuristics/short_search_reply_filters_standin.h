// The Black-reply filters of the short searches as far as those searches call
// them. Until the heuristic filters exist every reply is kept in its order.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// Position after White's move, Black to move: the number of replies to search
// (standing first in the list, in the order to try them), or a negative
// count when the line is doubtful.
int16_t FilterBlackRepliesPlain(TChessboard* position, int count, TChessMove* replies);
int16_t FilterBlackRepliesLevel2(TChessboard* position, int count, TChessMove* replies);
