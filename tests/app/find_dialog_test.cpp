#include "app/gui/find_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/core/command_ids.h"
#include "app/core/navigation.h"
#include "app/core/problem_search.h"
#include "app/core/view_state.h"
#include "engine/position/language.h"
#include "engine/search/user_prompt.h"
#include "problems/collection.h"
#include "problems/fen.h"
#include "problems/problem.h"
#include "tests/app/search_test_support.h"
#include "tests/app/temp_paths.h"

namespace {

class FindDialogTest : public SampleSearchTest {
 protected:
  FindDialogTest() : SampleSearchTest("find_dialog_test") {}

  void SetUp() override {
    SampleSearchTest::SetUp();
    StoredFindCriteria() = TFindCriteria();
  }
  void TearDown() override {
    StoredFindCriteria() = TFindCriteria();
    SampleSearchTest::TearDown();
  }

  static void SetText(FindDialog& dialog, int id, const std::string& text) {
    static_cast<QLineEdit*>(dialog.Control(id))->setText(QString::fromStdString(text));
  }
  static void SetCheck(FindDialog& dialog, int id, bool on) {
    static_cast<QCheckBox*>(dialog.Control(id))->setChecked(on);
  }
  static std::string Text(FindDialog& dialog, int id) {
    QWidget* control = dialog.Control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text().toStdString();
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text().toStdString();
    return static_cast<QAbstractButton*>(control)->text().toStdString();
  }

};

TEST_F(FindDialogTest, RefusedFieldsKeepTheDialogOpenWithTheirMessage) {
  struct Case {
    const char* name;
    int field;
    std::string value;
    std::string message;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {"pieces from 0", 754, "0", "Improper number of pieces on chessboard."},
      {"pieces to 65", 758, "65", "Improper number of pieces on chessboard."},
      {"pieces to 320", 758, "320", "Improper number of pieces on chessboard."},
      {"moves to 301", 748, "301", "Improper number of moves\n\nmax = 300"},
      {"moves from 0", 744, " 0 ", "Improper number of moves"},
      {"moves to 300", 748, "300", ""},
      {"moves from 5", 744, "5", ""},
      {"black pieces from 0", 773, "0", "Improper number of black pieces on chessboard."},
      {"white major to 63", 804, "63", "Improper number of white major figures."},
      {"black pawns from 3 to default", 763, "3", ""},
      {"FEN with too few ranks", 825, "8/8/8", "Improper FEN code."},
      {"full FEN", 825, "k2K4/6R1/8/4p3/3R4/8/8/8 w - - 0 1", ""},
  };
  for (const Case& c : cases) {
    StoredFindCriteria() = TFindCriteria();
    prompt_.messages.clear();
    FindDialog dialog(nullptr);
    SetText(dialog, c.field, c.value);
    dialog.OnOk();
    if (c.message.empty()) {
      EXPECT_TRUE(prompt_.messages.empty()) << c.name;
      EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.name;
    } else {
      ASSERT_EQ(prompt_.messages.size(), 1u) << c.name;
      EXPECT_EQ(prompt_.messages[0], "Information|" + c.message) << c.name;
      EXPECT_NE(dialog.result(), QDialog::Accepted) << c.name;
      EXPECT_EQ(Text(dialog, c.field), c.value) << c.name;  // the user's text stays
    }
  }
}

TEST_F(FindDialogTest, OkSearchesAndTheCommandsStepThroughTheResults) {
  {
    FindDialog dialog(nullptr);
    SetText(dialog, 710, "selfmate");
    SetText(dialog, 744, "3");
    dialog.OnOk();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_EQ(FoundProblemIds(), (std::set<int32_t>{31, 32, 33}));  // s#1 counts as 2 moves, s#2 as 3
  EXPECT_FALSE(FindSearchRunning().load());
  ASSERT_TRUE(GoToProblem(1, true, false, false));
  EXPECT_TRUE(RunFindCommand(kCmdFindNext, nullptr));
  EXPECT_EQ(ViewState().currentId, 31);
  EXPECT_TRUE(RunFindCommand(kAccFindNext, nullptr));
  EXPECT_EQ(ViewState().currentId, 32);
  EXPECT_EQ(ViewState().statusText, "Problem 2 of 3 that match criteria");
  EXPECT_TRUE(RunFindCommand(kCmdFindPrevious, nullptr));
  EXPECT_EQ(ViewState().currentId, 31);
  EXPECT_TRUE(prompt_.messages.empty());
  EXPECT_TRUE(RunFindCommand(kAccFindPrevious, nullptr));  // none before the first
  ASSERT_EQ(prompt_.messages.size(), 1u);
  EXPECT_EQ(prompt_.messages[0],
            "Information|No problem found that matches search criteria\n\n"
            "Search for problems by FEN or with description containing: selfmate\n"
            "Search by stipulation (num.of moves) : from #3 to #300\n");
  EXPECT_FALSE(RunFindCommand(kCmdFindAllSolutions, nullptr));

  // The stored criteria come back on the next opening; start values stay empty.
  FindDialog again(nullptr);
  EXPECT_EQ(Text(again, 710), "selfmate");
  EXPECT_EQ(Text(again, 744), "3");
  EXPECT_EQ(Text(again, 748), "");
  EXPECT_EQ(Text(again, 754), "");
}

TEST_F(FindDialogTest, IllegalRegularExpressionIsShownByEveryFindCommand) {
  {
    FindDialog dialog(nullptr);
    SetText(dialog, 710, "(");
    SetCheck(dialog, 735, true);
    dialog.OnOk();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_TRUE(FoundProblemIds().empty());
  const std::string prefix = "Information|Illegal regular expression.\n\nError details:\n";
  RunFindCommand(kCmdFindNext, nullptr);
  RunFindCommand(kCmdFindPrevious, nullptr);
  ASSERT_EQ(prompt_.messages.size(), 2u);
  for (const std::string& message : prompt_.messages) {
    EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
    EXPECT_GT(message.size(), prefix.size());
  }
}

TEST_F(FindDialogTest, ResetPutsEveryCriterionBackToItsStartValue) {
  TFindCriteria& stored = StoredFindCriteria();
  stored.searchText = "mate";
  stored.movesTo = 3;
  stored.material[kMatPawns] = {1, 4};
  stored.tags = {"x"};
  stored.unsolvedOnly = true;
  FindDialog dialog(nullptr);
  EXPECT_EQ(Text(dialog, 807), "1");
  EXPECT_EQ(Text(dialog, 809), "4");
  EXPECT_TRUE(static_cast<QCheckBox*>(dialog.Control(816))->isChecked());
  dialog.OnReset();
  EXPECT_EQ(Text(dialog, 710), "");
  EXPECT_EQ(Text(dialog, 807), "");
  EXPECT_FALSE(static_cast<QCheckBox*>(dialog.Control(816))->isChecked());
  dialog.OnOk();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(StoredFindCriteria().material, StartMaterialRanges());
  EXPECT_TRUE(StoredFindCriteria().tags.empty());
  EXPECT_EQ(FoundProblemIds().size(), OpenCollection().Size());  // nothing restricts
}

TEST_F(FindDialogTest, TypedHeuristicNameAsksBeforeTheSearchAndCancelKeepsTheDialogOpen) {
  prompt_.questionAnswer = TPromptAnswer::Cancel;
  {
    FindDialog dialog(nullptr);
    static_cast<QComboBox*>(dialog.Control(845))->setEditText("SH_FINDFORCEDMATE");
    dialog.OnOk();
    ASSERT_EQ(prompt_.messages.size(), 1u);
    EXPECT_EQ(prompt_.messages[0], "Question|" + FindDialogHeuristicsQuestionText());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.Control(1)->isEnabled());
  }
  prompt_.messages.clear();
  {
    FindDialog dialog(nullptr);  // lower case names no heuristic: no question
    static_cast<QComboBox*>(dialog.Control(845))->setEditText("sh_findforcedmate");
    dialog.OnOk();
    EXPECT_TRUE(prompt_.messages.empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(StoredFindCriteria().heuristicMask, 0u);
  }
  // A running solve refuses the search by heuristics.
  RegisterSolvingThread(true, 1);
  {
    FindDialog dialog(nullptr);
    SetCheck(dialog, 855, true);
    dialog.OnOk();
    ASSERT_EQ(prompt_.messages.size(), 1u);
    EXPECT_EQ(prompt_.messages[0], "Information|" + FindDialogSolveRunningText());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
  }
  RegisterSolvingThread(false, 1);
}

// Counts the problems analysed; the heuristics match nothing.
class CountingHeuristics : public IStartHeuristics {
 public:
  TStart Compute(int32_t id, bool) override {
    computed.push_back(id);
    return {};
  }
  uint32_t ApplyFallback(int32_t) override { return 0; }
  std::string Text(int32_t) override { return {}; }
  void RestartSolveClock(int32_t) override {}
  TRelaxStep Relax(int32_t) override { return {}; }
  std::vector<int32_t> computed;
};

TEST_F(FindDialogTest, StopDuringASearchByHeuristicsSkipsTheRestAndCloses) {
  CountingHeuristics engine;
  SetStartHeuristics(&engine);
  FindDialog dialog(nullptr);
  auto* heuristic = static_cast<QComboBox*>(dialog.Control(845));
  const int index = heuristic->findText("SH_KEEPKINGONTHEEDGE");
  ASSERT_GE(index, 0);
  heuristic->setCurrentIndex(index);
  // The click waits in the queue until the search's first progress report.
  QMetaObject::invokeMethod(dialog.Control(2), "click", Qt::QueuedConnection);
  dialog.OnOk();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(engine.computed, (std::vector<int32_t>{1}));
  EXPECT_EQ(StoredFindCriteria().heuristicMask, 0x4u);
  EXPECT_EQ(Text(dialog, 850), "Problems found: 0...\n2.4%");  // 1 of 41
  EXPECT_TRUE(dialog.Control(1)->isEnabled());
  EXPECT_FALSE(FindSearchRunning().load());
}

TEST_F(FindDialogTest, StopWithoutASearchCancels) {
  FindDialog dialog(nullptr);
  dialog.OnStop();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_TRUE(FoundProblemIds().empty());
}

TEST_F(FindDialogTest, FindCommandOpensTheDialogAndGoesToTheFirstFoundProblem) {
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<FindDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    static_cast<QLineEdit*>(dialog->Control(710))->setText("k2K4/6R1/8/4p3/3R4/8/8/8 w - - 0 1  ");
    dialog->OnOk();
  });
  EXPECT_TRUE(RunFindCommand(kCmdFindProblem, nullptr));
  EXPECT_EQ(ViewState().currentId, 5);
  EXPECT_EQ(ViewState().statusText, "Found problems that match criteria: 1");
  EXPECT_EQ(StoredFindCriteria().searchText, "k2K4/6R1/8/4p3/3R4/8/8/8 w - - 0 1");  // trimmed FEN
}

TEST_F(FindDialogTest, FindSimilarCommandIsQuietAndLeavesTheShownProblemOut) {
  // Problem 6 becomes problem 5 (k2K4/6R1/8/4p3/3R4/8/8/8) one file to the right.
  TChessboard* copy = OpenCollection().Find(6)->StartPosition();
  ASSERT_TRUE(SetPositionFromFEN(copy, "1k2K3/7R/8/5p2/4R3/8/8/8", nullptr, nullptr));
  ASSERT_TRUE(GoToProblem(5, true, false, false));
  ViewState().shownBoard = OpenCollection().Find(5)->StartPosition();
  EXPECT_TRUE(RunFindCommand(kCmdFindSimilarPositions, nullptr));
  EXPECT_EQ(FoundProblemIds().count(5), 0u);
  EXPECT_EQ(FoundProblemIds().count(6), 1u);
  EXPECT_EQ(ViewState().currentId, *FoundProblemIds().begin());
  EXPECT_EQ(ViewState().statusText.rfind("Found similar problems: ", 0), 0u);
  EXPECT_TRUE(prompt_.messages.empty());  // quiet: no notice yet
  RunFindCommand(kCmdFindNext, nullptr);
  ASSERT_FALSE(prompt_.messages.empty());
  EXPECT_EQ(prompt_.messages[0], "Information|Only similar positions found");
}

TEST_F(FindDialogTest, TextsFollowTheLanguage) {
  struct Case {
    int language;
    std::string caption, label, stop, from, pieces;
  };
  const std::vector<Case> cases = {
      {0, "Znajdź", "Szukaj w opisie problemu\n(lub podaj FEN/id):", "&Stop", "od",
       "Nieprawidłowy zakres ilości bierek na szachownicy."},
      {1, "Find", "Search in problem description\n(or provide FEN/id):", "&Stop", "from",
       "Improper number of pieces on chessboard."},
      {2, "Знайти", "Пошук в описі проблеми\n(або вкажіть FEN/id):", "&Cтоп", "від",
       "Недійсна кількість фігур і пішаків на шахівниці."},
  };
  for (const Case& c : cases) {
    LanguageId = c.language;
    FindDialog dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle().toStdString(), c.caption);
    EXPECT_EQ(Text(dialog, 720), c.label);
    EXPECT_EQ(Text(dialog, 2), c.stop);
    EXPECT_EQ(Text(dialog, 1), "&OK");
    EXPECT_EQ(Text(dialog, 752), c.from);
    EXPECT_EQ(FindDialogImproperRangeText(kMatPieces), c.pieces);
  }
}

}  // namespace
