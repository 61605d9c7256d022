#include "engine/search/first_move_drivers_standin.h"

int CountMateThreateningWhiteMoves(TChessboard*, const TMoveList&) { return 0; }

int CountMovableWhitePawns(const TChessboard* position) {
  int count = 0;
  for (int sq = 0; sq < 64; ++sq) {
    if (position->m_aBoard[sq] != WHITE_PAWN || RankOf(static_cast<Square>(sq)) == 7) continue;
    const int file = FileOf(static_cast<Square>(sq)), ahead = sq + 8;
    bool movable = position->m_aBoard[ahead] == 0;
    for (int df : {-1, 1})
      if (!movable && file + df >= 0 && file + df < 8) {
        const FigureCode target = position->m_aBoard[ahead + df];
        movable = IsBlack(target) && target != BLACK_KING;
      }
    if (movable) ++count;
  }
  return count;
}
