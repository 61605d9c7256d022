// The batch solve of sample problems single-threaded and with 2 levels x 4
// threads, repeated: the solving first moves must be the same, and the
// same as the mate oracle's keys.
#include "engine/search/batch_solve.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "problems/options_file.h"
#include "tests/problems/sample_collection_support.h"
#include "tests/support/oracle.h"

namespace {

std::vector<std::string> Texts(const std::vector<TChessMove>& moves) {
  std::vector<oracle::Move> converted;
  for (const TChessMove& m : moves) converted.push_back(sample_collection::ToOracle(m));
  return sample_collection::SortedTexts(converted);
}

// All solutions of a copy of the problem with `threads` threads and `levels` levels.
std::vector<std::string> SolveAll(const TProblem& sample, uint8_t threads, uint8_t levels) {
  TProblem problem(sample);
  problem.m_nOptionFlags |= OPT_ALLSOLUTIONS;
  problem.m_nThreadsOverride = -1;
  problem.m_nLevelsOverride = static_cast<int8_t>(levels);
  problem.m_nRequestedThreads = threads;
  problem.m_nRequestedSolveMode = SOLVE_MODE_ALL_SOLUTIONS;
  testing::internal::CaptureStdout();
  const TMoveSequence found =
      SolveProblemBatch(&problem, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, nullptr, nullptr);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(problem.m_nRootThreads, threads);
  return Texts(found.m_vMoves);
}

TEST(BatchSolveLong, MultithreadedAnswersEqualSingleThreadedOnes) {
  TProblemCollection collection;
  sample_collection::LoadSamples(collection);
  int compared = 0;
  for (const int32_t id : {1, 5, 9, 12, 15, 19, 21, 23}) {
    const TProblem* sample = collection.Find(id).get();
    if (sample == nullptr || sample->m_nKind != PROBLEM_DIRECT_MATE) continue;
    SCOPED_TRACE("problem " + std::to_string(id));
    const int moves = sample_collection::StipulationMoves(*sample);
    const std::vector<std::string> single = SolveAll(*sample, 1, 1);
    const std::vector<oracle::Move> keys =
        oracle::MatingKeys(sample_collection::ToOracle(*sample->StartPosition()), moves);
    EXPECT_EQ(single, sample_collection::SortedTexts(keys));
    for (int repeat = 0; repeat < 3; ++repeat) EXPECT_EQ(SolveAll(*sample, 4, 2), single) << "repeat " << repeat;
    ++compared;
  }
  EXPECT_GE(compared, 6);
}

}  // namespace
