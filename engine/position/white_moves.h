// White's whole move list as the plain searches use it.
#pragma once

#include "engine/position/chessboard.h"
#include "engine/position/evasions.h"
#include "engine/position/movegen.h"

// White's moves, replacing the list: the king moves and evasions in check,
// else every White man's moves in square order (pseudo-legal; the move maker
// refuses the illegal ones).
inline void BuildWhiteMoves(TChessboard* position, TMoveList& moves) {
  moves.Clear();
  if (position->IsWhiteInCheck()) {
    GenerateWhiteKingMovesAndCheckEvasions(position, moves);
    return;
  }
  for (int sq = 0; sq < 64; ++sq)
    if (IsWhite(position->m_aBoard[sq])) GenerateWhiteFigureMoves(position, static_cast<Square>(sq), moves);
}
