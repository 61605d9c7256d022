// Time and search nodes of the single-thread solve (no heuristics) proving
// mate in 2, 3 and 4 on a fixed set of the sample collection's problems: the
// first three direct mates of each length. "register pass" on: the solve
// keeps the temporary register and runs its quick register pass first;
// off: the register is cleared and the solve starts with the search pass.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/search/solve_position.h"
#include "engine/search/solve_preparation.h"
#include "problems/collection.h"
#include "problems/cp_reader.h"
#include "problems/problem.h"

namespace {

std::string SampleFilePath() {
  std::filesystem::path here(__FILE__);
  return (here.parent_path().parent_path() / "sample_problems.cp").string();
}

const TProblemCollection& Samples() {
  static TProblemCollection collection;
  static bool loaded = false;
  if (!loaded) {
    LoadProblemFile(SampleFilePath(), collection, false);
    loaded = true;
  }
  return collection;
}

// Copies of the first three direct mates in `moves` moves.
std::vector<std::unique_ptr<TProblem>> FixedSet(int moves) {
  std::vector<std::unique_ptr<TProblem>> set;
  for (const auto& [id, problem] : Samples().Problems()) {
    if (problem->m_nKind != PROBLEM_DIRECT_MATE || problem->m_shPlies != 2 * moves - 1) continue;
    set.push_back(std::make_unique<TProblem>(*problem));
    if (set.size() == 3) break;
  }
  return set;
}

void BM_SolvePosition(benchmark::State& state) {
  const int moves = static_cast<int>(state.range(0));
  const bool registerPass = state.range(1) != 0;
  std::vector<std::unique_ptr<TProblem>> set = FixedSet(moves);
  if (set.empty()) {
    state.SkipWithError("no sample problems of this length");
    return;
  }
  uint64_t nodes = 0, solved = 0;
  for (auto _ : state) {
    for (auto& problem : set) {
      TChessboard* start = problem->StartPosition();
      PrepareStartPosition(start, problem->m_shPlies);
      start->Heur = 0;
      start->HeurParams = 0;
      ClearRegister(problem->m_pRegister, 0, false);
      problem->m_nSolveMode = SOLVE_MODE_FIRST_SOLUTION;
      std::vector<TChessMove> solutions;
      const int8_t result =
          SolvePosition(start, problem->m_shPlies, &solutions, false, false, !registerPass, false, false, 1);
      solved += result == 1 ? 1 : 0;
      nodes += problem->m_nSearchNodes.load();
    }
  }
  const double runs = static_cast<double>(state.iterations()) * static_cast<double>(set.size());
  state.counters["nodes/problem"] = static_cast<double>(nodes) / runs;
  state.counters["solved"] = static_cast<double>(solved) / runs;
}

}  // namespace

BENCHMARK(BM_SolvePosition)
    ->ArgNames({"moves", "registerPass"})
    ->ArgsProduct({{2, 3, 4}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
