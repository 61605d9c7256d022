#include "engine/predicates/piece_freedom_standin.h"

namespace {

bool IsPieceKind(FigureCode kind) { return kind == BISHOP || kind == ROOK || kind == QUEEN || kind == KNIGHT; }

bool IsFreeStep(const TChessboard* position, int file, int rank) {
  return IsOnBoard(file, rank) && !IsBlack(position->m_aBoard[MakeSquare(file, rank)]);
}

bool CanBlackFigureStep(const TChessboard* position, Square sq) {
  static constexpr int kKnight[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  static constexpr int kRays[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  const FigureCode kind = position->m_aBoard[sq] & KIND_MASK;
  const int file = FileOf(sq), rank = RankOf(sq);
  if (kind == KNIGHT) {
    for (const auto& d : kKnight)
      if (IsFreeStep(position, file + d[0], rank + d[1])) return true;
    return false;
  }
  for (int i = 0; i < 8; ++i) {
    const bool straight = i < 4;
    if ((straight && (kind & ROOK) == 0) || (!straight && (kind & BISHOP) == 0)) continue;
    if (IsFreeStep(position, file + kRays[i][0], rank + kRays[i][1])) return true;
  }
  return false;
}

}  // namespace

bool HasWhiteCapturedLastFreeBlackPiece(const TChessboard* position) {
  const TChessboard* before = position->m_pParent;
  if (before == nullptr || position->m_LastMove.To >= 64) return false;
  const FigureCode taken = before->m_aBoard[position->m_LastMove.To];
  return IsBlack(taken) && IsPieceKind(taken & KIND_MASK) && position->BlackPieceCount() == 0;
}

bool CanAnyBlackPieceMove(const TChessboard* position) {
  if (position->BlackPieceCount() == 0) return false;
  for (int sq = 0; sq < 64; ++sq) {
    const FigureCode code = position->m_aBoard[sq];
    if (IsBlack(code) && IsPieceKind(code & KIND_MASK) && CanBlackFigureStep(position, static_cast<Square>(sq)))
      return true;
  }
  return false;
}
