#include "engine/search/pre_search.h"

#include <algorithm>
#include <cstdlib>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/attacks.h"
#include "engine/position/black_king_lift.h"
#include "engine/position/flights.h"
#include "engine/position/reach.h"
#include "engine/position/search_context.h"
#include "engine/predicates/flight_predicates_standin.h"
#include "engine/predicates/position_helpers_standin.h"
#include "problems/problem.h"

namespace {

struct TFlightList {
  Square m_aSquares[8];
  uint8_t m_nCount = 0;
};

bool IsEdge(Square s) { return FileOf(s) == 0 || FileOf(s) == 7 || RankOf(s) == 0 || RankOf(s) == 7; }
bool IsInner(Square s) { return !IsEdge(s); }
int Sign(int v) { return (v > 0) - (v < 0); }

// Calls visit(file, rank) for the king's neighbours in scan order; stops when it returns true.
template <typename Visit>
bool ForEachNeighbour(int kf, int kr, Visit visit) {
  for (int df = -1; df <= 1; ++df)
    for (int dr = -1; dr <= 1; ++dr)
      if ((df || dr) && IsOnBoard(kf + df, kr + dr) && visit(kf + df, kr + dr)) return true;
  return false;
}

bool HoldsBlackMan(const TChessboard* p, int f, int r) { return IsBlack(p->m_aBoard[MakeSquare(f, r)]); }

void CollectFlightsExt(const TChessboard* p, TFlightList& flights) {
  flights.m_nCount = 0;
  ForEachNeighbour(p->m_cBlackKingFile, p->m_cBlackKingRank, [&](int f, int r) {
    if (!HoldsBlackMan(p, f, r) && !IsSquareAttackedByWhiteExt(p, f, r))
      flights.m_aSquares[flights.m_nCount++] = MakeSquare(f, r);
    return false;
  });
}

uint8_t CountEdgeSquares(const TFlightList& flights, int upTo) {
  uint8_t e = 0;
  for (int i = 0; i < upTo && i < flights.m_nCount; ++i) e += IsEdge(flights.m_aSquares[i]);
  return e;
}

struct TMaterial {
  int wQ, heavy, minor, whitePieces, blackPieces;
  explicit TMaterial(const TChessboard* p)
      : wQ(p->m_nWhiteQueens),
        heavy(p->m_nWhiteQueens + p->m_nWhiteRooks),
        minor(p->m_nWhiteBishops + p->m_nWhiteKnights),
        whitePieces(p->WhitePieceCount()),
        blackPieces(p->BlackPieceCount()) {}
};

// In the flight count, four flights against a bound of three (king lifted).
bool FourFlightsCountAsThree(TChessboard* p, const TFlightList& flights, const TMaterial& m) {
  if (m.wQ >= 1 && HasCornerFlightPattern(flights.m_aSquares, 4)) return true;
  int perFile[8] = {}, perRank[8] = {};
  for (int i = 0; i < 4; ++i) ++perFile[FileOf(flights.m_aSquares[i])], ++perRank[RankOf(flights.m_aSquares[i])];
  const int kf = p->m_cBlackKingFile, kr = p->m_cBlackKingRank;
  int d = 0;
  bool fileStep = false, found = false;
  for (int f = 0; f < 8 && !found; ++f)
    if (perFile[f] == 3) d = Sign(f - kf), fileStep = true, found = true;
  for (int r = 0; r < 8 && !found; ++r)
    if (perRank[r] == 3) d = 8 * Sign(r - kr), found = true;
  if (found && d != 0) {
    const Square middle = static_cast<Square>(p->BlackKingSquare() + d);
    bool anyInner = false;
    for (int i = 0; i < 4; ++i) anyInner |= IsInner(flights.m_aSquares[i]);
    if (IsEdge(middle) && !anyInner) return true;
    if (fileStep ? IsWhiteRookOrQueenNearestOnFile(p, kf + 2 * d) : IsWhiteRookOrQueenNearestOnRank(p, kr + 2 * (d / 8)))
      return true;
  }
  return m.wQ >= 1 && m.heavy >= 2 && !CanBlackPieceReachSquareNextToBlackKing(p);
}

// Black men beside the king defended by nobody else and reached by two
// White men are taken off; the flights are collected again; the men go back.
void RecountAfterRemovals(TChessboard* p, TFlightList& flights) {
  Square removed[8];
  FigureCode men[8];
  int removedCount = 0;
  const int kf = p->m_cBlackKingFile, kr = p->m_cBlackKingRank;
  p->m_cBlackKingFile = 15;
  ForEachNeighbour(kf, kr, [&](int f, int r) {
    const Square s = MakeSquare(f, r);
    if (!IsBlack(p->m_aBoard[s]) || IsSquareAttackedByBlack(p, f, r)) return false;
    TReachList reach;
    if (ListWhiteFiguresReachingSquare(p, static_cast<int8_t>(f), static_cast<int8_t>(r), reach) < 2) return false;
    removed[removedCount] = s;
    men[removedCount++] = p->m_aBoard[s];
    p->m_aBoard[s] = 0;
    return false;
  });
  p->m_cBlackKingFile = static_cast<int8_t>(kf);
  CollectFlightsExt(p, flights);
  for (int i = 0; i < removedCount; ++i) p->m_aBoard[removed[i]] = men[i];
}

// The queen test of mode -2 for the queen on q.
bool QueenApproaches(const TChessboard* p, Square q) {
  const int kf = p->m_cBlackKingFile, kr = p->m_cBlackKingRank;
  const int qf = FileOf(q), qr = RankOf(q), dx = qf - kf, dy = qr - kr;
  if (std::max(std::abs(dx), std::abs(dy)) <= 2) return true;
  if (std::abs(dx) <= 1 && IsLineClearBetween(p, q, MakeSquare(qf, kr + Sign(dy)))) return true;
  if (std::abs(dy) <= 1 && IsLineClearBetween(p, q, MakeSquare(kf + Sign(dx), qr))) return true;
  if (std::abs(std::abs(dx) - std::abs(dy)) <= 2) {
    int f = qf - Sign(dx), r = qr - Sign(dy);
    for (; IsOnBoard(f, r); f -= Sign(dx), r -= Sign(dy)) {
      if (std::max(std::abs(f - kf), std::abs(r - kr)) <= 1) return true;
      if (p->m_aBoard[MakeSquare(f, r)] != 0) return false;
    }
  }
  return false;
}

bool AnyQueenApproaches(const TChessboard* p, const TMaterial& m) {
  if (p->m_bWhitePieceSquaresValid) return m.wQ > 0 && QueenApproaches(p, p->m_cWhiteQueenSquare);
  for (int sq = 0; sq < 64; ++sq)
    if (p->m_aBoard[sq] == WHITE_QUEEN && QueenApproaches(p, static_cast<Square>(sq))) return true;
  return false;
}

// Every flight's own escape squares are covered by White's resources.
bool ResourcesCoverFlights(TChessboard* p, const TFlightList& flights, int visit, uint8_t n, bool edgeHalf,
                           const TMaterial& m) {
  for (int i = 0; i < visit && i < flights.m_nCount; ++i) {
    const Square f = flights.m_aSquares[i];
    const int r = edgeHalf ? RateBlackKingEscapeSquaresAround(p, FileOf(f), RankOf(f))
                           : CountBlackKingFlightSquaresAround(p, FileOf(f), RankOf(f));
    if (r <= n) continue;
    if (r == n + 1) {
      if (m.wQ >= 1 && IsWhiteQueenAmongReachersOfNeighbour(p, FileOf(f), RankOf(f))) continue;
      if (IsEdge(f) && m.heavy >= 1 && m.whitePieces >= 3 && m.blackPieces == 0) continue;
      if (m.heavy >= 2 && CanWhiteHeavyPieceBoxBlackKing(p) && CountBlackKingFlightsAtDistanceTwo(p) <= 5) continue;
    }
    if (m.heavy >= 3 && m.minor >= 3 && CountFreeSquaresTwoStepsFromBlackKing(p) < 3) continue;
    return false;
  }
  return true;
}

// Both effective counts; edgeHalf selects the halving of edge flights.
uint8_t CountEffectiveFlights(TChessboard* p, uint8_t n, int8_t mode, bool edgeHalf) {
  if (!p->HasBlackKing()) return 0;
  const TMaterial m(p);
  TFlightList flights;
  int k;
  {
    TBlackKingLift lift(p);
    CollectFlightsExt(p, flights);
    k = flights.m_nCount - (edgeHalf ? CountEdgeSquares(flights, 8) / 2 : 0);
    if (k <= n) return static_cast<uint8_t>(k);
    if (k == 4 && n == 3 && m.heavy >= 1 && FourFlightsCountAsThree(p, flights, m)) return 3;
    RecountAfterRemovals(p, flights);
    k = flights.m_nCount - (edgeHalf ? flights.m_nCount / 2 : 0);
  }
  if (k <= n || mode == 0) return static_cast<uint8_t>(k);
  if (mode == -2) {
    const int d = k - n;
    const bool weak = m.whitePieces <= 2 && m.heavy <= 1;
    if (d == 1 && weak) return static_cast<uint8_t>(k);
    if (d == 2) {
      if (weak) return static_cast<uint8_t>(k);
      TSquareList defenders;
      if (CollectBlackPieceDefendersOfKingZone(p, &defenders) >= 1) return static_cast<uint8_t>(k);
      if (!AnyQueenApproaches(p, m)) return static_cast<uint8_t>(k);
    } else if (d != 1) {
      return static_cast<uint8_t>(k);
    }
  }
  return ResourcesCoverFlights(p, flights, edgeHalf ? k : flights.m_nCount, n, edgeHalf, m) ? 0
                                                                                            : static_cast<uint8_t>(k);
}

bool MoreFlightsThan(TChessboard* p, uint8_t n, bool edgeOnce) {
  if (!p->HasBlackKing()) return false;
  TBlackKingLift lift(p);
  int count = 0;
  bool edgeCounted = false;
  return ForEachNeighbour(p->m_cBlackKingFile, p->m_cBlackKingRank, [&](int f, int r) {
    if (HoldsBlackMan(p, f, r) || IsSquareAttackedByWhite(p, f, r)) return false;
    if (edgeOnce && IsEdge(MakeSquare(f, r))) {
      if (edgeCounted) return false;
      edgeCounted = true;
    }
    return ++count > n;
  });
}

}  // namespace

bool HasBlackKingMoreFlightsThan(TChessboard* p, uint8_t n) { return MoreFlightsThan(p, n, false); }
bool HasBlackKingMoreFlightsThanEdgeOnce(TChessboard* p, uint8_t n) { return MoreFlightsThan(p, n, true); }

uint8_t CountEffectiveBlackKingFlights(TChessboard* p, uint8_t n, int8_t mode) {
  return CountEffectiveFlights(p, n, mode, false);
}
uint8_t CountEffectiveBlackKingFlightsEdgeHalf(TChessboard* p, uint8_t n, int8_t mode) {
  return CountEffectiveFlights(p, n, mode, true);
}

bool HasBlackKingCentralFlight(TChessboard* p) {
  if (!p->HasBlackKing()) return false;
  return ForEachNeighbour(p->m_cBlackKingFile, p->m_cBlackKingRank, [&](int f, int r) {
    if (f < 2 || f > 5 || r < 2 || r > 5) return false;
    TBlackKingLift lift(p);
    return !IsSquareAttackedByWhiteScan(p, f, r);
  });
}

bool CanWhiteTakeFigureBesideBlackKing(TChessboard* p) {
  if (!p->HasBlackKing()) return false;
  return ForEachNeighbour(p->m_cBlackKingFile, p->m_cBlackKingRank, [&](int f, int r) {
    const Square s = MakeSquare(f, r);
    if (p->m_aBoard[s] < 0x82 || IsSquareAttackedByBlackExceptKing(p, f, r)) return false;
    if (p->HasWhiteKing() && Chebyshev(s, p->WhiteKingSquare()) == 1) {
      Square taker;
      return FindWhiteFigureCapturingOnSquare(p, static_cast<int8_t>(f), static_cast<int8_t>(r), &taker) != 0;
    }
    TReachList reach;
    if (ListWhiteFiguresReachingSquare(p, static_cast<int8_t>(f), static_cast<int8_t>(r), reach) < 2) return false;
    for (int i = 0; i < reach.m_nCount; ++i)
      if (reach[i] < 0x40) return true;
    return false;
  });
}

bool IsPromotedBlackFigure(TChessboard* p, Square s) {
  if (p->IsLineRoot()) {
    if (p->m_pParent == nullptr) return false;
    if (p->m_pProblem == nullptr || !p->m_pProblem->m_bSolvingFromCurrentPosition) return false;
  }
  Square t = s;
  const TChessboard* q = nullptr;  // the position before the pawn's move
  if (p->m_LastMove.To == t) {
    t = p->m_LastMove.From;
    if (p->m_pParent && p->m_pParent->m_aBoard[t] == BLACK_PAWN) q = p->m_pParent;
  }
  for (const TChessboard* x = p->m_pParent; q == nullptr;) {
    const TChessboard* y = x ? x->m_pParent : nullptr;
    if (x == nullptr || y == nullptr) return false;
    if (y->m_LastMove.To == t) {
      t = y->m_LastMove.From;
      if (y->m_pParent && y->m_pParent->m_aBoard[t] == BLACK_PAWN) {
        q = y->m_pParent;
        break;
      }
    }
    x = y->m_pParent;
  }
  const TChessboard* r = q->m_pParent;
  if (r == nullptr) return true;
  if ((r->m_aBoard[q->m_LastMove.To] & 0x0C) != 0x0C) return true;
  const TChessboard* before = r->m_pParent;
  if (before == nullptr) return true;
  if (r->m_LastMove.IsPass() || before->m_aBoard[r->m_LastMove.To] == 0) return false;
  return true;
}

namespace {

FigureCode CapturedBy(const TChessboard* child) {
  const TChessboard* parent = child->m_pParent;
  if (parent == nullptr || child->m_LastMove.IsPass()) return 0;
  return parent->m_aBoard[child->m_LastMove.To];
}

bool IsCapturedPiece(FigureCode c) {
  const int kind = c & KIND_MASK;
  return IsBlack(c) && (kind == BISHOP || kind == ROOK || kind == QUEEN || kind == KNIGHT);
}

bool IsQueenCode(FigureCode c) { return c != 0 && (c & 0x0C) == 0x0C && (c & 0x10) == 0; }

// White just took a queen, or took one the move before while its king was in check.
bool IsQueenCaptureExempt(const TChessboard* c, const TMaterial& m) {
  if (m.wQ < 1 || c->m_nBlackQueens != 0) return false;
  if (IsQueenCode(CapturedBy(c)) && IsBlack(CapturedBy(c))) return true;
  const TChessboard* P = c->m_pParent;
  const TChessboard* G = P ? P->m_pParent : nullptr;
  return P && G && P->IsWhiteInCheck() && G->m_pParent && IsQueenCode(CapturedBy(G));
}

bool IsPathEmpty(const TChessboard* p, Square a, Square b) { return a == b || IsLineClearBetween(p, a, b); }

// A White rook can give a check the Black king cannot meet by capture.
bool OffersSafeRookCheck(const TChessboard* c, Square rook) {
  const Square king = c->BlackKingSquare();
  const Square corners[2] = {MakeSquare(FileOf(rook), RankOf(king)), MakeSquare(FileOf(king), RankOf(rook))};
  for (Square x : corners) {
    if (x == rook || IsWhite(c->m_aBoard[x])) continue;
    if (IsPathEmpty(c, rook, x) && IsPathEmpty(c, x, king) && !IsSquareAttackedByBlack(c, FileOf(x), RankOf(x)))
      return true;
  }
  return false;
}

bool AnyRookOffersSafeCheck(const TChessboard* c) {
  if (c->m_bWhitePieceSquaresValid) {
    for (int i = 0; i < 2 && i < c->m_nWhiteRooks; ++i)
      if (OffersSafeRookCheck(c, c->m_aWhiteRookSquares[i])) return true;
    return false;
  }
  for (int sq = 0; sq < 64; ++sq)
    if (c->m_aBoard[sq] == WHITE_ROOK && OffersSafeRookCheck(c, static_cast<Square>(sq))) return true;
  return false;
}

bool IsConditionU(const TChessboard* c) {
  if (c->m_nWhiteQueens >= 2 || (c->m_shHeurFlags & HF_BLACK_KING_ALONE)) return true;
  if (c->m_nWhiteRooks < 1 || c->BlackKingEdgeDistance() != 0) return false;
  if (c->m_nWhiteQueens == 1) return true;
  for (int sq = 48; sq < 64; ++sq)
    if (c->m_aBoard[sq] == WHITE_PAWN) return true;
  return false;
}

uint8_t BaseBound(const TChessboard* c, const TMaterial& m) {
  const bool u = IsConditionU(c);
  const bool many = u && m.wQ >= 3 && m.whitePieces < 5;
  if (c->IsBlackInCheck()) return static_cast<uint8_t>(3 + u + many);
  const int start = ((c->Heur & SH_SAVEQUEENROOK) && m.whitePieces == 1) ? 3 : 2;
  return static_cast<uint8_t>(start + u + many);
}

bool CutWithoutCheck(TChessboard* c, uint8_t n, const TMaterial& m) {
  if (m.blackPieces == 0 && m.whitePieces >= 3) ++n;
  if (IsBlackPawn(CapturedBy(c))) ++n;
  const int h = (c->m_nWhiteRooks >= 1 ? 1 : 0) + m.wQ;
  const int8_t mode = h >= 2 ? 1 : (h == 1 ? (HasWhitePawnOnSecondRankBreakthrough(c) ? 1 : 0) : 0);
  const uint8_t k = CountEffectiveBlackKingFlights(c, n, mode);
  if (k <= n || IsQueenCaptureExempt(c, m)) return false;
  if (n <= 2 && k == n + 1 && c->m_nWhiteRooks >= 1 && c->BlackKingEdgeDistance() == 1 && AnyRookOffersSafeCheck(c) &&
      !HasBlackKingCentralFlight(c))
    return false;
  TChessboard* P = c->m_pParent;
  if (P != nullptr && P->HasBlackKing()) {
    uint8_t before;
    {
      TBlackKingLift lift(P);
      before = CountBlackKingFlightSquares(P);
    }
    if (k < before) return false;
  }
  return m.wQ == 0 || c->BlackKingEdgeDistance() >= 2 || !CanWhiteTakeFigureBesideBlackKing(c) ||
         CountEffectiveBlackKingFlightsEdgeHalf(c, n, mode) > n;
}

bool CutInSingleCheck(TChessboard* c, uint8_t n, const TMaterial& m) {
  if (CountEffectiveBlackKingFlights(c, n, -2) <= n || IsQueenCaptureExempt(c, m)) return false;
  const Square checker = c->m_cBlackKingChecker;
  const TChessboard* G = c->m_pParent ? c->m_pParent->m_pParent : nullptr;
  if (checker == c->m_LastMove.To && c->m_aBoard[checker] == WHITE_QUEEN && RankOf(c->m_LastMove.From) == 7 && G &&
      G->m_LastMove.PromotionKind() == QUEEN)
    return false;
  if (checker >= 64 || c->m_aBoard[checker] != WHITE_QUEEN) return true;
  return m.whitePieces + (c->BlackKingEdgeDistance() == 0 ? 1 : 0) < 4;
}

}  // namespace

bool CheckBlackKingSurrounded(TChessboard* c) {
  if (!(c->Heur & SH_ASSERTBLACKKINGSURROUNDED) || !c->HasBlackKing()) return false;
  const TSearchContext* context = c->m_pSearchContext;
  if ((c->Heur & SH_FINDFORCEDMATE) && context && context->m_State.p.m_bRunFFMCycleTwice) return false;
  if (context && context->m_State.p.m_HeurParams.m_bAssertSurroundedStrict)
    return HasBlackKingMoreFlightsThanEdgeOnce(c, 2);
  if (c->m_cBlackKingChecker == MULTIPLE_CHECKERS) return false;
  const TMaterial m(c);
  uint8_t n = BaseBound(c, m);
  if (c->m_LastMove.PromotionKind() == QUEEN) ++n;
  if (IsCapturedPiece(CapturedBy(c))) ++n;
  if (c->m_shHeurFlags & HF_FILTER_MARK) {
    if (m.heavy == 0) return HasBlackKingMoreFlightsThan(c, n);
    const bool kingsNear = c->HasWhiteKing() && Chebyshev(c->WhiteKingSquare(), c->BlackKingSquare()) <= 3;
    if (m.whitePieces + (kingsNear ? 1 : 0) >= 3) return HasBlackKingMoreFlightsThanEdgeOnce(c, n);
    return HasBlackKingMoreFlightsThan(c, n);
  }
  return c->IsBlackInCheck() ? CutInSingleCheck(c, n, m) : CutWithoutCheck(c, n, m);
}
