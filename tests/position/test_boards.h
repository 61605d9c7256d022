// Test positions from FEN text.
//
// The engine keeps no castling rights and no en passant square in a position:
// castling follows from the men on their home squares, the line's start
// position and the moves of the line; en passant from the last move. So only
// the first two FEN fields (board, side to move) are read here; the castling,
// en passant and move-counter fields are accepted and ignored.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/position/chessboard.h"
#include "engine/position/search_context.h"

namespace test_boards {

// Writes the men of the board field and returns the side to move: 'w', 'b',
// or 0 when the text has no side field.
inline char FillBoardFromFen(TChessboard* board, const char* fen) {
  const std::string text(fen ? fen : "");
  size_t i = 0;
  int file = 0, rank = 7;
  for (; i < text.size() && text[i] != ' '; ++i) {
    const char c = text[i];
    if (c == '/') {
      if (file != 8 || rank == 0) throw std::invalid_argument("bad FEN rank: " + text);
      file = 0;
      --rank;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
      if (file > 8) throw std::invalid_argument("bad FEN rank: " + text);
    } else {
      const FigureCode code = FenLetterToFigureCode[static_cast<unsigned char>(c)];
      if (code == 0 || file >= 8) throw std::invalid_argument("bad FEN letter: " + text);
      board->PutFigure(MakeSquare(file, rank), code);
      ++file;
    }
  }
  if (rank != 0 || file != 8) throw std::invalid_argument("bad FEN board: " + text);
  while (i < text.size() && text[i] == ' ') ++i;
  if (i >= text.size()) return 0;
  if (text[i] != 'w' && text[i] != 'b') throw std::invalid_argument("bad FEN side: " + text);
  return text[i];
}

// Sets the ply counters: pliesLeft when nonzero (its parity gives the side to
// move and must agree with the FEN side), else 1 for White and 2 for Black.
inline void SetPlies(TChessboard* board, char side, uint16_t pliesLeft) {
  const bool whiteToMove = side != 'b';
  if (pliesLeft == 0) pliesLeft = whiteToMove ? 1 : 2;
  if (side != 0 && ((pliesLeft & 1) != 0) != whiteToMove)
    throw std::invalid_argument("plies left disagree with the side to move");
  board->m_shPliesLeft = pliesLeft;
  board->m_shLinePlies = pliesLeft;
}

inline void SetUpFromFen(TChessboard* board, const char* fen, uint16_t pliesLeft) {
  board->m_LastMove = TChessMove{};
  board->m_cLineState = 0;
  const char side = FillBoardFromFen(board, fen);
  SetPlies(board, side, pliesLeft);
  board->RecountFiguresAndValidate(true);
}

}  // namespace test_boards

// A position without a search context (a root: both ply counters equal).
// Throws std::invalid_argument on bad FEN text, SolverError on an invalid board.
inline TChessboard BoardFromFen(const char* fen, uint16_t pliesLeft = 0) {
  TChessboard board(false);
  test_boards::SetUpFromFen(&board, fen, pliesLeft);
  return board;
}

using ContextBoard = TContextBoard;

// A root position that owns a search context, for playing moves on the ply
// stack. The context's line-start position is this record, so castling rights
// follow from the men on their home squares. Give pliesLeft at least the
// number of plies to be played (+1 when Black moves first).
inline ContextBoard ContextBoardFromFen(const char* fen, uint16_t pliesLeft = 0) {
  ContextBoard board = NewContextBoard();
  test_boards::SetUpFromFen(board.get(), fen, pliesLeft);
  return board;
}
