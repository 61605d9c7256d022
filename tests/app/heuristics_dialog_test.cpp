// The heuristics dialog offscreen: its controls show the position, "OK"
// stores them (or stays open on a refused value), "Cancel" leaves the
// position alone, the caption follows the language while the control texts
// stay English, and a solving thread's prompt shows the dialog on the GUI
// thread while it waits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <QPushButton>
#include <QRadioButton>

#include <atomic>
#include <cstring>
#include <thread>

#include "app/gui/heuristics_dialog.h"
#include "board_edit_support.h"
#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/search_context.h"
#include "language_guard.h"
#include "problems/fen.h"
#include "problems/problem.h"

using namespace heurdlg;
using board_edit_support::RecordingPrompt;

namespace {

class HeuristicsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUserPrompt(&prompt);
    ASSERT_TRUE(SetPositionFromFEN(P(), "k7/2p1p3/8/8/n2r4/8/3PP3/R3K3 w - - 0 1", nullptr, nullptr));
    P()->m_shPliesLeft = P()->m_shLinePlies = 5;
    problem.m_shPlies = 5;
    P()->Heur = SH_KEEPKINGONTHEEDGE;
    C().m_bEdgeStrict = 0;
    ForgetRememberedHeuristicsChoice();
  }
  void TearDown() override {
    SetUserPrompt(nullptr);
    SetHeuristicsDialogRunner(nullptr);
    ForgetHeuristicsExtras(&problem);
    ForgetRememberedHeuristicsChoice();
  }
  TChessboard* P() { return problem.StartPosition(); }
  THeuristicParams& C() { return P()->m_pSearchContext->m_State.p.m_HeurParams; }
  static QCheckBox* Box(HeuristicsDialog& dialog, int control) {
    return qobject_cast<QCheckBox*>(dialog.Control(control));
  }
  static QLineEdit* Field(HeuristicsDialog& dialog, int control) {
    return qobject_cast<QLineEdit*>(dialog.Control(control));
  }
  static QPushButton* Button(HeuristicsDialog& dialog, int control) {
    return qobject_cast<QPushButton*>(dialog.Control(control));
  }

  TProblem problem{1};
  RecordingPrompt prompt;
  LanguageGuard english{1};
};

TEST_F(HeuristicsDialogTest, OkStoresTheControlsIntoTheProblemsPosition) {
  HeuristicsDialog dialog(P(), 0, nullptr);
  dialog.show();
  EXPECT_EQ(problem.m_bHeuristicsPromptOpen.load(), 1);
  ASSERT_NE(Box(dialog, kKeepOnEdge), nullptr);
  EXPECT_TRUE(Box(dialog, kKeepOnEdge)->isChecked());  // the position's own set is shown
  EXPECT_FALSE(Box(dialog, kDontLetKingMove)->isChecked());
  EXPECT_EQ(Field(dialog, kRelaxCaptures)->text(), "0");

  Box(dialog, kKeepOnEdge)->setChecked(false);
  Box(dialog, kKingsNear)->setChecked(true);
  Box(dialog, kKeyLine)->setChecked(true);
  Field(dialog, kKeyLineField)->setText("c");
  Field(dialog, kDepthField)->setText("5");
  Button(dialog, kOk)->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(prompt.messages.empty());
  EXPECT_EQ(P()->Heur, SH_AREKINGSNEAR | SH_KEYLINE);
  EXPECT_NE(P()->HeurParams, 0u);
  EXPECT_EQ(problem.m_nKeyLine, 2);
  EXPECT_EQ(problem.m_shLFQMDepth, 9);
  EXPECT_EQ(problem.m_bHeuristicsPromptOpen.load(), 0);
}

TEST_F(HeuristicsDialogTest, RefusedValueKeepsTheDialogOpenAndThePositionUnchanged) {
  HeuristicsDialog dialog(P(), 0, nullptr);
  dialog.show();
  const TChessboard before = *P();
  Box(dialog, kKingsNear)->setChecked(true);
  Box(dialog, kAllowExc)->setChecked(true);
  Button(dialog, kOk)->click();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  ASSERT_EQ(prompt.messages.size(), 1u);
  EXPECT_EQ(prompt.messages[0], "Information|" + HeuristicsMessage(3, 1));
  EXPECT_EQ(std::memcmp(&before, P(), sizeof before), 0);
  EXPECT_TRUE(Box(dialog, kAllowExc)->isChecked());  // the user's input stays

  Box(dialog, kAllowExc)->setChecked(false);
  Button(dialog, kOk)->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(P()->Heur, SH_KEEPKINGONTHEEDGE | SH_AREKINGSNEAR);
}

TEST_F(HeuristicsDialogTest, CancelLeavesThePositionAsItWas) {
  HeuristicsDialog dialog(P(), 0, nullptr);
  dialog.show();
  const TChessboard before = *P();
  Box(dialog, kKeepOnEdge)->setChecked(false);
  Box(dialog, kSaveQueenRook)->setChecked(true);
  Button(dialog, kCancel)->click();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(std::memcmp(&before, P(), sizeof before), 0);
  EXPECT_EQ(problem.m_bHeuristicsPromptOpen.load(), 0);
  EXPECT_TRUE(prompt.messages.empty());
}

TEST_F(HeuristicsDialogTest, CaptionAndMessagesFollowTheLanguageControlsStayEnglish) {
  struct Case {
    int language;
    const char* caption;
    const char* information;
  } cases[] = {{0, "Wybór heurystyk", "Informacja"},
               {1, "Selection of heuristics", "Information"},
               {2, "Вибір евристики ", "Інформація"}};
  for (const Case& c : cases) {
    LanguageGuard language(c.language);
    prompt.messages.clear();
    HeuristicsDialog dialog(P(), 0, nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle().toStdString(), c.caption);
    EXPECT_EQ(Box(dialog, kSeaSnake)->text(), "Sea snake");
    EXPECT_EQ(Button(dialog, kSortIndications)->text(), "Sort indications...");
    Box(dialog, kDontLetUnblock)->setChecked(true);
    Button(dialog, kOk)->click();
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0], std::string(c.information) + "|" +
                                      InvalidPieceMessage("Figure not let unblock #1", c.language));
    dialog.reject();
  }
}

TEST_F(HeuristicsDialogTest, TooltipsModeCaptionAndPreview) {
  HeuristicsDialog dialog(P(), 0, nullptr);
  dialog.show();
  EXPECT_TRUE(dialog.Control(kSeaSnake)->toolTip().contains("pendulum"));
  EXPECT_TRUE(dialog.Control(kDepthField)->toolTip().contains("short mate"));
  EXPECT_EQ(dialog.Control(kDepthField)->toolTipDuration(), 32000);
  EXPECT_EQ(dialog.Control(kOk)->toolTip(), "");
  auto* caption = qobject_cast<QLabel*>(dialog.Control(kModeCaption));
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->text(), "> Quick Mode implicit heuristics ON (see Options)");

  Button(dialog, kShow)->click();
  ASSERT_EQ(prompt.messages.size(), 1u);
  EXPECT_EQ(prompt.messages[0].rfind("Information|Pass 1: SH_KEEPKINGONTHEEDGE", 0), 0u) << prompt.messages[0];
  EXPECT_TRUE(dialog.isVisible());

  prompt.messages.clear();
  Box(dialog, kKeepOnEdge)->setChecked(false);
  Button(dialog, kShow)->click();
  EXPECT_EQ(prompt.messages, std::vector<std::string>{"Information|No heuristics selected."});
}

TEST_F(HeuristicsDialogTest, SolvingThreadWaitsForTheDialogShownOnTheGuiThread) {
  std::atomic<bool> onGuiThread{false};
  SetHeuristicsDialogRunner([&](HeuristicsDialog& dialog) {
    onGuiThread = QThread::currentThread() == qApp->thread();
    Box(dialog, kSweepingRook)->setChecked(true);
    Button(dialog, kOk)->click();
    return dialog.result();
  });
  std::atomic<int> answer{0};
  std::atomic<bool> done{false};
  std::thread solver([&] {
    answer = PromptHeuristicsCallback(P(), 0, nullptr);
    done = true;
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  solver.join();
  EXPECT_TRUE(onGuiThread.load());
  EXPECT_EQ(answer.load(), kPromptAccepted);
  EXPECT_EQ(P()->Heur, SH_KEEPKINGONTHEEDGE | SH_SWEEPINGWHITEROOK);
  EXPECT_TRUE(HasRememberedHeuristicsChoice());

  // Cancel on the GUI thread itself (the precalculation command's way).
  ForgetRememberedHeuristicsChoice();
  SetHeuristicsDialogRunner([](HeuristicsDialog& dialog) {
    Button(dialog, kCancel)->click();
    return dialog.result();
  });
  EXPECT_EQ(PromptHeuristicsCallback(P(), 0, nullptr), kPromptCancelled);
  EXPECT_EQ(ShowHeuristicsDialog(nullptr, P()), kPromptCancelled);
  EXPECT_FALSE(HasRememberedHeuristicsChoice());
}

TEST_F(HeuristicsDialogTest, GuiThreadWaitingForAnotherPromptKeepsHandlingEvents) {
  int dialogs = 0;
  SetHeuristicsDialogRunner([&](HeuristicsDialog& dialog) {
    ++dialogs;
    Box(dialog, kSaveQueenRook)->setChecked(true);
    Button(dialog, kOk)->click();
    return dialog.result();
  });
  std::atomic<int> answer{0};
  std::thread solver([&] { answer = PromptHeuristicsCallback(P(), 0, nullptr); });
  while (!HeuristicsPromptState().open.load()) std::this_thread::yield();
  // The solving thread holds the prompt and waits for its dialog on this
  // thread: the second prompt must show that dialog while it waits, then
  // apply the choice confirmed there.
  EXPECT_EQ(PromptHeuristicsCallback(P(), 0, nullptr), kPromptAccepted);
  solver.join();
  EXPECT_EQ(answer.load(), kPromptAccepted);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(P()->Heur, SH_KEEPKINGONTHEEDGE | SH_SAVEQUEENROOK);
}

}  // namespace
