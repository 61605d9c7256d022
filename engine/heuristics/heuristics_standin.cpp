#include "engine/heuristics/heuristics_standin.h"

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/chessboard.h"
#include "engine/position/search_context.h"

uint32_t ComputeHeurParams(const TChessboard* position) {
  if (position->Heur == 0) return 0;
  uint32_t word = position->m_cLineState & LS_ONE_COLOUR_MASK;
  const uint16_t state = position->m_shHeurState;
  if (state & HS_KING_LEFT_EDGE_ZONE) word |= 0x04;
  if (state & HS_KEYSQUARE_MARK) word |= 0x08;
  if (state & HS_SAVED_QUEEN_ROOK_A) word |= 0x10;
  if (state & HS_SAVED_QUEEN_ROOK_B) word |= 0x20;
  if (const TSearchContext* context = position->m_pSearchContext) {
    const THeuristicParams& params = context->m_State.p.m_HeurParams;
    word |= static_cast<uint32_t>(params.m_sqKeySquare) << 8;
    word |= static_cast<uint32_t>(params.m_sqKeyWhiteFigure) << 16;
    word |= static_cast<uint32_t>(params.m_bEdgeStrict & 1) << 24;
    word |= static_cast<uint32_t>(params.m_bEdgeAlmostStrict & 1) << 25;
    word |= static_cast<uint32_t>(params.m_bExtEdgeStrict & 1) << 26;
  }
  return word;
}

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

void ClearKeyWhiteFigureAndFindForcedMate(TChessboard* position) {
  position->Heur &= ~(SH_KEYWHITEFIGURE | SH_FINDFORCEDMATE);
  position->HeurParams = ComputeHeurParams(position);
}

uint8_t TryRelaxSpecialHeuristics(TChessboard*) { return 0; }
void TryFallbackToSavedHeuristics(TChessboard*) {}
void SwapEdgeHeuristicForAssertSurrounded(TChessboard*) {}
