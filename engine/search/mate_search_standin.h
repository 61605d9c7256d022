// Plain mate searches on the engine's own generators and move makers: the
// leaf test and the general White/Black node pair, without heuristics,
// registers or threads. The full search core replaces them.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// White to move: true when White has a move that checkmates at once.
bool IsMateInOne(TChessboard* position);

// White to move: 1 when White mates within the position's plies left, else 0.
TSearchResult FindMate(TChessboard* position);

// Black to move: 1 when every legal reply is mated within the plies left (or
// Black is checkmated), 0 when a reply escapes or Black is stalemated.
TSearchResult SearchBlackDefences(TChessboard* position);

// White to move: 1 when White mates in at most two moves (searched with at
// most 3 plies whatever the plies left), else 0.
uint8_t IsWhiteMateInTwo(TChessboard* position);

// White to move: 1 when White mates within min(plies left, 5) or
// min(plies left, 7) plies, else 0.
uint8_t FindMateInUpTo3Moves(TChessboard* position);
uint8_t FindMateInUpTo4Moves(TChessboard* position);
