// Grading of a mate of the Black king for the result texts, in the terms of
// problem chess.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

constexpr uint8_t MATE_PLAIN = 0;
constexpr uint8_t MATE_MODEL = 1;
constexpr uint8_t MATE_IDEAL = 2;

// Black, to move, is checkmated in `position`.
//
// Pure: every empty or White-held square next to the Black king is covered by
// exactly one White man (squares held by Black men are passed over), and the
// king itself is attacked once, or twice by a double check that each check
// alone could not have done: a Black man other than the king could parry
// either check by itself (take the checker or interpose).
//
// A White man takes part when it covers the king's square or a square of the
// field, or, against a single check, when it pins a Black man and lifting it
// would let a Black man parry the check. A Black man (not the king) takes
// part when it stands on a square of the king's field or is pinned by such a
// White man and, freed, could parry the check itself.
//
// MATE_MODEL: pure, and every White man except the king and the pawns takes
// part. MATE_IDEAL: pure, and every man of both sides takes part. Anything
// else, and a position in which Black is not in check, is MATE_PLAIN. The
// position is not changed.
uint8_t ClassifyMateQuality(const TChessboard* position);
