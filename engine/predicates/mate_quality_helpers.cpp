// Pin and interposition tests used when a mate is graded.
#include "engine/predicates/mate_quality_helpers.h"

#include <cstdlib>

#include "engine/position/reach.h"

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

// The piece kind moves along the line from `from` toward `to`.
bool MovesAlongLine(FigureCode code, int df, int dr) {
  const bool straight = (df == 0) != (dr == 0);
  const bool diagonal = df != 0 && std::abs(df) == std::abs(dr);
  if (straight) return (code & ROOK) != 0;
  if (diagonal) return (code & BISHOP) != 0;
  return false;
}

}  // namespace

uint8_t IsLinePiecePinningBlackMan(const TChessboard* position, Square pinner) {
  if (pinner >= 64 || !position->HasBlackKing()) return 0;
  const FigureCode code = position->m_aBoard[pinner];
  const FigureCode kind = code & KIND_MASK;
  if (!IsWhite(code) || (kind != BISHOP && kind != ROOK && kind != QUEEN)) return 0;
  const Square king = position->BlackKingSquare();
  const int df = FileOf(king) - FileOf(pinner), dr = RankOf(king) - RankOf(pinner);
  if (!MovesAlongLine(code, df, dr)) return 0;
  const int sf = Sign(df), sr = Sign(dr);
  int menBetween = 0;
  Square between = NO_SQUARE;
  for (int f = FileOf(pinner) + sf, r = RankOf(pinner) + sr; MakeSquare(f, r) != king; f += sf, r += sr) {
    if (position->m_aBoard[MakeSquare(f, r)] == 0) continue;
    ++menBetween;
    between = MakeSquare(f, r);
  }
  return menBetween == 1 && IsBlack(position->m_aBoard[between]) ? 1 : 0;
}

uint8_t FindBlackInterposerForSquare(TChessboard* position, int8_t file, int8_t rank, Square* outSquare) {
  if (!IsOnBoard(file, rank) || position->m_aBoard[MakeSquare(file, rank)] != 0) return 0;
  int8_t moverFile = 0, moverRank = 0;
  if (!FindLegalBlackMoveToEmptySquare(position, file, rank, &moverFile, &moverRank)) return 0;
  *outSquare = MakeSquare(moverFile, moverRank);
  return 1;
}
