// Which thread of the multithreaded levels searches below a position: the
// line index of the position and the test that a thread id addressed by a
// manual engine command lies below it.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// The index of the worker line the position belongs to, from the context's
// threads per level, its thread id and the full moves played on the line.
// Saturates instead of overflowing on long lines.
int32_t ComputeLineProgressIndex(const TChessboard* position);

// False when the full moves played on the position's line reach the
// problem's count of multithreaded levels (or there is no problem or
// context); otherwise true when `target` is the line index of the position
// (signed 16-bit comparison): the thread it names searches below it.
bool CheckMovesPlayedAgainstLineLimit(const TChessboard* position, int32_t target);
