// Headless demonstration until the window exists, and the smoke check of the
// build: opens a ".cp" collection (the sample collection by default), solves
// its mates in two and three on one thread without heuristics and compares
// each key set with the stored answer.
//
//   smoke [--require-answers] [collection.cp]
//
// Exit status 1 on a mismatch or an error; with --require-answers (the ctest
// entry) also when a solved problem has no stored answer or none was solved.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/search/solve_position.h"
#include "engine/search/solve_preparation.h"
#include "engine/search/solve_result.h"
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

enum class TCheck { Match, Mismatch, NoAnswer };

TCheck SolveAndCompare(const TProblem& problem) {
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
  const std::vector<TChessMove>& answer = problem.m_vAnswer.m_vMoves;
  const TCheck check = answer.empty()              ? TCheck::NoAnswer
                       : IsSameMoveSet(keys, answer) ? TCheck::Match
                                                     : TCheck::Mismatch;
  const char* verdict = check == TCheck::Match ? "ok" : check == TCheck::Mismatch ? "MISMATCH" : "no stored answer";
  std::printf("%4d  #%d  key %-14s answer %-14s %6lld ms  %s\n", problem.m_nId, (problem.m_shPlies + 1) / 2,
              MovesText(keys).c_str(), MovesText(answer).c_str(), static_cast<long long>(ms.count()), verdict);
  return check;
}

}  // namespace

int main(int argc, char** argv) {
  bool requireAnswers = false;
  std::string path = "sample_problems.cp";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--require-answers") == 0)
      requireAnswers = true;
    else
      path = argv[i];
  }
  try {
    TProblemCollection collection;
    LoadProblemFile(path, collection, false);
    std::printf("%s: %zu problems; solving the mates in two and three on one thread\n", path.c_str(),
                collection.Size());
    int matched = 0, mismatched = 0, unanswered = 0;
    for (const auto& [id, problem] : collection.Problems()) {
      if (problem->m_nKind != PROBLEM_DIRECT_MATE || problem->m_shPlies > 5) continue;
      switch (SolveAndCompare(*problem)) {
        case TCheck::Match: ++matched; break;
        case TCheck::Mismatch: ++mismatched; break;
        case TCheck::NoAnswer: ++unanswered; break;
      }
    }
    const int failed = mismatched + (requireAnswers ? unanswered : 0);
    if (unanswered > 0) std::printf("%d solved without a stored answer\n", unanswered);
    std::printf("smoke: %d passed, %d failed\n", matched, failed);
    if (!requireAnswers) return failed == 0 ? 0 : 1;
    if (matched == 0) std::fprintf(stderr, "no solved key was compared with a stored answer\n");
    return failed == 0 && matched > 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
