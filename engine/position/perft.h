// Move-path counting of the legal-move generator and the window's move makers.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// Number of legal move sequences of `depth` plies from `position`, which must
// have a search context and at least depth plies left (the moves are played on
// its ply stack), else throws SolverError. Castling rights follow the
// context's line-start position.
uint64_t Perft(TChessboard* position, int depth);

// Legal moves of the side to move: generated moves that the window's move
// makers accept. Played on the next-ply record.
int ListLegalMoves(TChessboard* position, TMoveList* out);
