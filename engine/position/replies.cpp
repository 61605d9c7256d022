// Look-ahead tests on Black's replies and small capture and flight tests.
#include "engine/position/replies.h"

#include "engine/position/attacks.h"
#include "engine/position/board_scans.h"
#include "engine/position/evasions.h"
#include "engine/position/flights.h"
#include "engine/position/make_move.h"
#include "engine/position/movegen.h"
#include "engine/position/reach.h"
#include "engine/position/search_context.h"
#include "engine/predicates/position_helpers_standin.h"
#include "engine/search/mate_in_one.h"

void BuildBlackReplies(TChessboard* position, TMoveList* replies) {
  replies->Clear();
  if (position->IsBlackInCheck()) {
    GenerateBlackKingMovesAndCheckEvasions(position, *replies);
    return;
  }
  for (int sq = 0; sq < 64; ++sq)
    if (IsBlack(position->m_aBoard[sq])) GenerateBlackFigureMoves(position, static_cast<Square>(sq), *replies);
  if (position->OneColourMode() != 0) {
    const Square king = position->BlackKingSquare();
    replies->Append(king, king, 0);
  }
}

bool DoAllBlackRepliesAllowMateInOne(TChessboard* position) {
  return DoAllBlackRepliesPassOrMate(position, [](TChessboard* next) { return IsMateInOne(next); });
}

bool CanWhitePawnMoveToSquareMateInTwo(TChessboard* position, Square target) {
  TMoveList moves;
  if (position->m_bWhitePieceSquaresValid)
    GenerateWhitePawnMovesToSquareLimited(position, &moves, target);
  else
    GenerateWhitePawnMovesToSquare(position, &moves, target);
  for (TChessMove move : moves) {
    TChessboard* next = CopyToNextPly(position);
    if (MakeWhiteMove(next, move) == MOVE_MADE && DoAllBlackRepliesAllowMateInOne(next)) return true;
  }
  return false;
}

bool CanWhiteCaptureCheckingMover(TChessboard* position) {
  const uint8_t checker = position->m_cWhiteKingChecker;
  if (checker == NO_CHECKER || checker == MULTIPLE_CHECKERS || checker != position->m_LastMove.To) return false;
  const Square king = position->WhiteKingSquare();
  if (Chebyshev(king, checker) <= 1) {
    TFigureLift lift(position, king);
    if (!IsSquareAttackedByBlack(position, checker)) return true;
  }
  Square taker;
  return FindWhiteFigureCapturingOnSquare(position, FileOf(checker), RankOf(checker), &taker) != 0;
}

bool HasWhiteKingFlightSquare(TChessboard* position) {
  // The rank below, the rank above (same file, file - 1, file + 1), then the king's own rank.
  static constexpr int8_t kSteps[8][2] = {{0, -1}, {-1, -1}, {1, -1}, {0, 1}, {-1, 1}, {1, 1}, {-1, 0}, {1, 0}};
  const int file = position->m_cWhiteKingFile, rank = position->m_cWhiteKingRank;
  if (!IsOnBoard(file, rank)) return false;
  TFigureLift lift(position, MakeSquare(file, rank));
  for (const auto& step : kSteps) {
    const int f = file + step[0], r = rank + step[1];
    if (!IsOnBoard(f, r) || IsWhite(position->m_aBoard[MakeSquare(f, r)])) continue;
    if (!IsSquareAttackedByBlack(position, f, r)) return true;
  }
  return false;
}

Square FindSoleUndefendedBlackPawnCapturer(TChessboard* position, Square sq) {
  uint8_t capturers[64];
  const uint8_t count = ListBlackFiguresCapturingOnSquareWithKingXRay(position, FileOf(sq), RankOf(sq), capturers);
  if (count != 1 || capturers[0] >= 64) return 0;
  const Square pawn = capturers[0];
  if (!IsBlackPawn(position->m_aBoard[pawn])) return 0;
  return IsSquareAttackedByBlack(position, pawn) ? 0 : pawn;
}

namespace {

void AddIfImmobilised(TChessboard* position, Square sq, TSquareList* list) {
  if (IsWhiteFigurePinnedImmobile(position, FileOf(sq), RankOf(sq)) && !list->Contains(sq)) list->Append(sq);
}

}  // namespace

void ListImmobilisedWhitePieces(TChessboard* position, TSquareList* list) {
  if (position->m_bWhitePieceSquaresValid) {
    for (int i = 0; i < position->m_nWhiteRooks && i < 2; ++i) AddIfImmobilised(position, position->m_aWhiteRookSquares[i], list);
    for (int i = 0; i < position->m_nWhiteBishops && i < 2; ++i)
      AddIfImmobilised(position, position->m_aWhiteBishopSquares[i], list);
    for (int i = 0; i < position->m_nWhiteKnights && i < 2; ++i)
      AddIfImmobilised(position, position->m_aWhiteKnightSquares[i], list);
    return;
  }
  for (int sq = 0; sq < 64; ++sq) {
    const FigureCode code = position->m_aBoard[sq];
    if (code == WHITE_BISHOP || code == WHITE_ROOK || code == WHITE_KNIGHT)
      AddIfImmobilised(position, static_cast<Square>(sq), list);
  }
}

bool IsLastCaptureSafeFromRecapture(TChessboard* position) {
  const TSearchContext* context = position->m_pSearchContext;
  if (context != nullptr && context->m_State.p.m_HeurParams.m_bPromotedMoveStrict) return true;
  const Square t = position->m_LastMove.To;
  if (position->m_pParent == nullptr || t >= 64) return true;
  if (!IsWhiteFigurePinnedImmobile(position->m_pParent, FileOf(t), RankOf(t))) return true;
  TReachList reach;
  ListWhiteFiguresReachingSquare(position, FileOf(t), RankOf(t), reach);
  int count = 0;
  Square only = NO_SQUARE;
  for (int i = 0; i < reach.m_nCount; ++i)
    if (reach[i] < 64) {
      ++count;
      only = reach[i];
    }
  if (count == 0) return true;
  if (count > 1 || only != position->WhiteKingSquare()) return false;
  return IsSquareAttackedByBlack(position, t);
}

bool CanWhiteWinManAfterMove(TChessboard* position, int8_t file, int8_t rank, Square from, Square to) {
  if (!IsOnBoard(file, rank) || from >= 64 || to >= 64 || from == to || position->m_aBoard[from] == 0) return false;
  TFigureMoveLift move(position, from, to, 0);
  const Square target = MakeSquare(file, rank);
  const uint8_t targetValue = FigureValueTable[position->m_aBoard[target] & KIND_MASK];
  TReachList reach;
  ListWhiteFiguresReachingSquare(position, file, rank, reach);
  if (position->m_shHeurFlags & HF_FILTER_MARK) FilterSquaresHoldingWhiteRook(position, reach.m_aEntries, &reach.m_nCount);
  int cheapest = -1;
  for (int i = 0; i < reach.m_nCount; ++i) {
    if (reach[i] >= 64) continue;
    const int value = FigureValueTable[position->m_aBoard[reach[i]] & KIND_MASK];
    if (cheapest < 0 || value < cheapest) cheapest = value;
  }
  if (cheapest < 0) return false;
  if (cheapest >= targetValue) {
    Square taker;
    if (FindLegalBlackMoveToSquare(position, file, rank, &taker)) return false;
    if (reach.m_nCount == 1 && Chebyshev(position->BlackKingSquare(), target) <= 1) return false;
  }
  return true;
}
