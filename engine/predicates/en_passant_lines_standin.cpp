#include "engine/predicates/en_passant_lines_standin.h"

#include <cstdlib>

#include "engine/position/attacks.h"

namespace {

constexpr int Sign(int v) { return (v > 0) - (v < 0); }

// Code of the first man from (file, rank) in direction (df, dr); 0 at the edge.
FigureCode FirstMan(const TChessboard* p, int file, int rank, int df, int dr) {
  const Square sq = FirstManSquareOnLine(p, file, rank, df, dr);
  return sq == NO_SQUARE ? 0 : p->m_aBoard[sq];
}

// kingRank: the rank of both pawns; masks of the opponent's diagonal and
// orthogonal sliders.
uint8_t OpensLine(TChessboard* p, const TChessMove& move, int kf, int kr, int pawnRank, FigureCode diagonalMask,
                  FigureCode orthogonalMask) {
  const int cf = FileOf(move.To);
  if (std::abs(cf - kf) == std::abs(pawnRank - kr) && kf != cf) {
    if (!IsLineClearBetween(p, MakeSquare(kf, kr), MakeSquare(cf, pawnRank))) return 0;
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
