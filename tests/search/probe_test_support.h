// A problem with one position of its own for the probe, solve and best-defence
// tests: the samples' direct mates and FEN positions on a search context.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/search/solve_preparation.h"
#include "problems/problem.h"
#include "tests/position/test_boards.h"
#include "tests/problems/sample_collection_support.h"

namespace probe_test_support {

// A problem whose start position stands for `fen` with `plies` plies and no heuristics.
struct TProblemBoard {
  std::unique_ptr<TProblem> problem = std::make_unique<TProblem>(1u);
  ContextBoard board;

  TProblemBoard(const char* fen, uint16_t plies) : board(ContextBoardFromFen(fen, plies)) {
    board->m_pProblem = problem.get();
    board->Heur = 0;
    board->HeurParams = 0;
    board->m_cPass = 1;
  }
  TChessboard* Position() { return board.get(); }
  // No flag or state bits of the heuristics (the edge distance stays).
  void CleanHeuristicWords() {
    board->m_shHeurFlags = 0;
    board->m_shHeurState &= HS_EDGE_DISTANCE_MASK;
  }
  TSearchState::Plain& Context() { return board->m_pSearchContext->m_State.p; }
};

// The direct mates of the sample collection with at most `maxMoves` moves.
inline std::vector<const TProblem*> DirectMates(const TProblemCollection& collection, int minMoves, int maxMoves) {
  std::vector<const TProblem*> found;
  for (const auto& [id, problem] : collection.Problems()) {
    if (problem->m_nKind != PROBLEM_DIRECT_MATE) continue;
    const int n = sample_collection::StipulationMoves(*problem);
    if (n >= minMoves && n <= maxMoves) found.push_back(problem.get());
  }
  return found;
}

inline std::string MoveText(const TChessMove& move) {
  return oracle::MoveText(sample_collection::ToOracle(move));
}

inline std::vector<std::string> SortedTexts(const std::vector<TChessMove>& moves) {
  std::vector<std::string> texts;
  for (const TChessMove& m : moves) texts.push_back(MoveText(m));
  std::sort(texts.begin(), texts.end());
  return texts;
}

inline bool SameRecord(const TChessboard& a, const TChessboard& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace probe_test_support
