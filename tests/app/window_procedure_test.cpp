// The main window's own event handling: the display-scaling warning, the
// mouse following links and dragged men, the progress-line menu with its
// reorder commands, the tooltips and the heuristic-cut diagnostic.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/core/command_ids.h"
#include "app/core/mouse_input.h"
#include "app/core/navigation.h"
#include "app/core/progress_receiver.h"
#include "app/core/start_folder.h"
#include "app/core/view_state.h"
#include "app/gui/board_view.h"
#include "app/gui/inplace_editors.h"
#include "app/gui/main_menu.h"
#include "app/gui/main_window.h"
#include "app/gui/progress_panel.h"
#include "engine/heuristics/heuristic_texts.h"
#include "engine/position/language.h"
#include "engine/search/cut_tests.h"
#include "engine/search/progress.h"
#include "engine/search/solve_state.h"
#include "engine/search/user_prompt.h"
#include "problems/collection.h"
#include "problems/fen.h"
#include "problems/options_file.h"
#include "problems/problem.h"
#include "storage/registers/undo_snapshots.h"
#include "tests/app/reported_line.h"
#include "tests/app/language_guard.h"
#include "tests/app/main_window_fixture.h"
#include "tests/app/sample_collection.h"
#include "tests/app/temp_paths.h"
#include "tests/position/test_boards.h"

namespace {

namespace fs = std::filesystem;

using main_window_fixture::RecordingPrompt;
using main_window_fixture::Sq;

class WindowProcedureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // options.ini and the logs go to a folder of the test's own.
    m_savedFolder = fs::current_path();
    m_folder = UniqueTempPath("window_procedure", "");
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    fs::current_path(m_folder);
    // The options file may lie in a start folder recorded before: it is kept and put back.
    m_optionsPath = GetOptionsFilePath();
    m_optionsExisted = fs::exists(m_optionsPath);
    m_savedOptions = ReadOptions();
    m_savedDismissed = ProblemSettings().ScalingWarningDismissed.load();
    m_savedManual = ProblemSettings().EnableManualEngineControl.load();
    ProblemSettings().ScalingWarningDismissed.store(false);
    MainWindow::SetScalingReading([] { return false; });
    SetUserPrompt(&prompt);
  }
  void TearDown() override {
    if (auto problem = CurrentProblem(); problem != nullptr) problem->m_nSolveState.store(0);
    MarkCurrentSolveRunning(false);
    ClearSnapshotStacks();
    if (CurrentProblem() != nullptr) RevertProblemToSnapshot();
    window.reset();
    ViewState().positionSettingMode = false;
    SetUserPrompt(nullptr);
    MainWindow::SetScalingReading(nullptr);
    ProblemSettings().ScalingWarningDismissed.store(m_savedDismissed);
    ProblemSettings().EnableManualEngineControl.store(m_savedManual);
    if (m_optionsExisted) {
      std::ofstream(m_optionsPath, std::ios::binary | std::ios::trunc) << m_savedOptions;
    } else {
      fs::remove(m_optionsPath);
    }
    fs::current_path(m_savedFolder);
    fs::remove_all(m_folder);
  }
  void OpenWindow() {
    window = std::make_unique<MainWindow>();
    window->SetQuestionAnswerer([](const std::string&, const std::string&, bool) { return kAnswerNo; });
    window->SetErrorReporter([this](const std::string&, const std::string& text) { errors.push_back(text); });
    OpenCollectionFile(SampleCollectionPath());
    ClearSnapshotStacks();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::processEvents();
  }
  void MoveMouse(const QPoint& point, Qt::MouseButtons buttons = Qt::NoButton) {
    QMouseEvent move(QEvent::MouseMove, QPointF(point), window->Board()->mapToGlobal(QPointF(point)), Qt::NoButton,
                     buttons, Qt::NoModifier);
    QApplication::sendEvent(window->Board(), &move);
  }
  void RightClick(const QPoint& point) {
    QContextMenuEvent click(QContextMenuEvent::Mouse, point, window->Board()->mapToGlobal(point), Qt::NoModifier);
    QApplication::sendEvent(window->Board(), &click);
  }
  QMenu* OpenMenu() const {
    for (QMenu* menu : window->findChildren<QMenu*>())
      if (menu->isVisible()) return menu;
    return nullptr;
  }
  static QPoint Centre(const TShellRect& rect) {
    return QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  }
  std::string ReadOptions() const {
    std::ifstream in(m_optionsPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  LanguageGuard english{1};
  RecordingPrompt prompt;
  std::unique_ptr<MainWindow> window;
  std::vector<std::string> errors;
  fs::path m_folder, m_savedFolder, m_optionsPath;
  bool m_optionsExisted = false;
  std::string m_savedOptions;
  bool m_savedDismissed = false, m_savedManual = false;
};

// ---- the display-scaling warning ----

TEST_F(WindowProcedureTest, ScalingWarningComesOnceAndNoDismissesItForGood) {
  MainWindow::SetScalingReading([] { return true; });
  prompt.answer = TPromptAnswer::Yes;
  OpenWindow();
  // The first paint asked for it: one box, and none on a later check.
  ASSERT_EQ(prompt.texts.size(), 1u);
  EXPECT_EQ(prompt.titles[0], "Information");
  EXPECT_EQ(prompt.texts[0], MainWindow::ScalingWarningText());
  EXPECT_NE(prompt.texts[0].find("Select 'No' to prevent displaying this message again."), std::string::npos);
  EXPECT_TRUE(window->ScalingWarningShown());
  window->CheckScalingWarning();
  EXPECT_EQ(prompt.texts.size(), 1u);
  // "Yes" writes nothing.
  EXPECT_EQ(ReadOptions().find("ScalingWarningDismissed"), m_savedOptions.find("ScalingWarningDismissed"));

  // The next run asks again; "No" stores the choice.
  window.reset();
  prompt.answer = TPromptAnswer::No;
  OpenWindow();
  ASSERT_EQ(prompt.texts.size(), 2u);
  EXPECT_TRUE(ProblemSettings().ScalingWarningDismissed.load());
  EXPECT_NE(ReadOptions().find("ScalingWarningDismissed=1"), std::string::npos);

  // After that no run shows it.
  window.reset();
  OpenWindow();
  EXPECT_EQ(prompt.texts.size(), 2u);
  EXPECT_FALSE(window->ScalingWarningShown());
}

TEST_F(WindowProcedureTest, NoScalingWarningOnAStandardDisplayAndTextsInThreeLanguages) {
  OpenWindow();
  window->CheckScalingWarning();
  EXPECT_TRUE(prompt.texts.empty());
  EXPECT_FALSE(window->ScalingWarningShown());
  const std::string english = MainWindow::ScalingWarningText();
  std::string polish, ukrainian;
  {
    LanguageGuard guard(0);
    polish = MainWindow::ScalingWarningText();
  }
  {
    LanguageGuard guard(2);
    ukrainian = MainWindow::ScalingWarningText();
  }
  EXPECT_NE(polish, english);
  EXPECT_NE(ukrainian, english);
  EXPECT_NE(polish.find("'Nie'"), std::string::npos);
  EXPECT_NE(ukrainian.find("'Ні'"), std::string::npos);
}

// ---- mouse moves ----

TEST_F(WindowProcedureTest, TheHandCursorShowsOverADescriptionLinkOnly) {
  OpenWindow();
  CurrentProblem()->m_sDescription = "Source P1234567";
  window->Board()->grab();
  const std::vector<TDescriptionLink> links = MouseLayout().links;
  ASSERT_EQ(links.size(), 1u);
  MoveMouse(Centre(links[0].rect));
  EXPECT_TRUE(window->Board()->HandCursorShown());
  EXPECT_EQ(window->Board()->cursor().shape(), Qt::PointingHandCursor);
  MoveMouse(BoardView::SquareRect(Sq("d4"), false).center());
  EXPECT_FALSE(window->Board()->HandCursorShown());
  EXPECT_EQ(window->Board()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(WindowProcedureTest, DraggedManFramesItsTargetAsLegalOrIllegal) {
  OpenWindow();
  ViewState().positionSettingMode = false;
  const QPoint h4 = BoardView::SquareRect(Sq("h4"), false).center();
  ASSERT_NE(ViewState().shownBoard->m_aBoard[Sq("h4")], 0);  // the rook of problem 1
  const std::string before = GetFENString(ViewState().shownBoard, true);
  QTest::mousePress(window->Board(), Qt::LeftButton, Qt::NoModifier, h4);
  ASSERT_EQ(MouseInputState().dragSquare, Sq("h4"));

  struct TCase {
    const char* square;
    bool illegal;
  };
  for (const TCase& c : {TCase{"h8", false}, TCase{"g5", true}, TCase{"h6", false}, TCase{"a1", true}}) {
    SCOPED_TRACE(c.square);
    MoveMouse(BoardView::SquareRect(Sq(c.square), false).center(), Qt::LeftButton);
    EXPECT_EQ(window->Board()->DragTargetSquare(), Sq(c.square));
    EXPECT_EQ(window->Board()->DragMoveIllegal(), c.illegal);
    EXPECT_FALSE(window->Board()->DragShowsPromotion());
  }
  // The legality test plays nothing on the shown board.
  EXPECT_EQ(GetFENString(ViewState().shownBoard, true), before);
  // The frame is painted: red on an illegal target.
  const QImage image = window->Board()->grab().toImage();
  const QRect a1 = BoardView::SquareRect(Sq("a1"), false);
  EXPECT_EQ(image.pixelColor(a1.left() + 1, a1.center().y()), QColor(221, 34, 34));
  // Off the board the target goes.
  MoveMouse(QPoint(500, 300), Qt::LeftButton);
  EXPECT_EQ(window->Board()->DragTargetSquare(), kNoSquare);
  QTest::mouseRelease(window->Board(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 300));
  EXPECT_EQ(window->Board()->DragTargetSquare(), kNoSquare);
}

TEST_F(WindowProcedureTest, InPositionSettingEveryTargetIsLegal) {
  OpenWindow();
  ViewState().positionSettingMode = true;
  QTest::mousePress(window->Board(), Qt::LeftButton, Qt::NoModifier, BoardView::SquareRect(Sq("h4"), false).center());
  ASSERT_EQ(MouseInputState().dragSquare, Sq("h4"));
  MoveMouse(BoardView::SquareRect(Sq("a1"), false).center(), Qt::LeftButton);
  EXPECT_EQ(window->Board()->DragTargetSquare(), Sq("a1"));
  EXPECT_FALSE(window->Board()->DragMoveIllegal());
  ResetMouseInputState();
}

// ---- the progress-line menu ----

TEST_F(WindowProcedureTest, EnablingRuleOfTheReorderItems) {
  struct TCase {
    bool manual;
    int pliesMade, fixedLevels;
    bool enabled;
  };
  const TCase cases[] = {
      {false, 2, 0, false}, {true, 1, 0, false}, {true, 2, 0, true}, {true, 3, 0, true},
      {true, 3, 1, false},  {true, 4, 1, true},  {true, 5, 1, true}, {true, 5, 2, false}, {true, 7, 2, true},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(MainWindow::ProgressEntryReorderable(c.manual, c.pliesMade, c.fixedLevels), c.enabled)
        << c.manual << " " << c.pliesMade << " " << c.fixedLevels;
}

TEST_F(WindowProcedureTest, RightPressOnAProgressEntryOpensItsMenuAndReordersThatMove) {
  OpenWindow();
  ProgressPanel* panel = window->Progress();
  ASSERT_NE(panel, nullptr);
  TReportedLine line(ViewState().currentId);
  panel->PollRepaint();  // takes the current problem
  ResetProgressReportTime();
  std::thread search([&line] { ReportProgress(&line.plies.back(), nullptr); });
  search.join();
  panel->PollRepaint();
  panel->grab();
  const std::vector<ProgressLineMove> entries = ProgressLineMovesSnapshot();
  ASSERT_EQ(entries.size(), 2u);
  const auto pointOf = [panel](const ProgressLineMove& entry) {
    const TEntryRect rect = EntryRect(entry);
    return panel->geometry().topLeft() + QPoint(rect.x + rect.width / 2, rect.y + rect.height / 2);
  };
  ASSERT_GT(EntryRect(entries[1]).width, 0);
  ASSERT_TRUE(panel->isVisible());

  // Without manual engine control the three items are greyed.
  ProblemSettings().EnableManualEngineControl.store(false);
  RightClick(pointOf(entries[1]));
  QMenu* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(FindMenuCommandAction(menu, kCmdBoardSkipToNextMove), nullptr);
  EXPECT_FALSE(FindMenuCommandAction(menu, kCmdBoardSkipToNextMove)->isEnabled());
  EXPECT_FALSE(FindMenuCommandAction(menu, kCmdBoardSwapWithNextMove)->isEnabled());
  EXPECT_FALSE(FindMenuCommandAction(menu, kCmdBoardMoveToLast)->isEnabled());
  menu->hide();
  // With it, a move after the first: all three.
  ProblemSettings().EnableManualEngineControl.store(true);
  RightClick(pointOf(entries[1]));
  menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(FindMenuCommandAction(menu, kCmdBoardSwapWithNextMove)->isEnabled());
  EXPECT_TRUE(FindMenuCommandAction(menu, kCmdBoardMoveToLast)->isEnabled());
  menu->hide();
  // The first move of the line stays where it is; the next one may be taken.
  RightClick(pointOf(entries[0]));
  menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(FindMenuCommandAction(menu, kCmdBoardSkipToNextMove)->isEnabled());
  EXPECT_FALSE(FindMenuCommandAction(menu, kCmdBoardSwapWithNextMove)->isEnabled());
  EXPECT_FALSE(FindMenuCommandAction(menu, kCmdBoardMoveToLast)->isEnabled());
  menu->hide();

  // The commands reach the solve with the pointed entry's level and thread.
  RightClick(pointOf(entries[1]));
  ASSERT_NE(OpenMenu(), nullptr);
  OpenMenu()->hide();
  MarkCurrentSolveRunning(true);
  const auto problem = CurrentProblem();
  struct TCommand {
    int command;
    uint8_t mode;
  };
  for (const TCommand& c : {TCommand{kCmdBoardSkipToNextMove, 0}, TCommand{kCmdBoardSwapWithNextMove, 1},
                            TCommand{kCmdBoardMoveToLast, 2}}) {
    SCOPED_TRACE(c.command);
    problem->m_nSolveState.store(0);
    problem->m_shPausePlies.store(0);
    window->RunCommand(c.command);
    EXPECT_EQ(problem->m_nSolveState.load(), SOLVE_BREAK);
    EXPECT_EQ(problem->m_shPausePlies.load(), entries[1].m_shPliesBefore);
    EXPECT_EQ(problem->m_cPostponeMode.load(), c.mode);
    EXPECT_EQ(problem->m_nSolveStateThreadId.load(), static_cast<int16_t>(entries[1].m_nThreadId));
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(WindowProcedureTest, RightPressBesideTheLineOpensNoProgressMenu) {
  OpenWindow();
  EXPECT_EQ(window->ShowProgressLineMenu(QPoint(5, 300), QPoint()), nullptr);  // on the board
  const QRect panel = window->Progress()->geometry();
  // A panel showing the status text has no entries.
  SetProgressStatusText("Ready");
  window->Progress()->PollRepaint();
  window->Progress()->grab();
  EXPECT_EQ(window->ShowProgressLineMenu(panel.topLeft() + QPoint(3, 3), QPoint()), nullptr);
}

// ---- tooltips ----

TEST_F(WindowProcedureTest, RegionTooltipsFollowTheLanguage) {
  OpenWindow();
  window->Board()->grab();
  const TMouseLayout layout = MouseLayout();
  BoardView* board = window->Board();
  EXPECT_EQ(board->RegionToolTip(Centre(layout.save)), "Save changes to file");
  EXPECT_EQ(board->RegionToolTip(Centre(layout.options)), "Program options");
  EXPECT_EQ(board->RegionToolTip(BoardView::NextButtonRect().center()), "Next problem");
  EXPECT_EQ(board->RegionToolTip(QPoint(20, 470)),
            "Start/stop (right click: find all solutions/pause; +Ctrl: display heuristics selection dialog)");
  EXPECT_TRUE(board->RegionToolTip(BoardView::SquareRect(Sq("d4"), false).center()).isEmpty());
  QCheckBox* box = window->Editors()->RemainingMovesCheckbox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->toolTip(), "Check this box to display remaining number of moves (instead of ordinal numbering)");
  {
    LanguageGuard polish(0);
    window->RefreshUIState();
    EXPECT_EQ(board->RegionToolTip(Centre(layout.save)), "Zapisz zmiany do pliku");
    EXPECT_EQ(board->RegionToolTip(BoardView::NextButtonRect().center()), "Następne zadanie");
    EXPECT_EQ(box->toolTip(), "Zaznacz, aby wyświetlać pozostałą liczbę ruchów (zamiast numeracji porządkowej)");
  }
  window->RefreshUIState();
}

TEST_F(WindowProcedureTest, MoveCellTooltipsGiveTheCommentOrTheHelp) {
  OpenWindow();
  QTest::mousePress(window->Board(), Qt::LeftButton, Qt::NoModifier, BoardView::SquareRect(Sq("h4"), false).center());
  MoveMouse(BoardView::SquareRect(Sq("h8"), false).center(), Qt::LeftButton);
  QTest::mouseRelease(window->Board(), Qt::LeftButton, Qt::NoModifier,
                      BoardView::SquareRect(Sq("h8"), false).center());
  ASSERT_NE(ViewState().shownBoard, CurrentProblem()->StartPosition());
  window->Board()->grab();
  const TMouseLayout layout = MouseLayout();
  // The first move's cell of the moves list.
  const QPoint cell(440 + 40 + 20, 130 + layout.movesRowHeight / 2);
  const QString help = window->Board()->RegionToolTip(cell);
  EXPECT_TRUE(help.startsWith("Press the right mouse button to add a comment to the move")) << help.toStdString();
}

// ---- the heuristic-cut diagnostic ----

TEST_F(WindowProcedureTest, HeuristicCutDiagnosticForWhiteAndBlackToMove) {
  OpenWindow();
  TChessboard* start = ViewState().shownBoard;
  ASSERT_NE(start, nullptr);
  ASSERT_EQ(start->m_shPliesLeft & 1, 1);  // White to move
  const std::string whiteText = GetHeuristicsText(start);
  window->RunCommand(kAccHeuristicCutDiagnostic);
  ASSERT_EQ(prompt.texts.size(), 1u);
  EXPECT_EQ(prompt.titles[0], "IsMateDoubtful");
  EXPECT_EQ(prompt.texts[0], whiteText + " No");  // no heuristic cut holds here

  // After the key Black is to move: the cut test of White's move decides.
  QTest::mousePress(window->Board(), Qt::LeftButton, Qt::NoModifier, BoardView::SquareRect(Sq("h4"), false).center());
  QTest::mouseRelease(window->Board(), Qt::LeftButton, Qt::NoModifier,
                      BoardView::SquareRect(Sq("h8"), false).center());
  TChessboard* after = ViewState().shownBoard;
  ASSERT_NE(after, start);
  ASSERT_EQ(after->m_shPliesLeft & 1, 0);
  const std::string blackText = GetHeuristicsText(after);
  window->RunCommand(kAccHeuristicCutDiagnostic);
  ASSERT_EQ(prompt.texts.size(), 2u);
  const bool cut = IsCutAfterWhiteMove(after).m_bCut;
  EXPECT_EQ(prompt.texts[1], blackText + (cut ? " Doubtful" : " No"));
  EXPECT_TRUE(errors.empty());
}

}  // namespace
