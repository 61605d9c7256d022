#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/core/navigation.h"
#include "app/core/problem_helpers.h"
#include "app/core/view_state.h"
#include "problems/collection.h"
#include "problems/used_tags.h"
#include "problems/problem.h"
#include "tests/app/temp_paths.h"

namespace {

std::string SamplePath() {
  return (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "sample_problems.cp").string();
}

// A collection file of the test's own, removed at the end.
class TempCollection {
 public:
  explicit TempCollection(const std::string& text)
      : path_(UniqueTempPath("navigation_test_" + std::to_string(counter_++), ".cp")) {
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    if (file != nullptr) {
      std::fwrite(text.data(), 1, text.size(), file);
      std::fclose(file);
    }
  }
  ~TempCollection() { std::filesystem::remove(path_); }
  std::string Path() const { return path_.string(); }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

std::string Problem(int id, int moves, const std::string& description, const std::string& fen) {
  return std::to_string(id) + " #" + std::to_string(moves) + "\n{\n\tDescription: " + description + "\n\tFEN: " + fen +
         "\n}\n\n";
}

// Records the questions and answers them from a script.
class NavigationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TNavigationHooks hooks;
    hooks.ask = [this](const std::string& caption, const std::string& text, bool withCancel) {
      questions.push_back(caption + "|" + text);
      return withCancel ? cancelAnswer : answer;
    };
    hooks.clearUndo = [this] { ++undoClears; };
    SetNavigationHooks(hooks);
  }
  void TearDown() override { SetNavigationHooks(TNavigationHooks()); }

  int32_t Current() const { return ViewState().currentId; }

  std::vector<std::string> questions;
  int answer = kAnswerNo;
  int cancelAnswer = kAnswerCancel;
  int undoClears = 0;
};

TEST_F(NavigationTest, StepsThroughTheSampleCollection) {
  OpenCollectionFile(SamplePath());
  const int32_t last = GetHighestProblemId();
  ASSERT_GT(last, 3);
  EXPECT_EQ(Current(), 1);
  ASSERT_NE(ViewState().shownBoard, nullptr);
  EXPECT_EQ(ViewState().shownBoard, CurrentProblem()->StartPosition());

  EXPECT_TRUE(GoToProblem(+1, false, true, true));
  EXPECT_EQ(Current(), 2);
  EXPECT_EQ(ViewState().shownBoard, OpenCollection().Find(2)->StartPosition());
  EXPECT_TRUE(GoToProblem(+1, false, true, true));
  EXPECT_EQ(Current(), 3);
  EXPECT_TRUE(GoToProblem(-1, false, true, true));
  EXPECT_EQ(Current(), 2);
  EXPECT_TRUE(GoToLastProblem());
  EXPECT_EQ(Current(), last);
  EXPECT_TRUE(GoToFirstProblem());
  EXPECT_EQ(Current(), 1);
  EXPECT_TRUE(GoToProblem(-1, false, true, true));  // previous of the first: the last
  EXPECT_EQ(Current(), last);
  EXPECT_TRUE(questions.empty());
  EXPECT_GE(undoClears, 6);

  // History: 1 2 3 2 last 1 last; back twice, forward once.
  EXPECT_EQ(ViewState().history, (std::vector<int32_t>{1, 2, 3, 2, last, 1, last}));
  EXPECT_TRUE(GoBackInHistory());
  EXPECT_EQ(Current(), 1);
  EXPECT_TRUE(GoBackInHistory());
  EXPECT_EQ(Current(), last);
  EXPECT_TRUE(GoForwardInHistory());
  EXPECT_EQ(Current(), 1);
  EXPECT_EQ(ViewState().history.size(), 7u);  // moving in the history records nothing
  EXPECT_EQ(ViewState().historyIndex, 5);
}

TEST_F(NavigationTest, NextOnTheLastProblemAsksForANewOne) {
  TempCollection file("UTF-8\n\n" + Problem(1, 2, "one", "4k3/8/8/8/8/8/8/R3K3") + Problem(4, 2, "four", "4k3/8/8/8/8/8/8/Q3K3"));
  OpenCollectionFile(file.Path());
  ASSERT_TRUE(GoToLastProblem());
  answer = kAnswerNo;
  EXPECT_TRUE(GoToProblem(+1, false, true, true));
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "Question|This is the last problem.\nDo you want to create a new one?");
  EXPECT_EQ(Current(), 4);
  EXPECT_EQ(OpenCollection().Size(), 2u);

  answer = kAnswerYes;
  EXPECT_TRUE(GoToProblem(+1, false, true, true));
  EXPECT_EQ(Current(), 5);
  const auto made = CurrentProblem();
  ASSERT_NE(made, nullptr);
  const TChessboard* start = made->StartPosition();
  int men = 0;
  for (int square = 0; square < 64; ++square) men += start->m_aBoard[square] != 0;
  EXPECT_EQ(men, 2);
  EXPECT_EQ(start->m_aBoard[MakeSquare(4, 0)], WHITE_KING);
  EXPECT_EQ(start->m_aBoard[MakeSquare(4, 7)], BLACK_KING);
  EXPECT_TRUE(ViewState().positionSettingMode);
  EXPECT_EQ(ViewState().shownBoard, start);
  EXPECT_TRUE(IsCurrentProblemChanged());
  EXPECT_EQ(ViewState().history.back(), 5);
}

TEST_F(NavigationTest, EveryNewCurrentProblemIsToldAndTheFileSetsTheKnownTags) {
  std::vector<int32_t> entered;
  TNavigationHooks hooks;
  hooks.problemEntered = [&entered] { entered.push_back(ViewState().currentId); };
  hooks.ask = [](const std::string&, const std::string&, bool) { return kAnswerYes; };
  SetNavigationHooks(hooks);
  TempCollection file("UTF-8\n\n1 #2\n//#TAGS\n//#zugzwang\n{\n\tFEN: 4k3/8/8/8/8/8/8/R3K3\n}\n\n" +
                      Problem(2, 2, "two", "4k3/8/8/8/8/8/8/Q3K3"));
  ViewState().knownTags = {"left over"};
  SetRedoList(1, {TRedoEntry{TChessMove{MakeSquare(0, 0), MakeSquare(0, 7), 0, 0}, "Ra1-a8"}});
  OpenCollectionFile(file.Path());
  EXPECT_TRUE(GetRedoList(1).empty());  // a move of the problem of another file
  EXPECT_EQ(ViewState().knownTags, (std::set<std::string>{"zugzwang"}));
  EXPECT_EQ(UsedTags().Tags(), ViewState().knownTags);
  ASSERT_TRUE(GoToProblem(+1, false, true, true));
  ASSERT_TRUE(GoToProblem(+1, false, true, true));  // after the last: a new problem
  ASSERT_TRUE(GoBackInHistory());
  EXPECT_EQ(entered, (std::vector<int32_t>{1, 2, 3, 2}));
}

TEST_F(NavigationTest, ByIdLandsOnTheNextLargerId) {
  TempCollection file("UTF-8\n\n" + Problem(3, 2, "three", "4k3/8/8/8/8/8/8/R3K3") +
                      Problem(10, 3, "ten", "4k3/8/8/8/8/8/8/Q3K3") + Problem(20, 2, "twenty", "4k3/8/8/8/8/8/8/B3K3"));
  OpenCollectionFile(file.Path());
  EXPECT_EQ(Current(), 3);
  EXPECT_TRUE(GoToProblem(7, true, true, true));
  EXPECT_EQ(Current(), 10);
  EXPECT_TRUE(GoToProblem(11, true, false, true));
  EXPECT_EQ(Current(), 20);
  EXPECT_EQ(ViewState().history, (std::vector<int32_t>{3, 10}));  // not recorded
}

TEST_F(NavigationTest, CancelAtTheStopQuestionKeepsTheProblem) {
  OpenCollectionFile(SamplePath());
  RegisterSolvingThread(true, 1);
  cancelAnswer = kAnswerCancel;
  EXPECT_FALSE(GoToProblem(+1, false, true, true));
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "Navigation between problems|Search for mate pending. Do you want to stop this task?");
  EXPECT_EQ(Current(), 1);
  cancelAnswer = kAnswerNo;  // go on, the solve keeps running
  EXPECT_TRUE(GoToProblem(+1, false, true, true));
  EXPECT_EQ(Current(), 2);
  EXPECT_TRUE(IsSolveRunning(1, false));
  RegisterSolvingThread(false, 1);
}

TEST_F(NavigationTest, SelectorItems) {
  const std::string longText(1500, 'x');
  TempCollection file("UTF-8\n\n" + Problem(12, 3, "Study", "4k3/8/8/8/8/8/8/R3K3") +
                      Problem(13, 2, longText, "4k3/8/8/8/8/8/8/Q3K3"));
  OpenCollectionFile(file.Path());
  EXPECT_EQ(ProblemSelectorItems(false), (std::vector<std::string>{"12", "13"}));
  const auto items = ProblemSelectorItems(true);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0], "12. #3 Study");
  EXPECT_EQ(items[1], "13. #2 " + std::string(1000, 'x'));
  EXPECT_EQ(FirstCharacters("żółw", 2), "żó");
}

TEST_F(NavigationTest, GameProblemHoldsTheInitialPosition) {
  OpenCollectionFile(SamplePath());
  const int32_t last = GetHighestProblemId();
  ASSERT_TRUE(CreateGameProblem());
  const auto game = CurrentProblem();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->m_nId, last + 1);
  EXPECT_EQ(game->m_nKind, PROBLEM_PLAYED_LINE);
  EXPECT_EQ(game->m_shPlies.load(), 255);
  EXPECT_EQ(game->StartPosition()->m_aBoard[MakeSquare(3, 0)], WHITE_QUEEN);
  EXPECT_EQ(game->StartPosition()->m_aBoard[MakeSquare(4, 7)], BLACK_KING);
  EXPECT_EQ(ProblemTitle(*game), std::to_string(last + 1) + ". ");
}

}  // namespace
