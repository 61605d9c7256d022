// The register key of a position in one-colour mode 1 or 2 gets a mark of its
// own: a black bishop code on the first empty square of m, m + 2, ...
// (m = mode AND 1) while the key is in use.
#pragma once

#include "engine/position/chessboard.h"

class TOneColourMark {
 public:
  explicit TOneColourMark(TChessboard* position) : m_pPosition(position) {
    const int mode = position->OneColourMode();
    if (mode != 1 && mode != 2) return;
    for (int sq = mode & 1; sq < 64; sq += 2)
      if (position->m_aBoard[sq] == 0) {
        m_sq = static_cast<Square>(sq);
        position->m_aBoard[sq] = BLACK_BISHOP;
        return;
      }
  }
  ~TOneColourMark() {
    if (m_sq != NO_SQUARE) m_pPosition->m_aBoard[m_sq] = 0;
  }
  TOneColourMark(const TOneColourMark&) = delete;
  TOneColourMark& operator=(const TOneColourMark&) = delete;

 private:
  TChessboard* m_pPosition;
  Square m_sq = NO_SQUARE;
};
