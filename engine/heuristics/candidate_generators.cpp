#include "engine/heuristics/candidate_generators.h"

#include <cstdlib>

#include "engine/heuristics/relaxation_services_standin.h"
#include "engine/position/attacks.h"
#include "engine/position/board_scans.h"
#include "engine/position/evasions.h"
#include "engine/position/make_move.h"
#include "engine/position/movegen.h"
#include "engine/position/reach.h"
#include "engine/position/search_context.h"
#include "engine/predicates/analysis_helpers_standin.h"
#include "engine/predicates/position_helpers_standin.h"
#include "engine/predicates/sea_snake_predicates_standin.h"

namespace {

constexpr uint8_t kQueenPromotion = QUEEN;

int Sign(int v) { return (v > 0) - (v < 0); }

bool IsCapturableBlackMan(FigureCode code) { return IsBlack(code) && code != BLACK_KING; }

void AppendOnce(TMoveList& list, const TChessMove& move) {
  if (!MoveListHolds(list, move)) list.Append(move);
}

bool BlackReaches(TChessboard* p, Square sq) {
  Square from = NO_SQUARE;
  return FindLegalBlackMoveToSquare(p, static_cast<int8_t>(FileOf(sq)), static_cast<int8_t>(RankOf(sq)), &from) != 0;
}

bool IsGuardedForWhite(TChessboard* p, Square sq) {
  Square by = NO_SQUARE;
  return FindWhiteFigureCapturingOnSquareWithKingFlagPinned(p, static_cast<int8_t>(FileOf(sq)),
                                                            static_cast<int8_t>(RankOf(sq)), &by) != 0;
}

// A White man on `sq` is safe: the black king cannot take it and no black man reaches it.
bool IsSafeForWhite(TChessboard* p, Square sq) {
  const bool kingAway = Chebyshev(sq, p->BlackKingSquare()) > 1 || IsSquareAttackedByWhite(p, sq);
  return kingAway && !BlackReaches(p, sq);
}

// The promotion candidates of the pawn on `from`: push, capture towards a, towards h.
int PromotionTargets(const TChessboard* p, Square from, Square out[3]) {
  int n = 0;
  if (p->m_aBoard[from + 8] == 0) out[n++] = from + 8;
  if (FileOf(from) > 0 && IsCapturableBlackMan(p->m_aBoard[from + 7])) out[n++] = from + 7;
  if (FileOf(from) < 7 && IsCapturableBlackMan(p->m_aBoard[from + 9])) out[n++] = from + 9;
  return n;
}

// In check the promotion must take the checker or interpose on the eighth rank.
bool AnswersCheck(const TChessboard* p, Square from, Square to) {
  if (!p->IsWhiteInCheck()) return true;
  const Square checker = p->m_cWhiteKingChecker;
  if (FileOf(to) != FileOf(from)) return to == checker;
  if (RankOf(checker) != 7 || p->m_cWhiteKingRank != 7) return false;
  const int tf = FileOf(to);
  return Sign(tf - p->m_cWhiteKingFile) == Sign(FileOf(checker) - tf) && Sign(tf - p->m_cWhiteKingFile) != 0;
}

bool IsGuardedByNearlyImmobileQueen(TChessboard* p, Square to) {
  TReachList capturers;
  ListBlackFiguresCapturingOnSquare(p, static_cast<int8_t>(FileOf(to)), static_cast<int8_t>(RankOf(to)), capturers);
  for (int i = 0; i < capturers.m_nCount; ++i) {
    const Square sq = capturers[i] & REACH_SQUARE_MASK;
    if (p->m_aBoard[sq] == BLACK_QUEEN && HasBlackQueenFewerThanThreeMoves(p, sq)) return true;
  }
  return false;
}

// The slider squares in the order rooks, bishops, queen(s).
int CollectSliderSquares(const TChessboard* p, Square out[16]) {
  int n = 0;
  if (p->m_bWhitePieceSquaresValid != 0) {
    for (int i = 0; i < 2 && i < p->m_nWhiteRooks; ++i) out[n++] = p->m_aWhiteRookSquares[i];
    for (int i = 0; i < 2 && i < p->m_nWhiteBishops; ++i) out[n++] = p->m_aWhiteBishopSquares[i];
    if (p->m_nWhiteQueens != 0 && p->m_cWhiteQueenSquare < 64) out[n++] = p->m_cWhiteQueenSquare;
    return n;
  }
  for (FigureCode code : {WHITE_ROOK, WHITE_BISHOP, WHITE_QUEEN})
    for (Square sq = 0; sq < 64 && n < 16; ++sq)
      if (p->m_aBoard[sq] == code) out[n++] = sq;
  return n;
}

// The front man of a battery of the slider on `s`, NO_SQUARE when there is none.
Square BatteryFrontMan(const TChessboard* p, Square s) {
  const Square king = p->BlackKingSquare();
  const int df = FileOf(king) - FileOf(s), dr = RankOf(king) - RankOf(s);
  const bool straight = df == 0 || dr == 0, diagonal = df != 0 && std::abs(df) == std::abs(dr);
  const FigureCode code = p->m_aBoard[s];
  if (s == king || !((straight && IsWhiteRookOrQueen(code)) || (diagonal && IsWhiteBishopOrQueen(code)))) return NO_SQUARE;
  Square front = NO_SQUARE;
  int men = 0;
  for (int f = FileOf(s) + Sign(df), r = RankOf(s) + Sign(dr); MakeSquare(f, r) != king; f += Sign(df), r += Sign(dr))
    if (p->m_aBoard[MakeSquare(f, r)] != 0) {
      ++men;
      front = MakeSquare(f, r);
    }
  return men == 1 && IsWhite(p->m_aBoard[front]) ? front : NO_SQUARE;
}

void AppendRetreats(TChessboard* p, Square s, Square front, TMoveList& list) {
  const Square king = p->BlackKingSquare();
  const int sf = Sign(FileOf(s) - FileOf(king)), sr = Sign(RankOf(s) - RankOf(king));
  for (int f = FileOf(front) + sf, r = RankOf(front) + sr; IsOnBoard(f, r); f += sf, r += sr) {
    const Square o = MakeSquare(f, r);
    if (o == s) continue;
    if (p->m_aBoard[o] != 0) break;
    if (IsSafeForWhite(p, o)) AppendOnce(list, TChessMove{s, o, 0, 0});
  }
}

bool HasSafePromotionCheck(TChessboard* p) {
  for (Square from = 48; from < 56; ++from) {
    if (p->m_aBoard[from] != WHITE_PAWN) continue;
    Square targets[3];
    const int n = PromotionTargets(p, from, targets);
    for (int i = 0; i < n; ++i)
      if (IsPromotionSafeCheck(p, FileOf(from), RankOf(from), FileOf(targets[i]), RankOf(targets[i]))) return true;
  }
  return false;
}

// The king move keeps a safe promotion with check after a Black pass.
bool KeepsPromotionThreat(TChessboard* child) {
  TChessboard* passed = CopyToNextPly(child);
  TChessMove pass{child->BlackKingSquare(), child->BlackKingSquare(), 0, 0};
  if (MakeBlackMove(passed, pass, 1) == MOVE_REFUSED) return false;
  return HasSafePromotionCheck(passed);
}

// The man on `from` goes to `to` without leaving a pin, into the square Black
// cannot reach, and not next to the black king unguarded.
bool IsSafeSixthRankStep(TChessboard* p, Square from, Square to) {
  if (IsWhiteMoveForbiddenByPin(p, from, to)) return false;
  TFigureLift pawn(p, from);
  if (p->m_aBoard[to] != 0) {
    TFigureLift captured(p, to);
    if (BlackReaches(p, to)) return false;
    return Chebyshev(to, p->BlackKingSquare()) > 1 || IsGuardedForWhite(p, to);
  }
  if (BlackReaches(p, to)) return false;
  return Chebyshev(to, p->BlackKingSquare()) > 1 || IsGuardedForWhite(p, to);
}

bool IsSafeCheckingPromotionSquare(TChessboard* p, Square t) {
  const Square king = p->BlackKingSquare();
  const int df = FileOf(king) - FileOf(t), dr = RankOf(king) - RankOf(t);
  if (!(RankOf(king) == 7 || df == 0 || std::abs(df) == std::abs(dr)) || t == king) return false;
  for (int f = FileOf(t) + Sign(df), r = RankOf(t) + Sign(dr); MakeSquare(f, r) != king; f += Sign(df), r += Sign(dr))
    if (p->m_aBoard[MakeSquare(f, r)] != 0) return false;
  TFigureLift onTarget(p, t);
  if (BlackReaches(p, t)) return false;
  return Chebyshev(t, king) > 1 || IsGuardedForWhite(p, t);
}

// From the pawn's new square on the seventh rank some promotion gives a safe check.
bool PreparesPromotionCheck(TChessboard* p, Square from, Square to, bool push) {
  TFigureMoveLift step(p, from, to, 0);
  TFigureLift pawn(p, to);
  Square targets[3];
  int n = 0;
  if (p->m_aBoard[to + 8] == 0) targets[n++] = to + 8;
  if (push && FileOf(to) > 0 && IsCapturableBlackMan(p->m_aBoard[to + 7])) targets[n++] = to + 7;
  if (push && FileOf(to) < 7 && IsCapturableBlackMan(p->m_aBoard[to + 9])) targets[n++] = to + 9;
  for (int i = 0; i < n; ++i)
    if (IsSafeCheckingPromotionSquare(p, targets[i])) return true;
  return false;
}

// The promotion squares of a black pawn on the second rank, each once.
int BlackPromotionTargets(const TChessboard* p, Square pawn, Square out[3]) {
  int n = 0;
  if (p->m_aBoard[pawn - 8] == 0) out[n++] = pawn - 8;
  if (FileOf(pawn) > 0 && IsWhite(p->m_aBoard[pawn - 9])) out[n++] = pawn - 9;
  if (FileOf(pawn) < 7 && IsWhite(p->m_aBoard[pawn - 7])) out[n++] = pawn - 7;
  return n;
}

// Only the man on s stops the promotion on t.
bool OnlyGuardStops(TChessboard* p, Square s, Square t) {
  if (!DoesPieceOnSquareAttackSquare(p, t, s)) return false;
  TFigureLift guard(p, s);
  Square by = NO_SQUARE;
  if (FindBlackFigureCapturingOnSquareWithKing(p, static_cast<int8_t>(FileOf(t)), static_cast<int8_t>(RankOf(t)), &by) != 0)
    return false;
  return !FindWhiteFigureCapturingOnSquareWithKing(p, static_cast<int8_t>(FileOf(t)), static_cast<int8_t>(RankOf(t)), &by);
}

bool IsPawnOtherwiseStopped(TChessboard* p, const Square* targets, int n, int skip) {
  for (int i = 0; i < n; ++i)
    if (i != skip && (!IsSquareAttackedByWhite(p, targets[i]) || BlackReaches(p, targets[i]))) return false;
  return true;
}

}  // namespace

bool MoveListHolds(const TMoveList& list, const TChessMove& move) {
  for (const TChessMove& m : list)
    if (m.From == move.From && m.To == move.To && m.PromotionKind() == (move.Promotion & KIND_MASK)) return true;
  return false;
}

int GenerateWhitePromotionMoves(TChessboard* p, TMoveList& list) {
  if (p->m_cWhiteKingChecker == MULTIPLE_CHECKERS) return list.Size();
  TMoveList recorded;
  for (Square from = 48; from < 56; ++from) {
    if (p->m_aBoard[from] != WHITE_PAWN) continue;
    Square targets[3];
    const int n = PromotionTargets(p, from, targets);
    for (int i = 0; i < n; ++i) {
      const Square to = targets[i];
      if (IsWhiteMoveForbiddenByPin(p, from, to) || !AnswersCheck(p, from, to)) continue;
      if (IsGuardedByNearlyImmobileQueen(p, to)) continue;
      recorded.Append(TChessMove{from, to, kQueenPromotion, 0});
    }
  }
  for (const TChessMove& m : recorded) AppendOnce(list, m);
  return list.Size();
}

int GenerateBatterySliderRetreats(TChessboard* p, TMoveList& list) {
  if (p->IsWhiteInCheck() || !p->HasBlackKing()) return list.Size();
  Square sliders[16];
  const int n = CollectSliderSquares(p, sliders);
  for (int i = 0; i < n; ++i) {
    const Square s = sliders[i];
    const Square front = BatteryFrontMan(p, s);
    if (front == NO_SQUARE || IsSafeForWhite(p, s)) continue;
    AppendRetreats(p, s, front, list);
  }
  return list.Size();
}

int GenerateWhiteKingMovesKeepingPromotion(TChessboard* p, TMoveList& list) {
  TMoveList kingMoves;
  GenerateWhiteKingMovesAndCheckEvasions(p, kingMoves);
  const TMoveList before = list;
  for (TChessMove move : kingMoves) {
    if (MoveListHolds(before, move)) continue;
    TChessboard* child = CopyToNextPly(p);
    TChessMove made = move;
    if (MakeWhiteMove(child, made) != MOVE_MADE) continue;
    if (child->IsBlackInCheck() || KeepsPromotionThreat(child)) AppendOnce(list, move);
  }
  return list.Size();
}

int GenerateWhiteSixthRankPawnMoves(TChessboard* p, TMoveList& list) {
  for (Square from = 40; from < 48; ++from) {
    if (p->m_aBoard[from] != WHITE_PAWN) continue;
    const Square steps[3] = {static_cast<Square>(from + 8), FileOf(from) > 0 ? static_cast<Square>(from + 7) : NO_SQUARE,
                             FileOf(from) < 7 ? static_cast<Square>(from + 9) : NO_SQUARE};
    for (int i = 0; i < 3; ++i) {
      const Square to = steps[i];
      if (to == NO_SQUARE) continue;
      const bool push = i == 0;
      if (push ? (p->m_aBoard[to] != 0 || p->IsWhiteInCheck()) : !IsCapturableBlackMan(p->m_aBoard[to])) continue;
      if (!push && p->IsWhiteInCheck() && p->m_cWhiteKingChecker != to) continue;
      if (!IsSafeSixthRankStep(p, from, to) || !PreparesPromotionCheck(p, from, to, push)) continue;
      AppendOnce(list, TChessMove{from, to, 0, 0});
    }
  }
  return list.Size();
}

bool HasBlackExactlyOneLegalMove(TChessboard* p) {
  int legal = 0;
  for (Square sq = 0; sq < 64; ++sq) {
    if (!IsBlack(p->m_aBoard[sq])) continue;
    TMoveList moves;
    GenerateBlackFigureMoves(p, sq, moves);
    legal += FilterLegalBlackMoves(p, moves);
    if (legal > 1) return false;
  }
  return legal == 1;
}

bool IsSoleGuardAgainstBlackPromotion(TChessboard* p, Square s) {
  for (Square pawn = 8; pawn < 16; ++pawn) {
    if (!IsBlackPawn(p->m_aBoard[pawn])) continue;
    Square targets[3];
    const int n = BlackPromotionTargets(p, pawn, targets);
    TFigureLift lifted(p, pawn);
    for (int i = 0; i < n; ++i) {
      if (!OnlyGuardStops(p, s, targets[i])) continue;
      if (n == 1 || IsPawnOtherwiseStopped(p, targets, n, i)) return true;
      break;
    }
  }
  return false;
}
