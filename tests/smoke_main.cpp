// Smoke run: sets up the game array on a record with a context and prints its counts.
#include <cstdio>

#include "engine/position/chessboard.h"
#include "engine/position/search_context.h"

int main() {
  try {
    TChessboard board(true);
    board.SetInitialGamePosition();
    board.RecountFiguresAndValidate(true);
    std::printf("Initial position: %d white and %d black pieces, %d and %d pawns.\n", board.WhitePieceCount(),
                board.BlackPieceCount(), board.m_nWhitePawns, board.m_nBlackPawns);
    FreeSearchContext(&board);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
