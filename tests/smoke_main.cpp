// Headless demonstration until the window exists: opens a ".cp" collection
// (the sample collection by default), solves its mates in two and three on
// one thread without heuristics and prints each key beside the stored answer.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/search/solve_position.h"
#include "engine/search/solve_preparation.h"
#include "problems/collection.h"
#include "problems/cp_reader.h"
#include "problems/problem.h"

namespace {

std::string SquareText(Square sq) { return {static_cast<char>('a' + FileOf(sq)), static_cast<char>('1' + RankOf(sq))}; }

std::string MovesText(const std::vector<TChessMove>& moves) {
  std::string text;
  for (const TChessMove& m : moves) text += (text.empty() ? "" : ", ") + SquareText(m.From) + "-" + SquareText(m.To);
  return text.empty() ? "none" : text;
}

void SolveAndPrint(const TProblem& problem) {
  TProblem copy(problem);
  TChessboard* start = copy.StartPosition();
  PrepareStartPosition(start, problem.m_shPlies);
  start->Heur = 0;
  start->HeurParams = 0;
  copy.m_nSolveMode = SOLVE_MODE_ALL_SOLUTIONS;
  std::vector<TChessMove> keys;
  const auto begin = std::chrono::steady_clock::now();
  SolvePosition(start, problem.m_shPlies, &keys, false, false, true, false, false, 1);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
  std::vector<TChessMove> answer(problem.m_vAnswer.begin(), problem.m_vAnswer.end());
  std::printf("%4d  #%d  key %-14s answer %-14s %6lld ms\n", problem.m_nId, (problem.m_shPlies + 1) / 2,
              MovesText(keys).c_str(), MovesText(answer).c_str(), static_cast<long long>(ms.count()));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "sample_problems.cp";
  try {
    TProblemCollection collection;
    LoadProblemFile(path, collection, false);
    std::printf("%s: %zu problems; solving the mates in two and three on one thread\n", path.c_str(),
                collection.Size());
    for (const auto& [id, problem] : collection.Problems())
      if (problem->m_nKind == PROBLEM_DIRECT_MATE && problem->m_shPlies <= 5) SolveAndPrint(*problem);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
