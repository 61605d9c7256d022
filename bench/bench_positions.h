// Root positions for the benchmarks, set up from the placement and side of a FEN text.
#pragma once

#include <cstring>

#include "engine/position/chessboard.h"

// `whitePlies` plies are left with White to move; one more with Black to move.
inline void SetUpBenchRoot(TChessboard* root, const char* fen, int whitePlies) {
  int file = 0, rank = 7;
  const char* c = fen;
  for (; *c && *c != ' '; ++c) {
    if (*c == '/') {
      file = 0;
      --rank;
    } else if (*c >= '1' && *c <= '8') {
      file += *c - '0';
    } else {
      root->PutFigure(MakeSquare(file++, rank), FenLetterToFigureCode[static_cast<unsigned char>(*c)]);
    }
  }
  const bool white = std::strncmp(c, " b", 2) != 0;
  root->m_shPliesLeft = root->m_shLinePlies = static_cast<uint16_t>(whitePlies + (white ? 0 : 1));
  root->RecountFiguresAndValidate(true);
}
