// Grading of a mate of the Black king for the result texts.
#include "engine/position/mate_quality.h"

#include <optional>

#include "engine/position/attacks.h"
#include "engine/position/movegen.h"
#include "engine/position/reach.h"
#include "engine/predicates/mate_quality_helpers.h"

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

// Squares of men, each at most once, in the order added.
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

struct TField {
  TManSet whiteGuards;   // White men covering the king's square or a square of the field
  TManSet blackBlocks;   // Black men standing on the field
  TManSet checkers;      // White men attacking the king's square
};

// Collects the guards of the king's field (the king's square and its
// neighbours); false when an empty or White-held neighbour is covered more
// than once. The king's own square may be reached twice (a double check).
bool CollectField(TChessboard* p, TField& field) {
  const Square king = p->BlackKingSquare();
  for (int f = FileOf(king) - 1; f <= FileOf(king) + 1; ++f)
    for (int r = RankOf(king) - 1; r <= RankOf(king) + 1; ++r) {
      if (!IsOnBoard(f, r)) continue;
      const Square sq = MakeSquare(f, r);
      if (sq != king && IsBlack(p->m_aBoard[sq])) {
        field.blackBlocks.Add(sq);
        continue;
      }
      TReachList reach;
      {
        TFigureLift liftedKing(p, king);  // lines through the king's square stay open
        ListWhiteFiguresReachingSquareWithPins(p, static_cast<int8_t>(f), static_cast<int8_t>(r), reach);
      }
      if (sq != king && reach.m_nCount >= 2) return false;
      // A White man pinned to his own king still covers the square.
      for (int i = 0; i < reach.m_nCount; ++i) {
        const Square man = reach[i] & REACH_SQUARE_MASK;
        field.whiteGuards.Add(man);
        if (sq == king) field.checkers.Add(man);
      }
    }
  return true;
}

// The Black man on `from` (not the king) has a move after which his king is
// not attacked.
bool BlackManHasLegalMove(TChessboard* p, Square from) {
  TMoveList moves;
  GenerateBlackFigureMoves(p, from, moves);
  const Square king = p->BlackKingSquare();
  const bool pawn = (p->m_aBoard[from] & KIND_MASK) == PAWN;
  for (const TChessMove& m : moves) {
    if (m.IsPass()) continue;
    std::optional<TFigureLift> takenEnPassant;
    if (pawn && FileOf(m.From) != FileOf(m.To) && p->m_aBoard[m.To] == 0)
      takenEnPassant.emplace(p, MakeSquare(FileOf(m.To), RankOf(m.From)));
    TFigureMoveLift moved(p, m.From, m.To, m.PromotionKind());
    if (!IsSquareAttackedByWhiteScan(p, FileOf(king), RankOf(king))) return true;
  }
  return false;
}

// Some Black man other than the king has a legal move (with the king in
// check, that move parries the check).
bool AnyBlackManHasLegalMove(TChessboard* p) {
  for (Square sq = 0; sq < 64; ++sq) {
    const FigureCode man = p->m_aBoard[sq];
    if (IsBlack(man) && (man & KIND_MASK) != KING && BlackManHasLegalMove(p, sq)) return true;
  }
  return false;
}

// A double check is needed when each of the two checks on its own could be
// parried by a Black man other than the king.
bool IsDoubleCheckNeeded(TChessboard* p, const TManSet& checkers) {
  if (checkers.m_nCount != 2) return false;
  for (int i = 0; i < 2; ++i) {
    TFigureLift other(p, checkers.m_aSquares[1 - i]);
    if (!AnyBlackManHasLegalMove(p)) return false;
  }
  return true;
}

// The Black man between the White line piece on `pinner` and the Black king.
Square PinnedManOf(const TChessboard* p, Square pinner) {
  const Square king = p->BlackKingSquare();
  const int sf = Sign(FileOf(pinner) - FileOf(king)), sr = Sign(RankOf(pinner) - RankOf(king));
  for (int f = FileOf(king) + sf, r = RankOf(king) + sr; IsOnBoard(f, r); f += sf, r += sr)
    if (p->m_aBoard[MakeSquare(f, r)] != 0) return MakeSquare(f, r);
  return NO_SQUARE;
}

bool IsOfficer(FigureCode man) {
  const FigureCode kind = man & KIND_MASK;
  return kind != KING && kind != PAWN;
}

}  // namespace

uint8_t ClassifyMateQuality(const TChessboard* position) {
  if (!position || !position->HasBlackKing() || !position->IsBlackInCheck()) return MATE_PLAIN;
  const uint8_t checker = position->m_cBlackKingChecker;
  if (checker > MULTIPLE_CHECKERS) return MATE_PLAIN;
  TChessboard work = *position;  // men are lifted and put back on a private copy
  TField field;
  if (!CollectField(&work, field)) return MATE_PLAIN;
  const bool doubleCheck = checker == MULTIPLE_CHECKERS || field.checkers.m_nCount >= 2;
  if (doubleCheck && !IsDoubleCheckNeeded(&work, field.checkers)) return MATE_PLAIN;

  TManSet whiteTakingPart = field.whiteGuards;
  TManSet blackTakingPart = field.blackBlocks;
  // Against a single check, a White line piece that covers nothing takes part
  // by a pin that keeps a Black man from parrying. In a double check no Black
  // man other than the king can parry, so no pin is needed.
  if (!doubleCheck)
    for (Square q = 0; q < 64; ++q) {
      if (!IsWhite(work.m_aBoard[q]) || whiteTakingPart.Contains(q) || !IsLinePiecePinningBlackMan(&work, q)) continue;
      const Square pinned = PinnedManOf(&work, q);
      TFigureLift lifted(&work, q);
      if (!AnyBlackManHasLegalMove(&work)) continue;
      whiteTakingPart.Add(q);
      if (pinned != NO_SQUARE && BlackManHasLegalMove(&work, pinned)) blackTakingPart.Add(pinned);
    }

  bool everyWhite = true, everyBlack = true;
  for (Square sq = 0; sq < 64; ++sq) {
    const FigureCode man = work.m_aBoard[sq];
    if (IsWhite(man) && !whiteTakingPart.Contains(sq)) {
      if (IsOfficer(man)) return MATE_PLAIN;  // an idle officer: not economical
      everyWhite = false;
    } else if (IsBlack(man) && (man & KIND_MASK) != KING && !blackTakingPart.Contains(sq)) {
      everyBlack = false;
    }
  }
  return everyWhite && everyBlack ? MATE_IDEAL : MATE_MODEL;
}
