// Whether the board view may ask the precalculated data about a larger
// position: it may when White's queen has to mate alone because every other
// man on the board is locked (a single-queen mate).
#pragma once

#include "engine/position/chessboard.h"

// Switches SH_SINGLEQUEENMATE on in the position when the set-up test or the
// lock test recognises a single-queen mate, and records in the search context
// which test did (m_nSingleQueenMode 0 or 1; 255 neither). True when the
// position's Heur holds SH_SINGLEQUEENMATE at the end. HeurParams is left as it is.
bool RecogniseSingleQueenMate(TChessboard* position);

// Every man but White's queen is locked: Black's men cannot move and White's
// other men are blocked by black pawns (tested with the queen lifted), and,
// without a white queen, a pawn about to promote can supply one.
bool IsSingleQueenMateByLock(TChessboard* position);
