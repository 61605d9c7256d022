// Grading of a mate of the Black king for the result texts.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

constexpr uint8_t MATE_PLAIN = 0;
constexpr uint8_t MATE_MODEL = 1;
constexpr uint8_t MATE_IDEAL = 2;

// Black, to move, is checkmated in `position`. MATE_PLAIN when a square next to
// the king (empty or White) is covered by two or more White men; MATE_MODEL
// when the mate is pure but some White man takes no part; MATE_IDEAL when it is
// pure and every White man either covers the king's field or pins a Black man
// that would otherwise take the checker or interpose. A double check may come
// from two men. MATE_PLAIN when Black is not in check. The position is not
// changed.
uint8_t ClassifyMateQuality(const TChessboard* position);
