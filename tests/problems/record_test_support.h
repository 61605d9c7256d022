// Small helpers of the problem-record tests: set up a problem's start
// position from FEN and play moves on its ply stack.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "engine/position/board_moves.h"
#include "engine/position/notation.h"
#include "engine/position/search_context.h"
#include "platform/solver_error.h"
#include "problems/problem.h"
#include "tests/position/test_boards.h"

namespace record_test {

inline void SetStart(TProblem* problem, const char* fen, uint16_t plies) {
  TChessboard* start = problem->StartPosition();
  for (Square sq = 0; sq < 64; ++sq) start->m_aBoard[sq] = 0;
  test_boards::SetUpFromFen(start, fen, plies);
  problem->m_pCurrentPosition = start;
}

// Plays long-notation moves from `position`; returns the last position.
inline TChessboard* Play(TChessboard* position, std::initializer_list<const char*> moves) {
  for (const char* text : moves) {
    TChessMove move;
    ParseMoveText(&move, text, position->IsWhiteToMove() ? 1 : 0);
    const uint32_t packed = move.From | (move.To << 8) | (static_cast<uint32_t>(move.Promotion) << 16);
    if (MakeMoveIfLegal(position, packed) == 0) throw SolverError(std::string("illegal test move ") + text);
    position = NextPlyRecord(position);
  }
  return position;
}

inline TChessMove Move(const char* text, bool white = true) {
  TChessMove move;
  ParseMoveText(&move, text, white ? 1 : 0);
  return move;
}

inline std::string BoardBytes(const TChessboard* position) {
  return std::string(reinterpret_cast<const char*>(position->m_aBoard), 64);
}

}  // namespace record_test
