#include "tests/problems/sample_collection_support.h"

#include <gtest/gtest.h>

namespace {

using namespace sample_collection;

TEST(SampleCollectionLong, MoremoversHaveTheOracleKeyAndNoShorterSolution) {
  TProblemCollection collection;
  LoadSamples(collection);
  int checked = 0;
  for (const auto& [id, problem] : collection.Problems()) {
    if (problem->m_nKind == PROBLEM_PLAYED_LINE || StipulationMoves(*problem) < 4) continue;
    ExpectSoundStipulation(*problem);
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
