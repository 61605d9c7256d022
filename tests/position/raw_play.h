// Lines of moves for predicate tests, played by editing the board of the
// next-ply record directly (no move maker involved).
#pragma once

#include <gtest/gtest.h>

#include "engine/position/search_context.h"
#include "tests/support/oracle.h"

namespace raw_play {

inline Square Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

inline oracle::Move OracleMove(const char* from, const char* to) { return {Sq(from), Sq(to), 0}; }

// Plays an oracle move on the next-ply record by editing the board: castling
// moves the rook, en passant removes the pawn, promotions place the new man.
inline TChessboard* PlayRaw(TChessboard* parent, const oracle::Move& m) {
  TChessboard* next = CopyToNextPly(parent);
  FigureCode* b = next->m_aBoard;
  const FigureCode mover = b[m.from];
  const int df = FileOf(m.to) - FileOf(m.from);
  if ((mover & KIND_MASK) == KING && (df == 2 || df == -2)) {
    const int rookFrom = df > 0 ? m.from + 3 : m.from - 4;
    b[m.from + df / 2] = b[rookFrom];
    b[rookFrom] = 0;
  }
  if ((mover & KIND_MASK) == PAWN && df != 0 && b[m.to] == 0) b[IsWhite(mover) ? m.to - 8 : m.to + 8] = 0;
  FigureCode placed = mover;
  if (m.promo) {
    const FigureCode kind = m.promo == 'q' ? QUEEN : m.promo == 'r' ? ROOK : m.promo == 'b' ? BISHOP : KNIGHT;
    placed = (mover & (WHITE | BLACK)) | kind;
  }
  b[m.to] = placed;
  b[m.from] = 0;
  next->m_LastMove = TChessMove{static_cast<uint8_t>(m.from), static_cast<uint8_t>(m.to), 0, 0};
  next->m_shPliesLeft = parent->m_shPliesLeft - 1;
  EXPECT_TRUE(next->RecountFigures(false));
  return next;
}

inline TChessboard* PlayRaw(TChessboard* parent, const char* from, const char* to) {
  return PlayRaw(parent, OracleMove(from, to));
}

}  // namespace raw_play
