// Tests of a White pawn that threatens to promote safely.
#include "engine/position/promotion_threats.h"

#include <cstdlib>

#include "engine/position/attacks.h"
#include "engine/position/make_move.h"
#include "engine/position/reach.h"
#include "engine/position/replies.h"
#include "engine/position/search_context.h"
#include "engine/predicates/position_helpers_standin.h"

namespace {

constexpr int kSeventhRank = 6;
constexpr int kSixthRank = 5;

int Sign(int v) { return (v > 0) - (v < 0); }

bool SharesLine(Square a, Square b) {
  const int df = FileOf(b) - FileOf(a), dr = RankOf(b) - RankOf(a);
  return (df == 0) != (dr == 0) || (df != 0 && std::abs(df) == std::abs(dr));
}

// Squares a and b share a line and every square strictly between is empty.
bool IsOpenLine(const TChessboard* position, Square a, Square b) {
  if (!SharesLine(a, b)) return false;
  const int step = 8 * Sign(RankOf(b) - RankOf(a)) + Sign(FileOf(b) - FileOf(a));
  for (int s = a + step; s != b; s += step)
    if (position->m_aBoard[s] != 0) return false;
  return true;
}

// A new White piece on the 8th-rank square t is safe: the Black king does not
// take it unguarded, and no other Black man may take it. The promoting pawn
// on `pawn` is lifted for the test.
bool IsPromotionSquareSafe(TChessboard* position, Square pawn, Square t) {
  TFigureLift lift(position, pawn);
  if (Chebyshev(position->BlackKingSquare(), t) <= 1 && !IsSquareAttackedByWhite(position, t)) return false;
  Square taker;
  return FindLegalBlackMoveToSquare(position, FileOf(t), RankOf(t), &taker) == 0;
}

// The White man's move from s to t cannot be stopped by a pin.
bool IsMovePinSafe(const TChessboard* position, Square s, Square t) {
  const Square king = position->WhiteKingSquare();
  if (!SharesLine(king, s)) return true;
  const int kf = FileOf(king), kr = RankOf(king), sf = FileOf(s), sr = RankOf(s);
  const int lineF = Sign(sf - kf), lineR = Sign(sr - kr);
  const int moveF = FileOf(t) - sf, moveR = RankOf(t) - sr;
  if (moveF * lineR == moveR * lineF) return true;  // along the king's line
  const bool onEdgeFile = sf == 0 || sf == 7, onEdgeRank = sr == 0 || sr == 7;
  if (onEdgeFile && !(lineF == 0 && kf == sf)) return true;
  if (onEdgeRank && !(lineR == 0 && kr == sr)) return true;
  return !IsWhiteFigurePinned(position, sf, sr);
}

// The capture of P on `s` onto `target` is unsafe; a second White pawn on
// `second` may take there too, and Black has fewer than two capturers.
bool IsCaptureBackedBySecondPawn(TChessboard* position, Square s, Square target, Square second) {
  TFigureLift liftPawn(position, s);
  if (!CanWhitePawnCaptureOnSquare(position, FileOf(target), RankOf(target))) return false;
  if (position->m_aBoard[second] != WHITE_PAWN) return false;
  TFigureLift liftSecond(position, second);
  uint8_t capturers[64];
  return ListBlackFiguresCapturingOnSquareWithKingXRay(position, FileOf(target), RankOf(target), capturers) < 2;
}

bool HasSafeCapturePromotion(TChessboard* position, Square s, Square target, Square second) {
  if (!IsBlack(position->m_aBoard[target])) return false;
  if (IsPromotionSquareSafe(position, s, target)) return IsMovePinSafe(position, s, target);
  return IsCaptureBackedBySecondPawn(position, s, target, second);
}

bool HasSafePromotionInCheck(TChessboard* position, Square s) {
  const uint8_t checker = position->m_cWhiteKingChecker;
  if (checker >= 64 || RankOf(checker) != 7) return false;
  const int f = FileOf(s);
  if (!((f > 0 && checker == s + 7) || (f < 7 && checker == s + 9))) return false;
  return IsPromotionSquareSafe(position, s, checker) && IsMovePinSafe(position, s, checker);
}

bool HasSafePromotionOfPawn(TChessboard* position, Square s) {
  const int f = FileOf(s);
  if (position->m_aBoard[s + 8] == 0 && IsPromotionSquareSafe(position, s, s + 8) && IsMovePinSafe(position, s, s + 8))
    return true;
  if (f > 0 && HasSafeCapturePromotion(position, s, s + 7, s - 2)) return true;
  return f < 7 && HasSafeCapturePromotion(position, s, s + 9, s + 2);
}

// The pawn on s, with the Black king on the 8th rank beside its file, walks
// in under White's guard.
bool IsGuardedAdvanceBesideKing(TChessboard* position, Square s) {
  const int f = FileOf(s);
  if (position->m_cBlackKingRank != 7 || std::abs(position->m_cBlackKingFile - f) != 1) return false;
  if (!IsMovePinSafe(position, s, s + 8)) return false;
  TFigureLift lift(position, s);
  Square taker;
  for (const Square sq : {static_cast<Square>(s + 8), static_cast<Square>(s + 16)}) {
    if (!IsSquareAttackedByWhite(position, sq)) return false;
    if (FindBlackFigureCapturingOnSquareFlagPinned(position, FileOf(sq), RankOf(sq), &taker)) return false;
  }
  return true;
}

// After the pawn's move to the 7th rank Black can neither stop nor disturb it.
bool DoesAdvanceForcePromotion(TChessboard* position, Square s, Square to) {
  if (IsSquareAttackedByBlack(position, to)) return false;
  TChessboard* next = CopyToNextPly(position);
  TChessMove move{s, to, 0, 0};
  if (MakeWhiteMove(next, move) != MOVE_MADE) return false;
  const Square front = to + 8;
  if (IsSquareAttackedByBlack(next, front)) return false;
  if (CanBlackFigureMoveToSquare(next, FileOf(front), RankOf(front))) return false;
  return !CanBlackGiveCheck(next);
}

bool HasSixthRankThreatOfPawn(TChessboard* position, Square s) {
  if (IsGuardedAdvanceBesideKing(position, s)) return true;
  const FigureCode* b = position->m_aBoard;
  const int f = FileOf(s);
  if (f > 0 && IsBlack(b[s + 7]) && b[s + 15] == 0 && DoesAdvanceForcePromotion(position, s, s + 7)) return true;
  if (f < 7 && IsBlack(b[s + 9]) && b[s + 17] == 0 && DoesAdvanceForcePromotion(position, s, s + 9)) return true;
  return b[s + 8] == 0 && b[s + 16] == 0 && DoesAdvanceForcePromotion(position, s, s + 8);
}

}  // namespace

bool HasSafeSeventhRankPromotion(TChessboard* position) {
  if (position->m_nWhitePawns == 0) return false;
  const bool inCheck = position->IsWhiteInCheck();
  for (Square s = 8 * kSeventhRank; s < 8 * kSeventhRank + 8; ++s) {
    if (position->m_aBoard[s] != WHITE_PAWN) continue;
    if (inCheck ? HasSafePromotionInCheck(position, s) : HasSafePromotionOfPawn(position, s)) return true;
  }
  return false;
}

bool HasSixthRankPromotionThreat(TChessboard* position) {
  if (position->m_shPliesLeft == 1 || position->m_nWhitePawns == 0) return false;
  for (Square s = 8 * kSixthRank; s < 8 * kSixthRank + 8; ++s)
    if (position->m_aBoard[s] == WHITE_PAWN && HasSixthRankThreatOfPawn(position, s)) return true;
  return false;
}

bool HasPromotionThreat(TChessboard* position) {
  if (HasSafeSeventhRankPromotion(position)) return true;
  if (position->IsWhiteInCheck()) return HasWhitePawnAboutToPromote(position);
  return HasSixthRankPromotionThreat(position);
}

namespace {

// The check on the White king after the man on `lifted` left the board.
void ReviseWhiteCheck(TChessboard* position, Square lifted, FigureCode liftedCode) {
  const Square king = position->WhiteKingSquare();
  const int df = std::abs(FileOf(lifted) - FileOf(king)), dr = std::abs(RankOf(lifted) - RankOf(king));
  const bool knightNextToKing = liftedCode == BLACK_KNIGHT && df * dr == 2;
  if (!IsOpenLine(position, lifted, king) && !knightNextToKing) return;
  Square checker;
  if (FindBlackFigureCapturingOnSquareFlagPinned(position, FileOf(king), RankOf(king), &checker))
    position->m_cWhiteKingChecker = checker & 0x3F;
  else
    position->m_cWhiteKingChecker = NO_CHECKER;
}

bool HasThreatWithManLifted(TChessboard* position, Square sq, FigureCode code) {
  ReviseWhiteCheck(position, sq, code);
  const bool blackLineOpened = IsOpenLine(position, sq, position->BlackKingSquare());
  if (position->IsWhiteToMove()) {
    if (blackLineOpened && IsSquareAttackedByWhite(position, position->BlackKingSquare())) return false;
    return HasPromotionThreat(position);
  }
  if (position->m_nWhitePawns == 0) return false;
  bool anyLegal = false;
  return DoAllBlackRepliesPass(position, [](TChessboard* next) { return CanWhitePawnAdvanceSafely(next); }, &anyLegal) &&
         anyLegal;
}

}  // namespace

bool DoAllBlackRepliesAllowSafePromotion(TChessboard* position) {
  return DoAllBlackRepliesPassOrMate(position, [](TChessboard* next) { return HasSafeSeventhRankPromotion(next); });
}

bool HasPromotionThreatWithoutFigure(TChessboard* position, Square sq) {
  if (sq >= 64) return false;
  const FigureCode code = position->m_aBoard[sq];
  if ((code & KIND_MASK) == KING) return false;
  const uint8_t savedChecker = position->m_cWhiteKingChecker;
  bool result;
  {
    TFigureLift lift(position, sq);
    result = HasThreatWithManLifted(position, sq, code);
  }
  position->m_cWhiteKingChecker = savedChecker;
  return result;
}
