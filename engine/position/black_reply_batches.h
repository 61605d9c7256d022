// Black's replies given batch by batch, for nodes that generate lazily.
#pragma once

#include "engine/position/chessboard.h"
#include "engine/position/evasions.h"
#include "engine/position/movegen.h"

// Adds Black's pass (the king to its own square) when the one-colour mode
// allows it and Black is not in check.
inline void AppendBlackPassWhenAllowed(const TChessboard* position, TMoveList& list) {
  if (position->OneColourMode() == 0 || position->IsBlackInCheck()) return;
  const Square king = position->BlackKingSquare();
  list.Append(king, king, 0);
}

// Fills `list` with the next batch: in check, the king moves and evasions all
// at once (`cursor` then becomes 65); otherwise the moves of the next Black
// man from square `cursor` on that has any. False when none are left. The
// pass is left to the caller.
inline bool NextBlackReplyBatch(TChessboard* position, int& cursor, TMoveList& list) {
  list.Clear();
  if (position->IsBlackInCheck()) {
    if (cursor > 64) return false;
    cursor = 65;
    GenerateBlackKingMovesAndCheckEvasions(position, list);
    return true;
  }
  while (cursor < 64) {
    const Square sq = static_cast<Square>(cursor++);
    if (!IsBlack(position->m_aBoard[sq])) continue;
    GenerateBlackFigureMoves(position, sq, list);
    if (!list.Empty()) return true;
  }
  return false;
}
