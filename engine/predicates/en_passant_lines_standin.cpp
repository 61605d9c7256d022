#include "engine/predicates/en_passant_lines_standin.h"

#include <cstdlib>

namespace {

constexpr int Sign(int v) { return (v > 0) - (v < 0); }

// First man from (file, rank) in direction (df, dr); 0 at the edge.
FigureCode FirstMan(const TChessboard* p, int file, int rank, int df, int dr) {
  for (file += df, rank += dr; IsOnBoard(file, rank); file += df, rank += dr)
    if (p->m_aBoard[MakeSquare(file, rank)] != 0) return p->m_aBoard[MakeSquare(file, rank)];
  return 0;
}

bool ClearBetween(const TChessboard* p, int f1, int r1, int f2, int r2) {
  const int df = Sign(f2 - f1), dr = Sign(r2 - r1);
  for (int f = f1 + df, r = r1 + dr; f != f2 || r != r2; f += df, r += dr)
    if (p->m_aBoard[MakeSquare(f, r)] != 0) return false;
  return true;
}

// kingRank: the rank of both pawns; masks of the opponent's diagonal and
// orthogonal sliders.
uint8_t OpensLine(TChessboard* p, const TChessMove& move, int kf, int kr, int pawnRank, FigureCode diagonalMask,
                  FigureCode orthogonalMask) {
  const int cf = FileOf(move.To);
  if (std::abs(cf - kf) == std::abs(pawnRank - kr) && kf != cf) {
    if (!ClearBetween(p, kf, kr, cf, pawnRank)) return 0;
    return (FirstMan(p, cf, pawnRank, Sign(cf - kf), Sign(pawnRank - kr)) & diagonalMask) == diagonalMask;
  }
  if (kr != pawnRank) return 0;
  const Square captured = MakeSquare(cf, pawnRank);
  const FigureCode savedCapturer = p->m_aBoard[move.From], savedCaptured = p->m_aBoard[captured];
  p->m_aBoard[move.From] = 0;
  p->m_aBoard[captured] = 0;
  const bool open = (FirstMan(p, kf, kr, Sign(cf - kf), 0) & orthogonalMask) == orthogonalMask;
  p->m_aBoard[move.From] = savedCapturer;
  p->m_aBoard[captured] = savedCaptured;
  return open ? 1 : 0;
}

}  // namespace

uint8_t IsWhiteMoveOpeningFifthRankLine(TChessboard* p, const TChessMove& move) {
  return OpensLine(p, move, p->m_cWhiteKingFile, p->m_cWhiteKingRank, 4, 0x84, 0x88);
}

uint8_t IsBlackMoveOpeningThirdRankLine(TChessboard* p, const TChessMove& move) {
  return OpensLine(p, move, p->m_cBlackKingFile, p->m_cBlackKingRank, 3, 0x44, 0x48);
}
