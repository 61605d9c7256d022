// Promotion bookkeeping of the piece counts and of White's piece lists.
#pragma once

#include "engine/position/chessboard.h"

// White promotes with `move`: one pawn fewer, one more of the promoted kind; the
// new man is listed, or the lists are declared invalid when they cannot hold it.
void UpdateCountsForWhitePromotion(TChessboard* position, const TChessMove& move);

// Black promotes with `move`: one pawn fewer, one more of the promoted kind.
void UpdateCountsForBlackPromotion(TChessboard* position, const TChessMove& move);

// Fills White's piece lists from the board (square order) and marks them valid.
void RebuildWhitePieceSquareCache(TChessboard* position);

// True when White has two or more bishops and the first two in square order share a colour.
bool AreFirstTwoWhiteBishopsOnSameColour(const TChessboard* position);

// True when White has bishops on both square colours.
bool HasWhiteBishopsOnBothColours(const TChessboard* position);
