#include "engine/search/sea_snake_common.h"

#include <cstring>

#include "engine/position/attacks.h"
#include "engine/position/evasions.h"
#include "engine/position/movegen.h"
#include "engine/position/reach.h"
#include "engine/search/mate_in_one.h"
#include "engine/search/short_searches.h"

namespace sea_snake {

void ListBlackReplies(TChessboard* board, TMoveList& moves) {
  moves.Clear();
  if (board->IsBlackInCheck()) {
    GenerateBlackKingMovesAndCheckEvasions(board, moves);
    return;
  }
  for (Square sq = 0; sq < 64; ++sq)
    if (IsBlack(board->m_aBoard[sq])) GenerateBlackFigureMoves(board, sq, moves);
  if (board->OneColourMode() != 0 && board->HasBlackKing())
    moves.Append(board->BlackKingSquare(), board->BlackKingSquare(), 0);
}

void ListWhiteMoves(TChessboard* board, TMoveList& moves) {
  moves.Clear();
  if (board->IsWhiteInCheck()) {
    GenerateWhiteKingMovesAndCheckEvasions(board, moves);
    return;
  }
  for (Square sq = 0; sq < 64; ++sq)
    if (IsWhite(board->m_aBoard[sq])) GenerateWhiteFigureMoves(board, sq, moves);
}

bool IsWhiteManSafeFromRecapture(TChessboard* position, Square sq) {
  const bool farOrDefended = !position->HasBlackKing() || Chebyshev(sq, position->BlackKingSquare()) >= 2 ||
                             IsSquareAttackedByWhite(position, FileOf(sq), RankOf(sq));
  Square from = NO_SQUARE;
  return farOrDefended &&
         !FindLegalBlackMoveToSquare(position, static_cast<int8_t>(FileOf(sq)), static_cast<int8_t>(RankOf(sq)), &from);
}

bool IsWhiteManStable(TChessboard* child, Square sq) {
  const uint8_t checker = child->m_cBlackKingChecker;
  if (checker == NO_CHECKER || checker == sq) return IsWhiteManSafeFromRecapture(child, sq);
  const Square king = child->BlackKingSquare();
  if (Chebyshev(sq, king) > 1) return true;
  const FigureCode kingCode = child->m_aBoard[king];
  child->m_aBoard[king] = 0;
  const bool covered = IsSquareAttackedByWhiteScan(child, FileOf(sq), RankOf(sq));
  child->m_aBoard[king] = kingCode;
  return covered;
}

bool HasMateInOneOrTwo(TChessboard* position) {
  if (position->m_shPliesLeft <= 1) return IsMateInOne(position);
  if (position->m_shPliesLeft <= 3) return IsWhiteMateInTwo(position) != 0;
  TChessboard* copy = CopyToNextPly(position);
  std::memcpy(static_cast<void*>(copy), position, sizeof(TChessboard));
  copy->m_shPliesLeft = 3;
  copy->m_pParent = position->m_pParent;
  return IsWhiteMateInTwo(copy) != 0;
}

}  // namespace sea_snake
