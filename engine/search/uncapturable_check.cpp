#include "engine/search/uncapturable_check.h"

#include "engine/position/attacks.h"
#include "engine/position/make_move.h"
#include "engine/position/movegen.h"
#include "engine/position/reach.h"
#include "engine/position/search_context.h"
#include "engine/predicates/search_node_predicates_standin.h"
#include "engine/search/repetition.h"
#include "problems/problem.h"

namespace {

bool SameMove(const TChessMove& a, const TChessMove& b) {
  return a.From == b.From && a.To == b.To && a.PromotionKind() == b.PromotionKind();
}

bool ListContains(const TMoveList& list, int end, const TChessMove& m) {
  for (int i = 0; i < end; ++i)
    if (SameMove(list[i], m)) return true;
  return false;
}

int Sign(int v) { return (v > 0) - (v < 0); }

// The man on `from` moved to `to` would attack the Black king directly.
bool IsDirectCheckMove(TChessboard* position, const TChessMove& move) {
  TChessboard* child = CopyToNextPly(position);
  TChessMove copy = move;
  if (MakeWhiteMove(child, copy) != MOVE_MADE) return false;
  const Square bk = position->BlackKingSquare();
  if ((position->m_aBoard[move.From] & KIND_MASK) == KING) {
    // Castling: the rook's square next to the king's target checks.
    const Square rook = move.To > move.From ? static_cast<Square>(move.From + 1) : static_cast<Square>(move.From - 1);
    return DoesPieceOnSquareAttackSquare(child, bk, rook);
  }
  if (child->m_LastMove.Flag == 1) return child->IsBlackInCheck();  // en passant: lines through both pawns
  return DoesPieceOnSquareAttackSquare(child, bk, move.To);
}

// The direct checks of the man on s (kept when they would check).
void CollectDirectChecks(TChessboard* position, Square s, TMoveList& list) {
  const FigureCode man = position->m_aBoard[s];
  TMoveList moves;
  if ((man & KIND_MASK) == KING) {
    if (s != 4) return;
    GenerateWhiteKingMoves(position, FileOf(s), RankOf(s), moves);
    for (const TChessMove& m : moves) {
      const bool shortCastle = m.To == 6 && position->m_cBlackKingFile == 5;
      const bool longCastle = m.To == 2 && position->m_cBlackKingFile == 3;
      if ((shortCastle || longCastle) && IsDirectCheckMove(position, m)) list.Append(m);
    }
    return;
  }
  GenerateWhiteFigureMoves(position, s, moves);
  for (const TChessMove& m : moves)
    if (IsDirectCheckMove(position, m)) list.Append(m);
}

// The first man beyond `s` walking away from the Black king is a White slider of the line's kind.
bool HasWhiteSliderBehind(TChessboard* position, Square s, bool diagonal) {
  const Square bk = position->BlackKingSquare();
  const int sf = Sign(FileOf(s) - FileOf(bk)), sr = Sign(RankOf(s) - RankOf(bk));
  const Square behind = FirstManSquareOnLine(position, FileOf(s), RankOf(s), sf, sr);
  if (behind == NO_SQUARE) return false;
  const FigureCode code = position->m_aBoard[behind];
  return diagonal ? IsWhiteBishopOrQueen(code) : IsWhiteRookOrQueen(code);
}

void AppendAllMovesOfMan(TChessboard* position, Square s, TMoveList& list, FigureCode kind) {
  TMoveList moves;
  switch (kind) {
    case KING: ListMovesAroundSquare(position, FileOf(s), RankOf(s), moves); break;
    case PAWN: GenerateWhitePawnMovesNearBlackKing(position, FileOf(s), RankOf(s), moves); break;
    case ROOK: GenerateWhiteRookMoves(position, s, moves); break;
    case BISHOP: GenerateWhiteBishopMoves(position, s, moves); break;
    case KNIGHT: GenerateWhiteKnightMoves(position, FileOf(s), RankOf(s), moves); break;
    default: break;
  }
  const int direct = list.Size();
  for (const TChessMove& m : moves)
    if (!ListContains(list, direct, m)) list.Append(m);
}

// Every move of a man that stands in front of a White slider aimed at the Black king.
void CollectDiscoveredChecks(TChessboard* position, Square s, TMoveList& list) {
  const FigureCode kind = position->m_aBoard[s] & KIND_MASK;
  if (kind == QUEEN) return;
  const Square bk = position->BlackKingSquare();
  const int df = FileOf(s) - FileOf(bk), dr = RankOf(s) - RankOf(bk);
  const bool diagonal = df != 0 && (df == dr || df == -dr);
  const bool straight = (df == 0) != (dr == 0);
  if (!(diagonal || straight) || !IsLineClearBetween(position, s, bk)) return;
  if (diagonal && kind != BISHOP && HasWhiteSliderBehind(position, s, true)) AppendAllMovesOfMan(position, s, list, kind);
  if (straight && kind != ROOK && HasWhiteSliderBehind(position, s, false)) AppendAllMovesOfMan(position, s, list, kind);
}

// A one-square king step must uncover a line to the Black king.
bool IsUncoveringKingStep(TChessboard* position, const TChessMove& move) {
  if ((position->m_aBoard[move.From] & KIND_MASK) != KING || Chebyshev(move.From, move.To) != 1) return true;
  const Square k = move.From, bk = position->BlackKingSquare();
  const int df = FileOf(k) - FileOf(bk), dr = RankOf(k) - RankOf(bk);
  const bool diagonal = df != 0 && (df == dr || df == -dr);
  const bool straight = (df == 0) != (dr == 0);
  if (!(diagonal || straight) || !IsLineClearBetween(position, k, bk)) return false;
  if (IsMoveAlongDirection(move, Sign(df), Sign(dr))) return false;
  return HasWhiteSliderBehind(position, k, diagonal);
}

// Black cannot take the man that moved to T.
bool IsCheckerSafe(TChessboard* child) {
  const Square t = child->m_LastMove.To;
  const Square bk = child->BlackKingSquare();
  if (!child->IsBlackInCheck() || child->m_cBlackKingChecker == t) {
    if (Chebyshev(bk, t) == 1 && !IsSquareAttackedByWhite(child, t)) return false;
    Square taker = NO_SQUARE;
    if (FindLegalBlackMoveToSquare(child, static_cast<int8_t>(FileOf(t)), static_cast<int8_t>(RankOf(t)), &taker))
      return false;
    return !CanBlackTakeChecker(child, t);
  }
  if (Chebyshev(bk, t) != 1) return true;
  return IsSquareAttackedByWhiteWithSquareEmptied(child, FileOf(t), RankOf(t), bk);
}

bool IsRepetitionOfSolve(const TChessboard* child) {
  const TChessboard* earlier = FindRepeatedPosition(child);
  if (earlier == nullptr) return false;
  const uint16_t q = earlier->m_shPliesLeft;
  const uint16_t start = child->m_pProblem ? child->m_pProblem->m_shRepetitionStartPlies : 3;
  return ((q ^ child->m_shPliesLeft) & 1) == 0 && q <= start && q != 0;
}

uint8_t WhiteToMoveTest(TChessboard* position, Square s, bool testRepetition) {
  if (s >= 64 || !IsWhite(position->m_aBoard[s])) return 0;
  TMoveList list;
  CollectDirectChecks(position, s, list);
  CollectDiscoveredChecks(position, s, list);
  for (const TChessMove& m : list) {
    if (!IsUncoveringKingStep(position, m)) continue;
    TChessboard* child = CopyToNextPly(position);
    TChessMove move = m;
    if (MakeWhiteMove(child, move) != MOVE_MADE) continue;
    if (testRepetition && IsRepetitionOfSolve(child)) continue;
    if (IsCheckerSafe(child)) return 1;
  }
  return 0;
}

uint8_t Test(TChessboard* position, Square s, bool testRepetition) {
  if (position->IsWhiteToMove()) return WhiteToMoveTest(position, s, testRepetition);
  if (position->IsBlackInCheck()) return 0;  // no pass is possible: no answer to give
  TChessboard* copy = CopyToNextPly(position);
  const Square king = position->BlackKingSquare();
  copy->m_shPliesLeft = static_cast<uint16_t>(position->m_shPliesLeft - 1);
  copy->m_LastMove = TChessMove{king, king, 0, 0};
  copy->m_pSearchContext->m_State.p.m_aPlyValue[copy->m_shPliesLeft] = 0;
  copy->m_cWhiteKingChecker = position->m_cWhiteKingChecker;
  return WhiteToMoveTest(copy, s, false);
}

}  // namespace

uint8_t HasUncapturableCheckByFigure(TChessboard* position, Square square, uint8_t) {
  return Test(position, square, true);
}

uint8_t HasUncapturableCheckByFigureIgnoringRepetition(TChessboard* position, Square square, uint8_t) {
  return Test(position, square, false);
}
