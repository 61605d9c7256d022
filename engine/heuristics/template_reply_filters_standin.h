// The Black-reply filters of the template search as far as the position code
// calls them. Until the heuristic filters exist every reply is kept in its order.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// New count of replies to search, or a negative decision (-1 doubtful,
// -2 no mate, below -2 a repetition-like result).
int16_t FilterBlackRepliesVerify(TChessboard* position, int count, TChessMove* replies);
int16_t FilterBlackRepliesVerifyLogged(TChessboard* position, int count, TChessMove* replies);
