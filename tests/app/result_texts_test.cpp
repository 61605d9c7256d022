// Texts of a solve's result: the time, the moves with their signs (checked
// against the oracle), threats, stored results, the boxes and the
// found-so-far record.
#include "app/core/result_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/position/notation.h"
#include "problems/problem.h"
#include "tests/app/language_guard.h"
#include "tests/support/oracle.h"
#include "tests/support/problem_board.h"

namespace {

TEST(ResultTexts, SolvingTimeKeepsTheDigitsOfItsRange) {
  const struct {
    uint64_t ms;
    const char* text;
  } cases[] = {{0, "0"},         {45, "0.045"},    {999, "0.999"},  {1000, "1"},       {1050, "1.05"},
               {12004, "12"},    {12345, "12.34"}, {59999, "59.99"}, {60500, "60.5"},  {60099, "60"},
               {125940, "125.9"}, {599999, "599.9"}, {600900, "600"}, {3600000, "3600"}};
  for (const auto& c : cases) {
    EXPECT_EQ(FormatSolvingSeconds(c.ms), c.text) << c.ms;
    EXPECT_EQ(SolvingTimeText(c.ms), std::string(" (") + c.text + " sec.)") << c.ms;
  }
}

// The sign after every legal White move of a few positions, as the oracle
// sees the position after it.
TEST(ResultTexts, MoveSignsFollowTheOracle) {
  const char* fens[] = {
      "6k1/8/6K1/8/8/8/8/RR6 w - - 0 1",        // two rook mates
      "k7/8/1Q6/8/8/8/8/K7 w - - 0 1",          // stalemating queen moves
      "4k3/8/8/8/4N3/8/8/4R1K1 w - - 0 1",      // checks, discovered double checks
      "2k3b1/5R2/8/8/B6R/8/4P2P/5K2 w - - 0 1",  // the sample's first two-mover
  };
  int mates = 0, stalemates = 0, doubles = 0, checks = 0;
  for (const char* fen : fens) {
    const oracle::Position position = oracle::FromFen(fen);
    TProblemBoard board(fen, 3);
    for (const oracle::Move& m : oracle::LegalMoves(position)) {
      const oracle::Position after = oracle::Play(position, m);
      std::string sign;
      if (oracle::IsCheckmate(after)) sign = "x", ++mates;
      else if (oracle::IsStalemate(after)) sign = "=", ++stalemates;
      else if (oracle::CountWhiteCheckers(after) >= 2) sign = "++", ++doubles;
      else if (oracle::InCheck(after)) sign = "+", ++checks;
      const TChessMove move = ToEngineMove(m);
      const std::string expected =
          MoveToText(move, board.get()->m_aBoard[move.From], board.get()->m_aBoard[move.To] != 0) + sign;
      EXPECT_EQ(FormatSolutionMoves(board.get(), {move}, nullptr), expected) << fen << " " << oracle::MoveText(m);
    }
  }
  EXPECT_GE(mates, 2);
  EXPECT_GE(stalemates, 1);
  EXPECT_GE(doubles, 1);
  EXPECT_GE(checks, 3);
}

TEST(ResultTexts, SolutionsAreJoinedAndGradedMatesNamed) {
  LanguageGuard english(1);
  TProblemBoard board("6k1/8/6K1/8/8/8/8/RR6 w - - 0 1", 1);
  const TChessMove ra8{0, 56, 0, 0}, rb8{1, 57, 0, 0};
  EXPECT_EQ(FormatSolutionMoves(board.get(), {ra8, rb8}, nullptr), "Ra1-a8x, Rb1-b8x");
  EXPECT_GE(GetMateQualityOfMove(board.get(), ra8), 1);
  EXPECT_EQ(GetMateQualityOfMove(board.get(), TChessMove{0, 8, 0, 0}), 0);  // Ra1-a2 mates nothing
  const std::vector<uint8_t> qualities{2, 3};
  EXPECT_EQ(FormatSolutionMoves(board.get(), {ra8, rb8}, &qualities), "Ra1-a8x model mate, Rb1-b8x ideal mate");
  // An illegal move has no quality and no sign; without a board only the separators remain.
  const TChessMove illegal{0, 9, 0, 0};
  EXPECT_EQ(GetMateQualityOfMove(board.get(), illegal), 0);
  EXPECT_EQ(FormatSolutionMoves(nullptr, {ra8, rb8, illegal}, nullptr), ", , ");
}

TEST(ResultTexts, ThreatsByDepth) {
  LanguageGuard english(1);
  TThreatsMap threats;
  threats[1] = {{TChessMove{0, 56, 0, 0}, "Ra1-a8"}, {TChessMove{1, 57, 0, 0}, "Rb1-b8"}};
  threats[3] = {{TChessMove{2, 10, 0, 0}, "Bc1-c2"}};
  EXPECT_EQ(ThreatsSuffix(threats), "; threat: Ra1-a8, Rb1-b8 (#1)Bc1-c2 (#2)");
  std::string text = "Qd1-d2";
  AppendThreatsText(text, threats, true);  // a text already there gets no prefix
  EXPECT_EQ(text, "Qd1-d2Ra1-a8, Rb1-b8 (#1)Bc1-c2 (#2)");
  std::string plain;
  AppendThreatsText(plain, threats, false);
  EXPECT_EQ(plain, "threat: Ra1-a8, Rb1-b8 (#1)Bc1-c2 (#2)");
  LanguageGuard polish(0);
  EXPECT_EQ(ThreatsSuffix({{1, {{TChessMove{0, 56, 0, 0}, "Ra1-a8"}}}}), "; grozi Ra1-a8 (#1)");
  EXPECT_EQ(ThreatsSuffix({}), "");
}

TEST(ResultTexts, StoredResultShowsDateTimeAndVersion) {
  LanguageGuard english(1);
  TStoredResultInfo info;
  info.m_nDate = 20240305;
  info.m_nTime = 90807;
  info.m_nFormat = 984;
  EXPECT_EQ(StoredSolutionText("Rh4-h8", info, "; threat: x (#1)"),
            "Rh4-h8 (2024-03-05, 09:08, version: 984); threat: x (#1)");
  info.m_nFormat = 983;
  EXPECT_EQ(StoredSolutionText("Rh4-h8", info, ""), "Rh4-h8 (2024-03-05, 09:08)");
  info.m_nDate = 0;
  EXPECT_EQ(StoredSolutionText("Rh4-h8", info, "; threat"), "Rh4-h8");
}

TEST(ResultTexts, ResultBoxTexts) {
  LanguageGuard english(1);
  EXPECT_EQ(MateSearchResultCaption(), "Mate search result");
  EXPECT_EQ(NoSolutionText(3, false, false), "Not found any solutions for #3");
  const std::string both = NoSolutionText(2, true, true);
  EXPECT_EQ(both.find("\n\nNote:\n"), both.rfind("\n\nNote:\n"));  // one header for both notes
  EXPECT_NE(both.find("relaxation of heuristics was switched off"), std::string::npos);
  EXPECT_NE(both.find("pass without heuristics has been skipped"), std::string::npos);
  EXPECT_EQ(NoSolutionText(2, false, true),
            "Not found any solutions for #2\n\nNote:\n\t* pass without heuristics has been skipped (on user's request)\n");
  EXPECT_EQ(SeveralSolutionsText(0, 2), "More than one solution found: 2");
  EXPECT_EQ(SeveralSolutionsText(OPT_STOPONDUAL | OPT_STOPON3SOL, 2),
            "Search for solutions has been stopped after detection of dual.");
  EXPECT_EQ(SeveralSolutionsText(OPT_STOPON3SOL | OPT_STOPON4SOL, 3),
            "Search for solutions has been stopped after finding 3 solutions");
  EXPECT_EQ(SeveralSolutionsText(OPT_STOPON4SOL, 4), "Search for solutions has been stopped after finding 4 solutions");
  LanguageGuard polish(0);
  EXPECT_EQ(MateSearchResultCaption(), "Wynik poszukiwania mata");
  EXPECT_EQ(NoSolutionText(2, false, false), "Nie znaleziono rozwiązań #2");
  EXPECT_EQ(SeveralSolutionsText(0, 5), "Znaleziono więcej niż jedno rozwiązanie: 5");
  LanguageGuard ukrainian(2);
  EXPECT_EQ(MateSearchResultCaption(), "Результат пошуку мат");
  EXPECT_EQ(SolveErrorCaption(), "An error occurred");
}

TEST(ResultTexts, ReportsOfSolvesNoLongerShown) {
  LanguageGuard english(1);
  TReportBox done = SolveCompletionReport(7, "A study", {"Ra1-a8", "Rb1-b8"});
  EXPECT_EQ(done.caption, "Thread solving problem 7 has completed successfully.");
  EXPECT_EQ(done.text, "2 solution(s) found of the problem 7. A study: Ra1-a8, Rb1-b8");
  EXPECT_EQ(SolveCompletionReport(7, "A study", {}).text, "No solution found of the problem 7. A study");
  // A stopped solve is never reported as having no solution.
  const std::string stopped = SolveCompletionReport(7, "A study", {}, true).text;
  EXPECT_EQ(stopped.find("No solution"), std::string::npos);
  EXPECT_NE(stopped.find("stopped"), std::string::npos);
  const TReportBox error = SolveErrorReport(7, "A study", "Out of memory");
  EXPECT_EQ(error.caption, "Thread solving problem 7 completed with error.");
  EXPECT_EQ(error.text, "Thread solving problem 7. \"A study\" completed with error:\n\nOut of memory");
  LanguageGuard polish(0);
  EXPECT_EQ(SolveCompletionReport(7, "x", {"a"}).caption, "Wątek rozwiązujący problem 7 zakończył działanie sukcesem.");
}

TEST(ResultTexts, FoundSoFarListsEachFirstMoveOnce) {
  LanguageGuard english(1);
  const int32_t id = 910001;
  RecordFoundSolution(nullptr, nullptr, id);
  EXPECT_EQ(FoundSoFarText(id), "");
  const TChessMove a{0, 56, 0, 0}, b{1, 57, 0, 0};
  const TChessMove aAgain{0, 56, static_cast<uint8_t>(0x20), 0};  // bits above the promotion kind do not count
  RecordFoundSolution(&a, "Ra1-a8", id);
  RecordFoundSolution(&aAgain, "Ra1-a8", id);
  RecordFoundSolution(&b, "Rb1-b8", id);
  EXPECT_EQ(FoundSoFarText(id), "Solutions found so far: Ra1-a8, Rb1-b8");
  RecordFoundSolution(&a, nullptr, id);  // no text: the record starts again
  EXPECT_EQ(FoundSoFarText(id), "");
  RecordFoundSolution(&b, "Rb1-b8", id, true);
  EXPECT_EQ(FoundSoFarText(id), "Refutations found so far: Rb1-b8");
  EXPECT_EQ(FoundSoFarText(id + 1), "");
}

}  // namespace
