// Promotion bookkeeping of the piece counts and of White's piece lists.
#include "engine/position/piece_lists.h"

namespace {

// A promotion byte without a kind promotes to a queen, as the lifts do.
uint8_t PromotedKind(const TChessMove& move) {
  const uint8_t kind = move.PromotionKind();
  return kind == 0 ? QUEEN : kind;
}

// Lists a new rook or knight at index `count`, or gives the lists up.
void ListPairedPiece(TChessboard* position, Square* list, uint8_t count, Square to) {
  if (count < 2)
    list[count] = to;
  else
    position->m_bWhitePieceSquaresValid = 0;
}

void ListPromotedBishop(TChessboard* position, Square to) {
  const uint8_t count = position->m_nWhiteBishops;
  if (count == 0)
    position->m_aWhiteBishopSquares[0] = to;
  else if (count == 1 && SquareColour(position->m_aWhiteBishopSquares[0]) != SquareColour(to))
    position->m_aWhiteBishopSquares[1] = to;
  else
    position->m_bWhitePieceSquaresValid = 0;
}

// The first square at or after `start` holding `code`, or 255.
Square FindNextSquareWith(const TChessboard* position, FigureCode code, int start) {
  for (int sq = start; sq < 64; ++sq)
    if (position->m_aBoard[sq] == code) return static_cast<Square>(sq);
  return NO_SQUARE;
}

// Lists the first one or two men of `code` in square order.
void RebuildPairedList(const TChessboard* position, FigureCode code, uint8_t count, Square* list) {
  if (count == 0) return;
  list[0] = FindNextSquareWith(position, code, 0);
  if (count >= 2) list[1] = list[0] == NO_SQUARE ? NO_SQUARE : FindNextSquareWith(position, code, list[0] + 1);
}

}  // namespace

void UpdateCountsForWhitePromotion(TChessboard* position, const TChessMove& move) {
  --position->m_nWhitePawns;
  const bool valid = position->m_bWhitePieceSquaresValid != 0;
  switch (PromotedKind(move)) {
    case BISHOP:
      if (valid) ListPromotedBishop(position, move.To);
      ++position->m_nWhiteBishops;
      break;
    case ROOK:
      if (valid) ListPairedPiece(position, position->m_aWhiteRookSquares, position->m_nWhiteRooks, move.To);
      ++position->m_nWhiteRooks;
      break;
    case KNIGHT:
      if (valid) ListPairedPiece(position, position->m_aWhiteKnightSquares, position->m_nWhiteKnights, move.To);
      ++position->m_nWhiteKnights;
      break;
    default:  // queen
      if (valid) {
        if (position->m_nWhiteQueens == 0)
          position->m_cWhiteQueenSquare = move.To;
        else
          position->m_bWhitePieceSquaresValid = 0;
      }
      ++position->m_nWhiteQueens;
      break;
  }
}

void UpdateCountsForBlackPromotion(TChessboard* position, const TChessMove& move) {
  --position->m_nBlackPawns;
  switch (PromotedKind(move)) {
    case BISHOP: ++position->m_nBlackBishops; break;
    case ROOK: ++position->m_nBlackRooks; break;
    case KNIGHT: ++position->m_nBlackKnights; break;
    default: ++position->m_nBlackQueens; break;
  }
}

void RebuildWhitePieceSquareCache(TChessboard* position) {
  if (position->m_nWhiteQueens > 0) position->m_cWhiteQueenSquare = FindNextSquareWith(position, WHITE_QUEEN, 0);
  RebuildPairedList(position, WHITE_ROOK, position->m_nWhiteRooks, position->m_aWhiteRookSquares);
  RebuildPairedList(position, WHITE_BISHOP, position->m_nWhiteBishops, position->m_aWhiteBishopSquares);
  RebuildPairedList(position, WHITE_KNIGHT, position->m_nWhiteKnights, position->m_aWhiteKnightSquares);
  position->m_bWhitePieceSquaresValid = 1;
}

bool AreFirstTwoWhiteBishopsOnSameColour(const TChessboard* position) {
  if (position->m_nWhiteBishops < 2) return false;
  const Square first = FindNextSquareWith(position, WHITE_BISHOP, 0);
  if (first == NO_SQUARE) return false;
  const Square second = FindNextSquareWith(position, WHITE_BISHOP, first + 1);
  return second != NO_SQUARE && SquareColour(first) == SquareColour(second);
}

bool HasWhiteBishopsOnBothColours(const TChessboard* position) {
  if (position->m_nWhiteBishops < 2) return false;
  if (position->m_bWhitePieceSquaresValid)
    return SquareColour(position->m_aWhiteBishopSquares[0]) != SquareColour(position->m_aWhiteBishopSquares[1]);
  const Square first = FindNextSquareWith(position, WHITE_BISHOP, 0);
  if (first == NO_SQUARE) return false;
  for (Square sq = FindNextSquareWith(position, WHITE_BISHOP, first + 1); sq != NO_SQUARE;
       sq = FindNextSquareWith(position, WHITE_BISHOP, sq + 1))
    if (SquareColour(sq) != SquareColour(first)) return true;
  return false;
}
