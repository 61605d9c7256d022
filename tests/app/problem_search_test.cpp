#include "app/core/problem_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/navigation.h"
#include "app/core/view_state.h"
#include "engine/position/chessboard_id.h"
#include "engine/position/language.h"
#include "engine/search/user_prompt.h"
#include "problems/collection.h"
#include "problems/fen_similarity.h"
#include "problems/options_file.h"
#include "problems/problem.h"
#include "tests/app/search_test_support.h"
#include "tests/app/temp_paths.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::set<int32_t> Range(int32_t from, int32_t to) {
  std::set<int32_t> ids;
  for (int32_t id = from; id <= to; ++id) ids.insert(id);
  return ids;
}

class ProblemSearchTest : public SampleSearchTest {
 protected:
  ProblemSearchTest() : SampleSearchTest("problem_search_test") {}

  void SetUp() override {
    SampleSearchTest::SetUp();
    FindSearchRunning() = true;
  }
  void TearDown() override {
    FindSearchRunning() = false;
    SampleSearchTest::TearDown();
  }

  static std::set<int32_t> Search(const TFindCriteria& criteria) {
    SearchProblems(criteria);
    return FoundProblemIds();
  }
  static TChessboard* Start(int32_t id) { return OpenCollection().Find(id)->StartPosition(); }

};

// ---- search text, stipulation, tags ----

TEST_F(ProblemSearchTest, TextAndStipulationCriteriaSelectTheSampleProblems) {
  struct Case {
    const char* name;
    std::string text;
    bool caseSensitive, regex;
    int16_t from, to;
    std::set<int32_t> expected;
  };
  std::set<int32_t> mateIn4Ends = Range(21, 25);
  mateIn4Ends.insert(40);
  std::set<int32_t> twoMovers = Range(1, 11);
  twoMovers.insert(30);  // s#1: 3 plies count as 2 moves
  const std::vector<Case> cases = {
      {"plain text ignores case", "SELFMATE", false, false, 1, 300, Range(30, 33)},
      {"case-sensitive text", "SELFMATE", true, false, 1, 300, {}},
      {"case-sensitive text found", "selfmate in 2", true, false, 1, 300, Range(31, 33)},
      {"regular expression searches", "mate in 4$", false, true, 1, 300, mateIn4Ends},
      {"regular expression without case", "BY CHECKS", false, true, 1, 300, {36, 37, 38, 39, 41}},
      {"regular expression with case", "BY CHECKS", true, true, 1, 300, {}},
      {"stipulation 2..2", "", false, false, 2, 2, twoMovers},
      {"stipulation 3..3 with text", "mate in 3", false, false, 3, 3, Range(12, 20)},
      {"a played line counts as 128 moves", "", false, false, 128, 128, {34, 35}},
      {"text and stipulation together", "by checks", false, false, 5, 7, {38, 39, 41}},
  };
  for (const Case& c : cases) {
    TFindCriteria criteria;
    criteria.searchText = c.text;
    criteria.caseSensitive = c.caseSensitive;
    criteria.regularExpression = c.regex;
    criteria.movesFrom = c.from;
    criteria.movesTo = c.to;
    EXPECT_EQ(Search(criteria), c.expected) << c.name;
    EXPECT_EQ(FindResults().onlySimilar, 0) << c.name;
  }
}

TEST_F(ProblemSearchTest, TagsMustAllBePresentAndCompareExactly) {
  OpenCollection().Find(3)->m_setTags = {"Zugzwang", "Miniature"};
  OpenCollection().Find(9)->m_setTags = {"Zugzwang"};
  TFindCriteria criteria;
  criteria.tags = {"Zugzwang"};
  EXPECT_EQ(Search(criteria), (std::set<int32_t>{3, 9}));
  criteria.tags = {"Zugzwang", "Miniature"};
  EXPECT_EQ(Search(criteria), (std::set<int32_t>{3}));
  criteria.tags = {"zugzwang"};
  EXPECT_TRUE(Search(criteria).empty());
}

TEST_F(ProblemSearchTest, InvalidRegularExpressionThrowsAndLeavesNothingFound) {
  TFindCriteria criteria;
  criteria.searchText = "selfmate";
  SearchProblems(criteria);
  ASSERT_FALSE(FoundProblemIds().empty());
  criteria.searchText = "(";
  criteria.regularExpression = true;
  EXPECT_THROW(SearchProblems(criteria), std::regex_error);
  EXPECT_TRUE(FoundProblemIds().empty());
}

TEST_F(ProblemSearchTest, StoppedSearchSkipsEveryProblem) {
  FindSearchRunning() = false;
  TFindCriteria criteria;
  criteria.searchText = "selfmate";
  EXPECT_TRUE(Search(criteria).empty());
}

// ---- positions: FEN, identifier, similarity ----

TEST_F(ProblemSearchTest, FullFenIsComparedByItsPlacement) {
  TFindCriteria criteria;
  criteria.searchText = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  EXPECT_EQ(Search(criteria), (std::set<int32_t>{34, 35}));
  EXPECT_EQ(FindResults().onlySimilar, 0);

  TFindCriteria field;  // the FEN field, with the stipulation on top
  field.fenField = "k2K4/6R1/8/4p3/3R4/8/8/8 w - - 0 1";
  EXPECT_EQ(Search(field), (std::set<int32_t>{5}));
  field.movesFrom = 3;
  EXPECT_TRUE(Search(field).empty());
}

TEST_F(ProblemSearchTest, PositionIdentifierIsComparedAsABoard) {
  TChessboardId id;
  BuildChessboardId(&id, Start(7)->m_aBoard);
  TFindCriteria criteria;
  criteria.searchText = ToAlphanum6(id);
  EXPECT_EQ(Search(criteria), (std::set<int32_t>{7}));
}

TEST_F(ProblemSearchTest, ShiftedPositionIsFoundBySimilarityWithinMenOverFivePlusOne) {
  // Problem 5 (k2K4/6R1/8/4p3/3R4/8/8/8) one file to the right, nothing pushed off.
  const std::string shifted = "1k2K3/7R/8/5p2/4R3/8/8/8";
  TFindCriteria criteria;
  criteria.searchText = shifted + " w - - 0 1";
  const std::set<int32_t> found = Search(criteria);
  EXPECT_EQ(found.count(5), 1u);
  EXPECT_EQ(FindResults().onlySimilar, 1);
  // 5 men: threshold 2. Every problem is found exactly when within it.
  for (const auto& [problemId, problem] : OpenCollection().Problems()) {
    const bool near = GetFENDistance(problem->StartPosition(), shifted.c_str(), true) <= 2;
    EXPECT_EQ(found.count(problemId) == 1, near) << problemId;
  }
  const std::string log = ReadText(SearchProblemsLogPath());
  EXPECT_NE(log.find("5\n"), std::string::npos);
}

TEST_F(ProblemSearchTest, SimilarPositionsNeverListTheShownStartPosition) {
  ASSERT_TRUE(GoToProblem(34, true, false, false));
  ViewState().shownBoard = Start(34);
  FindSimilarPositions();
  EXPECT_FALSE(FindSearchRunning().load());
  const std::set<int32_t> found = FoundProblemIds();
  EXPECT_EQ(found.count(34), 0u);
  EXPECT_EQ(found.count(35), 0u);  // the same start placement
  ASSERT_FALSE(FindResults().descriptionLines.empty());
  EXPECT_EQ(FindResults().descriptionLines.front(), "Similar positions only");
  for (int32_t id : found) EXPECT_GT(GetFENDistance(Start(id), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", true), 0);
}

// ---- material and edge ----

TEST_F(ProblemSearchTest, MaterialRangesAndEdgeFlagAgreeWithTheBoards) {
  struct Case {
    const char* name;
    int category;
    TMaterialRange range;
    bool edge;
    // Independent count over the 64 board bytes: whether the problem fits.
    std::function<bool(const TChessboard&)> fits;
  };
  const auto count = [](const TChessboard& b, auto predicate) {
    int n = 0;
    for (uint8_t code : b.m_aBoard)
      if (code != 0 && predicate(code)) ++n;
    return n;
  };
  const auto isPawn = [](uint8_t code) { return (code & 0x1F) == 2; };
  const auto isWhite = [](uint8_t code) { return IsWhite(code); };
  const auto isMajor = [](uint8_t code) { return (code & 0x1F) == 8 || (code & 0x1F) == 12; };
  const std::vector<Case> cases = {
      {"exactly four men", kMatPieces, {4, 4}, false,
       [&](const TChessboard& b) { return count(b, [](uint8_t) { return true; }) == 4; }},
      {"at least one white pawn", kMatWhitePawns, {1, 62}, false,
       [&](const TChessboard& b) { return count(b, [&](uint8_t c) { return isPawn(c) && isWhite(c); }) >= 1; }},
      {"no black major figure", kMatBlackMajorFigures, {0, 0}, false,
       [&](const TChessboard& b) { return count(b, [&](uint8_t c) { return isMajor(c) && !isWhite(c); }) == 0; }},
      {"two or three figures", kMatFigures, {2, 3}, false,
       [&](const TChessboard& b) { return count(b, [&](uint8_t c) { return !isPawn(c); }) <= 3; }},
      {"black king on the edge", kMatPieces, StartMaterialRanges()[kMatPieces], true,
       [](const TChessboard& b) {
         const int file = b.m_cBlackKingFile, rank = b.m_cBlackKingRank;
         return file == 0 || file == 7 || rank == 0 || rank == 7;
       }},
  };
  for (const Case& c : cases) {
    TFindCriteria criteria;
    criteria.material[c.category] = c.range;
    criteria.blackKingOnEdgeOnly = c.edge;
    const std::set<int32_t> found = Search(criteria);
    int fitting = 0;
    for (const auto& [problemId, problem] : OpenCollection().Problems()) {
      const bool fits = c.fits(*problem->StartPosition());
      fitting += fits ? 1 : 0;
      EXPECT_EQ(found.count(problemId) == 1, fits) << c.name << " problem " << problemId;
    }
    EXPECT_GT(fitting, 0) << c.name;
    EXPECT_LT(fitting, int(OpenCollection().Size())) << c.name;
  }
}

TEST_F(ProblemSearchTest, StartRangesLetTwoKingsThrough) {
  OpenCollection().Find(5)->StartPosition()->m_aBoard[MakeSquare(6, 6)] = 0;  // the rooks
  OpenCollection().Find(5)->StartPosition()->m_aBoard[MakeSquare(3, 3)] = 0;
  OpenCollection().Find(5)->StartPosition()->m_aBoard[MakeSquare(4, 4)] = 0;
  OpenCollection().Find(5)->StartPosition()->RecountFigures(true);
  TFindCriteria criteria;
  criteria.searchText = "k2K4/8/8/8/8/8/8/8";
  criteria.material[kMatPawns] = {0, 62};  // still the start range
  EXPECT_EQ(Search(criteria), (std::set<int32_t>{5}));
}

TEST_F(ProblemSearchTest, UnsolvedOnlyLeavesOutProblemsWithAStoredResult) {
  OpenCollection().Find(2)->m_mapRegister.m_RootResult.m_bFirstMoveValid = 1;
  OpenCollection().Find(3)->m_mapRegister.m_RootResult.m_bLineValid = 1;
  TFindCriteria criteria;
  criteria.movesFrom = 2;
  criteria.movesTo = 2;
  criteria.unsolvedOnly = true;
  std::set<int32_t> expected = Range(1, 11);
  expected.insert(30);
  expected.erase(2);
  expected.erase(3);
  EXPECT_EQ(Search(criteria), expected);
}

// ---- description lines and the not-found message ----

TEST_F(ProblemSearchTest, NotFoundMessageListsEveryActiveCriterion) {
  TFindCriteria criteria;
  criteria.searchText = "nothing like this";
  criteria.tags = {"b", "a"};
  criteria.fenField = "8/8/8/8/8/8/8/K6k";
  criteria.movesFrom = 2;
  criteria.movesTo = 5;
  criteria.blackKingOnEdgeOnly = true;
  criteria.unsolvedOnly = true;
  criteria.material[kMatPieces] = {3, 10};
  criteria.material[kMatBlackPawns] = {1, 62};
  SearchProblems(criteria);
  EXPECT_TRUE(FoundProblemIds().empty());
  EXPECT_EQ(NotFoundText(),
            "No problem found that matches search criteria\n\n"
            "Search for problems by FEN or with description containing: nothing like this\n"
            "Search for problems tagged/labelled with: a, b\n"
            "Search by FEN code: 8/8/8/8/8/8/8/K6k\n"
            "Search by stipulation (num.of moves) : from #2 to #5\n"
            "Search positions when black king on band only\n"
            "Search for unsolved problems only (solved problems are marked with book(s) sign in the left bottom "
            "corner)\n"
            "Search by num.of pieces on board: from 3 to 10\n"
            "Search by num.of black pawns on board: from 1 to 62\n");

  LanguageId = 0;
  SearchProblems(criteria);
  const std::string polish = NotFoundText();
  EXPECT_EQ(polish.rfind("Nie znaleziono problemu spełniającego kryteria\n\nPoszukiwanie wg FEN lub z opisem", 0), 0u);
  EXPECT_NE(polish.find("Poszukiwanie wg warunku ilości posunięć: od #2 to #5\n"), std::string::npos);
  EXPECT_NE(polish.find("Tylko gdy czarny król na bandzie\n"), std::string::npos);
}

TEST_F(ProblemSearchTest, FindProblemStepsThroughTheResultsWithoutWrapping) {
  TFindCriteria criteria;
  criteria.searchText = "selfmate";
  SearchProblems(criteria);

  ASSERT_TRUE(FindProblem(true, false, false));
  EXPECT_EQ(ViewState().currentId, 30);
  EXPECT_EQ(ViewState().statusText,
            "Found problems that match criteria: 4 (use F3/Shift+F3 to navigate to next/previous matching problem)");
  ASSERT_TRUE(FindProblem(false, false, false));
  EXPECT_EQ(ViewState().currentId, 31);
  EXPECT_EQ(ViewState().statusText, "Problem 2 of 4 that match criteria");
  ASSERT_TRUE(FindProblem(false, true, false));
  EXPECT_EQ(ViewState().currentId, 30);
  EXPECT_EQ(ViewState().statusText, "Problem 1 of 4 that match criteria");
  EXPECT_TRUE(prompt_.messages.empty());

  // Before the first: the not-found message with the criteria.
  EXPECT_FALSE(FindProblem(false, true, false));
  EXPECT_EQ(ViewState().currentId, 30);
  EXPECT_TRUE(ViewState().statusText.empty());
  ASSERT_EQ(prompt_.messages.size(), 1u);
  EXPECT_EQ(prompt_.messages[0],
            "Information|No problem found that matches search criteria\n\n"
            "Search for problems by FEN or with description containing: selfmate\n");

  // From a problem outside the results: the nearest found one after it.
  ASSERT_TRUE(GoToProblem(12, true, false, false));
  ASSERT_TRUE(FindProblem(false, false, false));
  EXPECT_EQ(ViewState().currentId, 30);
  EXPECT_EQ(ViewState().statusText, "Problem 1 of 4 that match criteria");
  ASSERT_TRUE(GoToProblem(33, true, false, false));
  EXPECT_FALSE(FindProblem(false, false, false));
  EXPECT_EQ(prompt_.messages.size(), 2u);
}

TEST(FindTargetTable, FirstPreviousAndNext) {
  const std::set<int32_t> found = {4, 9, 15};
  struct Case {
    int32_t current;
    bool first, previous;
    int32_t expected;
  };
  const std::vector<Case> cases = {
      {20, true, false, 4}, {9, false, false, 15}, {9, false, true, 4},   {10, false, false, 15},
      {10, false, true, 9}, {15, false, false, -1}, {4, false, true, -1}, {1, false, false, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindTarget(found, c.current, c.first, c.previous), c.expected)
        << c.current << " " << c.first << " " << c.previous;
  EXPECT_EQ(FindTarget({}, 1, true, false), -1);
}

TEST_F(ProblemSearchTest, OnlySimilarNoticeIsShownOnceAndNotWhenQuiet) {
  TFindCriteria criteria;
  criteria.searchText = "1k2K3/7R/8/5p2/4R3/8/8/8";
  SearchProblems(criteria);
  ASSERT_EQ(FindResults().onlySimilar, 1);
  ASSERT_TRUE(FindProblem(true, false, true));
  EXPECT_TRUE(prompt_.messages.empty());
  EXPECT_EQ(ViewState().statusText.rfind("Found similar problems: ", 0), 0u);
  FindProblem(false, false, false);
  ASSERT_FALSE(prompt_.messages.empty());
  EXPECT_EQ(prompt_.messages[0], "Information|Only similar positions found");
  EXPECT_EQ(FindResults().onlySimilar, 2);
  FindProblem(false, true, false);
  for (size_t i = 1; i < prompt_.messages.size(); ++i)
    EXPECT_EQ(prompt_.messages[i].find("Only similar"), std::string::npos);
}

TEST_F(ProblemSearchTest, ErrorTextIsShownInsteadOfAnyResult) {
  FoundProblemIds() = {1, 2};
  FindResults().errorText = IllegalRegularExpressionText("details");
  EXPECT_FALSE(FindProblem(true, false, false));
  ASSERT_EQ(prompt_.messages.size(), 1u);
  EXPECT_EQ(prompt_.messages[0], "Information|Illegal regular expression.\n\nError details:\ndetails");
  ResetFindResults();
  EXPECT_TRUE(FindResults().errorText.empty());
  EXPECT_TRUE(FoundProblemIds().empty());
}

// ---- heuristics and the logs ----

// Heuristic words and relaxation steps from a script, per problem.
class ScriptedHeuristics : public IStartHeuristics {
 public:
  struct Script {
    TStart start;
    std::vector<TRelaxStep> steps;
    std::vector<std::string> texts;  // the start text, then one per step
  };
  TStart Compute(int32_t id, bool) override {
    computed.push_back(id);
    position[id] = 0;
    return scripts[id].start;
  }
  uint32_t ApplyFallback(int32_t id) override { return scripts[id].start.heuristics; }
  std::string Text(int32_t id) override { return scripts[id].texts.at(position[id]); }
  void RestartSolveClock(int32_t) override {}
  TRelaxStep Relax(int32_t id) override {
    Script& s = scripts[id];
    const size_t i = position[id];
    if (i >= s.steps.size()) return {};
    ++position[id];
    return s.steps[i];
  }
  std::map<int32_t, Script> scripts;
  std::map<int32_t, size_t> position;
  std::vector<int32_t> computed;
};

TEST_F(ProblemSearchTest, HeuristicsTestWritesBothLogsWithTheRelaxationSequence) {
  ScriptedHeuristics engine;
  // 36: matches at once; its remaining steps are still logged.
  engine.scripts[36] = {{0x200 | 0x4, false, 0, 0},
                        {{0x200, true, 0, 0}, {0x8, false, 0, 0}},
                        {"H36", "R36a", "R36b"}};
  // 37: matches only after a relaxation step (the expected VerifyHeuristics).
  engine.scripts[37] = {{0x200, false, 1, 0}, {{0x200, false, 0, 0}}, {"H37", "R37"}};
  // 38: never matches.
  engine.scripts[38] = {{0x4, false, 0, 0}, {{0x8, false, 0, 0}}, {"H38", "R38"}};
  engine.scripts[39] = {{0, false, 0, 0}, {}, {"H39"}};
  SetStartHeuristics(&engine);

  TFindCriteria criteria;
  criteria.searchText = "by checks";
  criteria.movesFrom = 4;
  criteria.movesTo = 5;
  const THeuristicCriterion choice = HeuristicCriterionOfValue(512);
  criteria.heuristicMask = choice.mask;
  criteria.expectedVerifyHeuristics = choice.verifyHeuristics;
  criteria.includeRelaxed = true;
  EXPECT_EQ(Search(criteria), (std::set<int32_t>{36, 37}));
  EXPECT_EQ(engine.computed, (std::vector<int32_t>{36, 37, 38, 39}));
  EXPECT_EQ(ReadText(SearchHeuristicsLogPath()), "36\n37\n38\n39\n");
  EXPECT_EQ(ReadText(SearchProblemsLogPath()),
            "36\n\tH36\n\tR36a* (time-dependent relaxation)\n\tR36b\n"
            "37\n\tH37\n\tR37\n");

  // Without relaxation only the start words count and no text is logged.
  criteria.includeRelaxed = false;
  EXPECT_EQ(Search(criteria), (std::set<int32_t>{36}));
  EXPECT_EQ(ReadText(SearchProblemsLogPath()), "36\n");
  // The description names the heuristic.
  EXPECT_EQ(FindResults().descriptionLines.back(), "Search by the following heuristics: SH_FINDFORCEDMATE");
}

TEST_F(ProblemSearchTest, ForcedSafeModeOnlyRunsWithQuickModeAndPutsItBack) {
  class SafeModeOf37 : public ScriptedHeuristics {
   public:
    TStart Compute(int32_t id, bool notDisplayed) override {
      quickModeSeen.push_back(ProblemSettings().QuickMode.load());
      TStart start = ScriptedHeuristics::Compute(id, notDisplayed);
      start.safeMode = id == 37;
      return start;
    }
    std::vector<bool> quickModeSeen;
  } engine;
  SetStartHeuristics(&engine);
  ProblemSettings().QuickMode = false;
  TFindCriteria criteria;
  criteria.searchText = "by checks";
  criteria.forcedSafeModeOnly = true;
  EXPECT_EQ(Search(criteria), (std::set<int32_t>{37}));
  EXPECT_FALSE(ProblemSettings().QuickMode.load());
  ASSERT_FALSE(engine.quickModeSeen.empty());
  for (bool quick : engine.quickModeSeen) EXPECT_TRUE(quick);
  EXPECT_EQ(FindResults().descriptionLines.back(), "Search positions with forced SafeMode only");
  ProblemSettings().QuickMode = true;
}

TEST_F(ProblemSearchTest, EngineHeuristicsFindTheForcedMateProblems) {
  const IStartHeuristics::TStart forced = ComputeStartHeuristics(36, true);
  EXPECT_NE(forced.heuristics & kFindHeuristicForcedMate, 0u);
  EXPECT_EQ(ComputeStartHeuristics(21, true).heuristics & kFindHeuristicForcedMate, 0u);
  EXPECT_EQ(ComputeStartHeuristics(9999, true).heuristics, 0u);

  TFindCriteria criteria;
  criteria.movesFrom = 4;
  criteria.heuristicMask = kFindHeuristicForcedMate;
  criteria.expectedVerifyHeuristics = forced.verifyHeuristics;
  EXPECT_EQ(Search(criteria), (std::set<int32_t>{36, 37, 38, 39, 41}));
  // Every problem of 4 moves and more reached the heuristics test, in id order.
  std::string expected;
  for (const auto& [problemId, problem] : OpenCollection().Problems())
    if ((problem->m_shPlies + 1) / 2 >= 4) expected += std::to_string(problemId) + "\n";
  EXPECT_EQ(ReadText(SearchHeuristicsLogPath()), expected);
}

TEST_F(ProblemSearchTest, EngineHeuristicsLogTheRelaxationAndFindForcedSafeMode) {
  TFindCriteria criteria;
  criteria.searchText = "mate in 4 by checks";
  criteria.heuristicMask = kFindHeuristicForcedMate;
  criteria.expectedVerifyHeuristics = ComputeStartHeuristics(36, true).verifyHeuristics;
  criteria.includeRelaxed = true;
  EXPECT_EQ(Search(criteria), (std::set<int32_t>{36, 37}));
  // Each found id, then its heuristics lines, each starting with a tab.
  std::istringstream log(ReadText(SearchProblemsLogPath()));
  std::vector<std::string> ids;
  std::string line;
  while (std::getline(log, line)) {
    ASSERT_FALSE(line.empty());
    if (line[0] != '\t') {
      ids.push_back(line);
      ASSERT_TRUE(std::getline(log, line));
      EXPECT_EQ(line[0], '\t');
    }
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"36", "37"}));

  // The problems' own SAFEMODE option: what a solve started with QuickMode on forces.
  OpenCollection().Find(12)->SetOption(OPT_SAFEMODE, true);
  OpenCollection().Find(24)->SetOption(OPT_SAFEMODE, true);
  TFindCriteria safe;
  safe.forcedSafeModeOnly = true;
  safe.movesFrom = 3;
  safe.movesTo = 4;
  EXPECT_EQ(Search(safe), (std::set<int32_t>{12, 24}));
}

TEST(HeuristicChoices, EdgeAndForcedMateItemsAndTypedNames) {
  const std::vector<THeuristicChoice> choices = FindHeuristicChoices();
  std::vector<std::pair<std::string, uint32_t>> edge, forced;
  for (const THeuristicChoice& c : choices) {
    EXPECT_NE(c.text.front(), '.');
    if (c.value >= 4 && c.value <= 6) edge.push_back({c.text, c.value});
    if (c.value >= 511 && c.value <= 513) forced.push_back({c.text, c.value});
  }
  EXPECT_EQ(edge, (std::vector<std::pair<std::string, uint32_t>>{
                      {"SH_DONTLETKINGMOVE", 5}, {"SH_DONTLETKINGMOVE with exceptions", 6}, {"SH_KEEPKINGONTHEEDGE", 4}}));
  EXPECT_EQ(forced, (std::vector<std::pair<std::string, uint32_t>>{
                        {"SH_FINDFORCEDMATE without other heuristics", 512},
                        {"SH_FINDFORCEDMATE with other heuristics", 513},
                        {"SH_FINDFORCEDMATE partially with other heuristics", 511}}));
  struct Case {
    uint32_t value, mask;
    uint8_t verify, strict;
  };
  for (const Case& c : std::vector<Case>{{512, 0x200, 0, 0}, {513, 0x200, 1, 0}, {511, 0x200, 255, 0},
                                         {4, 0x4, 0, 0},     {5, 0x4, 0, 1},     {6, 0x4, 0, 2},
                                         {0x8, 0x8, 0, 0}}) {
    const THeuristicCriterion criterion = HeuristicCriterionOfValue(c.value);
    EXPECT_EQ(criterion.mask, c.mask) << c.value;
    EXPECT_EQ(criterion.verifyHeuristics, c.verify) << c.value;
    EXPECT_EQ(criterion.edgeStrictness, c.strict) << c.value;
  }
  EXPECT_EQ(HeuristicValueOfTypedName("SH_FINDFORCEDMATE"), 0x200u);
  EXPECT_EQ(HeuristicValueOfTypedName("sh_findforcedmate"), 0u);
  EXPECT_EQ(HeuristicValueOfTypedName("..."), 0u);
}

TEST(FindProgress, TextInEachLanguage) {
  LanguageId = 1;
  EXPECT_EQ(FindProgressText(0.125, 3), "Problems found: 3...\n12.5%");
  LanguageId = 0;
  EXPECT_EQ(FindProgressText(1.0, 0), "Znalezione problemy: 0...\n100.0%");
  LanguageId = 2;
  EXPECT_EQ(FindProgressText(0.5, 12), "Знайдені проблеми: 12...\n50.0%");
  LanguageId = 1;
}

}  // namespace
