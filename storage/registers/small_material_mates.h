// Direct mate tests for positions with little material, used by the material
// classification in front of the precalculated data. Both work on positions
// of a search context's ply stack (the records below the position are used
// for the trial moves) and change nothing else, apart from recording a
// castling mate as the context's mating move.
#pragma once

#include "engine/position/chessboard.h"

// White to move: some White move mates at once.
bool MateInOneForSmallMaterial(TChessboard* position);

// White to move: some White move mates at once or leaves Black only replies
// after which White mates in one. With fewer than three plies left only the
// mate in one is looked for.
bool MateInTwoForSmallMaterial(TChessboard* position);
