// Queen probes of the deep search: the late-search zugzwang-triangle probe of
// a queen on a diagonal with the Black king, and the search for a queen
// tempo manoeuvre that brings the board back to a target.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/position/chessboard.h"

// Root position with more than 20 plies: true when the root-move search under
// SH_ZUGZWANGTRIANGLES found a solving first move, which is written to
// `foundMove` when given. The position's Heur comes back as it was.
bool EnterLateSearchQueenProbe(TChessboard* position, TChessMove* foundMove = nullptr);

// The late probe's pattern gate (White queen on a diagonal with the Black
// king, Black rooks only between them, the nearest one next to the king).
bool IsLateQueenProbePattern(const TChessboard* position);

// One move of a queen line with the lines below it; a pass is an all-zero move.
struct TQueenLineEntry {
  TChessMove m_Move{};
  std::vector<TQueenLineEntry> m_vChildren;
};
using TQueenLineTree = std::vector<TQueenLineEntry>;

// Appends an entry for the move and returns its child array.
TQueenLineTree* AddSquarePairEntry(TQueenLineTree* tree, const TChessMove& move);
// Erases the entry whose from and to squares match the move.
void RemoveSquarePairEntry(TQueenLineTree* tree, const TChessMove& move);

// Can White, moving only its queen (and passing where safe), bring the board
// back to `target` within `plies` whatever the Black king does? Odd plies:
// White to move; even: Black to move after a White pass (king steps only).
// A true result leaves the lines in `tree`.
bool FindQueenLineToBoard(TChessboard* position, int8_t plies, TQueenLineTree* tree, const uint8_t* target,
                          bool lastMoveByKing, bool singleReply);
