// White control after a Black reply to a king step of the sea-snake walk.
#include <cstring>

#include "engine/position/attacks.h"
#include "engine/position/movegen.h"
#include "engine/position/reach.h"
#include "engine/predicates/sea_snake_predicates_standin.h"
#include "engine/search/mate_in_one.h"
#include "engine/search/sea_snake_common.h"
#include "engine/search/sea_snake_tests.h"
#include "engine/search/short_searches.h"

namespace {

using namespace sea_snake;

constexpr uint16_t kShortSearchPlies = 9;

// The position itself, or a copy on the next record cut to 9 plies.
TChessboard* CappedCopy(TChessboard* position) {
  if (position->m_shPliesLeft <= kShortSearchPlies) return position;
  TChessboard* copy = NextPlyRecord(position);
  std::memcpy(static_cast<void*>(copy), position, sizeof(TChessboard));
  copy->m_shPliesLeft = kShortSearchPlies;
  return copy;
}

bool HasShortMate(TChessboard* position) {
  if (position->m_shPliesLeft <= 1) return IsMateInOne(position);
  return FindShortMateRecursive(CappedCopy(position));
}

// A non-checking White move counts only when it took a piece Black cannot win back.
bool CountsAsForcing(TChessboard* before, TChessboard* child, const TChessMove& move) {
  if (child->IsBlackInCheck()) return true;
  return CapturesPiece(before, move) && IsWhiteManSafeFromRecapture(child, move.To);
}

// An undefended black pawn checking the White king that the king may take.
bool IsPawnCheckAnswered(TChessboard* reply, const TChessMove& move, TSeaSnakeParams& params,
                         TSquareList* whiteKingList) {
  if (reply->m_cWhiteKingChecker != move.To || !IsBlackPawn(reply->m_aBoard[move.To])) return false;
  if (IsSquareAttackedByBlack(reply, FileOf(move.To), RankOf(move.To))) return false;
  const FigureCode pawn = reply->m_aBoard[move.To];
  reply->TakeOutFigure(move.To);
  const bool answered = TestKingRouteSquareE(reply, static_cast<int8_t>(FileOf(move.To)),
                                             static_cast<int8_t>(RankOf(move.To)), params, whiteKingList, nullptr);
  reply->PutFigure(move.To, pawn);
  return answered;
}

bool IsReplyAnswered(TChessboard* afterWhite, TChessboard* reply, const TChessMove& whiteMove,
                     const TChessMove& blackMove, TChessboard* beforeWhite, TSeaSnakeParams& params) {
  if (reply->m_shPliesLeft <= 1 ? IsMateInOne(reply) : AnalyseWhiteMovesForPositionClass(CappedCopy(reply)))
    return true;
  const bool whiteTookPiece = CapturesPiece(beforeWhite, whiteMove);
  if (whiteTookPiece && FindMateSubsearchUpTo7Plies(reply)) return true;
  return whiteTookPiece && !CapturesPiece(afterWhite, blackMove) && DoAllBlackRepliesAllowMateInTwo(afterWhite, &params);
}

// 1 the forcing White move keeps control, 0 it fails, -1 look further.
int TestForcingMove(TChessboard* position, TChessboard* child, const TChessMove& whiteMove, TSeaSnakeParams& params,
                    TSquareList* whiteKingList) {
  TMoveList replies;
  ListBlackReplies(child, replies);
  if (replies.Empty()) return child->IsBlackInCheck() ? 1 : -1;
  bool sawLegal = false;
  for (TChessMove reply : replies) {
    TChessboard* next = CopyToNextPly(child);
    const int8_t made = static_cast<int8_t>(MakeBlackMove(next, reply, 0));
    if (made == 0) continue;
    if (made < 0) return 0;
    if (IsPawnCheckAnswered(next, reply, params, whiteKingList)) continue;
    sawLegal = true;
    if (!IsReplyAnswered(child, next, whiteMove, reply, position, params)) return 0;
  }
  return (sawLegal || child->IsBlackInCheck()) ? 1 : -1;
}

bool HasForcingWin(TChessboard* position, TSeaSnakeParams& params, TSquareList* whiteKingList) {
  for (Square sq = 0; sq < 64; ++sq) {
    if (!IsWhite(position->m_aBoard[sq])) continue;
    TMoveList moves;
    GenerateWhiteFigureMoves(position, sq, moves);
    for (TChessMove move : moves) {
      TChessboard* child = CopyToNextPly(position);
      if (!MakeWhiteMove(child, move) || !CountsAsForcing(position, child, move)) continue;
      if (TestForcingMove(position, child, move, params, whiteKingList) == 1) return true;
    }
  }
  return false;
}

bool TookWhiteMan(const TChessboard* position, const TChessMove& blackMove) {
  const TChessboard* parent = position->m_pParent;
  return parent != nullptr && !blackMove.IsPass() && IsWhite(parent->m_aBoard[blackMove.To]);
}

uint8_t TestQuietMoves(TChessboard* position, TChessMove blackMove, TSquareList* whiteKingList,
                       TSeaSnakeParams& params) {
  TMoveList moves;
  ListWhiteMoves(position, moves);
  bool success = false;
  const Square king = position->WhiteKingSquare();
  for (TChessMove move : moves) {
    TChessboard* child = CopyToNextPly(position);
    if (!MakeWhiteMove(child, move)) continue;
    if (CapturesPiece(position, move) && DoAllBlackRepliesAllowMateInTwo(child, &params)) return 1;
    if (HasBlackEscapeAvoidingQuickMate(child, blackMove)) continue;
    if (whiteKingList == nullptr) return 1;
    success = true;
    if (move.From == king && !whiteKingList->Contains(move.To)) whiteKingList->Append(move.To);
  }
  return success ? 1 : 0;
}

}  // namespace

uint8_t TestWhiteControlAfterReplyD(TChessboard* position, TChessMove blackMove, TSquareList* whiteKingList,
                                    TSeaSnakeParams& params) {
  if (position->m_shPliesLeft == 0) return 0;
  if (HasShortMate(position)) return 1;
  if (HasForcingWin(position, params, whiteKingList)) return 1;
  if (TookWhiteMan(position, blackMove)) return 0;
  return TestQuietMoves(position, blackMove, whiteKingList, params);
}
