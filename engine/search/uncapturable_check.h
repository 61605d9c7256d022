// Does one White man have a checking move after which Black cannot simply
// take it? Plays its moves on the next-ply record only.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// White to move: 1 when a listed checking move of the White man on `square`
// leaves Black unable to take the moved man, else 0 (0 when the square holds
// no White man). Black to move and not in check: the same question after a
// Black pass. Black to move and in check: 0. A move that repeats an earlier
// position of the solve is not counted. `unused` is not read.
uint8_t HasUncapturableCheckByFigure(TChessboard* position, Square square, uint8_t unused = 0);
// The same test without the repetition test.
uint8_t HasUncapturableCheckByFigureIgnoringRepetition(TChessboard* position, Square square, uint8_t unused = 0);
