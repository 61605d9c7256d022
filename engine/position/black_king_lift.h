#pragma once

#include "engine/position/chessboard.h"

// Empties the Black king's square for the scope (the king fields stay), so
// that scans see through the king.
class TBlackKingLift {
 public:
  explicit TBlackKingLift(TChessboard* p) : m_p(p), m_sq(p->BlackKingSquare()), m_code(p->m_aBoard[m_sq]) {
    m_p->m_aBoard[m_sq] = 0;
  }
  ~TBlackKingLift() { m_p->m_aBoard[m_sq] = m_code; }
  TBlackKingLift(const TBlackKingLift&) = delete;
  TBlackKingLift& operator=(const TBlackKingLift&) = delete;

 private:
  TChessboard* m_p;
  Square m_sq;
  FigureCode m_code;
};
