// Small yes-or-no position tests of the sea-snake analysis, its Black-reply
// loops and the continuous-check search of the root evaluators.
#include <cstring>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/attacks.h"
#include "engine/position/black_mobility.h"
#include "engine/position/evasions.h"
#include "engine/position/make_move.h"
#include "engine/position/reach.h"
#include "engine/predicates/analysis_helpers_standin.h"
#include "engine/predicates/sea_snake_predicates_standin.h"
#include "engine/search/mate_in_one.h"
#include "engine/search/sea_snake_common.h"
#include "engine/search/sea_snake_tests.h"
#include "engine/search/search_node_common.h"

namespace {

using namespace sea_snake;

constexpr FigureCode kHighestKingOrPawnCode = 0x43;

bool IsWhitePieceAt(const TChessboard* position, int file, int rank) {
  if (!IsOnBoard(file, rank)) return false;
  const FigureCode code = position->m_aBoard[MakeSquare(file, rank)];
  return IsWhite(code) && code > kHighestKingOrPawnCode;
}

bool IsWhiteManAt(const TChessboard* position, int file, int rank) {
  return IsOnBoard(file, rank) && IsWhite(position->m_aBoard[MakeSquare(file, rank)]);
}

// ---- IsContinuousCheckAcceptable ----

void StoreOutMove(TChessboard* position, const TChessMove& move) {
  if (position->m_pSearchContext == nullptr) return;
  uint32_t word = 0;
  std::memcpy(&word, &move, sizeof(word));
  NodeContext(position).m_uOutMove = word;
}

bool IsCheckForcing(TChessboard* position, TChessboard* child) {
  if (position->m_shPliesLeft < 2) return false;
  const uint8_t checker = child->m_cBlackKingChecker;
  if (checker != MULTIPLE_CHECKERS) {
    if (checker >= 64) return false;
    if (IsSquareDefendedByBlack(child, static_cast<int8_t>(FileOf(checker)), static_cast<int8_t>(RankOf(checker))))
      return false;
  }
  return CountBlackMovesNotLosing(child) != 0;
}

// ---- CanBlackFigureReachFileAbove ----

bool IsIgnoredEntry(const TChessboard* position, uint8_t entry) {
  return position->m_pSearchContext != nullptr && NodeContext(position).m_SeaSnakeIgnoredSquares.Contains(entry);
}

bool CanBlackManGoTo(TChessboard* position, int8_t file, int8_t rank, uint8_t excludedEntry) {
  TReachList reach;
  if (IsSquareAttackedByWhite(position, file, rank))
    ListBlackFiguresCapturingOnSquare(position, file, rank, reach);
  else
    ListBlackFiguresCapturingOnSquareWithKing(position, file, rank, reach);
  for (int i = 0; i < reach.m_nCount; ++i)
    if (!IsIgnoredEntry(position, reach[i]) && reach[i] != excludedEntry) return true;
  return false;
}

// ---- CountMobileBlackPawns ----

bool IsPendulumSquare(const TChessboard* position, Square sq) {
  if ((position->Heur & SH_SEASNAKE) == 0 || position->m_pSearchContext == nullptr) return false;
  const TSeaSnakeParams& params = NodeContext(position).m_SeaSnake;
  return sq == params.m_sqPendulum2 || sq == params.m_sqPendulum1;
}

bool CanPawnStep(const TChessboard* position, Square pawn) {
  const Square front = pawn - 8;
  return position->m_aBoard[front] == 0 && !IsBlackMoveForbiddenByPin(position, pawn, front) &&
         !IsPendulumSquare(position, front);
}

bool CanPawnCapture(const TChessboard* position, Square pawn, int fileStep) {
  const int file = FileOf(pawn) + fileStep, rank = RankOf(pawn) - 1;
  return IsWhiteManAt(position, file, rank) && !IsBlackMoveForbiddenByPin(position, pawn, MakeSquare(file, rank));
}

bool IsPawnMobile(const TChessboard* position, Square pawn) {
  return CanPawnStep(position, pawn) || CanPawnCapture(position, pawn, -1) || CanPawnCapture(position, pawn, 1);
}

// ---- DoesBlackPawnThreatenWhitePiece ----

// With the White king two steps from the square in front of the pawn: the
// first common neighbour no black man covers lets the king stop the pawn,
// unless another black pawn can still move.
bool IsStepStoppedByKing(TChessboard* position, Square front, Square pawn) {
  TSquareList common;
  GetCommonKingNeighbours(position->WhiteKingSquare(), front, common);
  for (int i = 0; i < common.m_nCount; ++i) {
    Square capturer = NO_SQUARE;
    const Square sq = common.m_aSquares[i];
    if (FindBlackFigureCapturingOnSquareWithKingTwin(position, static_cast<int8_t>(FileOf(sq)),
                                                    static_cast<int8_t>(RankOf(sq)), &capturer) == 0)
      return CountMobileBlackPawns(position, pawn) != 0;
  }
  return false;
}

// 1 the step threatens, 0 it does not, -1 the king stops it.
int TestPawnStepThreat(TChessboard* position, Square pawn) {
  const int file = FileOf(pawn), rank = RankOf(pawn);
  const Square front = MakeSquare(file, rank - 1);
  if (position->HasWhiteKing() && !IsSquareAttackedByBlack(position, file, rank - 1)) {
    const int d = Chebyshev(position->WhiteKingSquare(), front);
    if (d <= 1) return -1;
    if (d == 2 && IsStepStoppedByKing(position, front, pawn)) return -1;
  }
  return IsWhitePieceAt(position, file - 1, rank - 2) || IsWhitePieceAt(position, file + 1, rank - 2) ? 1 : 0;
}

// ---- CanWhiteForceMateOrSafeQueen ----

bool IsSafeQueenPromotion(TChessboard* child, const TChessMove& move) {
  return move.PromotionKind() == QUEEN && IsWhiteManStable(child, move.To);
}

// ---- HasBlackEscapeAvoidingMateInTwo ----

uint8_t CountEscapingBlackMen(TChessboard* child) {
  return child->m_shPliesLeft == 3 ? CountBlackMenWithEscapeMoveVsMateInTwoTwin(child)
                                   : CountBlackMenWithEscapeMoveVsMateInTwo(child);
}

// A legal reply (made on `child`) escapes the quick mate.
bool DoesReplyEscape(TChessboard* child, const TChessMove& reply, Square excludedTo) {
  if (IsMateInOne(child)) return false;
  if (!child->IsWhiteInCheck()) return true;
  if (HasMateInOneOrTwo(child)) return false;
  if (reply.To != excludedTo || child->m_shPliesLeft <= 1) return true;
  return CountEscapingBlackMen(child) != 0;
}

}  // namespace

bool IsContinuousCheckAcceptable(TChessboard* position, int8_t fromFile, int8_t fromRank, int8_t toFile,
                                 int8_t toRank) {
  if (!IsOnBoard(fromFile, fromRank) || !IsOnBoard(toFile, toRank) || position->m_shPliesLeft == 0) return false;
  TChessMove move{MakeSquare(fromFile, fromRank), MakeSquare(toFile, toRank), 0, 0};
  if (!IsWhite(position->m_aBoard[move.From]) || IsWhite(position->m_aBoard[move.To])) return false;
  TChessboard* child = CopyToNextPly(position);
  if (MakeWhiteMove(child, move) == MOVE_REFUSED || !child->IsBlackInCheck()) return false;
  if (HasBlackLegalMove(child) && !IsCheckForcing(position, child)) return false;
  StoreOutMove(position, move);
  return true;
}

bool CanBlackFigureReachFileAbove(TChessboard* position, int8_t file, int8_t rank, uint8_t excludedEntry) {
  if (file < 0 || file > 7 || rank > 7) return false;
  for (int k = (rank < -1 ? -1 : rank) + 1; k <= 7; ++k) {
    if (k > rank + 1 && IsBlack(position->m_aBoard[MakeSquare(file, k)])) return true;
    if (CanBlackManGoTo(position, file, static_cast<int8_t>(k), excludedEntry)) return true;
  }
  return false;
}

bool DoesBlackPawnThreatenWhitePiece(TChessboard* position) {
  const Square pawn = position->m_LastMove.To;
  if (pawn >= 64 || !IsBlackPawn(position->m_aBoard[pawn])) return false;
  const int file = FileOf(pawn), rank = RankOf(pawn);
  if (IsWhitePieceAt(position, file - 1, rank - 1) || IsWhitePieceAt(position, file + 1, rank - 1)) return true;
  if (rank < 2 || position->m_aBoard[MakeSquare(file, rank - 1)] != 0) return false;
  return TestPawnStepThreat(position, pawn) == 1;
}

uint8_t CountMobileBlackPawns(TChessboard* position, Square exceptSquare) {
  uint8_t count = 0;
  for (Square sq = 8; sq < 64; ++sq)
    if (sq != exceptSquare && IsBlackPawn(position->m_aBoard[sq]) && IsPawnMobile(position, sq)) ++count;
  return count;
}

bool CanWhiteForceMateOrSafeQueen(TChessboard* position) {
  if (position->m_shPliesLeft == 0) return false;
  if (IsMateInOne(position)) return true;
  TMoveList moves;
  ListWhiteMoves(position, moves);
  for (TChessMove move : moves) {
    TChessboard* child = CopyToNextPly(position);
    if (MakeWhiteMove(child, move) == MOVE_REFUSED) continue;
    if (IsSafeQueenPromotion(child, move)) return true;
    if (position->m_shPliesLeft > 1 && DoAllBlackRepliesLoseToForcedLine(child)) return true;
  }
  return false;
}

bool DoAllBlackRepliesLoseToForcedLine(TChessboard* position) {
  if (position->m_shPliesLeft == 0) return false;
  TMoveList replies;
  ListBlackReplies(position, replies);
  bool anyLegal = false;
  for (TChessMove reply : replies) {
    TChessboard* child = CopyToNextPly(position);
    const int8_t made = static_cast<int8_t>(MakeBlackMove(child, reply, 0));
    if (made == 0) continue;
    if (made < 0 || !CanWhiteForceMateOrSafeQueenTwin(child)) return false;
    anyLegal = true;
  }
  return anyLegal || position->IsBlackInCheck();
}

bool HasBlackEscapeAvoidingMateInTwo(TChessboard* position, uint16_t excludedMove) {
  const Square excludedFrom = static_cast<Square>(excludedMove >> 8), excludedTo = static_cast<Square>(excludedMove);
  if (position->m_shPliesLeft == 0) return false;
  TMoveList replies;
  ListBlackReplies(position, replies);
  for (TChessMove reply : replies) {
    if (reply.From == excludedFrom && reply.To == excludedTo) continue;
    TChessboard* child = CopyToNextPly(position);
    const int8_t made = static_cast<int8_t>(MakeBlackMove(child, reply, 0));
    if (made == 0) continue;
    if (made < 0 || DoesReplyEscape(child, reply, excludedTo)) return true;
  }
  return false;
}
