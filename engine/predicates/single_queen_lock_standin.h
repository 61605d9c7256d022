// Position predicates of the single-queen recognition, kept plain until the
// predicate groups and the heuristics model provide their own.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// A single-queen mating set-up is on the board; this version recognises none.
bool IsSingleQueenMateSetUp(TChessboard* position, int variant);

// The packed squares only White's queen reaches (255: none); this version
// finds none.
uint32_t PackSquaresUncoveredExceptByQueen(TChessboard* position);

// No black man other than the king has a move (captures included).
bool AreBlackFiguresLockedStrict(TChessboard* position);

// No white rook, bishop or knight has a move, nor (while White has a queen)
// a white pawn.
bool AreWhiteFiguresBlockedByBlackPawns(TChessboard* position);

// No black bishop, rook, queen or knight has a move (captures included);
// black pawns are not asked.
bool AreBlackFiguresLocked(TChessboard* position);
