#include "engine/search/first_move_cuts.h"

#include <cstdlib>
#include <utility>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristic_set.h"
#include "engine/position/attacks.h"
#include "engine/position/flights.h"
#include "engine/position/make_move.h"
#include "engine/position/reach.h"
#include "engine/position/search_context.h"
#include "engine/predicates/root_search_predicates_standin.h"
#include "engine/predicates/search_node_predicates_standin.h"
#include "engine/search/mate_in_one.h"
#include "engine/search/pre_search.h"
#include "problems/problem.h"

namespace {

bool IsPieceKind(FigureCode c) { return (c & KIND_MASK) > 3 && (c & KIND_MASK) != (PAWN | 0x20); }

// On the Black king's edge line: its file when that is a or h, its rank when that is 1 or 8.
bool IsOnKingEdgeLine(const TChessboard* c, Square s) {
  const int kf = c->m_cBlackKingFile, kr = c->m_cBlackKingRank;
  return ((kf == 0 || kf == 7) && FileOf(s) == kf) || ((kr == 0 || kr == 7) && RankOf(s) == kr);
}

Square FirstBlackPawnSquare(const TChessboard* c) {
  for (int sq = 0; sq < 64; ++sq)
    if (IsBlackPawn(c->m_aBoard[sq])) return static_cast<Square>(sq);
  return NO_SQUARE;
}

void ClearHeuristic(TChessboard* c, uint32_t bit) {
  c->Heur &= ~bit;
  c->HeurParams = ComputeHeurParams(c);
}

int QuickerMateLevel(const TChessboard* c) {
  return c->m_pSearchContext ? c->m_pSearchContext->m_State.p.m_nQuickerMateLevel : 0;
}

// Black passing leaves White no mate in one.
bool DoesPassEscapeMateInOne(TChessboard* c) {
  TChessboard* copy = CopyToNextPly(c);
  copy->m_pParent = c->m_pParent;
  if (MakeBlackNullMove(copy) != MOVE_MADE) return false;
  return IsMateInOne(copy) == 0;
}

// The rook part of the sweeping-rook test; true cuts.
bool SweepingRookCuts(TChessboard* c, Square f, Square t, FigureCode captured) {
  const bool probing = QuickerMateLevel(c) != 0;
  if (probing && !IsOnKingEdgeLine(c, f)) return false;
  if (RankOf(f) != 0 && !IsOnKingEdgeLine(c, f) && IsOnKingEdgeLine(c, t)) return false;
  if (c->IsBlackInCheck() || FindPinnedBlackPieceOnRank(c) != NO_SQUARE) return false;
  if (captured == 0 && (RankOf(t) != c->m_cBlackKingRank || IsLastMovedFigureEnPrise(c) || !probing ||
                        !CopyToPlyStackAndTestMateInOne(c))) {
    const Square pawn = FirstBlackPawnSquare(c);
    if (pawn != NO_SQUARE && RankOf(pawn) <= RankOf(t)) return true;
  }
  Square from;
  if (FindLegalBlackMoveToSquare(c, static_cast<int8_t>(FileOf(t)), static_cast<int8_t>(RankOf(t)), &from))
    return true;
  if (Chebyshev(t, c->BlackKingSquare()) == 1 && !IsSquareAttackedByWhite(c, t)) return true;
  if (captured == BLACK_PAWN) {
    const Square pawn = FirstBlackPawnSquare(c);
    if (pawn != NO_SQUARE && RankOf(pawn) <= 1 && DoesPassEscapeMateInOne(c)) return true;
  }
  return false;
}

// The capture part: a safe capture of a Black piece switches the heuristic off.
void SweepingRookCapture(TChessboard* c, Square t, FigureCode captured) {
  const TChessboard* P = c->m_pParent;
  const TChessboard* G = P->m_pParent;
  const uint8_t filterNesting = c->m_pSearchContext ? c->m_pSearchContext->m_State.p.m_nWhiteFilterNesting : 0;
  if (!IsBlack(captured) || !IsPieceKind(captured)) return;
  const bool placeOk =
      RankOf(t) != 0 ||
      (G != nullptr && (P->m_LastMove.To != t || (filterNesting == 0 && P->m_LastMove.PromotionKind() == 0)));
  if (!placeOk || !HasBlackKingFlightSquare(c, c->m_cBlackKingFile, c->m_cBlackKingRank)) return;
  const int distance = Chebyshev(t, c->BlackKingSquare());
  Square from;
  if (!c->IsBlackInCheck() || c->m_cBlackKingChecker == t) {
    if ((distance > 1 || IsSquareAttackedByWhite(c, t)) &&
        !FindLegalBlackMoveToSquare(c, static_cast<int8_t>(FileOf(t)), static_cast<int8_t>(RankOf(t)), &from))
      ClearHeuristic(c, SH_SWEEPINGWHITEROOK);
  } else if (distance != 1 ||
             IsSquareAttackedByWhiteWithSquareEmptied(c, FileOf(t), RankOf(t), c->BlackKingSquare())) {
    ClearHeuristic(c, SH_SWEEPINGWHITEROOK);
  }
}

bool IsOnDiagonalThrough(Square s, Square centre) {
  return s != centre && std::abs(FileOf(s) - FileOf(centre)) == std::abs(RankOf(s) - RankOf(centre));
}

// Promoted and unblocked figures; 0 or the reason of the cut.
uint32_t PromotedFigureCut(TChessboard* c, Square t) {
  TChessboard* P = c->m_pParent;
  const TChessboard* G = P->m_pParent;
  const TSearchState::Plain& s = c->m_pSearchContext->m_State.p;
  if (G == nullptr || !(P->m_LastMove.Promotion & PROMOTION_MARK_HIGH) || !s.m_HeurParams.m_bPromotedMoveStrict)
    return 0;
  if (c->Heur & SH_DONTLETFIGUREUNBLOCK)
    for (int k = 0; k < s.m_nRootBlockedSquares && k < 8; ++k)
      if (c->m_aDLFUSquares[k] != NO_SQUARE && c->m_aDLFUSquares[k] != s.m_aRootBlockedSquares[k])
        return SH_DONTLETFIGUREUNBLOCK;
  if (c->m_shHeurState & HS_PROMOTED_BLACK_MASK) {
    const Square to = P->m_LastMove.To;
    const FigureCode mover = G->m_aBoard[P->m_LastMove.From];
    const uint8_t startQueens = c->m_pProblem ? c->m_pProblem->m_nStartBlackQueens : 0;
    if ((c->Heur & SH_DONTLETPROMOTEDQUEENMOVE) && P->m_aBoard[to] == BLACK_QUEEN && mover != BLACK_PAWN &&
        (startQueens == 0 || IsPromotedBlackFigure(P, to)) && t != to)
      return SH_DONTLETPROMOTEDQUEENMOVE;
    if ((c->Heur & SH_DONTLETPROMOTEDFIGUREMOVE) && mover != BLACK_KING && !IsBlackPawn(mover) &&
        IsPromotedBlackFigure(P, to) && t != to)
      return SH_DONTLETPROMOTEDFIGUREMOVE;
  }
  if ((c->Heur & SH_DONTLOSEANYFIGURES) && IsPieceKind(G->m_aBoard[P->m_LastMove.To]) &&
      G->m_aBoard[P->m_LastMove.To] != 0)
    c->m_shHeurState |= 0x2000;
  return 0;
}

uint32_t FindCutReason(TChessboard* c) {
  const Square f = c->m_LastMove.From, t = c->m_LastMove.To;
  const FigureCode captured = c->m_LastMove.IsPass() ? 0 : c->m_pParent->m_aBoard[t];
  const TSearchState::Plain& s = c->m_pSearchContext->m_State.p;
  if ((c->Heur & SH_SWEEPINGWHITEROOK) && !(c->BlackPieceCount() == 0 && c->WhitePieceCount() >= 1)) {
    if (c->m_aBoard[t] == WHITE_ROOK && RankOf(t) != 0 && SweepingRookCuts(c, f, t, captured))
      return SH_SWEEPINGWHITEROOK;
    SweepingRookCapture(c, t, captured);
  }
  if (CheckBlackKingSurrounded(c)) return SH_ASSERTBLACKKINGSURROUNDED;
  if ((c->Heur & SH_DONTLEAVEMAINDIAGONAL) && (c->Heur & SH_KEEPKINGONTHEEDGE) && s.m_bDontLetKingMove &&
      c->m_aBoard[t] == WHITE_BISHOP && IsOnDiagonalThrough(f, c->BlackKingSquare()) &&
      !IsOnDiagonalThrough(t, c->BlackKingSquare()))
    return SH_DONTLEAVEMAINDIAGONAL;
  return PromotedFigureCut(c, t);
}

}  // namespace

bool CheckFirstMoveHeuristicCuts(TChessboard* child, bool bWriteReason) {
  if (child->m_pParent == nullptr || child->m_pSearchContext == nullptr || !child->HasBlackKing()) return false;
  const uint32_t reason = FindCutReason(child);
  if (reason == 0) return false;
  if (bWriteReason) child->m_pSearchContext->m_State.p.m_iDoubtfulReason = static_cast<int32_t>(reason);
  return true;
}

uint8_t GetZugzwangTrianglesSquares(TChessboard* x, TChessMove moves[2]) {
  if (x->m_nWhiteQueens != 1 || x->m_nBlackRooks == 0 || x->m_pSearchContext == nullptr) {
    ClearHeuristic(x, SH_ZUGZWANGTRIANGLES);
    return 0;
  }
  Square q = x->m_bWhitePieceSquaresValid ? x->m_cWhiteQueenSquare : NO_SQUARE;
  for (int sq = 0; sq < 64 && q == NO_SQUARE; ++sq)
    if (x->m_aBoard[sq] == WHITE_QUEEN) q = static_cast<Square>(sq);
  const Square* T = x->m_pSearchContext->m_State.p.m_ZugzwangRecord.m_aSquares;
  for (int i = 0; i < 2; ++i) moves[i].From = q, moves[i].Promotion = 0;
  if (q != T[3]) {
    moves[0].To = q == T[0] ? T[3] : T[0];
    return 1;
  }
  uint8_t count = 0;
  if (T[2] != NO_SQUARE) moves[count++].To = T[2];
  if (T[1] != NO_SQUARE) moves[count++].To = T[1];
  if (count == 2 && !IsTriangleQueenMoveSound(x, moves[0])) std::swap(moves[0].To, moves[1].To);
  return count;
}

int GetZugzwangTrianglesSquares(TChessboard* position, TMoveList& moves) {
  TChessMove proposed[2];
  const uint8_t count = GetZugzwangTrianglesSquares(position, proposed);
  moves.Clear();
  for (int i = 0; i < count; ++i) moves.Append(proposed[i]);
  return count;
}

bool TestRepliesToLastMove(TChessboard* x) {
  if (x->m_shPliesLeft == 1) return false;
  int men = 0;
  for (FigureCode c : x->m_aBoard) men += c != 0;
  if (men > 7) return false;
  TMoveList moves;
  WhiteCheckEvasionToSquare(x, x->m_LastMove.To, moves);
  for (TChessMove move : moves) {
    TChessboard* next = CopyToNextPly(x);
    if (MakeWhiteMove(next, move) == MOVE_MADE && PlayRegisteredBlackReplies(next, 0) > 0) return true;
  }
  return false;
}

bool IsValidFigureCode(uint8_t c) {
  if (c == 0 || c == BLACK_PAWN_BLOCKED) return true;
  if ((c & (WHITE | BLACK)) == 0) return false;
  const uint8_t kind = static_cast<uint8_t>((c & BLACK) ? c - 0x80 : c - 0x40);
  return kind == KING || kind == PAWN || kind == BISHOP || kind == ROOK || kind == QUEEN || kind == KNIGHT;
}
