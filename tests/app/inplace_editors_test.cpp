#include "app/gui/inplace_editors.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/move_takeback.h"
#include "app/core/progress_receiver.h"
#include "app/core/navigation.h"
#include "app/core/problem_fields_model.h"
#include "app/core/view_state.h"
#include "app/gui/problem_fields.h"
#include "engine/position/chess_types.h"
#include "engine/search/user_prompt.h"
#include "problems/collection.h"
#include "problems/problem.h"
#include "storage/registers/undo_snapshots.h"
#include "tests/app/board_edit_support.h"
#include "tests/app/language_guard.h"
#include "tests/app/temp_paths.h"

namespace {

using board_edit_support::Move;
using board_edit_support::RecordingPrompt;
using board_edit_support::Sq;

TEST(InPlaceEditorsModel, DescriptionEditorPlace) {
  const struct {
    TShellRect line;
    TShellRect editor;
  } rows[] = {
      {TShellRect::InitRect(100, 0, 650, 30), TShellRect::InitRect(130, 0, 620, 30)},  // 550 wide: 530, 510, 490
      {TShellRect::InitRect(100, 0, 591, 30), TShellRect::InitRect(110, 0, 581, 30)},  // 491 wide: one step
      {TShellRect::InitRect(100, 0, 590, 30), TShellRect::InitRect(100, 0, 590, 30)},  // 490: as it is
      {TShellRect::InitRect(0, 5, 100, 15), TShellRect::InitRect(0, 0, 100, 20)},      // 10 high: grown to 20
      {TShellRect::InitRect(0, 5, 100, 16), TShellRect::InitRect(0, 0, 100, 21)},      // 11 high: 13, ..., 21
  };
  for (const auto& row : rows) {
    const TShellRect got = DescriptionEditorRect(row.line);
    EXPECT_FALSE(got.Differs(row.editor)) << row.line.left << "," << row.line.top << " -> " << got.left << ","
                                          << got.top << "," << got.right << "," << got.bottom;
  }
  const TShellRect comment = CommentEditorRect();
  EXPECT_FALSE(comment.Differs(TShellRect::InitRect(50, 470, 620, 493)));
}

TEST(InPlaceEditorsModel, CommentBracketsAreDropped) {
  std::string text = "a]b";
  EXPECT_TRUE(DropCommentBrackets(text));
  EXPECT_EQ(text, "ab");
  text = "]]";
  EXPECT_TRUE(DropCommentBrackets(text));
  EXPECT_EQ(text, "");
  text = "[fine)";
  EXPECT_FALSE(DropCommentBrackets(text));
  EXPECT_EQ(text, "[fine)");
}

TEST(InPlaceEditorsModel, SaveAsOffersTheMainVariantFirstAndOnce) {
  TVariantMap variants;
  variants["Main variant"].name = "Main variant";
  variants["A try"].name = "A try";
  variants["Zugzwang line"].name = "Zugzwang line";
  EXPECT_EQ(VariantNameFieldItems(variants, TVariantFieldMode::SaveAs, 1),
            (std::vector<std::string>{"Main variant", "A try", "Zugzwang line"}));
  EXPECT_EQ(VariantNameFieldItems(variants, TVariantFieldMode::Show, 1),
            (std::vector<std::string>{"A try", "Main variant", "Zugzwang line"}));
  // In Polish the English-named variant is just another name.
  EXPECT_EQ(VariantNameFieldItems(variants, TVariantFieldMode::SaveAs, 0).front(), "Wariant główny");
  EXPECT_EQ(VariantNameFieldItems(variants, TVariantFieldMode::SaveAs, 0).size(), 4u);
  EXPECT_EQ(VariantNameFieldItems({}, TVariantFieldMode::Remove, 1).size(), 0u);
}

class TestHost : public TInPlaceEditorsHost {
 public:
  QWidget* ClientArea() override { return &area; }
  void RefreshUIState() override { ++refreshes; }
  void RedrawMainWindow() override { ++redraws; }
  bool CommitVariantName(TVariantFieldMode mode, const std::string& name, const std::string& renamed) override {
    committed.push_back(std::to_string(static_cast<int>(mode)) + ":" + name + ":" + renamed);
    return acceptName;
  }
  QWidget area;
  int refreshes = 0;
  int redraws = 0;
  bool acceptName = true;
  std::vector<std::string> committed;
};

// One problem (White: Kd1, Ra1; Black: Ke8) with a main variant and a try.
class InPlaceEditorsTest : public ::testing::Test {
 protected:
  InPlaceEditorsTest() : language(1), editors(host), fields(host, editors) {}

  void SetUp() override {
    SetUserPrompt(&prompt);
    const std::string text =
        "UTF-8\n1 #2\n//!VARIANTS\n//!{Main variant} Ra1-a7 Ke8-f8 Ra7-a8\n//!{Try} Ra1-a7 Ke8-d8 Kd1-e2\n"
        "//!ENDVARIANTS\n{\n\tDescription: old text\n\tFEN: 4k3/8/8/8/8/8/8/R2K4\n}\n";
    ASSERT_NO_FATAL_FAILURE(board_edit_support::OpenCollectionTextFile(path, text));
    ASSERT_EQ(CurrentProblem()->m_mapVariants.size(), 2u);
    ClearSnapshotStacks();
  }
  void TearDown() override {
    SetUserPrompt(nullptr);
    std::filesystem::remove(path);
  }

  LanguageGuard language;
  std::filesystem::path path = UniqueTempPath("inplace_editors_test", ".cp");
  RecordingPrompt prompt;
  TestHost host;
  InPlaceEditors editors;
  ProblemFields fields;
};

TEST_F(InPlaceEditorsTest, DescriptionEditIsKeptWithReturnAsOneUndoStep) {
  editors.ShowDescriptionEditor();
  ASSERT_TRUE(editors.IsDescriptionEditorOpen());
  QLineEdit* edit = editors.DescriptionEditor();
  EXPECT_EQ(edit->text(), "old text");
  EXPECT_LE(edit->width(), 490);
  EXPECT_GE(edit->height(), 20);

  QTest::keyClicks(edit, " and more");
  EXPECT_EQ(CurrentProblem()->m_sDescription, "old text and more");  // written at every keystroke
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_FALSE(editors.IsDescriptionEditorOpen());
  EXPECT_EQ(CurrentProblem()->m_sDescription, "old text and more");
  ASSERT_EQ(UndoSnapshotCount(), 1u);
  EXPECT_EQ(host.refreshes, 1);

  TSnapshotStacksHold hold;
  EXPECT_EQ(hold.Undo().back().m_strText, "old text");  // the state before the edit
}

TEST_F(InPlaceEditorsTest, DescriptionEditIsDroppedWithEscape) {
  editors.ShowDescriptionEditor();
  QTest::keyClicks(editors.DescriptionEditor(), "xyz");
  EXPECT_EQ(CurrentProblem()->m_sDescription, "old textxyz");
  QTest::keyClick(editors.DescriptionEditor(), Qt::Key_Escape);
  EXPECT_FALSE(editors.IsDescriptionEditorOpen());
  EXPECT_EQ(CurrentProblem()->m_sDescription, "old text");
  EXPECT_EQ(UndoSnapshotCount(), 0u);
}

TEST_F(InPlaceEditorsTest, LosingTheFocusDropsTheEdit) {
  host.area.show();
  host.area.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&host.area));
  QLineEdit other(&host.area);
  other.setGeometry(0, 100, 50, 20);
  other.show();
  editors.ShowDescriptionEditor();
  ASSERT_TRUE(editors.DescriptionEditor()->hasFocus());
  QTest::keyClicks(editors.DescriptionEditor(), "xyz");
  other.setFocus(Qt::MouseFocusReason);
  QCoreApplication::processEvents();
  EXPECT_FALSE(editors.IsDescriptionEditorOpen());
  EXPECT_EQ(CurrentProblem()->m_sDescription, "old text");
  EXPECT_EQ(UndoSnapshotCount(), 0u);
}

TEST_F(InPlaceEditorsTest, UnchangedDescriptionPushesNoUndoStep) {
  editors.ShowDescriptionEditor();
  editors.ShowDescriptionEditor();  // a second open does nothing
  QTest::keyClick(editors.DescriptionEditor(), Qt::Key_Return);
  EXPECT_EQ(UndoSnapshotCount(), 0u);
  EXPECT_EQ(host.refreshes, 0);
}

TEST_F(InPlaceEditorsTest, CommentDropsBracketsAndTellsOnClose) {
  editors.SetSelectedVariantMove(TVariantMoveRef{"Try", 1});
  editors.ShowCommentEditor();
  ASSERT_TRUE(editors.IsCommentEditorOpen());
  QLineEdit* edit = editors.CommentEditor();
  EXPECT_EQ(edit->geometry(), QRect(50, 470, 570, 23));
  QTest::keyClicks(edit, "a]b");
  const TVariantMove& move = CurrentProblem()->m_mapVariants.at("Try").moves[1];
  EXPECT_EQ(move.comment, "ab");
  EXPECT_TRUE(editors.DroppedBracket());
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_FALSE(editors.IsCommentEditorOpen());
  EXPECT_EQ(CurrentProblem()->m_mapVariants.at("Try").moves[1].comment, "ab");
  ASSERT_EQ(prompt.messages.size(), 1u);
  EXPECT_EQ(prompt.messages[0], "Information|Komentarze nie mogą zawierać znaku ']'");
  ASSERT_EQ(UndoSnapshotCount(), 1u);
  TSnapshotStacksHold hold;
  EXPECT_EQ(hold.Undo().back().m_mapVariants.at("Try").moves[1].comment, "");  // the variants before the edit
}

TEST_F(InPlaceEditorsTest, CommentEscapePutsTheOldCommentBack) {
  CurrentProblem()->m_mapVariants.at("Main variant").moves[0].comment = "keep";
  editors.SetSelectedVariantMove(TVariantMoveRef{"Main variant", 0});
  editors.ShowCommentEditor();
  QTest::keyClicks(editors.CommentEditor(), " me not");
  EXPECT_EQ(CurrentProblem()->m_mapVariants.at("Main variant").moves[0].comment, "keep me not");
  QTest::keyClick(editors.CommentEditor(), Qt::Key_Escape);
  EXPECT_EQ(CurrentProblem()->m_mapVariants.at("Main variant").moves[0].comment, "keep");
  EXPECT_EQ(UndoSnapshotCount(), 0u);
  EXPECT_TRUE(prompt.messages.empty());
}

TEST_F(InPlaceEditorsTest, CommentOfTheLastMoveFindsItsVariant) {
  editors.EditCommentOfLastMove();  // no move played: nothing
  EXPECT_FALSE(editors.IsCommentEditorOpen());
  EXPECT_TRUE(prompt.messages.empty());

  ASSERT_TRUE(PlayMoveOnShownBoard(Move(Sq('a', 1), Sq('a', 7))));
  ASSERT_TRUE(PlayMoveOnShownBoard(Move(Sq('e', 8), Sq('d', 8))));  // the try's reply
  editors.EditCommentOfLastMove();
  ASSERT_TRUE(editors.IsCommentEditorOpen());
  EXPECT_EQ(editors.SelectedVariantMove(), (TVariantMoveRef{"Try", 1}));
  QTest::keyClick(editors.CommentEditor(), Qt::Key_Escape);

  TakeBackMove(true, false);  // the redo list keeps Ke8-d8; the last played move is the first one
  editors.EditCommentOfLastMove();
  ASSERT_TRUE(editors.IsCommentEditorOpen());
  EXPECT_EQ(editors.SelectedVariantMove(), (TVariantMoveRef{"Main variant", 0}));  // the main variant comes first
  QTest::keyClick(editors.CommentEditor(), Qt::Key_Escape);

  TakeBackMove(true, false);
  ASSERT_TRUE(PlayMoveOnShownBoard(Move(Sq('a', 1), Sq('a', 2))));  // in no variant
  editors.EditCommentOfLastMove();
  EXPECT_FALSE(editors.IsCommentEditorOpen());
  ASSERT_EQ(prompt.messages.size(), 1u);
  EXPECT_EQ(prompt.messages[0], "Information|You can add comments only to moves that belong to a variant");
}

TEST_F(InPlaceEditorsTest, VariantNameFieldOffersNamesAndCommitsTheTypedOne) {
  editors.ShowVariantNameField(TVariantFieldMode::SaveAs);
  ASSERT_TRUE(editors.IsVariantNameFieldOpen());
  QComboBox* combo = editors.VariantNameField();
  ASSERT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->itemText(0), "Main variant");
  EXPECT_EQ(combo->itemText(1), "Try");
  EXPECT_EQ(combo->currentText(), "Select/enter name");
  EXPECT_EQ(combo->height(), 20);

  host.acceptName = false;  // refused: the field stays
  combo->lineEdit()->clear();
  QTest::keyClicks(combo->lineEdit(), "Second try");
  QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
  EXPECT_TRUE(editors.IsVariantNameFieldOpen());
  host.acceptName = true;
  QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
  EXPECT_FALSE(editors.IsVariantNameFieldOpen());
  EXPECT_EQ(host.committed, (std::vector<std::string>{"0:Second try:", "0:Second try:"}));

  editors.SetSelectedVariantMove(TVariantMoveRef{"Try", 0});
  editors.ShowVariantNameField(TVariantFieldMode::Rename);
  EXPECT_EQ(editors.VariantNameField()->currentText(), "Try");
  editors.VariantNameField()->lineEdit()->clear();
  QTest::keyClicks(editors.VariantNameField()->lineEdit(), "Refuted try");
  QTest::keyClick(editors.VariantNameField()->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(host.committed.back(), "4:Refuted try:Try");
  EXPECT_FALSE(editors.IsVariantNameFieldOpen());
}

TEST_F(InPlaceEditorsTest, RemainingMovesCheckboxIsMadeOnce) {
  editors.CreateRemainingMovesCheckbox();
  QCheckBox* box = editors.RemainingMovesCheckbox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->geometry(), QRect(610, 494, 9, 10));
  editors.CreateRemainingMovesCheckbox();
  EXPECT_EQ(editors.RemainingMovesCheckbox(), box);
  EXPECT_FALSE(editors.RemainingMovesFlag());
  box->click();
  EXPECT_TRUE(editors.RemainingMovesFlag());
  EXPECT_TRUE(ProgressPanelState().numberLabels);  // the progress line counts the plies left
  box->click();
  EXPECT_FALSE(ProgressPanelState().numberLabels);
}

}  // namespace
