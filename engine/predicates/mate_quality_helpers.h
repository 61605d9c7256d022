// Pin and interposition tests used when a mate is graded.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// Nonzero when the White bishop, rook or queen on `pinner` pins a Black man
// against the Black king along one of its own lines: the king shares that
// line, exactly one man stands between them and that man is Black. 0 for any
// other man, an off-board square or a position without a Black king.
uint8_t IsLinePiecePinningBlackMan(const TChessboard* position, Square pinner);

// 1 and the square of the first Black man other than the king that can legally
// move to the empty square (file, rank), pins respected; 0 when there is none,
// the square is off the board or it is occupied.
uint8_t FindBlackInterposerForSquare(TChessboard* position, int8_t file, int8_t rank, Square* outSquare);
