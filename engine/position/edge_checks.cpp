// Whether White can keep the Black king on the edge of the board.
#include "engine/position/edge_checks.h"

#include "engine/position/evasions.h"
#include "engine/position/make_move.h"
#include "engine/position/movegen.h"
#include "engine/position/promotion_threats.h"
#include "engine/position/reach.h"
#include "engine/position/replies.h"
#include "engine/position/search_context.h"
#include "engine/predicates/position_helpers_standin.h"
#include "engine/search/mate_in_one.h"

namespace {

int KingDistance(const TChessboard* position) {
  return Chebyshev(position->WhiteKingSquare(), position->BlackKingSquare());
}

bool IsInnerSquare(Square sq) {
  const int f = FileOf(sq), r = RankOf(sq);
  return f >= 1 && f <= 6 && r >= 1 && r <= 6;
}

bool IsBlackPiece(FigureCode code) {
  const FigureCode kind = code & KIND_MASK;
  return IsBlack(code) && (kind == BISHOP || kind == ROOK || kind == QUEEN || kind == KNIGHT);
}

Square FirstWhiteQueenSquare(const TChessboard* position) {
  if (position->m_bWhitePieceSquaresValid) return position->m_cWhiteQueenSquare;
  for (int sq = 0; sq < 64; ++sq)
    if (position->m_aBoard[sq] == WHITE_QUEEN) return static_cast<Square>(sq);
  return NO_SQUARE;
}

// After White took a Black piece: the White queen can neither be taken by a
// Black man nor by the Black king unless a White man guards her.
bool IsWhiteQueenSafe(TChessboard* position) {
  const Square queen = FirstWhiteQueenSquare(position);
  if (queen >= 64) return false;
  Square found;
  if (FindLegalBlackMoveToSquare(position, FileOf(queen), RankOf(queen), &found)) return false;
  if (Chebyshev(position->BlackKingSquare(), queen) > 1) return true;
  return FindWhiteFigureCapturingOnSquareWithKingFlagPinned(position, FileOf(queen), RankOf(queen), &found) != 0;
}

void BuildWhiteMoves(TChessboard* position, TMoveList* moves) {
  moves->Clear();
  if (position->IsWhiteInCheck()) {
    GenerateWhiteKingMovesAndCheckEvasions(position, *moves);
    return;
  }
  for (int sq = 0; sq < 64; ++sq)
    if (IsWhite(position->m_aBoard[sq])) GenerateWhiteFigureMoves(position, static_cast<Square>(sq), *moves);
}

bool CanWhiteAnswerKingStep(TChessboard* position, uint16_t depth, bool keepKingsTwoApart) {
  TMoveList moves;
  BuildWhiteMoves(position, &moves);
  for (TChessMove move : moves) {
    const bool capturesPiece = IsBlackPiece(position->m_aBoard[move.To]);
    TChessboard* next = CopyToNextPly(position);
    if (MakeWhiteMove(next, move) != MOVE_MADE) continue;
    if (capturesPiece && next->m_nWhiteQueens > 0 && IsWhiteQueenSafe(next)) return true;
    if (next->IsBlackInCheck() && DoAllRepliesKeepBlackKingOnEdge(next, depth, keepKingsTwoApart)) return true;
  }
  return false;
}

bool CanBlackKingLeaveEdge(TChessboard* position, uint16_t depth, bool keepKingsTwoApart) {
  if (HasBlackCheckWithUncapturableChecker(position)) return true;
  TMoveList moves;
  GenerateBlackFigureMoves(position, position->BlackKingSquare(), moves);
  for (TChessMove move : moves) {
    if (!IsInnerSquare(move.To)) continue;
    TChessboard* next = CopyToNextPly(position);
    const uint8_t made = MakeBlackMove(next, move, 0);
    if (made == MOVE_REFUSED) continue;
    if (made == MOVE_REFUTES_LINE) return true;
    if (!CanWhiteKeepBlackKingOnEdge(next, depth, keepKingsTwoApart)) return true;
  }
  return false;
}

// First Black bishop, rook, queen or knight in square order that can move; 0xFF none.
Square FirstMobileBlackPiece(TChessboard* position) {
  for (int sq = 0; sq < 64; ++sq)
    if (IsBlackPiece(position->m_aBoard[sq]) && CanBlackPieceMoveAtAll(position, FileOf(sq), RankOf(sq)))
      return static_cast<Square>(sq);
  return NO_SQUARE;
}

// The last level: the reply is met by a mate in one, a promotion threat, or
// with White's queen on the board by taking Black's first mobile piece.
bool IsReplyMetAtLastLevel(TChessboard* position) {
  if (IsMateInOne(position)) return true;
  if (HasPromotionThreat(position)) return true;
  if (position->m_nWhiteQueens == 0) return false;
  const Square piece = FirstMobileBlackPiece(position);
  if (piece == NO_SQUARE) return true;
  Square taker;
  return CanWhiteLegallyCaptureOnSquare(position, FileOf(piece), RankOf(piece), &taker);
}

bool NeedsAnswer(const TChessboard* position, bool keepKingsTwoApart) {
  return position->BlackKingEdgeDistance() != 0 || (keepKingsTwoApart && KingDistance(position) > 2);
}

}  // namespace

bool CanWhiteKeepBlackKingOnEdge(TChessboard* position, uint16_t depth, bool keepKingsTwoApart) {
  if (!position->IsWhiteToMove()) return !CanBlackKingLeaveEdge(position, depth, keepKingsTwoApart);
  if (position->BlackKingEdgeDistance() == 0 && (!keepKingsTwoApart || KingDistance(position) == 2)) return true;
  return CanWhiteAnswerKingStep(position, depth, keepKingsTwoApart);
}

bool DoAllRepliesKeepBlackKingOnEdge(TChessboard* position, uint16_t depth, bool keepKingsTwoApart) {
  return DoAllBlackRepliesPassOrMate(position, [depth, keepKingsTwoApart](TChessboard* next) {
    if (!NeedsAnswer(next, keepKingsTwoApart)) return true;
    return depth >= 2 ? CanWhiteKeepBlackKingOnEdge(next, depth - 1, keepKingsTwoApart) : IsReplyMetAtLastLevel(next);
  });
}
