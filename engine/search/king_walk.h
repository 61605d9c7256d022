// The White king's walk to a target's neighbourhood over squares Black does
// not attack, and promotions from which the new piece attacks a square.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// Depth-first walk from fromSquare; path[0..depth) holds the walk so far. On
// success path[depth] is the next square and the target follows the last
// step. attackCache: 0xFF unknown, 0 safe, else attacked (filled lazily).
// openSquares: 0 marks a square known to lead nowhere.
bool FindWhiteKingWalk(TChessboard* position, uint8_t depth, Square* path, Square fromSquare, Square targetSquare,
                       uint8_t* attackCache, uint8_t* openSquares);

// Promotions of the pawn on (fromFile, fromRank) onto (toFile, toRank) whose
// new piece attacks the target: the knight, or the queen with the rook or
// bishop. Writes 0, 1 or 2 moves to out and returns the count.
uint8_t MakePromotionMovesAttackingSquare(const TChessboard* position, int8_t fromFile, int8_t fromRank,
                                          int8_t toFile, int8_t toRank, int8_t targetFile, int8_t targetRank,
                                          TChessMove* out);
