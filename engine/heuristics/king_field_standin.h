// The black king's field as the mate-in-one material shortcut sees it.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// Counts the squares next to the black king that hold no black man, lie on
// no White rook's line (the black king does not block it) and are not
// attacked by a White pawn. With exactly two free squares *twoOnDiagonal
// tells whether they share a diagonal; with exactly three *threeOnRank
// whether they share a rank. Reads White's rook list (must be valid).
int CountBlackKingSquaresFreeOfRooksAndPawns(const TChessboard* position, bool* twoOnDiagonal, bool* threeOnRank);
