// Black's mobility against White's short threats: whether any Black reply
// gets away from a mate in one.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// Black to move: 1 when Black has a legal reply and every legal reply allows
// White a mate in one; with no legal reply, 1 when Black is in check
// (mated), else 0 (stalemate). 0 at the first reply that refutes the line or
// leaves White no mate in one, and with no plies left. The replies are the
// evasions when in check, else every Black man's moves and, in one-colour
// play, a pass; each is made on the next ply record.
uint8_t CountBlackMovesNotLosing(TChessboard* position);
