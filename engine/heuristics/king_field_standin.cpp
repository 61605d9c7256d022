#include "engine/heuristics/king_field_standin.h"

#include <algorithm>
#include <cstdlib>

#include "engine/position/movegen.h"

namespace {

// Clears the field squares a rook on `rook` sweeps (the black king is transparent).
void ClearRookLines(const TChessboard* p, Square rook, Square king, bool field[64]) {
  for (const auto& ray : kRookRayOrder) {
    for (int f = FileOf(rook) + ray[0], r = RankOf(rook) + ray[1]; IsOnBoard(f, r); f += ray[0], r += ray[1]) {
      const Square sq = MakeSquare(f, r);
      field[sq] = false;
      if (p->m_aBoard[sq] != 0 && sq != king) break;
    }
  }
}

}  // namespace

int CountBlackKingSquaresFreeOfRooksAndPawns(const TChessboard* p, bool* twoOnDiagonal, bool* threeOnRank) {
  bool field[64] = {};
  const Square king = p->BlackKingSquare();
  const int kf = p->m_cBlackKingFile, kr = p->m_cBlackKingRank;
  for (const auto& step : kKingStepOrder)
    if (IsOnBoard(kf + step[0], kr + step[1])) field[MakeSquare(kf + step[0], kr + step[1])] = true;
  for (int sq = 0; sq < 64; ++sq) {
    const FigureCode code = p->m_aBoard[sq];
    if (IsBlack(code)) field[sq] = false;
    if (code != WHITE_PAWN) continue;
    for (int side : {-1, 1})
      if (IsOnBoard(FileOf(sq) + side, RankOf(sq) + 1)) field[MakeSquare(FileOf(sq) + side, RankOf(sq) + 1)] = false;
  }
  const int rooks = std::min<int>(p->m_nWhiteRooks, 2);
  for (int i = 0; i < rooks; ++i) ClearRookLines(p, p->m_aWhiteRookSquares[i], king, field);
  Square free[8];
  int count = 0;
  for (int sq = 0; sq < 64; ++sq)
    if (field[sq]) free[count++] = static_cast<Square>(sq);
  *twoOnDiagonal = count == 2 && std::abs(FileOf(free[0]) - FileOf(free[1])) == std::abs(RankOf(free[0]) - RankOf(free[1]));
  *threeOnRank = count == 3 && RankOf(free[0]) == RankOf(free[1]) && RankOf(free[1]) == RankOf(free[2]);
  return count;
}
