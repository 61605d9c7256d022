// Tests on Black's pieces after White's capture, as the forced-mate rescue
// asks them. The locked-in test of Black's remaining pieces is not made yet:
// a capture counts only when it took Black's last piece.
#pragma once

#include "engine/position/chessboard.h"

// White's last move took a black bishop, rook, queen or knight and Black has
// none of them left.
bool HasWhiteCapturedLastFreeBlackPiece(const TChessboard* position);

// Some black bishop, rook, queen or knight can step to a square no black man
// holds (pins ignored); false when Black has none of them.
bool CanAnyBlackPieceMove(const TChessboard* position);
