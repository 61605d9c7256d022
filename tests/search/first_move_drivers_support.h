// A problem with a multithreaded start position set up from FEN for the
// first-move driver tests, and the oracle's keys of that position.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

#include "engine/search/first_move_drivers.h"
#include "engine/search/solve_state.h"
#include "problems/problem.h"
#include "tests/position/test_boards.h"
#include "tests/problems/sample_collection_support.h"
#include "tests/support/oracle.h"

namespace driver_test_support {

// Mates with known keys (checked by the oracle in the tests) and one without.
struct TKnownMate {
  const char* fen;
  int moves;
};
inline const std::vector<TKnownMate>& KnownMates() {
  static const std::vector<TKnownMate> mates = {
      {"kbK5/pp6/1P6/8/8/8/8/R7 w", 2},  {"k7/8/2K5/8/8/8/8/1R6 w", 2}, {"7k/5K2/8/8/8/8/8/6R1 w", 2},
      {"k7/8/1K6/8/8/8/8/2Q5 w", 2},     {"8/6R1/8/k1K5/8/8/8/8 w", 3}, {"8/1KB5/8/2k5/8/8/8/7Q w", 3},
      {"4k3/8/8/8/8/8/8/4K3 w", 2},  // bare kings: no solution
  };
  return mates;
}

// A problem whose multithreaded start position stands for `fen`, searched
// without heuristics by `threads` first-move workers.
struct TDriverProblem {
  std::unique_ptr<TProblem> problem;
  TChessboard* root = nullptr;
  TMoveSequence solutions;

  TDriverProblem(const char* fen, int moves, uint32_t threads, uint8_t solveMode) {
    problem = std::make_unique<TProblem>(std::max<uint32_t>(threads, 2));
    root = problem->StartPosition();
    test_boards::SetUpFromFen(root, fen, static_cast<uint16_t>(2 * moves - 1));
    root->m_pProblem = problem.get();
    root->Heur = 0;
    root->HeurParams = 0;
    root->m_cPass = 1;
    problem->m_shPlies = static_cast<uint16_t>(2 * moves - 1);
    problem->m_nSolveMode = solveMode | SOLVE_MODE_MULTITHREADED_ROOT;
    SetWorkers(threads);
    solutions.m_bUnique = true;
  }
  void SetWorkers(uint32_t threads) {
    static_cast<TMultithreadedRootChessboard*>(root)->m_nThreads = static_cast<uint16_t>(threads);
    problem->m_nRootThreads = static_cast<uint8_t>(std::min<uint32_t>(threads, 255));
  }
  int8_t Solve(uint8_t mayChangeThreads = 0) {
    return SolveWithThreadsPerFirstMove(root, root->m_shLinePlies, &solutions, mayChangeThreads);
  }
  std::vector<std::string> SortedSolutionTexts() const {
    std::vector<oracle::Move> moves;
    for (const TChessMove& m : solutions) moves.push_back(sample_collection::ToOracle(m));
    return sample_collection::SortedTexts(moves);
  }
  std::vector<std::string> OracleKeys(int moves) const {
    return sample_collection::SortedTexts(oracle::MatingKeys(sample_collection::ToOracle(*root), moves));
  }
};

// The oracle's keys of a White-to-move FEN, computed once per process.
inline const std::vector<std::string>& CachedOracleKeys(const char* fen, int moves) {
  static std::mutex mutex;
  static std::map<std::pair<std::string, int>, std::vector<std::string>> cache;
  std::lock_guard<std::mutex> lock(mutex);
  auto [it, added] = cache.try_emplace({fen, moves});
  if (added) {
    TDriverProblem d(fen, moves, 2, SOLVE_MODE_ALL_SOLUTIONS);
    it->second = d.OracleKeys(moves);
  }
  return it->second;
}

}  // namespace driver_test_support
