// Whether White's queen can come to bear on the Black king's neighbourhood.
#pragma once

#include "engine/position/chessboard.h"

// True when the White queen on `queenSquare` has a move after which it stands
// on, or attacks, a square next to the Black king. Plays no move.
bool CanQueenGuardSquareNextToBlackKing(TChessboard* position, Square queenSquare);
