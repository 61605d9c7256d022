// The collection and the problem record under several threads: look-ups
// while another thread files and replaces problems, and the fields a solve
// writes while the window reads them or copies the problem.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "problems/collection.h"
#include "problems/problem.h"

namespace {

constexpr int32_t kIds = 6;

std::unique_ptr<TProblem> MakeProblem(int32_t id, int round) {
  auto problem = std::make_unique<TProblem>(1u);
  problem->m_nId = id;
  problem->m_sDescription = std::to_string(id) + ":" + std::to_string(round);
  return problem;
}

// The id part of a description made by MakeProblem.
int32_t IdOf(const std::string& description) { return std::stoi(description.substr(0, description.find(':'))); }

TEST(ProblemCollectionThreads, LookUpsWhileAnotherThreadReplacesProblems) {
  constexpr int kRounds = 60;
  TProblemCollection collection;
  for (int32_t id = 1; id <= kIds; ++id) collection.Insert(MakeProblem(id, 0));

  std::atomic<bool> done{false};
  std::atomic<int> readersStarted{0};
  std::thread writer([&] {
    while (readersStarted.load() < 2) std::this_thread::yield();
    for (int round = 1; round <= kRounds; ++round) {
      for (int32_t id = 1; id <= kIds; ++id) collection.Insert(MakeProblem(id, round));
      if (round % 10 == 0) collection.Remove(kIds);  // filed again in the next round
    }
    collection.Insert(MakeProblem(kIds, kRounds));
    done = true;
  });

  // Readers keep what they found while the writer replaces it; every held
  // problem must still be the one filed under its id.
  std::atomic<int> wrong{0};
  std::atomic<long> lookUps{0};
  auto reader = [&] {
    std::vector<std::shared_ptr<TProblem>> held;
    ++readersStarted;
    while (!done.load()) {
      for (int32_t id = 1; id <= kIds; ++id) {
        std::shared_ptr<TProblem> found = collection.Find(id);
        ++lookUps;
        if (found == nullptr) continue;
        if (found->m_nId != id || IdOf(found->m_sDescription) != id) ++wrong;
        held.push_back(std::move(found));
      }
      if (held.size() > 50) held.erase(held.begin(), held.begin() + 25);
      for (const auto& [id, problem] : collection.Problems())
        if (problem->m_nId != id) ++wrong;
      if (collection.Size() > static_cast<size_t>(kIds) || collection.NextFreeId() > kIds + 1) ++wrong;
    }
    for (const std::shared_ptr<TProblem>& problem : held)
      if (IdOf(problem->m_sDescription) != problem->m_nId) ++wrong;
  };
  std::thread first(reader), second(reader);
  writer.join();
  first.join();
  second.join();

  EXPECT_EQ(wrong.load(), 0);
  EXPECT_GT(lookUps.load(), 0);
  EXPECT_EQ(collection.Size(), static_cast<size_t>(kIds));
  for (int32_t id = 1; id <= kIds; ++id)
    EXPECT_EQ(collection.Find(id)->m_sDescription, std::to_string(id) + ":" + std::to_string(kRounds));
}

// Two solving threads change what a solve changes while it runs; the window
// reads the same fields, asks for another thread count and copies the
// problem for a separate solve meanwhile. The solvers run until the window
// has made its copies, so every copy overlaps their writes.
TEST(ProblemRecordThreads, SolveFieldsWhileTheWindowReadsAndCopies) {
  constexpr int kMinSteps = 2000;
  constexpr int kCopies = 12;
  TProblem problem(1u);
  problem.m_nExpectedPasses = 1;
  std::atomic<bool> windowDone{false};
  std::atomic<int> solversStarted{0};

  auto solver = [&](uint8_t levels, uint64_t* increments) {
    ++solversStarted;
    for (int i = 0; i < kMinSteps || !windowDone.load(); ++i) {
      ++problem.m_nExpectedPasses;  // a relaxation step adds a pass
      ++*increments;
      problem.m_nMultithreadingLevels = levels;
      problem.m_nRootThreads = levels;
      problem.m_nThreadsPerLevel = levels;
      problem.m_tPositionSolveStart = static_cast<uint64_t>(i);
      problem.m_shLFQMDepth = static_cast<int16_t>(i % 7);
      problem.m_nKeyLine = static_cast<int8_t>(i % 8);
      problem.m_bStopRelaxing = 1;
      problem.m_bThreadsChangeRequested = 1;
      problem.m_bRegisterFilesPending = true;
      problem.m_nMirrorState[0] = static_cast<uint8_t>(i & 1);
      problem.m_nSolveMode = SOLVE_MODE_FIRST_SOLUTION;
      problem.m_shSearchPlies = 3;
      if (problem.m_nRequestedThreads.load() > 4) problem.m_bStopRelaxing = 0;
    }
  };

  int backwards = 0, misread = 0, copies = 0;
  std::thread window([&] {
    while (solversStarted.load() < 2) std::this_thread::yield();
    uint64_t lastPasses = 0;
    while (copies < kCopies) {
      const uint64_t passes = problem.m_nExpectedPasses.load();
      if (passes < lastPasses) ++backwards;
      lastPasses = passes;
      problem.m_nRequestedThreads = static_cast<uint8_t>(passes % 8);
      if (problem.m_bRegisterFilesPending.load()) problem.m_bRegisterFilesPending = false;
      TProblem copy(problem);
      const uint8_t levels = copy.m_nMultithreadingLevels.load();
      const uint8_t roots = copy.m_nRootThreads.load();
      if (levels < 1 || levels > 2 || roots < 1 || roots > 2) ++misread;
      ++copies;
    }
    windowDone = true;
  });
  uint64_t first = 0, second = 0;
  std::thread a(solver, uint8_t{1}, &first), b(solver, uint8_t{2}, &second);
  a.join();
  b.join();
  window.join();

  EXPECT_EQ(problem.m_nExpectedPasses.load(), 1u + first + second);  // no increment lost
  EXPECT_GE(first + second, 2u * kMinSteps);
  EXPECT_EQ(backwards, 0);
  EXPECT_EQ(misread, 0);
  EXPECT_EQ(copies, kCopies);
}

}  // namespace
