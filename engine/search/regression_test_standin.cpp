#include "engine/search/regression_test_standin.h"

std::atomic<uint32_t>& RegressionTestRunCount() {
  static std::atomic<uint32_t> runs{0};
  return runs;
}

void RegressionTestProc(uint8_t, uint8_t) { ++RegressionTestRunCount(); }
