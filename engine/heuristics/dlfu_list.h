// The list of blocked black men of SH_DONTLETFIGUREUNBLOCK: up to 8 squares
// in the position (DLFUSquares) and, parallel to it, the squares as listed
// and their origins at the start of the line in the search context.
#pragma once

#include <cstdint>

#include "engine/position/chess_types.h"

struct TChessboard;

constexpr uint8_t kDLFUCapacity = 8;
constexpr uint8_t kDLFURefused = 255;

// Appends the man on `square` and returns its index 0..7, or 255 when it is
// refused (already listed, a pawn-like man not allowed, list full, square off
// the board). Sets SH_DONTLETFIGUREUNBLOCK when it was clear; the caller
// recomputes HeurParams after its last change.
uint8_t AddToDLFUList(TChessboard* position, Square square);

// Removes entry `index` from all three lists. `count` is a caller-held count
// to decrement, or null for the context's count.
void RemoveFromDLFUList(TChessboard* position, uint8_t index, uint8_t* count);

// Index of the square in the position's DLFUSquares, 255 when absent.
uint8_t FindInDLFUList(const TChessboard* position, Square square);

// Switches SH_DONTLETFIGUREUNBLOCK on and refills the position's list from
// the context's first m_nDLFU squares: at the line's root they are root
// squares (pawn flag from the board), below it each is traced back to its
// origin. Recomputes HeurParams.
void RebuildDLFUList(TChessboard* position);

// Below pass type 2: sets the context's list to the given squares (at most 8
// are taken) and rebuilds the position's list. Otherwise does nothing.
void SetDLFUSquares(TChessboard* position, uint8_t count, const Square* squares);
