// Services of other subsystems that the solve of a position calls: root move
// lists (12), position predicates (15, 16, 19), the forced-mate root dispatch
// and the solve records and progress of solving control (3). Each keeps the
// solve correct without heuristics: lists are kept whole, no move is named
// solving without a search, no reduction is applied. Their subsystems
// replace this file.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/position/chessboard.h"
#include "engine/search/solve_records.h"  // moves map, snapshot and remembered mates

struct TProblem;

// White's checking moves (made on a copy to see the check).
int GenerateWhiteCheckingMoves(TChessboard* position, TMoveList& moves);
// Applies the problem's own heuristic words to the root and keeps the list
// as it is; names no solving move (0 in `solvingCount`).
int BuildRootMoveList(TChessboard* position, TMoveList& moves, uint8_t* solvingCount);
// Relaxation steps s and new-pass steps p ahead of the solve: 0 and 0.
void CountRelaxationSteps(TChessboard* position, int* steps, int* passSteps);
// Removes the listed moves (same from, to and promotion kind); the new count.
int RemoveMovesContainedIn(TMoveList& moves, const std::vector<TChessMove>& listed);
// Moves with bit 7 of the promotion byte and a nonzero fourth byte.
int CountMarkedMovesWithResult(const TMoveList& moves);
// SH_SINGLEQUEENMATE: solving moves its analysis finds (none).
bool CollectSingleQueenMateMoves(TChessboard* position, std::vector<TChessMove>* solutions);
// Known continuation of a position after a Black reply (none).
bool SelectKnownContinuation(TChessboard* position);
// Conditions of one-colour play (never met here).
bool IsAttackedSquareNextToBlackKingOfOtherColor(TChessboard* position, Square square);
bool AreWhiteKnightApproachSquaresCovered(TChessboard* position);
bool ArePawnsBlockedOnOtherColor(TChessboard* position, int colour);
// The move is listed in the problem's settings (always: no map).
bool IsMoveListedInSettings(TChessboard* position, const TChessMove& move);
// The forced-mate root for one first move: the move becomes the context's
// fixed first move and the root dispatcher of the context's verification
// group runs (its moves-log twin with bLogMoves). Nonzero when the move mates.
TSearchResult DispatchFindMateRootByGroup(TChessboard* position, const TChessMove& move, bool bLogMoves = false);
// Solve records and progress of the window (nothing to keep here).
void UpdateBestLineProgress(TProblem* problem, const TChessMove& move);
