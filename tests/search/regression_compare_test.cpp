#include "engine/search/regression_compare.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/position/notation.h"
#include "platform/paths.h"
#include "problems/problem.h"
#include "problems/variants.h"

namespace {

TChessMove M(const char* from, const char* to, uint8_t promotion = 0) {
  return TChessMove{String2Square(from), String2Square(to), promotion, 0};
}

TEST(RegressionCompare, SolveResultAgainstTheStoredAnswer) {
  const TChessMove e2e4 = M("e2", "e4"), d2d4 = M("d2", "d4"), promoQ = M("b7", "b8", QUEEN),
                   promoN = M("b7", "b8", KNIGHT);
  TVariant main;
  main.name = CurrentMainVariantName();
  main.moves.push_back(TVariantMove{d2d4, "d2-d4", ""});
  TVariant emptyMain;
  emptyMain.name = CurrentMainVariantName();
  TVariant other;
  other.name = "Try";
  other.moves.push_back(TVariantMove{e2e4, "e2-e4", ""});
  struct Case {
    const char* what;
    std::vector<TChessMove> answer;
    bool answerSection;  // an answer section without moves
    const TVariant* variant;
    std::vector<TChessMove> found;
    TAnswerCheck expected;
  };
  const Case cases[] = {
      {"same set, other order", {e2e4, d2d4}, false, nullptr, {d2d4, e2e4}, TAnswerCheck::Matches},
      {"one key missing", {e2e4, d2d4}, false, nullptr, {e2e4}, TAnswerCheck::Differs},
      {"one key too many", {e2e4}, false, nullptr, {e2e4, d2d4}, TAnswerCheck::Differs},
      {"nothing found", {e2e4}, false, nullptr, {}, TAnswerCheck::Differs},
      {"other promotion", {promoQ}, false, nullptr, {promoN}, TAnswerCheck::Differs},
      {"promotion marks ignored", {promoQ}, false, nullptr, {M("b7", "b8", 0x80 | QUEEN)}, TAnswerCheck::Matches},
      {"answer section without moves, nothing found", {}, true, nullptr, {}, TAnswerCheck::Matches},
      {"answer section without moves, a key found", {}, true, nullptr, {e2e4}, TAnswerCheck::Differs},
      {"answer wins over the main variant", {e2e4}, false, &main, {e2e4}, TAnswerCheck::Matches},
      {"main variant's first move", {}, false, &main, {d2d4}, TAnswerCheck::Matches},
      {"main variant, other move", {}, false, &main, {e2e4}, TAnswerCheck::Differs},
      {"main variant, two keys", {}, false, &main, {d2d4, e2e4}, TAnswerCheck::Differs},
      {"empty main variant", {}, false, &emptyMain, {e2e4}, TAnswerCheck::Matches},
      {"only another variant", {}, false, &other, {d2d4}, TAnswerCheck::NothingStored},
      {"nothing stored", {}, false, nullptr, {e2e4}, TAnswerCheck::NothingStored},
  };
  for (const Case& c : cases) {
    TProblem problem(1u);
    problem.m_vAnswer.m_vMoves = c.answer;
    if (c.answerSection) problem.SetOption(OPT_ANSWER_GIVEN, true);
    if (c.variant != nullptr) problem.m_mapVariants[c.variant->name] = *c.variant;
    EXPECT_EQ(CheckAgainstAnswer(problem, c.found), c.expected) << c.what;
    EXPECT_EQ(HasStoredAnswer(problem), !c.answer.empty() || c.answerSection) << c.what;
  }
}

TEST(RegressionCompare, BoardMoveTextsNameTheManAndTheCapture) {
  uint8_t board[64];
  std::memset(board, 0, sizeof board);
  board[String2Square("e1")] = WHITE | KING;
  board[String2Square("e8")] = BLACK | KING;
  board[String2Square("d7")] = BLACK | PAWN;
  board[String2Square("c6")] = BLACK | KNIGHT;
  board[String2Square("b5")] = WHITE | BISHOP;
  board[String2Square("e5")] = WHITE | PAWN;
  board[String2Square("f5")] = BLACK | PAWN;  // just moved f7-f5: e5xf6 en passant
  board[String2Square("a7")] = WHITE | PAWN;
  struct Case {
    TChessMove played, expected;
    bool same;
    const char* expectedText;
    const char* foundText;
  };
  const Case cases[] = {
      {M("d7", "d6"), M("d7", "d6"), true, "d7-d6", "d7-d6"},
      {M("d7", "d6"), M("c6", "d4"), false, "Nc6-d4", "d7-d6"},
      // A capture on the board, expected a quiet king move.
      {M("c6", "b4"), M("e8", "f8"), false, "Ke8-f8", "Nc6-b4"},
      {M("b5", "c6"), M("b5", "c4"), false, "Bb5-c4", "Bb5:c6"},
      {M("e5", "f6"), M("e5", "e6"), false, "e5-e6", "e5:f6"},
      {M("a7", "a8", KNIGHT), M("a7", "a8", QUEEN), false, "a7-a8Q", "a7-a8N"},
      // Marks and the fourth byte do not make moves differ.
      {TChessMove{String2Square("a7"), String2Square("a8"), 0x80 | QUEEN, 9}, M("a7", "a8", QUEEN), true, "a7-a8Q",
       "a7-a8Q"},
  };
  for (const Case& c : cases) {
    const TBoardMoveCheck check = CheckBoardMove(board, c.played, c.expected);
    EXPECT_EQ(check.same, c.same) << c.foundText;
    EXPECT_EQ(check.expectedText, c.expectedText);
    EXPECT_EQ(check.foundText, c.foundText);
  }
}

TEST(RegressionCompare, LogLinesAndTheirFile) {
  EXPECT_STREQ(kRequiresNotSatisfiedLine, "Requires clause not satisfied\n");
  EXPECT_STREQ(kAllSolutionsRequiresNotSatisfiedLine, "AllSolutionsRequires clause not satisfied\n");
  EXPECT_STREQ(kRequiresSyzygyNotSatisfiedLine, "RequiresSyzygy not satisfied\n");
  EXPECT_STREQ(kAllSolutionsRequiresSyzygyNotSatisfiedLine, "AllSolutionsRequiresSyzygy not satisfied\n");
  EXPECT_EQ(BestDefenceErrorLine("Kh8-g8", "Kh8-h7"), "Failed: Error in best defence:\n\nexpected Kh8-g8\nfound Kh8-h7\n");
  EXPECT_EQ(AuxMateErrorLine("Qd1-d8", "Qd1:d7"), "Failed: Error in auxMate:\n\nexpected Qd1-d8\nfound Qd1:d7\n");
  EXPECT_EQ(SolvingTimeLimitLine(64), "Solving time limit hit: 64 seconds\n");

  EXPECT_EQ(RegressionLogPath(), "RegressionTest.log");
  const std::filesystem::path path = platform::DataFolder() / "regression_compare_test.log";
  std::filesystem::remove(path);
  SetRegressionLogPath(path.string());
  AppendRegressionLine(kRequiresNotSatisfiedLine);
  AppendRegressionLine(SolvingTimeLimitLine(64));
  SetRegressionLogPath("");
  EXPECT_EQ(RegressionLogPath(), "RegressionTest.log");
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "Requires clause not satisfied\nSolving time limit hit: 64 seconds\n");
  std::filesystem::remove(path);
}

}  // namespace
