// The mate test of one White man that the heuristic relaxation and the
// Black-to-move bodies ask when a lone White queen may hold the Black king.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// White to move (typically after a Black pass). True when one of the moves
// of the White man on `square` mates within the position's remaining plies:
// the move is made on the next ply record and every Black reply is searched
// to a mate. False for an empty square, a Black man, no plies left, or a
// stopped search. `flag` selects nothing in this form; callers pass 0.
bool FindMateHelperForRelaxation(TChessboard* position, Square square, uint8_t flag);
