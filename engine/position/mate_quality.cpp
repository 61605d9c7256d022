// Grading of a mate of the Black king for the result texts.
#include "engine/position/mate_quality.h"

#include "engine/position/reach.h"
#include "engine/predicates/mate_quality_helpers.h"

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

// Squares of White men, each at most once, in the order added.
struct TManSet {
  Square m_aSquares[64];
  uint8_t m_nCount = 0;

  bool Contains(Square sq) const {
    for (int i = 0; i < m_nCount; ++i)
      if (m_aSquares[i] == sq) return true;
    return false;
  }
  void Add(Square sq) {
    if (m_nCount < 64 && !Contains(sq)) m_aSquares[m_nCount++] = sq;
  }
};

// Adds to `guards` the White men covering the king's field (the king's own
// square and its neighbours, Black-held squares left out); false when a
// neighbour is covered more than once. The king's square may be reached twice.
bool CollectFieldGuards(TChessboard* p, TManSet& guards) {
  const Square king = p->BlackKingSquare();
  for (int f = FileOf(king) - 1; f <= FileOf(king) + 1; ++f)
    for (int r = RankOf(king) - 1; r <= RankOf(king) + 1; ++r) {
      if (!IsOnBoard(f, r)) continue;
      const Square sq = MakeSquare(f, r);
      if (sq != king && IsBlack(p->m_aBoard[sq])) continue;
      TReachList reach;
      {
        TFigureLift liftedKing(p, king);  // lines through the king's square stay open
        ListWhiteFiguresReachingSquareWithPins(p, static_cast<int8_t>(f), static_cast<int8_t>(r), reach);
      }
      if (sq != king && reach.m_nCount >= 2) return false;
      // A pinned White man still covers the square; only his square is kept.
      for (int i = 0; i < reach.m_nCount; ++i) guards.Add(reach[i] & REACH_SQUARE_MASK);
    }
  return true;
}

TManSet WhiteMen(const TChessboard* p) {
  TManSet men;
  for (Square sq = 0; sq < 64; ++sq)
    if (IsWhite(p->m_aBoard[sq])) men.Add(sq);
  return men;
}

// With the pinner lifted, a Black man other than the king could legally take
// the single checker or, against a distant line check, interpose.
bool WouldFreedBlackManParry(TChessboard* p, Square pinner, Square checker) {
  TFigureLift lifted(p, pinner);
  Square found = NO_SQUARE;
  if (FindLegalBlackMoveToSquare(p, static_cast<int8_t>(FileOf(checker)), static_cast<int8_t>(RankOf(checker)),
                                 &found))
    return true;
  const Square king = p->BlackKingSquare();
  if (Chebyshev(king, checker) <= 1 || (p->m_aBoard[checker] & KIND_MASK) == KNIGHT) return false;
  const int sf = Sign(FileOf(king) - FileOf(checker)), sr = Sign(RankOf(king) - RankOf(checker));
  for (int f = FileOf(checker) + sf, r = RankOf(checker) + sr; IsOnBoard(f, r) && MakeSquare(f, r) != king;
       f += sf, r += sr)
    if (FindBlackInterposerForSquare(p, static_cast<int8_t>(f), static_cast<int8_t>(r), &found)) return true;
  return false;
}

}  // namespace

uint8_t ClassifyMateQuality(const TChessboard* position) {
  if (!position || !position->HasBlackKing() || !position->IsBlackInCheck()) return MATE_PLAIN;
  const uint8_t checker = position->m_cBlackKingChecker;
  if (checker > MULTIPLE_CHECKERS) return MATE_PLAIN;
  TChessboard work = *position;  // men are lifted and put back on a private copy
  TManSet guards;
  if (!CollectFieldGuards(&work, guards)) return MATE_PLAIN;
  const TManSet white = WhiteMen(&work);
  if (guards.m_nCount == white.m_nCount) return MATE_IDEAL;
  if (checker == MULTIPLE_CHECKERS) return MATE_MODEL;
  // Every idle man must pin a Black man that would otherwise parry the check.
  for (int i = 0; i < white.m_nCount; ++i) {
    const Square man = white.m_aSquares[i];
    if (guards.Contains(man)) continue;
    if (!IsLinePiecePinningBlackMan(&work, man) || !WouldFreedBlackManParry(&work, man, checker)) return MATE_MODEL;
  }
  return MATE_IDEAL;
}
