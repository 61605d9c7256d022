// The forced-mate node on longer mates by checks (slow in unoptimised builds).
#include <gtest/gtest.h>

#include "tests/forcedmate/ffm_node_support.h"

namespace {

using namespace ffm_node_test;

// Mates by checks in four and five moves: stage 0 finds the oracle's check keys.
TEST(FindForcedMateNodeLong, StageZeroFindsLongCheckingKeys) {
  const TStageZeroCase cases[] = {
      {"8/8/8/8/7k/8/1R6/R5K1 w - - 0 1", 5},  // rook ladder
      {"2r3k1/5ppp/8/8/8/8/5PPP/2R1R1K1 w - - 0 1", 4},
  };
  EXPECT_EQ(CheckStageZeroCases(cases), 2);
}

}  // namespace
