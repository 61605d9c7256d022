// Positions of a problem as the search tests set them up: a White-to-move
// position with its own search context and problem, searched in the pass
// without heuristics; and oracle moves in the engine's form.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/position/chessboard.h"
#include "engine/position/search_context.h"
#include "problems/problem.h"
#include "engine/position/make_move.h"
#include "engine/position/white_moves.h"
#include "tests/position/test_boards.h"
#include "tests/problems/sample_collection_support.h"
#include "tests/support/oracle.h"

struct TProblemBoard {
  TProblem problem{1u};
  ContextBoard board;

  TProblemBoard(const std::string& fen, uint16_t plies) : board(ContextBoardFromFen(fen.c_str(), plies)) {
    board->m_pProblem = &problem;
    board->m_cPass = 2;  // a pass without heuristics
    board->Heur = 0;
    board->HeurParams = 0;
  }
  TChessboard* get() { return board.get(); }
  TSearchState::Plain& Context() { return board->m_pSearchContext->m_State.p; }
};

inline TChessMove ToEngineMove(const oracle::Move& m) {
  uint8_t promotion = 0;
  switch (m.promo) {
    case 'q': promotion = QUEEN; break;
    case 'r': promotion = ROOK; break;
    case 'b': promotion = BISHOP; break;
    case 'n': promotion = KNIGHT; break;
    default: break;
  }
  return TChessMove{static_cast<uint8_t>(m.from), static_cast<uint8_t>(m.to), promotion, 0};
}

// Every legal White move of `fen` in a fresh problem board searching a mate
// in `n`: `check(child, isKey)` on the position after the move, where isKey
// says whether the oracle names the move a key of that mate (the trace names
// position, move and n). Returns how many keys were met.
template <class Check>
int ForEachWhiteChildAgainstOracle(const std::string& fen, int n, Check check) {
  const std::vector<oracle::Move> mating = oracle::MatingKeys(oracle::FromFen(fen), n);
  TProblemBoard f(fen, static_cast<uint16_t>(2 * n - 1));
  TMoveList moves;
  BuildWhiteMoves(f.get(), moves);
  int keys = 0;
  for (TChessMove move : moves) {
    TChessboard* child = CopyToNextPly(f.get());
    if (MakeWhiteMove(child, move) != MOVE_MADE) continue;
    const oracle::Move m = sample_collection::ToOracle(move);
    const bool isKey = std::find(mating.begin(), mating.end(), m) != mating.end();
    keys += isKey;
    SCOPED_TRACE(fen + " " + oracle::MoveText(m) + " n=" + std::to_string(n));
    check(child, isKey);
  }
  return keys;
}
