#include "engine/predicates/single_queen_lock_standin.h"

#include "engine/position/movegen.h"

bool IsSingleQueenMateSetUp(TChessboard*, int) { return false; }

uint32_t PackSquaresUncoveredExceptByQueen(TChessboard*) { return 255; }

bool AreBlackFiguresLockedStrict(TChessboard* position) {
  for (int sq = 0; sq < 64; ++sq) {
    const FigureCode code = position->m_aBoard[sq];
    if (!IsBlack(code) || (code & KIND_MASK) == KING) continue;
    TMoveList moves;
    if (GenerateBlackFigureMoves(position, static_cast<Square>(sq), moves) != 0) return false;
  }
  return true;
}

bool AreWhiteFiguresBlockedByBlackPawns(TChessboard* position) {
  const bool pawnsCount = position->m_nWhiteQueens != 0;
  for (int sq = 0; sq < 64; ++sq) {
    const FigureCode code = position->m_aBoard[sq];
    const FigureCode kind = code & KIND_MASK;
    if (!IsWhite(code) || kind == KING || kind == QUEEN || (kind == PAWN && !pawnsCount)) continue;
    TMoveList moves;
    if (GenerateWhiteFigureMoves(position, static_cast<Square>(sq), moves) != 0) return false;
  }
  return true;
}

bool AreBlackFiguresLocked(TChessboard* position) {
  for (int sq = 0; sq < 64; ++sq) {
    const FigureCode code = position->m_aBoard[sq];
    const FigureCode kind = code & KIND_MASK;
    if (!IsBlack(code) || kind == KING || kind == PAWN) continue;
    TMoveList moves;
    if (GenerateBlackFigureMoves(position, static_cast<Square>(sq), moves) != 0) return false;
  }
  return true;
}
