// The window's modules reached through the main window: each command or
// event goes from the MainWindow to its module and changes the model or the
// painted window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/core/command_ids.h"
#include "app/core/heuristics_validation.h"
#include "app/core/mouse_input.h"
#include "app/core/navigation.h"
#include "app/core/problem_helpers.h"
#include "app/core/solve_control.h"
#include "app/core/solving_threads.h"
#include "app/core/variant_play.h"
#include "app/core/view_state.h"
#include "app/gui/board_view.h"
#include "app/gui/busy_indicator.h"
#include "app/gui/clipboard_commands.h"
#include "app/gui/inplace_editors.h"
#include "app/gui/main_menu.h"
#include "app/gui/main_window.h"
#include "app/gui/problem_fields.h"
#include "app/gui/solve_presenter.h"
#include "app/gui/variant_player.h"
#include "engine/position/language.h"
#include "engine/search/user_prompt.h"
#include "problems/collection.h"
#include "problems/fen.h"
#include "problems/problem.h"
#include "problems/used_tags.h"
#include "storage/registers/undo_snapshots.h"
#include "tests/app/language_guard.h"
#include "tests/app/main_window_fixture.h"
#include "tests/app/sample_collection.h"
#include "tests/app/temp_paths.h"

namespace {

using AnsweringPrompt = main_window_fixture::RecordingPrompt;
using main_window_fixture::Sq;

class WiringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUserPrompt(&prompt);
    window = std::make_unique<MainWindow>();
    window->SetQuestionAnswerer([this](const std::string&, const std::string& text, bool) {
      questions.push_back(text);
      return questionAnswer;
    });
    window->SetErrorReporter([this](const std::string&, const std::string& text) { errors.push_back(text); });
    OpenCollectionFile(SampleCollectionPath());
    ClearSnapshotStacks();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override {
    MarkCurrentSolveRunning(false);
    ClearSnapshotStacks();
    if (CurrentProblem() != nullptr) RevertProblemToSnapshot();
    window.reset();
    ViewState().positionSettingMode = false;
    SetUserPrompt(nullptr);
  }

  TChessboard* Shown() const { return ViewState().shownBoard; }
  std::string ShownFen() const { return Shown() != nullptr ? GetFENString(Shown(), true) : std::string(); }

  // A left-button drag on the board from one square to another.
  void Drag(const char* from, const char* to) {
    const QPoint start = BoardView::SquareRect(Sq(from), false).center();
    const QPoint end = BoardView::SquareRect(Sq(to), false).center();
    QTest::mousePress(window->Board(), Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(window->Board(), end);
    QTest::mouseRelease(window->Board(), Qt::LeftButton, Qt::NoModifier, end);
  }

  // A right-button press on the board at a client point.
  void RightClick(const QPoint& point, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QContextMenuEvent click(QContextMenuEvent::Mouse, point, window->Board()->mapToGlobal(point), modifiers);
    QApplication::sendEvent(window->Board(), &click);
  }
  static QPoint Centre(const TShellRect& rect) {
    return QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  }
  // The window's popup menu that is open; null when none.
  QMenu* OpenMenu() const {
    for (QMenu* menu : window->findChildren<QMenu*>())
      if (menu->isVisible()) return menu;
    return nullptr;
  }

  LanguageGuard english{1};
  AnsweringPrompt prompt;
  std::unique_ptr<MainWindow> window;
  std::vector<std::string> questions, errors;
  int questionAnswer = kAnswerNo;
};

// Problem 1 after its key Rh4-h8.
constexpr const char* kAfterKey = "2k3bR/5R2/8/8/B7/8/4P2P/5K2";

// Every command of the menus, the context menus and the accelerator keys
// either reaches a handler or is listed as waiting for its service.
TEST_F(WiringTest, EveryMenuCommandHasAHandlerOrWaits) {
  std::set<int> commands;
  for (const QAction* action : window->menuBar()->findChildren<QAction*>())
    if (action->data().toInt() > 0) commands.insert(action->data().toInt());
  for (int menuId : {kMenuTray, kMenuBoard, kMenuVariant, kMenuMoveComment, kMenuDescriptionLink}) {
    QMenu menu;
    BuildPopupMenu(&menu, menuId, 1, [](int) {});
    for (const QAction* action : menu.findChildren<QAction*>())
      if (action->data().toInt() > 0) commands.insert(action->data().toInt());
  }
  for (const TAcceleratorKey& key : AcceleratorTable()) commands.insert(key.command);
  ASSERT_GT(commands.size(), 100u);
  const std::vector<int>& waiting = MainWindow::WaitingCommands();
  const std::set<int> waitingSet(waiting.begin(), waiting.end());
  for (int command : commands) {
    const bool handled = MainWindow::HasCommandHandler(command);
    EXPECT_TRUE(handled || waitingSet.count(command) != 0) << "command " << command << " has no handler";
    EXPECT_FALSE(handled && waitingSet.count(command) != 0) << "command " << command << " is listed as waiting";
  }
  for (int command : waiting) EXPECT_TRUE(commands.count(command) != 0) << "waiting " << command << " is no item";
}

TEST_F(WiringTest, ProblemListCommandAndReturnGoToTheTypedProblem) {
  window->RunCommand(kCmdSelectProblemFromList);
  ProblemFields* fields = window->Fields();
  ASSERT_TRUE(fields->IsProblemSelectorOpen());
  EXPECT_TRUE(fields->IsProblemListMode());
  window->RunCommand(kAccSelectProblemNumber);  // Ctrl+G: the number box instead
  ASSERT_TRUE(fields->IsProblemSelectorOpen());
  EXPECT_FALSE(fields->IsProblemListMode());
  QComboBox* combo = fields->ProblemSelector();
  ASSERT_NE(combo->lineEdit(), nullptr);
  combo->lineEdit()->clear();
  QTest::keyClicks(combo->lineEdit(), "7");
  QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(ViewState().currentId, 7);
  EXPECT_FALSE(fields->IsProblemSelectorOpen());
  EXPECT_EQ(ShownFen(), "1k6/3K1Q2/5P2/8/5N2/8/5Pp1/8");
}

TEST_F(WiringTest, LeavingTheProblemClosesTheTagField) {
  window->RunCommand(kCmdAddTag);
  ASSERT_TRUE(window->Fields()->IsTagFieldOpen());
  window->RunCommand(kCmdNextProblem);
  EXPECT_FALSE(window->Fields()->IsTagFieldOpen());
  EXPECT_EQ(ViewState().currentId, 2);
}

TEST_F(WiringTest, TheWindowsShortcutsLeaveAnOpenEditorsKeysAlone) {
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  window->RunCommand(kCmdEditDescription);
  QLineEdit* editor = window->Editors()->DescriptionEditor();
  ASSERT_NE(editor, nullptr);
  editor->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([editor] { return editor->hasFocus(); }, 2000));
  QTest::keyClick(editor, Qt::Key_G, Qt::ControlModifier);  // Ctrl+G opens the number box elsewhere
  EXPECT_FALSE(window->Fields()->IsProblemSelectorOpen());
  EXPECT_TRUE(window->Editors()->IsDescriptionEditorOpen());
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_FALSE(window->Editors()->IsDescriptionEditorOpen());
  // Without an editor the key reaches the window again.
  QTest::keyClick(window.get(), Qt::Key_G, Qt::ControlModifier);
  EXPECT_TRUE(window->Fields()->IsProblemSelectorOpen());
}

TEST_F(WiringTest, ADragOnTheBoardPlaysAMoveAndTheDescriptionClickOpensItsEditor) {
  Drag("h4", "h8");
  EXPECT_EQ(ShownFen(), kAfterKey);
  EXPECT_TRUE(window->LastUIState().enabled.at(kCmdMoveBack));
  window->RunCommand(kCmdMoveBack);
  EXPECT_EQ(Shown(), CurrentProblem()->StartPosition());
  // A click on the description goes to the window's in-place editor.
  window->Board()->grab();  // the layout of a paint
  const TShellRect description = MouseLayout().description;
  ASSERT_GT(description.right, description.left);
  const QPoint point((description.left + description.right) / 2, (description.top + description.bottom) / 2);
  QTest::mouseClick(window->Board(), Qt::LeftButton, Qt::NoModifier, point);
  EXPECT_TRUE(window->Editors()->IsDescriptionEditorOpen());
}

TEST_F(WiringTest, StipulationCommandsChangeTheMovesInTheSettingMode) {
  const auto problem = CurrentProblem();
  window->RunCommand(kCmdIncreaseStipulation);  // refused outside the setting mode
  EXPECT_EQ(problem->m_shPlies.load(), 3);
  ASSERT_FALSE(prompt.texts.empty());
  window->RunCommand(kCmdTogglePositionSetting);
  ASSERT_TRUE(ViewState().positionSettingMode);
  window->RunCommand(kCmdIncreaseStipulation);
  EXPECT_EQ(problem->m_shPlies.load(), 5);
  window->RunCommand(kCmdIncreaseStipulationBy10);
  EXPECT_EQ(problem->m_shPlies.load(), 25);
  window->RunCommand(kCmdDecreaseStipulationBy10);
  window->RunCommand(kCmdDecreaseStipulation);
  EXPECT_EQ(problem->m_shPlies.load(), 3);
  EXPECT_EQ(problem->StartPosition()->m_shPliesLeft, 3);
}

TEST_F(WiringTest, VariantCommandsStoreShowAndAnimateTheMainVariant) {
  Drag("h4", "h8");
  ASSERT_EQ(ShownFen(), kAfterKey);
  window->RunCommand(kCmdSaveMainVariant);
  const auto problem = CurrentProblem();
  ASSERT_EQ(problem->m_mapVariants.count(MainVariantName(1)), 1u);
  window->RunCommand(kCmdMoveBack);
  ASSERT_EQ(Shown(), problem->StartPosition());
  EXPECT_TRUE(window->LastUIState().enabled.at(kCmdShowMainVariant));

  // Show: played and taken back, the move waits in the redo list.
  ClearRedoList(problem->m_nId);
  window->RunCommand(kCmdShowMainVariant);
  EXPECT_EQ(Shown(), problem->StartPosition());
  EXPECT_EQ(GetRedoList(problem->m_nId).size(), 1u);

  // Animate: pause and resume go to the presentation, then stop ends it.
  window->RunCommand(kCmdAnimateMainVariant);
  ASSERT_TRUE(window->Player()->IsPresenting());
  EXPECT_TRUE(window->LastUIState().enabled.at(kCmdStopVariantAnimation));
  EXPECT_FALSE(FindCommandAction(window->menuBar(), kCmdAnimateMainVariant)->isEnabled());
  window->RunCommand(kCmdPause);
  EXPECT_EQ(VariantPresentationState().load(), kPresentationPaused);
  window->RunCommand(kCmdResume);
  EXPECT_EQ(VariantPresentationState().load(), kPresentationPlaying);
  // The right button on the start/stop button pauses it too; it stays paused.
  const QPoint startStop(30, 480);
  ASSERT_TRUE(IsOnStartStopButton(startStop.x(), startStop.y()));
  for (int press = 0; press < 2; ++press) {
    RightClick(startStop);
    EXPECT_EQ(VariantPresentationState().load(), kPresentationPaused);
  }
  window->RunCommand(kCmdResume);
  QTest::qWait(0);
  EXPECT_TRUE(QTest::qWaitFor([this] { return !window->Player()->IsPresenting(); }, 5000));
  EXPECT_EQ(ShownFen(), kAfterKey);  // the whole (one-move) variant was played
  EXPECT_EQ(VariantPresentationState().load(), kPresentationIdle);
  EXPECT_TRUE(FindCommandAction(window->menuBar(), kCmdAnimateMainVariant)->isEnabled());
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// Problem 1 with two stored lines from its start: the key and a try.
void StoreKeyAndTry() {
  const auto problem = CurrentProblem();
  TVariant key{MainVariantName(1), {TVariantMove{TChessMove{Sq("h4"), Sq("h8"), 0, 0}, "Rh4-h8", ""}}};
  TVariant tryMove{"Try", {TVariantMove{TChessMove{Sq("h4"), Sq("h5"), 0, 0}, "Rh4-h5", ""}}};
  problem->m_mapVariants[key.name] = key;
  problem->m_mapVariants[tryMove.name] = tryMove;
}

TEST_F(WiringTest, TheBranchMarkMenuPlaysTheChosenVariant) {
  StoreKeyAndTry();
  window->Board()->grab();
  const TMouseLayout layout = MouseLayout();
  ASSERT_FALSE(layout.branchIcons.empty());
  RightClick(Centre(layout.branchIcons[0].rect));
  QMenu* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  // The variant items first, in the set's order: "Main variant" before "Try".
  QAction* tryItem = FindMenuCommandAction(menu, kCmdVariantBranchFirst + 1);
  ASSERT_NE(tryItem, nullptr);
  EXPECT_NE(tryItem->text().toStdString().find("Try"), std::string::npos) << tryItem->text().toStdString();
  tryItem->trigger();
  EXPECT_EQ(ShownFen(), "2k3b1/5R2/8/7R/B7/8/4P2P/5K2");
  menu->close();
}

TEST_F(WiringTest, RightButtonOnTheMovesAndTheMarkOpensTheirMenus) {
  StoreKeyAndTry();
  Drag("h4", "h8");
  ASSERT_EQ(ShownFen(), kAfterKey);
  window->Board()->grab();
  TMouseLayout layout = MouseLayout();
  // The first move of the list belongs to the main variant: its comment.
  const QPoint firstMove(475 + 20, 130 + layout.movesRowHeight / 2);
  ASSERT_EQ(ProgressCellIndexAt(firstMove.x(), firstMove.y(), layout.movesRowHeight, layout.firstShownRow), 0);
  RightClick(firstMove);
  QMenu* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(FindMenuCommandAction(menu, kCmdEditMoveComment), nullptr);
  ASSERT_TRUE(window->Editors()->SelectedVariantMove().has_value());
  EXPECT_EQ(window->Editors()->SelectedVariantMove()->variant, MainVariantName(1));
  EXPECT_EQ(window->Editors()->SelectedVariantMove()->index, 0u);
  menu->close();
  window->RunCommand(kCmdEditMoveComment);
  EXPECT_TRUE(window->Editors()->IsCommentEditorOpen());
  window->Editors()->CloseCommentEditor(true);

  // The main-variant mark: its menu with the items the state allows.
  window->Board()->grab();
  layout = MouseLayout();
  RightClick(Centre(layout.markMainVariant));
  menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  const struct {
    int command;
    bool enabled;
  } items[] = {{kCmdSaveMainVariant, true}, {kCmdShowMainVariant, true}, {kCmdStopVariantAnimation, false},
               {kCmdRemoveVariant, true}};
  for (const auto& item : items) {
    QAction* action = FindMenuCommandAction(menu, item.command);
    ASSERT_NE(action, nullptr) << item.command;
    EXPECT_EQ(action->isEnabled(), item.enabled) << item.command;
  }
  menu->close();
}

TEST_F(WiringTest, RightButtonStepsBackTenMovesAndSetsUpThePosition) {
  Drag("h4", "h8");
  Drag("c8", "d8");
  ASSERT_EQ(ShownFen(), "3k2bR/5R2/8/8/B7/8/4P2P/5K2");
  window->Board()->grab();
  RightClick(Centre(MouseLayout().moveBack));
  EXPECT_EQ(Shown(), CurrentProblem()->StartPosition());
  EXPECT_EQ(GetRedoList(CurrentProblem()->m_nId).size(), 2u);
  window->Board()->grab();
  RightClick(Centre(MouseLayout().redoMove));
  EXPECT_EQ(ShownFen(), "3k2bR/5R2/8/8/B7/8/4P2P/5K2");
  window->RunCommand(kCmdMoveBack);
  window->RunCommand(kCmdMoveBack);
  // In the setting mode the right button takes a man off the board.
  window->RunCommand(kCmdTogglePositionSetting);
  ASSERT_TRUE(ViewState().positionSettingMode);
  RightClick(BoardView::SquareRect(Sq("a4"), false).center());
  EXPECT_EQ(CurrentProblem()->StartPosition()->m_aBoard[Sq("a4")], 0);
  // The problem number opens the list of problems (the changes are not saved).
  prompt.answer = TPromptAnswer::No;
  window->Board()->grab();
  RightClick(window->Board()->ProblemNumberRect().center());
  EXPECT_TRUE(window->Fields()->IsProblemSelectorOpen());
  EXPECT_TRUE(window->Fields()->IsProblemListMode());
}

TEST_F(WiringTest, TheLinkMenuOpensOrCopiesTheAddressUnderTheMouse) {
  CurrentProblem()->m_sDescription = "Source P1234567";
  window->Board()->grab();
  const std::vector<TDescriptionLink> links = MouseLayout().links;
  ASSERT_EQ(links.size(), 1u);
  const QPoint point((links[0].rect.left + links[0].rect.right) / 2, (links[0].rect.top + links[0].rect.bottom) / 2);
  EXPECT_EQ(window->ShowDescriptionLinkMenu(QPoint(5, 300), QPoint()), nullptr);  // on the board
  RightClick(point);
  ASSERT_EQ(window->MenuLinkAddress(), links[0].address);
  ASSERT_FALSE(links[0].address.empty());
  QGuiApplication::clipboard()->clear();
  window->RunCommand(kCmdLinkCopyAddress);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), links[0].address);
  std::vector<std::string> opened;
  SetUrlOpenerForTests([&opened](const QUrl& url) {
    opened.push_back(url.toString().toStdString());
    return true;
  });
  window->RunCommand(kCmdLinkOpenInBrowser);
  SetUrlOpenerForTests(nullptr);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], links[0].address);
  ASSERT_NE(OpenMenu(), nullptr);
  OpenMenu()->close();
}

// Closes the first modal dialog that opens and remembers its class.
class ModalCloser {
 public:
  ModalCloser() {
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        m_seen = modal->metaObject()->className();
        modal->close();
      }
    });
    m_timer.start(20);
  }
  const std::string& Seen() const { return m_seen; }

 private:
  QTimer m_timer;
  std::string m_seen;
};

TEST_F(WiringTest, DialogCommandsOpenTheirDialogs) {
  const struct {
    int command;
    const char* dialog;
  } cases[] = {{kCmdOptions, "OptionsDialog"},
               {kCmdSortIndications, "SortIndicationsDialog"},
               {kCmdSaveTempRegister, "SaveRegisterDialog"},
               {kCmdFindProblem, "FindDialog"},
               {kAccFindProblem, "FindDialog"}};
  for (const auto& c : cases) {
    ModalCloser closer;
    window->RunCommand(c.command);
    EXPECT_EQ(closer.Seen(), c.dialog) << c.command;
  }
  EXPECT_TRUE(errors.empty()) << errors.front();
  // The About box is a window of its own.
  window->RunCommand(kCmdAbout);
  QWidget* about = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (std::string(widget->metaObject()->className()) == "AboutWindow" && widget->isVisible()) about = widget;
  ASSERT_NE(about, nullptr);
  about->close();
}

TEST_F(WiringTest, FenCheckCommandWritesTheMissingPositions) {
  const std::filesystem::path list = UniqueTempPath("wiring_fen_list", ".txt");
  {
    std::ofstream out(list, std::ios::binary);
    out << "first 2k3b1/5R2/8/8/B6R/8/4P2P/5K2 w - - 0 1\n"
        << "second 4k3/8/8/8/8/8/8/R3K3 w - - 0 1\n";
  }
  MainWindow::SetFenCheckFileChooser([&list] { return list.string(); });
  window->RunCommand(kCmdCheckFensFromFile);
  MainWindow::SetFenCheckFileChooser(nullptr);
  const std::string sideFile = list.string() + ".FENNotFound.txt";
  ASSERT_TRUE(std::filesystem::exists(sideFile));
  std::ifstream in(sideFile);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(written.find("4k3/8/8/8/8/8/8/R3K3"), std::string::npos) << written;
  EXPECT_EQ(written.find("2k3b1/5R2"), std::string::npos) << written;
  EXPECT_FALSE(prompt.texts.empty());
  std::filesystem::remove(list);
  std::filesystem::remove(sideFile);
}

TEST_F(WiringTest, ThreadsHelpIsShown) {
  window->RunCommand(kCmdThreads);
  ASSERT_EQ(prompt.titles.size(), 1u);
  EXPECT_EQ(prompt.titles[0], "Information");
  EXPECT_FALSE(prompt.texts[0].empty());
}

TEST_F(WiringTest, SolveCommandFindsTheKeyAndPlaysIt) {
  window->RunCommand(kCmdSolve);
  EXPECT_TRUE(QTest::qWaitFor([this] { return window->Presenter()->PresentedCount() > 0; }, 60000));
  EXPECT_FALSE(IsCurrentProblemSolving());
  EXPECT_EQ(ShownFen(), kAfterKey);
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_TRUE(window->LastUIState().enabled.at(kCmdMoveBack) ||
              QTest::qWaitFor([this] { return window->LastUIState().enabled.at(kCmdMoveBack); }, 2000));
}

TEST_F(WiringTest, SkipCommandAsksTheRunningSolveToLeaveItsMove) {
  const auto problem = CurrentProblem();
  window->RunCommand(kCmdSkipCurrentMove);  // no solve: nothing
  EXPECT_EQ(problem->m_nSolveState.load(), 0);
  MarkCurrentSolveRunning(true);
  window->RunCommand(kCmdSkipCurrentMove);
  EXPECT_NE(problem->m_nSolveState.load(), 0);
  EXPECT_EQ(problem->m_nSolveStateThreadId.load(), -1);  // every thread
  problem->m_nSolveState.store(0);
}

TEST_F(WiringTest, ClosingWhileASolveRunsAsksFirst) {
  MarkCurrentSolveRunning(true);
  prompt.answer = TPromptAnswer::No;
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  ASSERT_FALSE(prompt.texts.empty());
  EXPECT_EQ(prompt.texts.back(), QuitWhileSolvingText(1));
  prompt.answer = TPromptAnswer::Yes;
  EXPECT_TRUE(window->close());
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(IsCurrentProblemSolving());
}

TEST_F(WiringTest, PastedMovesAreReadByTheMoveListReaderAndAFailureSaysWhy) {
  QGuiApplication::clipboard()->setText("1. Rh8 Kd8 2. Rxg8#");
  window->RunCommand(kAccPaste);
  EXPECT_EQ(ShownFen(), "3k2R1/5R2/8/8/B7/8/4P2P/5K2");
  window->RunCommand(kCmdMoveBack);
  window->RunCommand(kCmdMoveBack);
  window->RunCommand(kCmdMoveBack);
  ASSERT_EQ(Shown(), CurrentProblem()->StartPosition());
  prompt.texts.clear();
  QGuiApplication::clipboard()->setText("Rh4-h8 Kc8-c2");
  window->RunCommand(kCmdPaste);
  EXPECT_EQ(Shown(), CurrentProblem()->StartPosition());
  ASSERT_EQ(prompt.texts.size(), 1u);
  EXPECT_EQ(prompt.texts[0], "Operation failed:\nInvalid move in MakeMove() : Kc8-c2");
}

TEST_F(WiringTest, ProgressAreaCommandResizesTheWindowAndTheBoard) {
  ASSERT_FALSE(ViewState().progressAreaLarge);
  const int smallHeight = window->Board()->height();
  window->RunCommand(kCmdToggleProgressArea);
  EXPECT_TRUE(ViewState().progressAreaLarge);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->Board()->height() > smallHeight; }, 2000))
      << window->Board()->height();
  window->RunCommand(kCmdToggleProgressAreaAlt);
  EXPECT_FALSE(ViewState().progressAreaLarge);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->Board()->height() == smallHeight; }, 2000))
      << window->Board()->height();
}

TEST_F(WiringTest, TheHeuristicsDialogStopsTheClockAndTheBusyCountWhileOpen) {
  const auto problem = CurrentProblem();
  SolvePresenter* presenter = window->Presenter();
  presenter->StartClock(problem->m_nId);
  presenter->SetBusyIndicator(1);
  ASSERT_TRUE(presenter->IsClockRunning(problem->m_nId));
  ASSERT_EQ(window->Busy()->BusyCount(), 1);
  ASSERT_TRUE(HeuristicsPromptHooks().beforeDialog);
  HeuristicsPromptHooks().beforeDialog(problem.get());
  EXPECT_FALSE(presenter->IsClockRunning(problem->m_nId));
  EXPECT_EQ(window->Busy()->BusyCount(), 0);
  HeuristicsPromptHooks().afterDialog(problem.get());
  EXPECT_TRUE(presenter->IsClockRunning(problem->m_nId));
  EXPECT_EQ(window->Busy()->BusyCount(), 1);
  presenter->StopClock(problem->m_nId);
  presenter->SetBusyIndicator(0);
}

TEST_F(WiringTest, OpeningAFileRebuildsTheKnownTags) {
  const std::filesystem::path path = UniqueTempPath("wiring_tags", ".cp");
  {
    std::ofstream out(path, std::ios::binary);
    out << "UTF-8\n\n1 #2\n//#TAGS\n//#alpha\n//#beta\n{\n\tFEN: 2k3b1/5R2/8/8/B6R/8/4P2P/5K2\n}\n";
  }
  ViewState().knownTags = {"stale"};
  OpenCollectionFile(path.string());
  EXPECT_EQ(ViewState().knownTags, (std::set<std::string>{"alpha", "beta"}));
  EXPECT_EQ(UsedTags().Tags(), ViewState().knownTags);
  std::filesystem::remove(path);
}

}  // namespace
