#include "app/gui/problem_fields.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/command_ids.h"
#include "app/core/navigation.h"
#include "app/core/problem_fields_model.h"
#include "app/core/ui_language.h"
#include "app/core/view_state.h"
#include "engine/search/user_prompt.h"
#include "problems/collection.h"
#include "problems/problem.h"
#include "problems/used_tags.h"
#include "storage/registers/undo_snapshots.h"
#include "tests/app/board_edit_support.h"
#include "tests/app/language_guard.h"
#include "tests/app/temp_paths.h"

namespace {

// ---- the model ----

TEST(ProblemFieldsModel, LeadingNumberReadsWhatTheTextBeginsWith) {
  const struct {
    const char* text;
    int32_t number;
  } rows[] = {
      {"12abc", 12}, {"  7", 7},   {"\t+5x", 5},        {"-3", -3},      {"abc", 0},
      {"", 0},       {"- 4", 0},   {" 1 2", 1},         {"007", 7},      {"99999999999", INT32_MAX},
      {"-99999999999", INT32_MIN}, {"12. #2 Some text", 12},
  };
  for (const auto& row : rows) EXPECT_EQ(LeadingNumber(row.text), row.number) << row.text;
}

TEST(ProblemFieldsModel, TextsAreCutByCharactersNotBytes) {
  const std::string polish = "ż";  // two bytes, one character
  std::string typed;
  for (int i = 0; i < 40; ++i) typed += polish;
  EXPECT_EQ(TypedNumberText(typed).size(), 31 * polish.size());
  EXPECT_EQ(TypedNumberText("12"), "12");
  const std::string item = "7. #2 " + std::string(1500, 'x');
  EXPECT_EQ(ListItemText(item).size(), 1023u);
  EXPECT_EQ(ListItemText(std::string(1023, 'y')).size(), 1023u);
  EXPECT_EQ(LeadingNumber(ListItemText(item)), 7);
}

TEST(ProblemFieldsModel, SelectorPlaces) {
  const TShellRect box = TShellRect::InitRect(31, 0, 45, 30);  // narrower than three digits need
  const TShellRect number = ProblemSelectorRect(box, false, 120);
  EXPECT_EQ(number.left, 31);
  EXPECT_EQ(number.top, 2);
  EXPECT_EQ(number.right, 31 + (5 * 3 + 10) * 2);
  EXPECT_EQ(number.bottom - number.top, 30 + 148);
  const TShellRect wide = ProblemSelectorRect(TShellRect::InitRect(31, 0, 131, 30), false, 120);
  EXPECT_EQ(wide.right, 131);
  const TShellRect list = ProblemSelectorRect(box, true, 120);
  EXPECT_EQ(list.left, 400);
  EXPECT_EQ(list.right, 634);
  EXPECT_EQ(list.top, 27);
  EXPECT_EQ(list.bottom - list.top, 30 + 273);
}

TEST(ProblemFieldsModel, TagRules) {
  const std::set<std::string> known = {"castling", "miniature", "zugzwang"};
  EXPECT_EQ(TagFieldItems(known, {"miniature"}, false), (std::vector<std::string>{"castling", "zugzwang"}));
  EXPECT_EQ(TagFieldItems(known, {"miniature", "other"}, true), (std::vector<std::string>{"miniature"}));
  EXPECT_TRUE(TagFieldItems(known, {}, true).empty());
  EXPECT_EQ(DecideTagCommit("miniature", known, false), TTagCommit::AddAtOnce);
  EXPECT_EQ(DecideTagCommit("new one", known, false), TTagCommit::AskCreate);
  EXPECT_EQ(DecideTagCommit("miniature", known, true), TTagCommit::AskRemove);
  EXPECT_EQ(DecideTagCommit("Miniature", known, true), TTagCommit::RefuseUnknown);  // tags compare exactly
}

TEST(UsedTagsSet, AddRemoveAssign) {
  TUsedTags tags;
  EXPECT_TRUE(tags.Add("a"));
  EXPECT_FALSE(tags.Add("a"));
  EXPECT_TRUE(tags.Contains("a"));
  EXPECT_TRUE(tags.Remove("a"));
  EXPECT_FALSE(tags.Remove("a"));
  tags.Add("x");
  tags.Assign({"b", "c"});
  EXPECT_EQ(tags.Tags(), (std::set<std::string>{"b", "c"}));
  tags.Clear();
  EXPECT_EQ(tags.Size(), 0u);
}

// ---- the fields on a window ----

class TestHost : public TInPlaceEditorsHost {
 public:
  QWidget* ClientArea() override { return &area; }
  void RefreshUIState() override { ++refreshes; }
  int PromptSaveChanges() override { return saveAnswer; }
  QWidget area;
  int refreshes = 0;
  int saveAnswer = 0;
};

std::string Entry(int id, const std::string& tags, const std::string& description) {
  std::string text = std::to_string(id) + " #2\n";
  if (!tags.empty()) text += "//#TAGS\n" + tags;
  return text + "{\n\tDescription: " + description + "\n\tFEN: 4k3/8/8/7Q/8/8/8/3K4\n}\n\n";
}

class ProblemFieldsTest : public ::testing::Test {
 protected:
  ProblemFieldsTest() : language(1), editors(host), fields(host, editors) { prompt.answer = TPromptAnswer::Yes; }

  void SetUp() override {
    SetUserPrompt(&prompt);
    host.area.resize(640, 557);
    const std::string text = "UTF-8\n" + Entry(1, "//#miniature\n//#zugzwang\n", "first") +
                             Entry(2, "//#miniature\n", "second") + Entry(3, "", "third") +
                             Entry(12, "", "twelfth") + Entry(20, "", "twentieth");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    OpenCollectionFile(path.string());
    RebuildKnownTags(OpenCollection(), ViewState().knownTags);
    UsedTags().Assign(ViewState().knownTags);
    ClearSnapshotStacks();
    ASSERT_EQ(ViewState().currentId, 1);
  }
  void TearDown() override {
    SetUserPrompt(nullptr);
    std::filesystem::remove(path);
  }

  // Types into a drop-down field's edit line and presses a key there.
  static void TypeAndPress(QComboBox* combo, const QString& text, Qt::Key key) {
    ASSERT_NE(combo, nullptr);
    combo->lineEdit()->clear();
    QTest::keyClicks(combo->lineEdit(), text);
    QTest::keyClick(combo->lineEdit(), key);
  }

  LanguageGuard language;
  std::filesystem::path path = UniqueTempPath("problem_fields_test", ".cp");
  board_edit_support::RecordingPrompt prompt;
  TestHost host;
  InPlaceEditors editors;
  ProblemFields fields;
};

TEST_F(ProblemFieldsTest, TypedNumberWithReturnGoesToThatProblem) {
  fields.ShowProblemSelector(false);
  ASSERT_TRUE(fields.IsProblemSelectorOpen());
  EXPECT_TRUE(ViewState().problemSelectorOpen);
  QComboBox* combo = fields.ProblemSelector();
  EXPECT_EQ(combo->count(), 5);
  EXPECT_EQ(combo->currentText(), "1");  // the current problem is selected
  EXPECT_EQ(combo->x(), 31);
  EXPECT_EQ(combo->y(), 2);

  TypeAndPress(combo, "12abc", Qt::Key_Return);
  EXPECT_EQ(ViewState().currentId, 12);
  EXPECT_FALSE(fields.IsProblemSelectorOpen());
  EXPECT_FALSE(ViewState().problemSelectorOpen);
  EXPECT_EQ(ViewState().shownBoard, CurrentProblem()->StartPosition());
  EXPECT_TRUE(prompt.messages.empty());
}

TEST_F(ProblemFieldsTest, UnknownOrUnreadableNumberKeepsTheFieldOpen) {
  fields.ShowProblemSelector(false);
  for (const char* typed : {"999", "abc", "", "4"}) {
    TypeAndPress(fields.ProblemSelector(), typed, Qt::Key_Return);
    EXPECT_TRUE(fields.IsProblemSelectorOpen()) << typed;
    EXPECT_EQ(ViewState().currentId, 1) << typed;
  }
  EXPECT_TRUE(prompt.messages.empty());
  QTest::keyClick(fields.ProblemSelector()->lineEdit(), Qt::Key_Escape);
  EXPECT_FALSE(fields.IsProblemSelectorOpen());
  EXPECT_FALSE(ViewState().problemSelectorOpen);
  EXPECT_EQ(ViewState().currentId, 1);
}

TEST_F(ProblemFieldsTest, ListBrowsingShowsEachProblemAndAFinalChoiceCloses) {
  fields.ShowProblemSelector(true);
  QComboBox* list = fields.ProblemSelector();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(fields.IsProblemListMode());
  EXPECT_EQ(list->x(), 400);
  EXPECT_EQ(list->width(), 234);
  ASSERT_EQ(list->count(), 5);
  EXPECT_EQ(list->itemText(3), "12. #2 twelfth");

  QTest::keyClick(list, Qt::Key_Down);  // browsing: the next problem is shown, the list stays
  EXPECT_EQ(ViewState().currentId, 2);
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(ViewState().currentId, 3);
  EXPECT_TRUE(fields.IsProblemSelectorOpen());

  list->showPopup();  // a choice in the open list
  ASSERT_TRUE(list->view()->isVisible());
  list->view()->setCurrentIndex(list->model()->index(4, 0));
  QTest::keyClick(list->view(), Qt::Key_Return);
  EXPECT_EQ(ViewState().currentId, 20);
  EXPECT_FALSE(fields.IsProblemSelectorOpen());
  // The history holds every problem shown on the way.
  EXPECT_EQ(ViewState().history, (std::vector<int32_t>{1, 2, 3, 20}));
}

TEST_F(ProblemFieldsTest, SelectorOpensOnceAndNotWhenTheSavePromptRefuses) {
  host.saveAnswer = 1;
  fields.ShowProblemSelector(false);
  EXPECT_FALSE(fields.IsProblemSelectorOpen());
  host.saveAnswer = 0;
  fields.ShowProblemSelector(false);
  QComboBox* first = fields.ProblemSelector();
  fields.ShowProblemSelector(true);
  EXPECT_EQ(fields.ProblemSelector(), first);
  EXPECT_FALSE(fields.IsProblemListMode());
  // The command closes the open selector and opens it again in its own form.
  EXPECT_TRUE(fields.RunCommand(kAccSelectProblemFromList));
  ASSERT_TRUE(fields.IsProblemSelectorOpen());
  EXPECT_TRUE(fields.IsProblemListMode());
  EXPECT_NE(fields.ProblemSelector(), first);
  EXPECT_FALSE(fields.RunCommand(kCmdEditDescription));
}

TEST_F(ProblemFieldsTest, AddingAKnownTagAsksNothing) {
  GoToProblem(3, true, true, true);
  ClearSnapshotStacks();
  fields.ShowTagField(false);
  ASSERT_TRUE(fields.IsTagFieldOpen());
  QComboBox* combo = fields.TagField();
  EXPECT_EQ(combo->count(), 2);  // the known tags the problem has not
  EXPECT_EQ(combo->currentText(), "Select or enter tag/label");
  EXPECT_EQ(combo->height(), 20);

  TypeAndPress(combo, "zugzwang", Qt::Key_Return);
  EXPECT_TRUE(prompt.messages.empty());
  EXPECT_EQ(CurrentProblem()->m_setTags, (std::set<std::string>{"zugzwang"}));
  EXPECT_FALSE(fields.IsTagFieldOpen());
  ASSERT_EQ(UndoSnapshotCount(), 1u);
  EXPECT_GT(host.refreshes, 0);
}

TEST_F(ProblemFieldsTest, ANewTagIsAskedForAndJoinsTheUsedTags) {
  fields.ShowTagField(false);
  prompt.answer = TPromptAnswer::No;
  TypeAndPress(fields.TagField(), "twin", Qt::Key_Return);
  ASSERT_EQ(prompt.messages.size(), 1u);
  EXPECT_EQ(prompt.messages[0], "Question|Are you sure you want to create a new tag:\ntwin");
  EXPECT_TRUE(fields.IsTagFieldOpen());  // cancelled: nothing changed
  EXPECT_EQ(CurrentProblem()->m_setTags.count("twin"), 0u);
  EXPECT_EQ(UndoSnapshotCount(), 0u);

  prompt.answer = TPromptAnswer::Yes;
  QTest::keyClick(fields.TagField()->lineEdit(), Qt::Key_Return);
  EXPECT_FALSE(fields.IsTagFieldOpen());
  EXPECT_EQ(CurrentProblem()->m_setTags.count("twin"), 1u);
  EXPECT_EQ(ViewState().knownTags.count("twin"), 1u);
  EXPECT_TRUE(UsedTags().Contains("twin"));
  EXPECT_EQ(UndoSnapshotCount(), 1u);
}

TEST_F(ProblemFieldsTest, RemovingTheLastUseOfATagForgetsIt) {
  // "zugzwang" is on problem 1 only; "miniature" also on problem 2.
  fields.ShowTagField(true);
  ASSERT_TRUE(fields.IsTagFieldOpen());
  EXPECT_EQ(fields.TagField()->count(), 2);
  EXPECT_EQ(fields.TagField()->currentText(), "Select tag/label to remove");
  TypeAndPress(fields.TagField(), "miniature", Qt::Key_Return);
  ASSERT_EQ(prompt.messages.size(), 1u);
  EXPECT_EQ(prompt.messages[0], "Question|Are you sure you want to delete the following tag from this problem?\nminiature");
  EXPECT_EQ(CurrentProblem()->m_setTags, (std::set<std::string>{"zugzwang"}));
  EXPECT_EQ(ViewState().knownTags.count("miniature"), 1u);  // problem 2 still carries it
  EXPECT_TRUE(UsedTags().Contains("miniature"));

  fields.ShowTagField(true);
  TypeAndPress(fields.TagField(), "zugzwang", Qt::Key_Return);
  EXPECT_TRUE(CurrentProblem()->m_setTags.empty());
  EXPECT_EQ(ViewState().knownTags.count("zugzwang"), 0u);
  EXPECT_FALSE(UsedTags().Contains("zugzwang"));
  EXPECT_EQ(UndoSnapshotCount(), 2u);
}

TEST_F(ProblemFieldsTest, RemovingWithoutTagsOrAnUnknownTagIsRefused) {
  GoToProblem(3, true, true, true);
  fields.ShowTagField(true);
  EXPECT_FALSE(fields.IsTagFieldOpen());
  ASSERT_EQ(prompt.messages.size(), 1u);
  EXPECT_EQ(prompt.messages[0], "Information|No tags are assigned to this problem");

  GoToProblem(1, true, true, true);
  prompt.messages.clear();
  fields.ShowTagField(true);
  TypeAndPress(fields.TagField(), "nothing like it", Qt::Key_Return);
  ASSERT_EQ(prompt.messages.size(), 1u);
  EXPECT_EQ(prompt.messages[0], "Information|Select the tag to delete from the list");
  EXPECT_TRUE(fields.IsTagFieldOpen());
  EXPECT_EQ(CurrentProblem()->m_setTags.size(), 2u);

  QTest::keyClick(fields.TagField()->lineEdit(), Qt::Key_Escape);
  EXPECT_FALSE(fields.IsTagFieldOpen());
}

TEST_F(ProblemFieldsTest, TextsFollowTheLanguage) {
  LanguageGuard polish(0);
  fields.ShowTagField(false);
  EXPECT_EQ(fields.TagField()->currentText(), QString::fromUtf8("Wybierz lub wpisz tag/etykietę"));
  fields.CloseTagField();
  LanguageGuard ukrainian(2);
  fields.ShowTagField(true);
  EXPECT_EQ(fields.TagField()->currentText(), QString::fromUtf8("Виберіть тег/мітку для видалення"));
}

}  // namespace

namespace {

TEST_F(ProblemFieldsTest, ListClosedWithoutAChoiceClosesTheSelector) {
  fields.ShowProblemSelector(true);
  QComboBox* list = fields.ProblemSelector();
  list->showPopup();
  QTest::keyClick(list->view(), Qt::Key_Escape);  // the list is dismissed
  QCoreApplication::processEvents();
  EXPECT_FALSE(fields.IsProblemSelectorOpen());
  EXPECT_FALSE(ViewState().problemSelectorOpen);
  EXPECT_EQ(ViewState().currentId, 1);
}

}  // namespace

namespace {

TEST_F(ProblemFieldsTest, OpeningTheListIsNoLossOfFocus) {
  host.area.show();
  host.area.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&host.area));
  fields.ShowProblemSelector(true);
  QComboBox* list = fields.ProblemSelector();
  ASSERT_TRUE(list->hasFocus());
  list->showPopup();
  QCoreApplication::processEvents();
  ASSERT_TRUE(fields.IsProblemSelectorOpen());
  list->view()->setCurrentIndex(list->model()->index(2, 0));
  QTest::keyClick(list->view(), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(ViewState().currentId, 3);
  EXPECT_FALSE(fields.IsProblemSelectorOpen());
}

}  // namespace
