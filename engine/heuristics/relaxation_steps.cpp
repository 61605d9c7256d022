// Steps 2-22 of the relaxation: without SH_FINDFORCEDMATE one call clears or
// weakens one SH_ bit or parameter, in a fixed order.
#include <algorithm>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristic_set.h"
#include "engine/heuristics/relaxation.h"
#include "engine/heuristics/relaxation_internal.h"
#include "engine/heuristics/relaxation_services_standin.h"
#include "engine/heuristics/relaxation_tests.h"
#include "engine/position/flights.h"
#include "engine/position/reach.h"
#include "engine/position/search_context.h"
#include "engine/predicates/position_helpers_standin.h"
#include "engine/predicates/sea_snake_predicates_standin.h"
#include "engine/search/relaxation_search.h"
#include "problems/problem.h"

namespace {

constexpr uint8_t kNotThisStep = 0xFE;  // the step does not apply: go on

bool Has(const TChessboard* p, uint32_t bit) { return (p->Heur & bit) != 0; }

uint8_t ClearAndResult(TChessboard* p, uint32_t bit) {
  p->Heur &= ~bit;
  return RelaxResult(p);
}

uint8_t ReplaceAndStep(TChessboard* p, uint32_t dropped, uint32_t added) {
  p->Heur = (p->Heur & ~dropped) | added;
  RecomputeHeurParams(p);
  return RELAX_STEP;
}

Square FirstWhiteQueenSquare(const TChessboard* p) {
  for (Square sq = 0; sq < 64; ++sq)
    if (p->m_aBoard[sq] == WHITE_QUEEN) return sq;
  return NO_SQUARE;
}

// Sub-step R: drop the released DLFU squares, or DLFU itself when none remain.
void ReleaseDLFUStep(TChessboard* p, THeuristicParams& x) {
  if (ReleaseDLFUSquares(p)) return;
  p->Heur &= ~SH_DONTLETFIGUREUNBLOCK;
  x.m_bCanApplyDLFUDynamically = 0;
  x.m_bDLFUArmed = 0;
  if (x.m_bHeurFallback != 0) x.m_bHeurFallbackRequested = 1;
}

bool IsDLFUActiveOrArmed(const TChessboard* p, const THeuristicParams& x) {
  return Has(p, SH_DONTLETFIGUREUNBLOCK) || x.m_bDLFUArmed != 0;
}

// Steps 10 and 13: the key figure goes; with strict edge and DLFU the next
// call alternates DLFU and the key figure.
void DropKeyWhiteFigure(TChessboard* p, THeuristicParams& x) {
  p->Heur &= ~SH_KEYWHITEFIGURE;
  if (Has(p, SH_KEEPKINGONTHEEDGE) && Has(p, SH_DONTLETFIGUREUNBLOCK) && x.m_bEdgeStrict != 0)
    x.m_bKeyFigureDLFUSwap = 1;
}

// (i) of the almost-strict test: a lone queen two steps from an edge king.
bool IsLoneQueenHoldingEdgeKing(TChessboard* p) {
  if (p->WhitePieceCount() != 1 || p->m_nWhiteQueens != 1 || p->BlackPieceCount() < 2) return false;
  if (Chebyshev(p->WhiteKingSquare(), p->BlackKingSquare()) != 2 || p->BlackKingEdgeDistance() != 0) return false;
  return HasBlackKingFlightSquare(p, p->m_cBlackKingFile, p->m_cBlackKingRank) != 0 && !CanBlackKingEscapeTwoSteps(p);
}

// (iv): a black rook next to the king is Black's only mobile man.
bool IsLoneMobileRookAgainstQueen(TChessboard* p) {
  TSquareList mobile;
  if (CollectMobileBlackMen(p, &mobile) != 1 || mobile.m_nCount != 1) return false;
  const Square rook = mobile.m_aSquares[0];
  if (p->m_aBoard[rook] != BLACK_ROOK || Chebyshev(rook, p->BlackKingSquare()) != 1) return false;
  if (p->m_nWhiteQueens != 1 || CountWhiteFollowUps(p, 1, 0) >= 3) return false;
  return FindMateHelperForRelaxation(p, FirstWhiteQueenSquare(p), 0);
}

bool AlmostStrictTestHolds(TChessboard* p) {
  if (IsLoneQueenHoldingEdgeKing(p)) return true;
  const int around = CountSquaresAroundBlackKing(p), men = CountBlackMenAroundBlackKing(p);
  if (men == around - 1) return false;
  if (p->m_nWhiteQueens != 0 && CountWhiteFiguresGuardingBlackKingZone(p, 0) > 1 &&
      CountQueenFollowUps(p, FirstWhiteQueenSquare(p), 0) > 1)
    return true;
  if (p->BlackPieceCount() + p->WhitePieceCount() < 4 && men == around - 2) return true;
  return IsLoneMobileRookAgainstQueen(p);
}

// Strict SH_KEEPKINGONTHEEDGE is weakened.
uint8_t RelaxStrictEdge(TChessboard* p, THeuristicParams& x, bool bDLFUResumed) {
  if (Has(p, SH_DONTLETFIGUREUNBLOCK) && !bDLFUResumed && p->WhitePieceCount() == 1 && x.m_nDLFU >= 3) {
    p->Heur &= ~SH_DONTLETFIGUREUNBLOCK;
    x.m_bDLFUSuspended = 1;
    RecomputeHeurParams(p);
    return RELAX_STEP;
  }
  if (x.m_bEdgeAlmostStrict == 0 && AlmostStrictTestHolds(p)) {
    x.m_bEdgeAlmostStrict = 1;
    RecomputeHeurParams(p);
    return RELAX_STEP;
  }
  if (p->BlackKingEdgeDistance() != 0) return kNotThisStep;
  x.m_bEdgeStrict = 0;
  if (x.m_nBlackMobileFigures >= 2) {
    const bool heavyPairWithBishop = (p->m_shHeurFlags & 0x2) == 0 && p->m_nWhiteQueens + p->m_nWhiteRooks == 2 &&
                                     p->m_nWhiteBishops != 0 &&
                                     HasBlackKingFlightSquare(p, p->m_cBlackKingFile, p->m_cBlackKingRank) == 0;
    if (heavyPairWithBishop || ShouldAssertSurroundedAfterEdge(p))
      p->Heur = (p->Heur & ~SH_KEEPKINGONTHEEDGE) | SH_ASSERTBLACKKINGSURROUNDED;
  }
  RecomputeHeurParams(p);
  return RELAX_STEP;
}

bool NoWhitePawnPromotesSafely(TChessboard* p) {
  for (Square sq = 0; sq < 64; ++sq)
    if (p->m_aBoard[sq] == WHITE_PAWN && CanWhitePawnPromoteSafely(p, sq)) return false;
  return true;
}

// The exception to dropping SH_DONTLOSEANYFIGURES: it stays while the surrounded-king
// heuristic holds a lone king against light White material.
bool KeepsDontLoseForNow(TChessboard* p) {
  return (p->m_shHeurFlags & 0x400) != 0 && NoWhitePawnPromotesSafely(p) && Has(p, SH_ASSERTBLACKKINGSURROUNDED) &&
         p->m_nWhiteQueens == 0 && p->m_nWhiteRooks == 0 && p->WhitePieceCount() < 4;
}

bool AreAllKingCapturersPawns(TChessboard* p) {
  TReachList capturers;
  ListBlackFiguresCapturingOnSquare(p, p->m_cBlackKingFile, p->m_cBlackKingRank, capturers);
  for (int i = 0; i < capturers.m_nCount; ++i)
    if (!IsBlackPawn(p->m_aBoard[capturers[i] & REACH_SQUARE_MASK])) return false;
  return true;
}

// 21b: the extended edge loses its strictness, then goes.
uint8_t RelaxExtendedEdge(TChessboard* p, THeuristicParams& x) {
  if (x.m_bExtEdgeStrict != 0) {
    x.m_bExtEdgeStrict = 0;
    return RelaxResult(p);
  }
  p->Heur &= ~SH_KEEPKINGWITHINEXTEDGE;
  if (CountLiftedBlackKingFlights(p) <= 1 || IsQueenVersusPawnWallPattern(p)) p->Heur |= SH_ASSERTBLACKKINGSURROUNDED;
  return RelaxResult(p);
}

// The set without SH_KEEPKINGONTHEEDGE.
uint8_t RelaxWithoutEdge(TChessboard* p, THeuristicParams& x) {
  if (IsDLFUActiveOrArmed(p, x)) {
    const bool toExtEdge = Has(p, SH_KEEPKINGWITHINEXTEDGE) && CountBlackPiecesAbleToMove(p) < 1 &&
                           AreAllKingCapturersPawns(p) && !HasDefendedBlackPawnThatCanMove(p);
    if (!toExtEdge) {
      if (DropMinorFiguresFromDLFUList(p)) return RelaxResult(p);
      p->Heur &= ~SH_DONTLETFIGUREUNBLOCK;
      x.m_bCanApplyDLFUDynamically = 0;
      x.m_bDLFUArmed = 0;
      return RelaxResult(p);
    }
  }
  if (Has(p, SH_KEEPKINGWITHINEXTEDGE)) return RelaxExtendedEdge(p, x);
  for (uint32_t bit : {SH_DONTLETBLACKQUEENCHECKTWICE, SH_SKIPWORSTWHITEMOVES, SH_SAVEQUEENROOK, SH_AREKINGSNEAR})
    if (Has(p, bit)) return ClearAndResult(p, bit);
  p->Heur = 0;
  return RelaxResult(p);
}

// 22a: the count of White pawns in the box below and around the black king.
int CountWhitePawnsInKingBox(const TChessboard* p) {
  const int kf = p->m_cBlackKingFile, kr = p->m_cBlackKingRank;
  int lo = std::max(0, kr - 3);
  if (lo == 2) lo = 1;
  int count = 0;
  for (int f = std::max(0, kf - 3); f <= std::min(7, kf + 3); ++f)
    for (int r = lo; r <= std::min(7, kr + 3); ++r)
      if (p->m_aBoard[MakeSquare(f, r)] == WHITE_PAWN) ++count;
  return count;
}

void SetExtendedEdge(TChessboard* p) {
  p->Heur |= SH_KEEPKINGWITHINEXTEDGE;
  CheckExtEdgeInclCorner(p);
}

// 22b: the extended edge as the replacement.
void ChooseExtendedEdge(TChessboard* p) {
  if ((p->m_shHeurFlags & 0x2) == 0) {
    if (ShouldKeepKingWithinExtEdge(p)) SetExtendedEdge(p);
    return;
  }
  const bool noHeavy = p->m_nWhiteQueens == 0 && p->m_nWhiteRooks == 0;
  if (noHeavy && !CanWhitePawnAdvanceSafely(p)) return;
  const bool heavyOnBothSides =
      p->m_nWhiteQueens != 0 && p->m_nWhiteRooks != 0 && p->m_nBlackQueens != 0 && p->m_nBlackRooks != 0;
  if (!heavyOnBothSides) SetExtendedEdge(p);
}

int CountAllMen(const TChessboard* p) {
  int count = 0;
  for (Square sq = 0; sq < 64; ++sq)
    if (p->m_aBoard[sq] != 0) ++count;
  return count;
}

// 22c: the surrounded-king heuristic as the replacement.
uint8_t ChooseAssertSurrounded(TChessboard* p, int d) {
  const int flights = CountLiftedBlackKingFlights(p);
  const int w = p->WhitePieceCount();
  if (!Has(p, SH_KEEPKINGWITHINEXTEDGE) && w >= 2 && flights < 3 && CountAllMen(p) > 4) {
    const bool lightPair = w <= 2 && p->m_nWhiteQueens == 0 && p->m_nWhiteRooks == 0 &&
                           (Chebyshev(p->WhiteKingSquare(), p->BlackKingSquare()) > 2 ||
                            (p->m_nWhiteKnights == 2 && p->m_nWhitePawns == 0));
    if (!lightPair) p->Heur |= SH_ASSERTBLACKKINGSURROUNDED;
  }
  if ((p->m_shHeurFlags & 0x2) != 0 && d < 2 && !Has(p, SH_ASSERTBLACKKINGSURROUNDED)) SetExtendedEdge(p);
  if (!Has(p, SH_KEEPKINGWITHINEXTEDGE) && flights < 2) p->Heur |= SH_ASSERTBLACKKINGSURROUNDED;
  return RelaxResult(p);
}

// SH_KEEPKINGONTHEEDGE goes and a milder heuristic may take its place.
uint8_t ReplaceEdgeHeuristic(TChessboard* p) {
  p->Heur &= ~SH_KEEPKINGONTHEEDGE;
  const int d = std::min(kEdgeDistance[p->m_cBlackKingFile & 7], kEdgeDistance[p->m_cBlackKingRank & 7]);
  if (d == 0 && p->WhitePieceCount() == 0 && !CanWhitePawnAdvanceSafelyTwin(p)) {
    if (CountLiftedBlackKingFlights(p) > 1 || p->m_nWhitePawns == 0) return RelaxResult(p);
    if (CountWhitePawnsInKingBox(p) < 5) return RelaxResult(p);
    p->Heur |= SH_ASSERTBLACKKINGSURROUNDED;
    RecomputeHeurParams(p);
    return RELAX_STEP;
  }
  if (d < 2) ChooseExtendedEdge(p);
  return ChooseAssertSurrounded(p, d);
}

// Steps 2-9.
uint8_t RelaxEarlyBits(TChessboard* p, THeuristicParams& x) {
  for (uint32_t bit : {SH_SWEEPINGWHITEROOK, SH_ZUGZWANG})
    if (Has(p, bit)) return ClearAndResult(p, bit);
  if (Has(p, SH_SEASNAKE)) {
    p->Heur &= ~SH_SEASNAKE;
    RecomputeHeurParams(p);
    if (x.m_bNoSafeModeOnSnakeRelax == 0 && p->m_pProblem != nullptr) p->m_pProblem->m_bSafeMode.store(true);
    return p->Heur != 0 ? RELAX_STEP : RELAX_DONE;
  }
  if (Has(p, SH_ONECOLORPLAYPOSSIBLE)) {
    p->m_cLineState &= ~LS_ONE_COLOUR_MASK;
    return ClearAndResult(p, SH_ONECOLORPLAYPOSSIBLE);
  }
  if (Has(p, SH_KEEPKINGNEARCORNER)) return ClearAndResult(p, SH_KEEPKINGNEARCORNER);
  if (Has(p, SH_KEEPKINGONTHEEDGE) && x.m_bEdgeStrict != 0 && x.m_bEdgeAlmostStrict != 0 &&
      x.m_bEdgeKingHasFlight != 0)
    return ReplaceAndStep(p, SH_KEEPKINGONTHEEDGE, SH_ASSERTBLACKKINGSURROUNDED);
  if (x.m_bDLFUForceEvaluation != 0 && IsDLFUActiveOrArmed(p, x) && static_cast<int8_t>(x.m_nUnmarkedBlackPieces) >= 3) {
    ReleaseDLFUStep(p, x);
    return RelaxResult(p);
  }
  if (Has(p, SH_DONTLEAVEMAINDIAGONAL)) return ClearAndResult(p, SH_DONTLEAVEMAINDIAGONAL);
  return kNotThisStep;
}

// Steps 10-20.
uint8_t RelaxMiddleBits(TChessboard* p, THeuristicParams& x, bool bDLFUResumed) {
  if (Has(p, SH_KEYWHITEFIGURE) && p->WhitePieceCount() >= 2 && IsBlackKingInCorner(p) &&
      CountBlackMenNextToBlackKing(p) != 0) {
    DropKeyWhiteFigure(p, x);
    return RelaxResult(p);
  }
  if (Has(p, SH_KEEPKINGONTHEEDGE) && x.m_bEdgeStrict != 0) {
    const uint8_t result = RelaxStrictEdge(p, x, bDLFUResumed);
    if (result != kNotThisStep) return result;
  }
  if (x.m_bDLFUForceEvaluation != 0 && IsDLFUActiveOrArmed(p, x)) {
    ReleaseDLFUStep(p, x);
    return RelaxResult(p);
  }
  if (Has(p, SH_KEYWHITEFIGURE)) {
    DropKeyWhiteFigure(p, x);
    RecomputeHeurParams(p);
    return RELAX_STEP;
  }
  if (Has(p, SH_DONTLETBLACKQUEENCHECKTWICE) && x.m_bBlackQueenCheckLimited != 0)
    return ClearAndResult(p, SH_DONTLETBLACKQUEENCHECKTWICE);
  if (Has(p, SH_DONTLETPROMOTEDQUEENMOVE) && x.m_bPromotedQueenMateProbe != 0)
    return ClearAndResult(p, SH_DONTLETPROMOTEDQUEENMOVE);
  if (x.m_nDLFU != 0 && x.m_bDLFUEff == 0) {
    x.m_bDLFUEff = 1;
    RecomputeHeurParams(p);
    return RELAX_STEP;
  }
  if (Has(p, SH_SINGLEQUEENMATE)) return ClearAndResult(p, SH_SINGLEQUEENMATE);
  if (Has(p, SH_DONTLOSEANYFIGURES) && !KeepsDontLoseForNow(p)) return ClearAndResult(p, SH_DONTLOSEANYFIGURES);
  if (Has(p, SH_ASSERTBLACKKINGSURROUNDED)) {
    if (x.m_bAssertSurroundedStrict != 0) x.m_bAssertSurroundedStrict = 0;
    else p->Heur &= ~SH_ASSERTBLACKKINGSURROUNDED;
    return RelaxResult(p);
  }
  if (Has(p, SH_DONTLOSEANYFIGURES)) return ClearAndResult(p, SH_DONTLOSEANYFIGURES);
  return kNotThisStep;
}

}  // namespace

uint8_t RelaxSpecialHeuristicBits(TChessboard* p, THeuristicParams& x, bool bDLFUResumed) {
  uint8_t result = RelaxEarlyBits(p, x);
  if (result != kNotThisStep) return result;
  result = RelaxMiddleBits(p, x, bDLFUResumed);
  if (result != kNotThisStep) return result;
  if (!Has(p, SH_KEEPKINGONTHEEDGE)) return RelaxWithoutEdge(p, x);
  return ReplaceEdgeHeuristic(p);
}
