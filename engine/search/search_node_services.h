// Small services of the search nodes: the node-count cache as the register
// answers ask it, and the origin of a man in the line.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

struct TProblem;

// Looks the position up in the problem's node-count cache under
// (heurParams << 32) | heur; when found, adds the cached count to
// m_nSearchNodes and returns true. An allocation failure answers false.
bool AddCachedNodeCount(TProblem* problem, uint16_t plies, const TChessboard* position, uint32_t heur,
                        uint32_t heurParams);

// The man on `square` (default: the last move's To) arrived there from a
// Black pawn (a man promoted in the line).
bool GetBlackPawnArrivalMove(TChessboard* position, Square square = NO_SQUARE);
