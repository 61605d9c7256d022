// The reply-level probe of the Black-to-move node: after a Black reply, a
// quicker-mate probe over all the plies the position has left, so that a
// reply with a short mate is answered without the full-depth search.
#pragma once

#include "engine/position/chessboard.h"

// White to move. True when White's mate within the position's plies was
// proved (inside an outer probe a register mate within its margin counts,
// and m_bMateWithAdditionalMoves is then set); false when nothing was proved,
// and at once while a look-ahead probe of the position predicates runs on the
// context. The position, its plies and the context's probe fields (nesting
// level, margins, probe root and its plies) are as found on return.
bool FindMateOnReplyLevel(TChessboard* position);
