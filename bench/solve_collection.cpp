// solve-collection: solves every problem of a ".cp" collection through the
// batch solve (the entry of the solving thread and the regression test),
// headless, and prints per problem the result line of the batch, the wall
// time and the search nodes, then a total. See "Measuring solving speed" in
// README.md.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/search/batch_solve.h"
#include "engine/search/regression_compare.h"
#include "engine/search/solve_result.h"
#include "engine/search/user_prompt.h"
#include "problems/collection.h"
#include "problems/cp_reader.h"
#include "problems/options_file.h"
#include "problems/problem.h"

namespace {

constexpr const char* kUsage =
    "usage: solve-collection <file.cp> [options]\n"
    "  --threads N      threads of each solve (1..255; 0 = physical cores; default 1)\n"
    "  --levels M       multithreaded search levels below the first moves (default 1)\n"
    "  --first K        solve only the first K problems of the file (by id)\n"
    "  --id I           solve only the problem with id I (may be repeated)\n"
    "  --time-limit S   stop each solve after S seconds (reported as timed out)\n"
    "  --help           this text\n"
    "Problems without a direct-mate stipulation are listed as skipped.\n";

struct TOptions {
  std::string file;
  int threads = 1;
  int levels = 1;
  long first = -1;
  std::vector<int32_t> ids;
  long timeLimit = -1;
};

bool ParseNumber(const char* text, long low, long high, long* out) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < low || value > high) return false;
  *out = value;
  return true;
}

bool BadValue(const std::string& option) {
  std::fprintf(stderr, "solve-collection: %s needs a value in range\n%s", option.c_str(), kUsage);
  return false;
}

// False (after a message) on a malformed command line.
bool ParseOptions(int argc, char** argv, TOptions* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    long value = 0;
    auto number = [&](long low, long high) { return hasValue && ParseNumber(argv[++i], low, high, &value); };
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else if (arg == "--threads") {
      if (!number(0, 255)) return BadValue(arg);
      o->threads = static_cast<int>(value);
    } else if (arg == "--levels") {
      if (!number(0, 64)) return BadValue(arg);
      o->levels = static_cast<int>(value);
    } else if (arg == "--first") {
      if (!number(0, 1L << 30)) return BadValue(arg);
      o->first = value;
    } else if (arg == "--id") {
      if (!number(-(1L << 31), (1L << 31) - 1)) return BadValue(arg);
      o->ids.push_back(static_cast<int32_t>(value));
    } else if (arg == "--time-limit") {
      if (!number(1, 0xFFFFFFFEL)) return BadValue(arg);
      o->timeLimit = value;
    } else if (!arg.empty() && arg[0] != '-' && o->file.empty()) {
      o->file = arg;
    } else {
      std::fprintf(stderr, "solve-collection: unexpected argument '%s'\n%s", arg.c_str(), kUsage);
      return false;
    }
  }
  if (o->file.empty()) {
    std::fprintf(stderr, "solve-collection: no collection file given\n%s", kUsage);
    return false;
  }
  return true;
}

bool Selected(const TOptions& o, int32_t id) {
  if (o.ids.empty()) return true;
  for (int32_t wanted : o.ids)
    if (wanted == id) return true;
  return false;
}

struct TTotals {
  int solved = 0, matching = 0, timedOut = 0, skipped = 0, failed = 0;
  double ms = 0;
  uint64_t nodes = 0;
};

void SolveOne(TProblem* problem, const TOptions& o, TTotals* totals) {
  problem->m_nRequestedThreads = static_cast<uint8_t>(o.threads);
  const auto begin = std::chrono::steady_clock::now();
  std::vector<TChessMove> found;
  uint8_t timedOut = 0;
  try {
    found = SolveProblemBatch(problem, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, nullptr, &timedOut).m_vMoves;
  } catch (const std::exception& e) {
    std::printf("Prob.#%d error: %s\n", problem->m_nId, e.what());
    ++totals->failed;
    return;
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  const uint64_t nodes = problem->m_nSearchNodes.load();
  const bool matches = timedOut == 0 && CheckAgainstAnswer(*problem, found) != TAnswerCheck::Differs;
  std::printf("    #%d: wall %.1f ms, nodes %llu, threads %d%s\n", problem->m_nId, ms,
              static_cast<unsigned long long>(nodes), int(problem->m_nThreadsPerLevel),
              timedOut != 0 ? ", timed out" : matches ? "" : ", differs from the answer");
  std::fflush(stdout);
  ++(timedOut != 0 ? totals->timedOut : totals->solved);
  totals->matching += matches ? 1 : 0;
  totals->ms += ms;
  totals->nodes += nodes;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions o;
  if (!ParseOptions(argc, argv, &o)) return 2;
  SetUserPrompt(nullptr);  // questions take their default answer
  ProblemSettings().MultithreadingLevels = static_cast<uint8_t>(o.levels);
  if (o.timeLimit > 0) SolvingThreadSettings().SolveTimeLimit = static_cast<uint32_t>(o.timeLimit);
  TProblemCollection& collection = OpenCollection();
  try {
    LoadProblemFile(o.file, collection, false);
  } catch (const SolverError& e) {
    std::fprintf(stderr, "solve-collection: cannot read %s: %s\n", o.file.c_str(), e.Message().c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "solve-collection: cannot read %s: %s\n", o.file.c_str(), e.what());
    return 1;
  }
  std::printf("%s: %zu problems, threads %d, levels %d\n", o.file.c_str(), collection.Size(), o.threads, o.levels);
  TTotals totals;
  long seen = 0;
  for (const auto& [id, problem] : collection.Problems()) {
    if (o.first >= 0 && seen >= o.first) break;
    if (!Selected(o, id)) continue;
    ++seen;
    if (problem->m_nKind != PROBLEM_DIRECT_MATE) {
      std::printf("Prob.#%d skipped (no direct-mate stipulation)\n", id);
      ++totals.skipped;
      continue;
    }
    SolveOne(problem.get(), o, &totals);
  }
  std::printf("Total: %d solved (%d as the answer), %d timed out, %d skipped, %d failed; wall %.1f ms, nodes %llu\n",
              totals.solved, totals.matching, totals.timedOut, totals.skipped, totals.failed, totals.ms,
              static_cast<unsigned long long>(totals.nodes));
  collection.Clear();
  return totals.failed == 0 ? 0 : 1;
}
