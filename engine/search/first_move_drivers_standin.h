// Position counts the first-move drivers ask of the root-move analysis and
// the position predicates. These plain forms keep the drivers sound: they
// only tune the thread count a driver may ask for. Their subsystems replace
// this file.
#pragma once

#include "engine/position/chessboard.h"
#include "engine/position/chess_types.h"

// White first moves that threaten mate (none recognised here).
int CountMateThreateningWhiteMoves(TChessboard* position, const TMoveList& moves);
// White pawns with an empty square ahead or a Black man to take.
int CountMovableWhitePawns(const TChessboard* position);
