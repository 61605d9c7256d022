// The first-move workers of one problem enter their heuristic key pairs at
// the same time: each distinct pair adds exactly one expected pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/predicates/root_search_predicates_standin.h"
#include "problems/problem.h"

namespace {

TEST(InsertKeyPairOnceThreads, ConcurrentWorkersCountEachPairOnce) {
  TProblem problem(1u);
  constexpr int kThreads = 4, kPairs = 50;
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t)
    workers.emplace_back([&problem, t] {
      // Every worker enters the same pairs, starting at a different one.
      for (int i = 0; i < kPairs; ++i)
        InsertKeyPairOnce(&problem, SH_SWEEPINGWHITEROOK, static_cast<uint32_t>((i + t * 13) % kPairs));
    });
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(static_cast<uint64_t>(problem.m_nExpectedPasses), 1u + kPairs);
  EXPECT_EQ(problem.m_setTriedHeuristicKeys.size(), static_cast<size_t>(kPairs));
}

}  // namespace
