// Heuristic cuts of a made White move, the zugzwang-triangle queen moves, the
// recapture test of the cut evaluators and the figure-code check.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// The chain of heuristic cuts on the child c after White's move (its parent
// is the position before). True when the move is cut; with bWriteReason the
// context's doubtful reason then holds the heuristic bit. May clear
// SH_SWEEPINGWHITEROOK in c's Heur and set 0x2000 of c's counter word.
bool CheckFirstMoveHeuristicCuts(TChessboard* child, bool bWriteReason = true);

// Proposed queen moves of SH_ZUGZWANGTRIANGLES (0, 1 or 2) written into moves[0..1].
// Clears the heuristic when White has not exactly one queen or Black no rook.
uint8_t GetZugzwangTrianglesSquares(TChessboard* position, TChessMove moves[2]);

// After a Black move, with at most seven men: White has a move onto its
// target square after which the global register settles Black's replies.
bool TestRepliesToLastMove(TChessboard* position);

// A valid FigureCode of a board square.
bool IsValidFigureCode(uint8_t code);

// The same proposal as a move list (replaced); the count of moves.
int GetZugzwangTrianglesSquares(TChessboard* position, TMoveList& moves);
