#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenuBar>
#include <QTest>
#include <QThread>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <string>
#include <sched.h>
#include <unistd.h>
#include <sys/resource.h>

#include "app/core/command_ids.h"
#include "app/core/navigation.h"
#include "app/core/start_folder.h"
#include "app/core/view_state.h"
#include "app/gui/board_view.h"
#include "app/gui/main_menu.h"
#include "app/gui/main_window.h"
#include "engine/position/language.h"
#include "platform/solver_error.h"
#include "engine/position/board_moves.h"
#include "engine/position/search_context.h"
#include "problems/collection.h"
#include "problems/fen.h"
#include "problems/options_file.h"
#include "problems/problem.h"
#include "app/core/ui_state.h"
#include "app/core/window_utilities.h"
#include "app/gui/file_dialogs.h"
#include "engine/search/user_prompt.h"
#include "storage/registers/undo_snapshots.h"
#include "tests/app/main_window_fixture.h"
#include "tests/app/sample_collection.h"
#include "tests/app/temp_paths.h"

namespace {

enum class Painted { Empty, WhiteMan, BlackMan, Other };

struct SquareLook {
  QColor ground;
  Painted content;
};

// What a square of the grabbed board shows: its ground colour (a corner
// pixel) and whether a White man (white fill), a Black man (black fill
// without white) or nothing (every pixel the ground) is drawn on it; a
// 4-pixel edge is left out.
SquareLook Inspect(const QImage& image, int square, bool rotated) {
  // The setting mode's frame runs over the outer squares' edges: look inside.
  const QRect cell = BoardView::SquareRect(square, rotated).adjusted(4, 4, -4, -4);
  SquareLook look{image.pixelColor(cell.topLeft()), Painted::Other};
  int white = 0, black = 0, other = 0;
  for (int y = cell.top(); y <= cell.bottom(); ++y) {
    for (int x = cell.left(); x <= cell.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() > 245 && c.green() > 245 && c.blue() > 245) {
        ++white;
      } else if (c.red() < 40 && c.green() < 40 && c.blue() < 40) {
        ++black;
      } else if (c != look.ground) {
        ++other;
      }
    }
  }
  if (white == 0 && black == 0 && other == 0) look.content = Painted::Empty;
  else if (white > 100) look.content = Painted::WhiteMan;
  else if (black > 100 && white < 20) look.content = Painted::BlackMan;
  return look;
}

// Every square of the painted board against the shown position.
void ExpectBoardPainted(BoardView* view, bool rotated) {
  const QImage image = view->grab().toImage();
  ASSERT_EQ(image.width(), BoardView::kClientWidth);
  const TChessboard* board = ViewState().shownBoard;
  ASSERT_NE(board, nullptr);
  for (int square = 0; square < 64; ++square) {
    const SquareLook look = Inspect(image, square, rotated);
    const bool dark = (((square & 7) + (square >> 3)) & 1) == 0;  // a1 is dark
    EXPECT_EQ(look.ground, dark ? BoardView::kDarkSquare : BoardView::kLightSquare) << "square " << square;
    const FigureCode code = board->m_aBoard[square];
    const Painted expected = code == 0 ? Painted::Empty : (code & WHITE) != 0 ? Painted::WhiteMan : Painted::BlackMan;
    EXPECT_EQ(look.content, expected) << "square " << square << " code " << int(code);
  }
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<MainWindow>();
    window->SetQuestionAnswerer([this](const std::string&, const std::string& text, bool) {
      lastQuestion = text;
      return kAnswerNo;
    });
    OpenCollectionFile(SampleCollectionPath());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override {
    ViewState().boardViewRotated = false;
    window.reset();
  }

  std::unique_ptr<MainWindow> window;
  std::string lastQuestion;
};

TEST_F(MainWindowTest, OpensAtItsSizeOnTheFirstProblem) {
  EXPECT_EQ(window->Board()->size(), QSize(640, 557));
  EXPECT_EQ(window->centralWidget(), window->Board());
  EXPECT_NE(window->menuBar(), nullptr);
  ASSERT_NE(CurrentProblem(), nullptr);
  EXPECT_EQ(CurrentProblem()->m_nId, 1);
  // Problem 1 of the sample: 2k3b1/5R2/8/8/B6R/8/4P2P/5K2.
  EXPECT_EQ(GetFENString(ViewState().shownBoard, true), "2k3b1/5R2/8/8/B6R/8/4P2P/5K2");
  ExpectBoardPainted(window->Board(), false);
  const QImage image = window->Board()->grab().toImage();
  if (qEnvironmentVariableIsSet("PROBLEMY_TEST_SCREENSHOT")) image.save(qEnvironmentVariable("PROBLEMY_TEST_SCREENSHOT"));
  EXPECT_EQ(Inspect(image, MakeSquare(2, 7), false).content, Painted::BlackMan);  // c8 king
  EXPECT_EQ(Inspect(image, MakeSquare(5, 0), false).content, Painted::WhiteMan);  // f1 king
  EXPECT_EQ(Inspect(image, MakeSquare(0, 0), false).content, Painted::Empty);     // a1
}

TEST_F(MainWindowTest, NavigationCommandsRepaintTheBoard) {
  const int32_t last = GetHighestProblemId();
  const struct {
    int command;
    int32_t expected;
  } steps[] = {{kCmdNextProblem, 2},      {kCmdNextProblem, 3},  {kCmdPreviousProblem, 2},
               {kCmdLastProblem, last},   {kCmdFirstProblem, 1}, {kCmdPreviousProblem, last},
               {kCmdHistoryBack, 1},      {kCmdHistoryForward, last},
               {kAccNextProblemAlt, last}, {kAccFirstProblem, 1}};
  for (const auto& step : steps) {
    window->RunCommand(step.command);
    ASSERT_NE(CurrentProblem(), nullptr);
    EXPECT_EQ(CurrentProblem()->m_nId, step.expected) << "command " << step.command;
    ExpectBoardPainted(window->Board(), false);
  }
  // Next on the last problem asked (answered No) and stayed.
  EXPECT_EQ(lastQuestion, LastProblemQuestionText());
}

TEST_F(MainWindowTest, KeysMoveBetweenProblems) {
  QTest::keyClick(window.get(), Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(ViewState().currentId, 2);
  QTest::keyClick(window.get(), Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(ViewState().currentId, GetHighestProblemId());
  QTest::keyClick(window.get(), Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(ViewState().currentId, 1);
  QTest::keyClick(window.get(), Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(ViewState().currentId, GetHighestProblemId());
  QTest::keyClick(window.get(), Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(ViewState().currentId, 1);
  ExpectBoardPainted(window->Board(), false);
}

TEST_F(MainWindowTest, ButtonsOfTheTitleStripNavigate) {
  QTest::mouseClick(window->Board(), Qt::LeftButton, Qt::NoModifier, BoardView::NextButtonRect().center());
  EXPECT_EQ(ViewState().currentId, 2);
  QTest::mouseClick(window->Board(), Qt::LeftButton, Qt::NoModifier, BoardView::PreviousButtonRect().center());
  EXPECT_EQ(ViewState().currentId, 1);
}

TEST_F(MainWindowTest, RotatedViewDrawsA1AtTheTopRight) {
  window->RunCommand(kCmdNextProblem);
  ViewState().boardViewRotated = true;
  EXPECT_EQ(BoardView::SquareRect(0, true).topLeft(), QPoint(350, 30));
  EXPECT_EQ(BoardView::SquareRect(63, true).topLeft(), QPoint(0, 380));
  ExpectBoardPainted(window->Board(), true);
}

TEST_F(MainWindowTest, NewProblemShowsTwoKingsInTheSettingMode) {
  window->RunCommand(kCmdNewProblem);
  const auto problem = CurrentProblem();
  ASSERT_NE(problem, nullptr);
  EXPECT_EQ(problem->m_nId, GetHighestProblemId());
  EXPECT_TRUE(ViewState().positionSettingMode);
  ExpectBoardPainted(window->Board(), false);
  const QImage image = window->Board()->grab().toImage();
  if (qEnvironmentVariableIsSet("PROBLEMY_TEST_SCREENSHOT"))
    image.save(qEnvironmentVariable("PROBLEMY_TEST_SCREENSHOT") + ".setting.png");
  // The help panel of the setting mode fills the right panel.
  EXPECT_EQ(image.pixelColor(600, 300), QColor(195, 227, 235));
  RevertProblemToSnapshot();
}

TEST_F(MainWindowTest, TablebaseAnswersFromAnotherThreadRunOnTheWindowThread) {
  // The answer of the shown position arrives on a worker thread; the window
  // handles it later on its own thread.
  const std::string fen = GetFENString(ViewState().shownBoard, false);
  std::string name = fen;
  for (char& c : name)
    if (c == ' ') c = '_';
  std::atomic<bool> ran{false};
  SetViewRefreshHook([&ran] { ran = true; });
  std::thread worker([&name] { OnTablebaseAnswer((name + "_x").c_str(), true); });
  worker.join();
  EXPECT_FALSE(ran);
  EXPECT_TRUE(QTest::qWaitFor([&ran] { return ran.load(); }, 2000));
}

TEST_F(MainWindowTest, AFailingCommandIsReportedAndChangesNothing) {
  std::string caption, text;
  window->SetErrorReporter([&](const std::string& c, const std::string& t) {
    caption = c;
    text = t;
  });
  bool fail = true;
  TNavigationHooks hooks;
  hooks.closeEditors = [&fail] {
    if (fail) throw SolverError("Error in the editor");
  };
  SetNavigationHooks(hooks);
  window->RunCommand(kCmdNextProblem);
  EXPECT_EQ(caption, "An error has occurred");
  EXPECT_EQ(text, "Operation failed:\nError in the editor");
  EXPECT_EQ(ViewState().currentId, 1);
  fail = false;  // the navigation guard was given back
  window->RunCommand(kCmdNextProblem);
  EXPECT_EQ(ViewState().currentId, 2);
}

TEST_F(MainWindowTest, DescriptionLinksArePaintedBlue) {
  const auto problem = CurrentProblem();
  ASSERT_NE(problem, nullptr);
  problem->m_sDescription = "Source Y123 and P1234567";
  const QImage image = window->Board()->grab().toImage();
  ASSERT_EQ(window->Board()->LinkRects().size(), 2u);
  for (const QRect& link : window->Board()->LinkRects()) {
    int blue = 0;
    for (int y = link.top(); y <= link.bottom() + 2; ++y)
      for (int x = link.left(); x <= link.right(); ++x) {
        const QColor c = image.pixelColor(x, y);
        blue += c.blue() > 200 && c.red() < 60 && c.green() < 60;
      }
    EXPECT_GT(blue, link.width());  // text and underline
  }
  problem->m_sDescription = "plain words";
  window->Board()->grab();
  EXPECT_TRUE(window->Board()->LinkRects().empty());
  RevertProblemToSnapshot();
}

TEST(BoardViewColours, ThreadCountAgainstTheMachine) {
  EXPECT_EQ(BoardView::ThreadCountColour(4, 2, 8, 16), QColor(219, 109, 34));  // 16 > 8
  EXPECT_EQ(BoardView::ThreadCountColour(25, 2, 8, 16), QColor(255, 0, 0));    // 625 > 24
  EXPECT_EQ(BoardView::ThreadCountColour(8, 1, 8, 16), QColor(0, 255, 0));
  EXPECT_EQ(BoardView::ThreadCountColour(30, 0, 8, 16), QColor(0, 255, 0));    // no levels: 1
}

TEST_F(MainWindowTest, AMoveMadeShowsOnTheBoardAndInTheMovesList) {
  // Problem 1: Rh4-h8 is the key.
  TChessboard* start = CurrentProblem()->StartPosition();
  const uint32_t move = MakeSquare(7, 3) | MakeSquare(7, 7) << 8;
  ASSERT_EQ(MakeMoveIfLegal(start, move), 1);
  TChessboard* after = NextPlyRecord(start);
  SetAsCurrentPosition(after, false, true);
  ExpectBoardPainted(window->Board(), false);
  const QImage image = window->Board()->grab().toImage();
  EXPECT_EQ(Inspect(image, MakeSquare(7, 3), false).content, Painted::Empty);
  EXPECT_EQ(Inspect(image, MakeSquare(7, 7), false).content, Painted::WhiteMan);
  const auto darkPixels = [&image](const QRect& area) {
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) dark += image.pixelColor(x, y).lightness() < 100;
    return dark;
  };
  if (qEnvironmentVariableIsSet("PROBLEMY_TEST_SCREENSHOT"))
    image.save(qEnvironmentVariable("PROBLEMY_TEST_SCREENSHOT") + ".move.png");
  EXPECT_GT(darkPixels(QRect(440, 130, 30, 25)), 3);    // "1."
  EXPECT_GT(darkPixels(QRect(475, 130, 75, 25)), 20);   // White's move
  EXPECT_EQ(darkPixels(QRect(555, 130, 75, 25)), 0);    // no Black move yet
  EXPECT_EQ(darkPixels(QRect(440, 155, 185, 25)), 0);   // nothing in row 2
  SetAsCurrentPosition(start, false, true);
  const QImage back = window->Board()->grab().toImage();
  EXPECT_EQ(Inspect(back, MakeSquare(7, 3), false).content, Painted::WhiteMan);
  int dark = 0;
  for (int x = 440; x < 625; ++x)
    for (int y = 130; y < 160; ++y) dark += back.pixelColor(x, y).lightness() < 100;
  EXPECT_EQ(dark, 0);
}

TEST_F(MainWindowTest, ExitClosesTheWindow) {
  window->RunCommand(kCmdExit);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowTest, LanguageCommandsRewriteTheMenusAndStoreTheLanguage) {
  const struct {
    int command;
    int language;
    const char* failureCaption;
  } cases[] = {
      {kCmdLanguagePolish, 0, nullptr},
      {kCmdLanguageUkrainian, 2, nullptr},
      {kCmdLanguageEnglish, 1, "An error has occurred"},
  };
  // Other test processes write options.ini of the shared folder: this test
  // keeps its own.
  const std::filesystem::path home = std::filesystem::current_path();
  const std::filesystem::path folder = UniqueTempPath("main_window_language", "");
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  QStringList exitTexts;
  for (const auto& c : cases) {
    window->RunCommand(c.command);
    EXPECT_EQ(LanguageId.load(), c.language);
    QAction* exit = FindCommandAction(window->menuBar(), kCmdExit);
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->text(), MenuCommandText(100, kCmdExit, c.language)) << c.language;
    exitTexts << exit->text();
    QAction* item = FindCommandAction(window->menuBar(), c.command);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isChecked());
    if (c.failureCaption) {
      EXPECT_EQ(MainWindow::ErrorCaptionText(), c.failureCaption);
    }
    // The language is kept in options.ini of the start folder.
    EXPECT_EQ(TProfileFile::Read(GetOptionsFilePath()).Get("chess", "LanguageId"), std::to_string(c.language));
  }
  std::filesystem::current_path(home);
  std::filesystem::remove_all(folder);
  EXPECT_NE(exitTexts[0], exitTexts[1]);
  EXPECT_NE(exitTexts[1], exitTexts[2]);
}

// Records the engine's messages; questions are answered Ok unless a test says otherwise.
class RecordingPrompt : public main_window_fixture::RecordingPrompt {
 public:
  RecordingPrompt() : main_window_fixture::RecordingPrompt(TPromptAnswer::Ok) {}
};

bool ItemEnabled(MainWindow* window, int command) {
  QAction* action = FindCommandAction(window->menuBar(), command);
  EXPECT_NE(action, nullptr) << command;
  return action != nullptr && action->isEnabled();
}

bool ItemChecked(MainWindow* window, int command) {
  QAction* action = FindCommandAction(window->menuBar(), command);
  EXPECT_NE(action, nullptr) << command;
  return action != nullptr && action->isChecked();
}

// Problem 1 with Rh4-h8 played: Black to move off the start position.
TChessboard* PlayKeyOfProblemOne() {
  TChessboard* start = CurrentProblem()->StartPosition();
  const uint32_t move = MakeSquare(7, 3) | MakeSquare(7, 7) << 8;
  EXPECT_EQ(MakeMoveIfLegal(start, move), 1);
  TChessboard* after = NextPlyRecord(start);
  SetAsCurrentPosition(after, false, true);
  return after;
}

TEST_F(MainWindowTest, MenuItemsFollowTheShownPosition) {
  // Problem 1, mate in 2 at its start: White to move, first of the collection.
  const struct {
    int command;
    bool enabled;
  } atStart[] = {{kCmdSolve, true},          {kCmdFindAllSolutions, true},     {kCmdBestDefence, false},
                 {kCmdMoveBack, false},      {kCmdRedoMove, false},            {kCmdPreviousProblem, false},
                 {kCmdStopSolving, false},   {kCmdPause, false},               {kCmdResume, false},
                 {kCmdSaveChanges, false},   {kCmdCommentLastMove, false},     {kCmdSaveMainVariant, false},
                 {kCmdUndoChange, false},    {kCmdTogglePositionSetting, true}, {kCmdProblemTypeSelfmate, false},
                 {kCmdProblemTypeHelpmate, false}, {kCmdHistoryBack, false}};
  for (const auto& item : atStart) EXPECT_EQ(ItemEnabled(window.get(), item.command), item.enabled) << item.command;
  EXPECT_TRUE(ItemChecked(window.get(), kCmdProblemTypeDirectMate));
  EXPECT_FALSE(ItemChecked(window.get(), kCmdProblemTypeSelfmate));

  PlayKeyOfProblemOne();  // the view's refresh hook refreshes the menus
  const struct {
    int command;
    bool enabled;
  } afterKey[] = {{kCmdSolve, false},       {kCmdFindAllSolutions, false}, {kCmdBestDefence, true},
                  {kCmdBestDefenceThorough, true}, {kCmdMoveBack, true}, {kCmdCopyMovesFull, true},
                  {kCmdCommentLastMove, true}, {kCmdSaveMainVariant, true}, {kCmdSaveVariantAs, true}};
  for (const auto& item : afterKey)
    EXPECT_EQ(ItemEnabled(window.get(), item.command), item.enabled) << item.command;
  SetAsCurrentPosition(CurrentProblem()->StartPosition(), false, true);

  window->RunCommand(kCmdNextProblem);
  EXPECT_TRUE(ItemEnabled(window.get(), kCmdPreviousProblem));
  EXPECT_TRUE(ItemEnabled(window.get(), kCmdHistoryBack));
  EXPECT_FALSE(ItemEnabled(window.get(), kCmdHistoryForward));
  window->RunCommand(kCmdHistoryBack);
  EXPECT_TRUE(ItemEnabled(window.get(), kCmdHistoryForward));
}

TEST_F(MainWindowTest, ProblemTypeCommandsKeepTheNumberOfMoves) {
  const auto problem = CurrentProblem();
  ASSERT_NE(problem, nullptr);
  TChessboard* start = problem->StartPosition();
  ASSERT_EQ(problem->m_shPlies.load(), 3);  // mate in 2
  PlayKeyOfProblemOne();
  window->RunCommand(kCmdProblemTypeSelfmate);
  EXPECT_EQ(ViewState().shownBoard, start);  // the line was taken back first
  EXPECT_EQ(problem->m_nKind, PROBLEM_SELFMATE);
  EXPECT_EQ(problem->m_shPlies.load(), 5);   // s#2
  EXPECT_EQ(start->m_shPliesLeft, 5);
  EXPECT_EQ(start->m_shLinePlies, 5);
  EXPECT_TRUE(ItemChecked(window.get(), kCmdProblemTypeSelfmate));
  EXPECT_FALSE(ItemChecked(window.get(), kCmdProblemTypeDirectMate));
  window->RunCommand(kCmdProblemTypeSelfmate);  // already a selfmate: stays
  EXPECT_EQ(problem->m_shPlies.load(), 5);
  window->RunCommand(kCmdProblemTypeDirectMate);
  EXPECT_EQ(problem->m_nKind, PROBLEM_DIRECT_MATE);
  EXPECT_EQ(problem->m_shPlies.load(), 3);
  EXPECT_EQ(start->m_shPliesLeft, 3);
  EXPECT_TRUE(ItemChecked(window.get(), kCmdProblemTypeDirectMate));
  // Helpmate and Ctrl+P do nothing.
  window->RunCommand(kCmdProblemTypeHelpmate);
  window->RunCommand(kAccCtrlP);
  EXPECT_EQ(problem->m_nKind, PROBLEM_DIRECT_MATE);
  EXPECT_EQ(problem->m_shPlies.load(), 3);
}

TEST_F(MainWindowTest, UndoAndRedoCommandsApplyTheSavedEdits) {
  ClearSnapshotStacks();
  const auto problem = CurrentProblem();
  const std::string original = problem->m_sDescription;
  ASSERT_TRUE(PushUndoState(problem->StartPosition(), true));
  problem->m_sDescription = "edited";
  window->RefreshUIState();
  EXPECT_TRUE(ItemEnabled(window.get(), kCmdUndoChange));
  EXPECT_FALSE(ItemEnabled(window.get(), kCmdRedoChange));
  window->RunCommand(kCmdUndoChange);
  EXPECT_EQ(problem->m_sDescription, original);
  EXPECT_FALSE(ItemEnabled(window.get(), kCmdUndoChange));
  EXPECT_TRUE(ItemEnabled(window.get(), kCmdRedoChange));
  window->RunCommand(kCmdRedoChange);
  EXPECT_EQ(problem->m_sDescription, "edited");
  EXPECT_TRUE(ItemEnabled(window.get(), kCmdUndoChange));
  ClearSnapshotStacks();
  RevertProblemToSnapshot();
}

TEST_F(MainWindowTest, MoveBackAndRedoCommandsWalkTheLine) {
  TChessboard* start = CurrentProblem()->StartPosition();
  TChessboard* after = PlayKeyOfProblemOne();
  window->RunCommand(kCmdMoveBack);
  EXPECT_EQ(ViewState().shownBoard, start);
  EXPECT_TRUE(ItemEnabled(window.get(), kCmdRedoMove));
  EXPECT_FALSE(ItemEnabled(window.get(), kCmdMoveBack));
  window->RunCommand(kCmdRedoMove);
  ASSERT_NE(ViewState().shownBoard, start);
  EXPECT_EQ(GetFENString(ViewState().shownBoard, true), GetFENString(after, true));
  EXPECT_FALSE(ItemEnabled(window.get(), kCmdRedoMove));
  EXPECT_TRUE(ItemEnabled(window.get(), kCmdMoveBack));
  window->RunCommand(kCmdMoveBack);
}

TEST_F(MainWindowTest, ClipboardCommandsCopyAndPasteTheShownPosition) {
  RecordingPrompt prompt;
  prompt.answer = TPromptAnswer::Yes;
  SetUserPrompt(&prompt);
  QGuiApplication::clipboard()->clear();
  window->RunCommand(kCmdCopyFen);  // Ctrl+Shift+C
  EXPECT_NE(QGuiApplication::clipboard()->text().toStdString().find("2k3b1/5R2/8/8/B6R/8/4P2P/5K2"),
            std::string::npos);
  QGuiApplication::clipboard()->setText("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  window->RunCommand(kAccPaste);  // Ctrl+V
  SetUserPrompt(nullptr);
  ASSERT_NE(ViewState().shownBoard, nullptr);
  EXPECT_EQ(GetFENString(ViewState().shownBoard, true), "4k3/8/8/8/8/8/8/R3K3");
  EXPECT_TRUE(ItemEnabled(window.get(), kCmdSaveChanges));  // the problem differs from its saved state
  ClearSnapshotStacks();
  RevertProblemToSnapshot();
}

TEST_F(MainWindowTest, PositionSettingCommandSwitchesTheMode) {
  RecordingPrompt prompt;
  SetUserPrompt(&prompt);
  window->RunCommand(kCmdTogglePositionSetting);
  EXPECT_TRUE(ViewState().positionSettingMode);
  window->RunCommand(kCmdTogglePositionSetting);
  EXPECT_FALSE(ViewState().positionSettingMode);
  SetUserPrompt(nullptr);
  EXPECT_TRUE(prompt.texts.empty());  // problem 1 is a valid mate in 2
}

TEST_F(MainWindowTest, FileCommandsSaveAsAndOpenThroughTheWindow) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("main_window_files_" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "copy.cp").string();
  const size_t count = OpenCollection().Problems().size();
  RecordingPrompt prompt;
  prompt.answer = TPromptAnswer::Yes;
  SetUserPrompt(&prompt);
  SetFileDialogFunction([&path](bool, const std::string&) { return path; });
  window->RunCommand(kCmdSaveAs);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_TRUE(window->windowTitle().contains(QString::fromStdString(path))) << window->windowTitle().toStdString();
  window->RunCommand(kCmdNextProblem);
  EXPECT_EQ(ViewState().currentId, 2);
  window->RunCommand(kAccOpenFile);  // Ctrl+O
  SetFileDialogFunction(nullptr);
  SetUserPrompt(nullptr);
  EXPECT_EQ(OpenCollection().m_sFilePath, path);
  EXPECT_EQ(OpenCollection().Problems().size(), count);
  EXPECT_EQ(ViewState().currentId, 1);
  ExpectBoardPainted(window->Board(), false);
  std::filesystem::remove_all(folder);
}

TEST_F(MainWindowTest, ARunningSolveShowsInTheMenusAndRefusesTheRegisterRead) {
  RecordingPrompt prompt;
  SetUserPrompt(&prompt);
  MarkCurrentSolveRunning(true);
  window->RefreshUIState();
  EXPECT_FALSE(ItemEnabled(window.get(), kCmdSkipCurrentMove));  // manual engine control is off
  ProblemSettings().EnableManualEngineControl = true;
  window->RefreshUIState();
  ProblemSettings().EnableManualEngineControl = false;
  const struct {
    int command;
    bool enabled;
  } whileSolving[] = {{kCmdSolve, false},      {kCmdStopSolving, true},         {kCmdPause, true},
                      {kCmdResume, false},     {kCmdSkipCurrentMove, true},     {kCmdPauseOneThread, false},
                      {kCmdTogglePositionSetting, false}, {kCmdReadTempRegister, false}, {kCmdSaveTempRegister, false}};
  for (const auto& item : whileSolving)
    EXPECT_EQ(ItemEnabled(window.get(), item.command), item.enabled) << item.command;
  EXPECT_TRUE(window->LastUIState().showRemainingMovesCheck);
  window->RunCommand(kCmdReadTempRegister);
  MarkCurrentSolveRunning(false);
  window->RefreshUIState();
  EXPECT_TRUE(ItemEnabled(window.get(), kCmdSolve));
  EXPECT_FALSE(ItemEnabled(window.get(), kCmdStopSolving));
  SetUserPrompt(nullptr);
  ASSERT_EQ(prompt.texts.size(), 1u);
  EXPECT_EQ(prompt.texts[0], "Analysis is pending.");
}

TEST_F(MainWindowTest, ReadingARegisterFileReportsMissingAndDamagedFiles) {
  RecordingPrompt prompt;
  SetUserPrompt(&prompt);
  std::string reported;
  window->SetErrorReporter([&](const std::string&, const std::string& text) { reported = text; });
  const std::string missing = UniqueTempPath("main_window_no_such_register", ".tmpReg").string();
  std::filesystem::remove(missing);
  SetFileDialogFunction([&missing](bool, const std::string&) { return missing; });
  window->RunCommand(kCmdReadTempRegisterFrom);
  ASSERT_EQ(prompt.texts.size(), 1u);
  EXPECT_EQ(prompt.texts[0], "Error reading file " + missing);
  const std::string empty = UniqueTempPath("main_window_empty_register", ".tmpReg").string();
  { std::ofstream(empty, std::ios::binary); }
  SetFileDialogFunction([&empty](bool, const std::string&) { return empty; });
  window->RunCommand(kCmdReadTempRegisterFrom);
  SetFileDialogFunction(nullptr);
  SetUserPrompt(nullptr);
  EXPECT_EQ(reported, "Operation failed:\nError - data file is empty.");
  std::filesystem::remove(empty);
}

TEST_F(MainWindowTest, RotateCommandTurnsTheDrawnBoard) {
  window->RunCommand(kCmdRotateBoardView);
  EXPECT_TRUE(ViewState().boardViewRotated);
  ExpectBoardPainted(window->Board(), true);
  window->RunCommand(kCmdRotateBoardView);
  EXPECT_FALSE(ViewState().boardViewRotated);
  ExpectBoardPainted(window->Board(), false);
}

TEST_F(MainWindowTest, PositionIdGoesToTheClipboardAndAMessage) {
  RecordingPrompt prompt;
  SetUserPrompt(&prompt);
  window->RunCommand(kCmdDisplayPositionId);
  SetUserPrompt(nullptr);
  ASSERT_EQ(prompt.texts.size(), 1u);
  EXPECT_EQ(prompt.titles[0], "Information");
  const std::string& text = prompt.texts[0];
  EXPECT_EQ(text.rfind(" Id: ", 0), 0u) << text;
  EXPECT_NE(text.find("\n Id (as a unique file name): "), std::string::npos) << text;
  const std::string fenLine = "\n FEN code: 2k3b1/5R2/8/8/B6R/8/4P2P/5K2";
  EXPECT_EQ(text.compare(text.size() - fenLine.size(), fenLine.size(), fenLine), 0) << text;
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), text);
}

TEST_F(MainWindowTest, PriorityItemShowsThePriorityInForce) {
  std::string reported;
  window->SetErrorReporter([&](const std::string&, const std::string& text) { reported = text; });
  window->RunCommand(kCmdPriorityBelowNormal);  // lowering needs no privilege
  EXPECT_EQ(getpriority(PRIO_PROCESS, 0), 5);
  EXPECT_TRUE(ItemChecked(window.get(), kCmdPriorityBelowNormal));
  EXPECT_FALSE(ItemChecked(window.get(), kCmdPriorityNormal));
  EXPECT_TRUE(reported.empty());
  // Raising back may need privileges: either it worked or the failure was
  // reported; the menu shows what is in force.
  window->RunCommand(kCmdPriorityNormal);
  const int inForce = PriorityCommandOfNice(getpriority(PRIO_PROCESS, 0));
  EXPECT_TRUE(ItemChecked(window.get(), inForce));
  if (inForce == kCmdPriorityBelowNormal) {
    EXPECT_EQ(reported.rfind("Operation failed:\nThe priority could not be changed: ", 0), 0u) << reported;
  } else {
    EXPECT_EQ(inForce, kCmdPriorityNormal);
    EXPECT_TRUE(reported.empty());
  }
  for (int command = kCmdPriorityHigh; command <= kCmdPriorityLow; ++command)
    EXPECT_EQ(window->LastUIState().checked.at(command), command == inForce) << command;
}

uint64_t ThreadAffinityMask() {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(sched_getaffinity(0, sizeof(set), &set), 0);
  uint64_t mask = 0;
  for (int cpu = 0; cpu < 64; ++cpu)
    if (CPU_ISSET(cpu, &set)) mask |= uint64_t{1} << cpu;
  return mask;
}

void SetThreadAffinityMask(uint64_t mask) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu = 0; cpu < 64; ++cpu)
    if ((mask >> cpu) & 1u) CPU_SET(cpu, &set);
  ASSERT_EQ(sched_setaffinity(0, sizeof(set), &set), 0);
}

TEST_F(MainWindowTest, AffinityItemsToggleTheProcessorsInForce) {
  const uint64_t original = ThreadAffinityMask();
  ASSERT_NE(original, 0u);
  int first = 0;
  while (((original >> first) & 1u) == 0) ++first;
  for (int bit = 0; bit < 64 && bit < QThread::idealThreadCount(); ++bit)
    EXPECT_EQ(ItemChecked(window.get(), kCmdAffinityFirst + bit), ((original >> bit) & 1u) != 0) << bit;
  if ((original & (original - 1)) != 0) {
    // Two processors or more: the first one leaves the mask of every thread and comes back.
    window->RunCommand(kCmdAffinityFirst + first);
    EXPECT_EQ(ThreadAffinityMask(), original & ~(uint64_t{1} << first));
    EXPECT_FALSE(ItemChecked(window.get(), kCmdAffinityFirst + first));
    window->RunCommand(kCmdAffinityFirst + first);
    EXPECT_EQ(ThreadAffinityMask(), original);
    EXPECT_TRUE(ItemChecked(window.get(), kCmdAffinityFirst + first));

    // Changed outside the program: the user is told and nothing changes.
    RecordingPrompt prompt;
    SetUserPrompt(&prompt);
    const uint64_t outside = original & ~(uint64_t{1} << first);
    SetThreadAffinityMask(outside);
    window->RunCommand(kCmdAffinityFirst + first);
    SetUserPrompt(nullptr);
    ASSERT_EQ(prompt.texts.size(), 1u);
    EXPECT_EQ(prompt.texts[0], AffinityChangedOutsideMessage(LanguageId.load()));
    EXPECT_EQ(ThreadAffinityMask(), outside);
    EXPECT_FALSE(ItemChecked(window.get(), kCmdAffinityFirst + first));  // the refresh shows the mask in force
    SetThreadAffinityMask(original);
  } else {
    // One processor: the system refuses an empty mask and the item stays checked.
    window->RunCommand(kCmdAffinityFirst + first);
    EXPECT_EQ(ThreadAffinityMask(), original);
    EXPECT_TRUE(ItemChecked(window.get(), kCmdAffinityFirst + first));
  }
}

TEST_F(MainWindowTest, ACommandFromAnotherThreadRunsOnTheWindowThread) {
  std::thread worker([this] { window->RunCommand(kCmdNextProblem); });
  worker.join();
  EXPECT_EQ(ViewState().currentId, 1);  // not yet: queued
  EXPECT_TRUE(QTest::qWaitFor([] { return ViewState().currentId == 2; }, 2000));
}

TEST_F(MainWindowTest, EveryWiredCommandIsKnown) {
  for (int command : {kCmdNextProblem, kCmdUndoChange, kCmdRedoChange, kCmdProblemTypeDirectMate,
                      kCmdRotateBoardView, kCmdDisplayPositionId, kCmdPriorityLow, kCmdLanguageEnglish, kAccFirstProblem,
                      kCmdNoAction127, kAccCtrlP})
    EXPECT_TRUE(MainWindow::HasCommandHandler(command)) << command;
  // The commands whose services are still to come have none.
  for (int command : MainWindow::WaitingCommands()) EXPECT_FALSE(MainWindow::HasCommandHandler(command)) << command;
  EXPECT_FALSE(MainWindow::HasCommandHandler(kCmdPrecalculate));
}

TEST_F(MainWindowTest, FailureTextsFollowTheLanguage) {
  EXPECT_EQ(MainWindow::OperationFailedText("x"), "Operation failed:\nx");
  EXPECT_EQ(MainWindow::ErrorCaptionText(), "An error has occurred");
}

}  // namespace
