// The verification of the precalculated endgame data recomputes a position's
// mate distance from the stored values of the positions two plies later.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"
#include "storage/precalc/global_register_standin.h"

// White to move, on a search context's ply stack: the smallest mate distance
// in plies (1 mate in one, 2n - 1 mate in n) over White's moves, read from
// the register of the position's material and, where the material changes,
// from the registers of the new material; 0 when no move is shown to mate.
// Throws a SolverError "Register not found or loaded for position <FEN> !"
// (after showing it) when a needed register is not loaded. With fewer than
// three plies left there is no room for the two plies below: 0.
uint16_t ComputeMateDistanceFromPrecalc(TChessboard* position, TGlobalRegister* reg);

// The same over White's en passant captures only, for a position that arose
// from a black double pawn step.
uint16_t ComputeMateDistanceAfterEnPassant(TChessboard* position, TGlobalRegister* reg);
