#include "engine/heuristics/relaxation_services_standin.h"

#include <cstdlib>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/attacks.h"
#include "engine/position/evasions.h"
#include "engine/position/movegen.h"
#include "engine/position/reach.h"
#include "engine/position/search_context.h"
#include "engine/predicates/position_helpers_standin.h"

namespace {

bool IsNextTo(Square a, Square b) { return a != b && Chebyshev(a, b) == 1; }

int KindOf(FigureCode code) { return code & KIND_MASK; }

bool IsBlackNonPawn(FigureCode code) { return IsBlack(code) && !IsBlackPawn(code); }

bool HasLegalBlackMove(TChessboard* position, Square sq) {
  TMoveList moves;
  GenerateBlackFigureMoves(position, sq, moves);
  return FilterLegalBlackMoves(position, moves) > 0;
}

// The man on `from` attacks some square next to the black king.
bool AttacksBlackKingZone(const TChessboard* position, Square from) {
  const Square king = position->BlackKingSquare();
  for (Square sq = 0; sq < 64; ++sq)
    if (IsNextTo(sq, king) && sq != from && DoesPieceOnSquareAttackSquare(position, sq, from)) return true;
  return false;
}

// The line from `a` to `b` (file, rank or diagonal) holds no man, `vacated` counted empty.
bool IsLineOpenWithout(const TChessboard* position, Square a, Square b, Square vacated) {
  const int df = FileOf(b) - FileOf(a), dr = RankOf(b) - RankOf(a);
  if (a == b || (df != 0 && dr != 0 && std::abs(df) != std::abs(dr))) return false;
  const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
  for (int f = FileOf(a) + sf, r = RankOf(a) + sr; MakeSquare(f, r) != b; f += sf, r += sr) {
    const Square sq = MakeSquare(f, r);
    if (sq != vacated && position->m_aBoard[sq] != 0) return false;
  }
  return true;
}

}  // namespace

bool CanAnyWhiteQueenAct(TChessboard* position) {
  for (Square sq = 0; sq < 64; ++sq) {
    if (position->m_aBoard[sq] != WHITE_QUEEN) continue;
    TMoveList moves;
    GenerateWhiteFigureMoves(position, sq, moves);
    for (const TChessMove& m : moves)
      if (!IsSquareAttackedByBlack(position, m.To)) return true;
  }
  return false;
}

bool CanBlackKingEscapeTwoSteps(TChessboard* position) {
  const Square king = position->BlackKingSquare();
  TFigureLift lift(position, king);
  const auto isFree = [&](Square sq) {
    return !IsBlack(position->m_aBoard[sq]) && !IsSquareAttackedByWhite(position, sq);
  };
  for (Square first = 0; first < 64; ++first) {
    if (!IsNextTo(first, king) || !isFree(first)) continue;
    for (Square second = 0; second < 64; ++second)
      if (IsNextTo(second, first) && Chebyshev(second, king) == 2 && isFree(second)) return true;
  }
  return false;
}

bool TestWhiteRookForEstimate(TChessboard*, Square) { return false; }
uint8_t EstimateMovesWithMinorPieces(TChessboard*, uint16_t, uint16_t, uint8_t) { return 0; }

uint8_t CountBlackMenNextToBlackKing(const TChessboard* position) {
  const Square king = position->BlackKingSquare();
  uint8_t count = 0;
  for (Square sq = 0; sq < 64; ++sq)
    if (IsNextTo(sq, king) && IsBlack(position->m_aBoard[sq])) ++count;
  return count;
}

bool HasDefendedBlackPawnThatCanMove(TChessboard* position) {
  for (Square sq = 8; sq < 64; ++sq) {
    if (!IsBlackPawn(position->m_aBoard[sq])) continue;
    const FigureCode ahead = position->m_aBoard[sq - 8];
    bool canMove = ahead == 0 || ahead == BLACK_KING;
    if (FileOf(sq) > 0 && IsWhite(position->m_aBoard[sq - 9])) canMove = true;
    if (FileOf(sq) < 7 && IsWhite(position->m_aBoard[sq - 7])) canMove = true;
    if (!canMove) continue;
    for (Square from = 0; from < 64; ++from)
      if (IsBlackNonPawn(position->m_aBoard[from]) && DoesPieceOnSquareAttackSquare(position, sq, from)) return true;
  }
  return false;
}

int8_t ScoreControlAroundBlackKing(TChessboard*) { return 0; }

bool CanWhitePawnAdvanceSafelyTwin(TChessboard* position) { return CanWhitePawnAdvanceSafely(position); }

uint8_t SumBlockedFigureValueNearSquare(const TChessboard* position, Square square) {
  if ((position->Heur & SH_DONTLETFIGUREUNBLOCK) == 0 || position->m_pSearchContext == nullptr) return 0;
  const uint8_t n = position->m_pSearchContext->m_State.p.m_HeurParams.m_nDLFU;
  uint8_t sum = 0;
  for (int i = 0; i < n && i < 8; ++i) {
    const Square sq = position->m_aDLFUSquares[i];
    if (sq < 64 && IsNextTo(sq, square) && IsBlack(position->m_aBoard[sq]))
      sum = static_cast<uint8_t>(sum + FigureValueTable[KindOf(position->m_aBoard[sq])]);
  }
  return sum;
}

uint8_t CountWhiteFiguresGuardingBlackKingZone(const TChessboard* position, Square) {
  uint8_t count = 0;
  for (Square sq = 0; sq < 64; ++sq) {
    const FigureCode code = position->m_aBoard[sq];
    if (!IsWhite(code) || KindOf(code) == PAWN) continue;
    if (KindOf(code) == KING) {
      if (Chebyshev(sq, position->BlackKingSquare()) <= 2) ++count;
    } else if (AttacksBlackKingZone(position, sq)) {
      ++count;
    }
  }
  return count;
}

uint8_t CountWhiteFiguresNearBlackKing(const TChessboard* position, int distance) {
  uint8_t count = 0;
  for (Square sq = 0; sq < 64; ++sq) {
    const FigureCode code = position->m_aBoard[sq];
    if (IsWhite(code) && KindOf(code) != PAWN && Chebyshev(sq, position->BlackKingSquare()) <= distance) ++count;
  }
  return count;
}

uint8_t CollectMobileBlackMen(TChessboard* position, TSquareList* list) {
  uint8_t count = 0;
  for (Square sq = 0; sq < 64; ++sq) {
    if (!IsBlack(position->m_aBoard[sq]) || !HasLegalBlackMove(position, sq)) continue;
    ++count;
    if (list != nullptr) list->Append(sq);
  }
  return count;
}

uint8_t CountBlackPiecesAbleToMove(TChessboard* position) {
  uint8_t count = 0;
  for (Square sq = 0; sq < 64; ++sq) {
    const FigureCode code = position->m_aBoard[sq];
    if (IsBlackNonPawn(code) && KindOf(code) != KING && HasLegalBlackMove(position, sq)) ++count;
  }
  return count;
}

uint8_t CountBlackCounterplay(TChessboard*) { return 0; }

uint8_t CountBlackPawnsOnSecondRank(const TChessboard* position) {
  uint8_t count = 0;
  for (Square sq = 8; sq < 16; ++sq)
    if (IsBlackPawn(position->m_aBoard[sq])) ++count;
  return count;
}

bool IsBlackKingCutOffByWhiteRook(TChessboard*) { return false; }

uint8_t CollectWhiteFiguresGuardingBlackKingZone(const TChessboard* position, TSquareList* list) {
  uint8_t count = 0;
  for (Square sq = 0; sq < 64; ++sq) {
    const FigureCode code = position->m_aBoard[sq];
    if (!IsWhite(code)) continue;
    const bool guards = KindOf(code) == KING ? Chebyshev(sq, position->BlackKingSquare()) <= 2
                                             : AttacksBlackKingZone(position, sq);
    if (!guards) continue;
    ++count;
    if (list != nullptr) list->Append(sq);
  }
  return count;
}

uint8_t CollectBlackDefendersOfKingZone(const TChessboard* position, TSquareList* list) {
  uint8_t count = 0;
  for (Square sq = 0; sq < 64; ++sq) {
    const FigureCode code = position->m_aBoard[sq];
    if (!IsBlack(code) || KindOf(code) == KING || !AttacksBlackKingZone(position, sq)) continue;
    ++count;
    if (list != nullptr) list->Append(sq);
  }
  return count;
}

uint8_t CountBlackFiguresNearBlackKing2(const TChessboard* position) {
  uint8_t count = 0;
  const Square king = position->BlackKingSquare();
  for (Square sq = 0; sq < 64; ++sq)
    if (sq != king && IsBlackNonPawn(position->m_aBoard[sq]) && Chebyshev(sq, king) <= 2) ++count;
  return count;
}

bool HasWhiteKingDiscoveredCheck(TChessboard*, uint8_t) { return false; }
bool FindMateByContinuousChecks(TChessboard*) { return false; }
bool RecursiveBlackSlidingDefence(TChessboard*, Square, uint8_t) { return false; }
bool IsWhiteQueenTrappedByAttack(TChessboard*, uint8_t*) { return false; }
bool AnalyseWhiteRookLines(TChessboard*) { return false; }

uint8_t CountWhiteMenNearBlackKing4(const TChessboard* position) { return CountWhiteFiguresNearBlackKing(position, 4); }

bool HasWhiteMoveThreateningMateInOne(TChessboard*) { return false; }
uint8_t CountQueenFollowUps(TChessboard*, Square, uint8_t) { return 0; }
uint8_t CountWhiteFollowUps(TChessboard*, uint8_t, uint8_t) { return 0; }
bool IsWhiteBishopTrappedByPawns(TChessboard*, Square) { return false; }

bool FindWhiteFigureCapturingOnSquareWithKing(TChessboard* position, int8_t file, int8_t rank, Square* out) {
  Square found = NO_SQUARE;
  const bool any = FindWhiteFigureCapturingOnSquareWithKingFlagPinned(position, file, rank, &found) != 0;
  if (out != nullptr) *out = found;
  return any;
}

bool IsPromotionSafeCheck(TChessboard* position, int pawnFile, int pawnRank, int targetFile, int targetRank) {
  const Square from = MakeSquare(pawnFile, pawnRank), to = MakeSquare(targetFile, targetRank);
  const Square king = position->BlackKingSquare();
  if (!IsLineOpenWithout(position, to, king, from)) return false;
  if (IsWhiteMoveForbiddenByPin(position, from, to)) return false;
  if (position->IsWhiteInCheck() && position->m_cWhiteKingChecker != to) return false;
  TFigureMoveLift promoted(position, from, to, QUEEN);
  Square defender = NO_SQUARE;
  if (FindLegalBlackMoveToSquare(position, static_cast<int8_t>(targetFile), static_cast<int8_t>(targetRank),
                                 &defender) != 0 &&
      defender != king)
    return false;
  return Chebyshev(to, king) > 1 || IsSquareAttackedByWhite(position, to);
}

bool CanWhitePawnPromoteSafely(TChessboard* position, Square pawn) {
  if (RankOf(pawn) != 6 || position->m_aBoard[pawn] != WHITE_PAWN) return false;
  for (int df = -1; df <= 1; ++df) {
    const int f = FileOf(pawn) + df;
    if (f < 0 || f > 7) continue;
    const FigureCode target = position->m_aBoard[MakeSquare(f, 7)];
    const bool reachable = df == 0 ? target == 0 : (IsBlack(target) && KindOf(target) != KING);
    if (reachable && !IsSquareAttackedByBlack(position, MakeSquare(f, 7))) return true;
  }
  return false;
}

bool IsWhiteRookTrappedByPawns(TChessboard*, Square) { return false; }
bool IsWhiteQueenTrappedByPawns(TChessboard*, Square) { return false; }
bool IsWhiteKnightTrappedByPawns(TChessboard*, Square) { return false; }
bool TestWhiteManForEstimate(TChessboard*, Square) { return false; }
bool CanBlackBlockLineToSquare(TChessboard*, Square) { return false; }

uint8_t ListWhiteFiguresAttackingRanks(TChessboard* position, TSquareList* list) {
  list->Clear();
  for (Square sq = 0; sq < 64; ++sq) {
    if (!IsWhite(position->m_aBoard[sq])) continue;
    TMoveList moves;
    if (GenerateWhiteFigureMoves(position, sq, moves) > 0) list->Append(sq);
  }
  return list->m_nCount;
}
