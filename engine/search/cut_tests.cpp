#include "engine/search/cut_tests.h"

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/attacks.h"
#include "engine/position/flights.h"
#include "engine/position/reach.h"
#include "engine/position/search_context.h"
#include "engine/predicates/search_node_predicates_standin.h"
#include "engine/search/mate_in_one.h"
#include "problems/problem.h"

namespace {

constexpr uint32_t kCutBits = SH_SWEEPINGWHITEROOK | SH_KEEPKINGONTHEEDGE | SH_DONTLEAVEMAINDIAGONAL |
                              SH_DONTLETFIGUREUNBLOCK | SH_DONTLETPROMOTEDQUEENMOVE | SH_ASSERTBLACKKINGSURROUNDED |
                              SH_DONTLETPROMOTEDFIGUREMOVE;

TSearchState::Plain& Ctx(const TChessboard* p) { return p->m_pSearchContext->m_State.p; }

bool IsEdgeLine(Square a, Square bk) {
  if (FileOf(a) == FileOf(bk)) return FileOf(a) == 0 || FileOf(a) == 7;
  if (RankOf(a) == RankOf(bk)) return RankOf(a) == 0 || RankOf(a) == 7;
  return false;
}

FigureCode CapturedKind(const TChessboard* child) {
  const TChessMove& m = child->m_LastMove;
  if (m.From == m.To || child->m_pParent == nullptr) return 0;
  return child->m_pParent->m_aBoard[m.To] & KIND_MASK;
}

Square LowestBlackPawn(const TChessboard* p) {
  for (int s = 0; s < 64; ++s)
    if (IsBlackPawn(p->m_aBoard[s])) return static_cast<Square>(s);
  return NO_SQUARE;
}

bool CanBlackTakeOn(TChessboard* child, Square t) {
  Square taker = NO_SQUARE;
  if (FindLegalBlackMoveToSquare(child, static_cast<int8_t>(FileOf(t)), static_cast<int8_t>(RankOf(t)), &taker))
    return true;
  return Chebyshev(child->BlackKingSquare(), t) == 1 && !IsSquareAttackedByWhite(child, t);
}

// The capturing man on t cannot be taken back.
bool CannotBeRetaken(TChessboard* child, Square t) {
  const Square bk = child->BlackKingSquare();
  if (!child->IsBlackInCheck() || child->m_cBlackKingChecker == t) {
    if (Chebyshev(bk, t) == 1 && !IsSquareAttackedByWhite(child, t)) return false;
    Square taker = NO_SQUARE;
    return FindLegalBlackMoveToSquare(child, static_cast<int8_t>(FileOf(t)), static_cast<int8_t>(RankOf(t)), &taker) == 0;
  }
  return Chebyshev(bk, t) != 1 || IsSquareAttackedByWhiteWithSquareEmptied(child, FileOf(t), RankOf(t), bk);
}

// The sweeping-rook test (SH_SWEEPINGWHITEROOK).
bool SweepingRookCut(TChessboard* child) {
  if (!(child->BlackPieceCount() > 0 || child->WhitePieceCount() == 0)) return false;
  const TChessMove& m = child->m_LastMove;
  const Square bk = child->BlackKingSquare();
  const bool probe = Ctx(child).m_nQuickerMateLevel != 0;
  const FigureCode captured = CapturedKind(child);
  if ((child->m_aBoard[m.To] & KIND_MASK) == ROOK && RankOf(m.To) >= 1 && m.From != m.To) {
    bool applies = !child->IsBlackInCheck() && FindPinnedBlackPieceOnRank(child) == NO_SQUARE;
    if (probe && !(IsEdgeLine(m.From, bk))) applies = false;
    if (RankOf(m.From) != 0 && !(IsEdgeLine(m.From, bk) || !IsEdgeLine(m.To, bk))) applies = false;
    if (applies) {
      const Square lowest = LowestBlackPawn(child);
      if (captured == 0 && lowest != NO_SQUARE && RankOf(lowest) <= RankOf(m.To) &&
          (RankOf(m.To) != RankOf(bk) || IsLastMovedFigureEnPrise(child) || !probe ||
           !CopyToPlyStackAndTestMateInOne(child)))
        return true;
      if (CanBlackTakeOn(child, m.To)) return true;
      if (captured == PAWN && lowest != NO_SQUARE && RankOf(lowest) <= 1) {
        TChessboard* copy = CopyToNextPly(child);
        if (MakeBlackNullMove(copy) && !IsMateInOne(copy)) return true;
      }
    }
  }
  if (captured >= BISHOP) {
    const TChessboard* parent = child->m_pParent;
    const TChessMove black = parent->m_LastMove;
    const bool filterProbe = Ctx(child).m_nWhiteFilterNesting != 0;
    const bool ok = RankOf(m.To) != 0 ||
                    (parent->m_pParent != nullptr && black.To != m.To) ||
                    (!filterProbe && black.PromotionKind() == 0);
    if (ok && HasBlackKingFlightSquare(child, child->m_cBlackKingFile, child->m_cBlackKingRank) &&
        CannotBeRetaken(child, m.To))
      child->Heur &= ~SH_SWEEPINGWHITEROOK;
  }
  return false;
}

int EstimateRise(const TChessboard* c) {
  const bool rookOnEdge = c->m_nWhiteRooks > 0 && c->BlackKingEdgeDistance() == 0;
  bool queenOrHighPawn = c->m_nWhiteQueens > 0;
  for (int s = 48; s < 64 && !queenOrHighPawn; ++s) queenOrHighPawn = c->m_aBoard[s] == WHITE_PAWN;
  const bool thirdCase = rookOnEdge && queenOrHighPawn;
  if (thirdCase && c->m_nWhiteQueens >= 3 && c->WhitePieceCount() < 5) return 2;
  if (c->m_nWhiteQueens >= 2 || (c->m_shHeurFlags & HF_BLACK_KING_ALONE) || thirdCase) return 1;
  return 0;
}

bool QueenCondition(const TChessboard* c) {
  if (c->m_nWhiteQueens == 0 || c->m_nBlackQueens > 0) return true;
  if (CapturedKind(c) == QUEEN) return false;
  const TChessboard* p = c->m_pParent;
  if (!p->IsWhiteInCheck()) return true;
  const TChessboard* pp = p->m_pParent;
  if (pp == nullptr || pp->m_pParent == nullptr) return true;
  return (pp->m_pParent->m_aBoard[pp->m_LastMove.To] & KIND_MASK) != QUEEN;
}

bool FlightTests(TChessboard* c, int estimate) {
  const int kingsClose = Chebyshev(c->WhiteKingSquare(), c->BlackKingSquare()) <= 3 ? 1 : 0;
  if ((c->m_nWhiteRooks + c->m_nWhiteQueens) > 0 && c->WhitePieceCount() + kingsClose >= 3)
    return HasBlackKingMoreFlightsThanEdgeOnce(c, estimate);
  return HasBlackKingMoreFlightsThan(c, estimate);
}

// The surrounded-king test (SH_ASSERTBLACKKINGSURROUNDED).
bool AssertSurroundedCut(TChessboard* c) {
  auto& ctx = Ctx(c);
  if (ctx.m_HeurParams.m_bAssertSurroundedStrict && HasBlackKingMoreFlightsThanEdgeOnce(c, 2)) return true;
  if (c->m_cBlackKingChecker == MULTIPLE_CHECKERS) return false;
  const bool inCheck = c->IsBlackInCheck();
  const bool bit2 = (c->m_shHeurFlags & HF_FILTER_MARK) != 0;
  int e = inCheck ? 3 : ((c->Heur & SH_SAVEQUEENROOK) && c->WhitePieceCount() == 1 ? 3 : 2);
  e += EstimateRise(c);
  if (c->m_LastMove.PromotionKind() == QUEEN) ++e;
  const FigureCode captured = CapturedKind(c);
  if (captured >= BISHOP) ++e;
  if (bit2) return FlightTests(c, e);
  if (inCheck) {
    const uint8_t m = GetMinMovesToMate(c, static_cast<uint8_t>(e), 254);
    if (!(e < m && QueenCondition(c))) return false;
    const Square checker = c->m_cBlackKingChecker;
    if (c->m_aBoard[checker] == WHITE_QUEEN &&
        c->WhitePieceCount() + (c->BlackKingEdgeDistance() == 0 ? 1 : 0) >= 4)
      return false;
    return true;
  }
  if (c->BlackPieceCount() == 0 && c->WhitePieceCount() >= 3) e += 1 + (captured == PAWN ? 1 : 0);
  const int heavy = (c->m_nWhiteRooks > 0 ? 1 : 0) + c->m_nWhiteQueens;
  const uint8_t flag = heavy >= 2 || (heavy == 1 && HasWhitePawnOnSecondRankBreakthrough(c)) ? 1 : 0;
  const uint8_t m = GetMinMovesToMate(c, static_cast<uint8_t>(e), flag);
  if (!(e < m && QueenCondition(c))) return false;
  const uint8_t flights = CountBlackKingFlightSquares(c->m_pParent);
  if (m < flights) return false;
  if (c->m_nWhiteQueens > 0 && c->BlackKingEdgeDistance() < 2 && CanWhiteTakeFigureBesideBlackKing(c) &&
      GetMinMovesToMateWhenNoCapture(c, static_cast<uint8_t>(e), flag) <= e)
    return false;
  return true;
}

bool IsOnDiagonalOf(Square s, Square k) {
  const int df = FileOf(s) - FileOf(k), dr = RankOf(s) - RankOf(k);
  return df != 0 && (df == dr || df == -dr);
}

// The tests after a Black reply marked by the cut evaluation.
bool MarkedReplyCut(TChessboard* c, uint32_t* reason) {
  TChessboard* p = c->m_pParent;
  const TChessMove black = p->m_LastMove;
  if (!(black.Promotion & PROMOTION_MARK_HIGH)) return false;
  auto& ctx = Ctx(c);
  if (ctx.m_bDLFUActive) {
    if (c->Heur & SH_DONTLETFIGUREUNBLOCK)
      for (int i = 0; i < ctx.m_HeurParams.m_nDLFU && i < 8; ++i)
        if (c->m_aDLFUSquares[i] != 0xFF && c->m_aDLFUSquares[i] != ctx.m_HeurParams.m_sqDLFU[i]) {
          *reason = SH_DONTLETFIGUREUNBLOCK;
          return true;
        }
    if (c->m_shHeurState & HS_PROMOTED_BLACK_MASK) {
      const FigureCode mover = p->m_aBoard[black.To];
      const bool moverWasPawn = black.PromotionKind() != 0;
      const uint8_t startQueens = c->m_pProblem ? c->m_pProblem->m_nStartBlackQueens : 0;
      if ((c->Heur & SH_DONTLETPROMOTEDQUEENMOVE) && mover == BLACK_QUEEN && !moverWasPawn &&
          (startQueens == 0 || GetBlackPawnArrivalMove(p)) && c->m_LastMove.To != black.To) {
        *reason = SH_DONTLETPROMOTEDQUEENMOVE;
        return true;
      }
      const FigureCode kind = mover & KIND_MASK;
      if ((c->Heur & SH_DONTLETPROMOTEDFIGUREMOVE) && kind != KING && kind != PAWN && kind != 0 &&
          GetBlackPawnArrivalMove(p, black.To) && c->m_LastMove.To != black.To) {
        *reason = SH_DONTLETPROMOTEDFIGUREMOVE;
        return true;
      }
    }
  }
  if ((c->Heur & SH_DONTLOSEANYFIGURES) && p->m_pParent != nullptr &&
      (p->m_pParent->m_aBoard[black.To] & KIND_MASK) >= BISHOP && IsWhite(p->m_pParent->m_aBoard[black.To]))
    c->m_shHeurState |= 0x2000;
  return false;
}

}  // namespace

bool HasCutTestHeuristics(uint32_t heur) { return (heur & kCutBits) != 0; }

TCutAnswer IsCutAfterWhiteMove(TChessboard* child) {
  TCutAnswer answer;
  if (child->m_pParent == nullptr) return answer;
  auto& ctx = Ctx(child);
  if ((child->Heur & SH_SWEEPINGWHITEROOK) && SweepingRookCut(child)) return {true, SH_SWEEPINGWHITEROOK};
  if ((child->Heur & SH_ASSERTBLACKKINGSURROUNDED) &&
      !((child->Heur & SH_FINDFORCEDMATE) && ctx.m_bForcedMateHeuristicOn) && AssertSurroundedCut(child))
    return {true, SH_ASSERTBLACKKINGSURROUNDED};
  if ((child->Heur & (SH_KEEPKINGONTHEEDGE | SH_DONTLEAVEMAINDIAGONAL)) ==
          (SH_KEEPKINGONTHEEDGE | SH_DONTLEAVEMAINDIAGONAL) &&
      ctx.m_bStrictEdge) {
    const TChessMove& m = child->m_LastMove;
    const Square bk = child->BlackKingSquare();
    if (child->m_aBoard[m.To] == WHITE_BISHOP && IsOnDiagonalOf(m.From, bk) && !IsOnDiagonalOf(m.To, bk))
      return {true, SH_DONTLEAVEMAINDIAGONAL};
  }
  uint32_t reason = 0;
  if (child->m_pParent->m_pParent != nullptr && MarkedReplyCut(child, &reason)) return {true, reason};
  return answer;
}
