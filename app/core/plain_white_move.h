// White's move on a position record without the search's heuristic
// bookkeeping: the rules of the engine's White move maker (legality, the
// one-colour and restricted-square modes, counts, White's piece lists, the
// capture record, the Black king's checker, the plies left) without the
// heuristic word and its parameters, the global-register probes and the
// blocked-figure tests. Used where heuristics no longer matter: White's last
// ply of a found line and the replay of a stored variant.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// Plays `move` (from, to, promotion kind) on `position`, a copy of the
// position before the move whose parent pointer names that position; White
// is to move. The move's Flag byte becomes 1 for an en passant capture, else
// 0. Returns 1 when the move was made, 0 when it was refused (the record may
// then be partly changed; callers discard the copy). The move must be one the
// man can make on that board; this tests only whether it leaves White's king
// safe and obeys the line's mode.
uint8_t MakeWhiteMoveWithoutHeuristics(TChessboard* position, TChessMove& move);
