// Move ordering and the Black node of the single-queen mate search.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// Scores White's moves for the single-queen mate search (fourth byte of each
// move) and sorts them ascending; true only when the Black king already stands
// on `target` and White mates in one (the list is then left as it was).
bool ScoreMovesForSingleQueenMate(TChessboard* position, uint8_t count, TChessMove* moves, Square target);

// Scores and sorts Black's replies (farthest from `target` first, illegal ones
// last); the number of legal replies, or -1 when the position is outside the method.
int ScoreBlackRepliesForSingleQueenMate(TChessboard* position, uint8_t count, TChessMove* replies, Square target);

// The Black node of the search: 1 when every legal reply is met by the White
// node, 0 on a failure or stalemate, 255 doubtful, or the White node's own
// result below 1 (as a byte).
uint8_t DoAllBlackRepliesAllowSingleQueenMate(TChessboard* position, int argument);
