// The regression test from the window over the whole sample collection:
// every stored answer is reproduced.
#include "tests/app/regression_test_support.h"

namespace {

TEST_F(RegressionTestTest, WholeSampleCollectionReproducesEveryStoredAnswer) {
  LanguageGuard english(1);
  OpenCollectionText(SampleProblems(1, 999));
  RunTest(true, TPromptAnswer::No);
  // One "ok" line per direct mate of the collection, in id order; the
  // selfmates and the positions without stipulation are not solved.
  std::vector<int> directMates;
  for (const auto& [id, problem] : OpenCollection().Problems())
    if (problem->m_nKind == PROBLEM_DIRECT_MATE) directMates.push_back(id);
  ASSERT_GE(directMates.size(), 29u);
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), directMates.size()) << ReadFile(logPath);
  for (size_t i = 0; i < lines.size(); ++i) ExpectOkLine(lines[i], "SnglSolution", directMates[i], 0);
}

}  // namespace
