// The Black-to-move node of the general search: every legal reply must be
// mated within the plies left. With its strict-edge retry, the pre-search
// pattern test and their moves-log twins.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// Black to move (the position right after a White candidate). 1 every reply
// is mated (or Black is checkmated); 0 a reply escapes, stalemate, or a stop;
// 255 doubtful; 254 passed on from FindMate; 128..253 a repetition reaching
// above the node.
TSearchResult SearchBlackDefences(TChessboard* position);
TSearchResult SearchBlackDefencesWithMovesLog(TChessboard* position);

// First with SH_KEEPKINGONTHEEDGE in its strict form, then (when that gives
// no mate) with the heuristics the position came with. Heur, HeurParams and
// the strict byte are restored.
TSearchResult RetryBlackDefencesOnEdge(TChessboard* position);
TSearchResult RetryBlackDefencesOnEdgeWithMovesLog(TChessboard* position);

// The position after White's move: whether the last moves form one of the two
// edge patterns that ask for the strict-edge retry.
bool IsLastMovesPatternForPreSearch(TChessboard* position);

// The one implementation of both nodes.
template <bool kLog>
TSearchResult SearchBlackDefencesNode(TChessboard* position);
