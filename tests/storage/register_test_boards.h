// Boards for the register tests: the register keys only the 64 bytes, so
// most tests use synthetic boards made from a number.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/position/chessboard.h"

namespace register_test {

// A blank position whose board spells `id` in its first squares (a white
// king on a1 keeps it non-empty); distinct ids give distinct boards.
inline TChessboard NumberedBoard(uint32_t id, uint8_t pass = 1) {
  TChessboard board(false);
  std::memset(board.m_aBoard, 0, sizeof board.m_aBoard);
  board.m_aBoard[0] = 0x41;
  for (int i = 0; i < 4; ++i) board.m_aBoard[8 + i] = static_cast<uint8_t>(id >> (8 * i));
  board.m_cPass = pass;
  return board;
}

}  // namespace register_test
