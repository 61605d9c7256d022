#include "engine/heuristics/heuristics_standin.h"

#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristic_set.h"
#include "engine/position/chessboard.h"
#include "engine/position/search_context.h"

uint8_t CannotMateWithSingleMinorPiece(const TChessboard* position) {
  if (position->m_nWhiteRooks != 0 || position->m_nWhiteQueens != 0) return 0;
  if (position->m_nWhiteBishops + position->m_nWhiteKnights > 1) return 0;
  if (position->m_nWhitePawns == 0) return 0;
  const int kingFile = position->m_cBlackKingFile, kingRank = position->m_cBlackKingRank;
  int neighbours = 0;
  for (int df = -1; df <= 1; ++df)
    for (int dr = -1; dr <= 1; ++dr) {
      if (df == 0 && dr == 0) continue;
      const int f = kingFile + df, r = kingRank + dr;
      if (IsOnBoard(f, r) && IsBlack(position->m_aBoard[MakeSquare(f, r)])) ++neighbours;
    }
  const bool inCorner = (kingFile == 0 || kingFile == 7) && (kingRank == 0 || kingRank == 7);
  if (inCorner && neighbours > 0) return 0;
  return neighbours < 2 ? 1 : 0;
}

void CollectPieceSquareLists(const TChessboard* position, TSquareList64* whiteMen, TSquareList64* blackMen) {
  whiteMen->Clear();
  blackMen->Clear();
  for (int sq = 0; sq < 64; ++sq) {
    const FigureCode code = position->m_aBoard[sq];
    if (code == 0) continue;
    if (IsWhite(code)) {
      if ((code & KIND_MASK) != QUEEN) whiteMen->Append(static_cast<Square>(sq));
      continue;
    }
    if ((code & KIND_MASK) != PAWN) {
      blackMen->Append(static_cast<Square>(sq));
      continue;
    }
    const bool marked = (code & PAWN_BLOCK_MARK) != 0;
    const bool pathOpen = sq >= 8 && position->m_aBoard[sq - 8] == 0;
    if (!marked && pathOpen) blackMen->Append(static_cast<Square>(sq));
  }
}

