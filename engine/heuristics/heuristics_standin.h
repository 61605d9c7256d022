// Heuristics model as far as the position code needs it: the parameter word
// of a heuristic set and the few material tests the move makers ask.
// The heuristics model proper replaces this file.
#pragma once

#include <cstdint>

#include "engine/position/chess_types.h"

struct TChessboard;

// Packed parameter word for HeurParams: 0 when Heur is 0, otherwise a packing
// of the one-colour mode, the heuristic marks of the line and the context's
// key squares. Reads only.
uint32_t ComputeHeurParams(const TChessboard* position);

// 1 when White, with no rook or queen, at most one bishop or knight and at
// least one pawn, faces a black king with fewer than two black men next to it
// (a cornered king with any black man next to it gives 0). Reads only.
uint8_t CannotMateWithSingleMinorPiece(const TChessboard* position);

// Fills `whiteMen` with the squares of the White men other than the queen and
// `blackMen` with the squares of the black pieces and of the black pawns that
// can still advance (not marked, square ahead empty).
void CollectPieceSquareLists(const TChessboard* position, TSquareList64* whiteMen, TSquareList64* blackMen);

// Clears SH_KEYWHITEFIGURE and SH_FINDFORCEDMATE and recomputes HeurParams.
void ClearKeyWhiteFigureAndFindForcedMate(TChessboard* position);

// ---- relaxation of the heuristics between passes (the solve of a position) ----
// One relaxation step on the position's Heur; 0 when nothing was relaxed (bit
// 7 of a nonzero result: the step adds a pass). Relaxes nothing.
uint8_t TryRelaxSpecialHeuristics(TChessboard* position);
// Falls back to the heuristics saved in the context when the current ones
// cannot apply. Changes nothing.
void TryFallbackToSavedHeuristics(TChessboard* position);
// Exchanges SH_KEEPKINGONTHEEDGE for SH_ASSERTBLACKKINGSURROUNDED before the
// forced-mate root. Changes nothing.
void SwapEdgeHeuristicForAssertSurrounded(TChessboard* position);
