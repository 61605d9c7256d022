// The Black-to-move bodies of thread modes 1 and 2: every Black reply is
// played and the mode-2 White node asked whether White still forces mate.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// Black to move. 1 every legal reply is refuted (or Black is checkmated);
// 0 a reply defends, stalemate, a stop, or a break or hold abandons the work;
// 255 doubtful; 253 repetition; 252 end of the forced-mate depth (other
// negative codes of a filter or a child are passed up as well).
TSearchResult SearchBlackDefencesMode1(TChessboard* position);
TSearchResult SearchBlackDefencesMode1WithMovesLog(TChessboard* position);
TSearchResult SearchBlackDefencesMode2(TChessboard* position);
TSearchResult SearchBlackDefencesMode2WithMovesLog(TChessboard* position);
