// Heuristics model as far as the position code needs it: the few material
// tests the move makers ask.
// The heuristics model proper replaces this file.
#pragma once

#include <cstdint>

#include "engine/position/chess_types.h"

struct TChessboard;

// 1 when White, with no rook or queen, at most one bishop or knight and at
// least one pawn, faces a black king with fewer than two black men next to it
// (a cornered king with any black man next to it gives 0). Reads only.
uint8_t CannotMateWithSingleMinorPiece(const TChessboard* position);

// Fills `whiteMen` with the squares of the White men other than the queen and
// `blackMen` with the squares of the black pieces and of the black pawns that
// can still advance (not marked, square ahead empty).
void CollectPieceSquareLists(const TChessboard* position, TSquareList64* whiteMen, TSquareList64* blackMen);

