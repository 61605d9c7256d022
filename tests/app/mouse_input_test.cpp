#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "app/core/mouse_input.h"
#include "app/core/move_takeback.h"
#include "app/core/navigation.h"
#include "app/core/position_setting.h"
#include "app/core/problem_helpers.h"
#include "app/core/progress_receiver.h"
#include "app/core/view_state.h"
#include "app/gui/board_view.h"
#include "engine/position/notation.h"
#include "problems/fen.h"
#include "problems/problem.h"
#include "storage/registers/undo_snapshots.h"
#include "tests/app/board_edit_support.h"
#include "tests/app/language_guard.h"
#include "tests/app/temp_paths.h"

namespace {

using board_edit_support::Move;
using board_edit_support::RecordingPrompt;
using board_edit_support::Sq;

// ---- geometry ----

TEST(MouseGeometry, BoardSquaresOfClientPoints) {
  struct Case {
    int x, y;
    bool rotated;
    uint8_t square;
  };
  const std::vector<Case> cases = {
      {10, 420, false, Sq('a', 1)},  {10, 420, true, Sq('h', 8)},   {0, 430, false, Sq('a', 1)},
      {0, 381, false, Sq('a', 1)},   {0, 380, false, Sq('a', 2)},   {399, 31, false, Sq('h', 8)},
      {225, 230, false, Sq('e', 5)}, {225, 230, true, Sq('d', 4)},  {49, 80, false, Sq('a', 8)},
      {50, 81, false, Sq('b', 7)},   {400, 200, false, kNoSquare},  {10, 30, false, kNoSquare},
      {10, 431, false, kNoSquare},   {-1, 200, false, kNoSquare},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BoardSquareAt(c.x, c.y, c.rotated), c.square) << c.x << "," << c.y << " rotated " << c.rotated;
}

TEST(MouseGeometry, PromotionByQuarterOfTheTargetSquare) {
  // e8 covers x 200..249, y 31..80 on screen.
  EXPECT_EQ(PromotionKindAt(205, 35), QUEEN);
  EXPECT_EQ(PromotionKindAt(245, 35), ROOK);
  EXPECT_EQ(PromotionKindAt(205, 75), BISHOP);
  EXPECT_EQ(PromotionKindAt(245, 75), KNIGHT);
  // a1 from Black's side is the same screen square as h8: quarters are the screen's.
  EXPECT_EQ(PromotionKindAt(10, 390), QUEEN);
  EXPECT_EQ(PromotionKindAt(40, 425), KNIGHT);
}

TEST(MouseGeometry, PaletteButtonsAndCells) {
  EXPECT_EQ(PaletteFigureAt(431, 31), WHITE_KING);
  EXPECT_EQ(PaletteFigureAt(430 + 32 + 5, 57), WHITE_QUEEN);
  EXPECT_EQ(PaletteFigureAt(430 + 32 * 4 + 5, 58), BLACK_KNIGHT);
  EXPECT_EQ(PaletteFigureAt(430 + 32 * 5 + 5, 95), BLACK_PAWN);
  EXPECT_EQ(PaletteFigureAt(623, 40), WHITE_PAWN);
  EXPECT_EQ(PaletteFigureAt(429, 40), 0);
  EXPECT_EQ(PaletteFigureAt(500, 96), 0);

  EXPECT_TRUE(IsOnStartStopButton(51, 462));
  EXPECT_TRUE(IsOnStartStopButton(0, 501));
  EXPECT_FALSE(IsOnStartStopButton(52, 470));
  EXPECT_FALSE(IsOnStartStopButton(10, 461));
  EXPECT_TRUE(IsOnStopPart(17, 470));
  EXPECT_FALSE(IsOnStopPart(18, 470));

  EXPECT_EQ(TopBarEndAt(30, 30), -1);
  EXPECT_EQ(TopBarEndAt(31, 0), 0);
  EXPECT_EQ(TopBarEndAt(598, 0), 1);
  EXPECT_EQ(TopBarEndAt(598, 31), 0);

  EXPECT_TRUE(IsStartButtonCorner(14, 476));
  EXPECT_FALSE(IsStartButtonCorner(15, 476));
  EXPECT_FALSE(IsStartButtonCorner(14, 477));
  EXPECT_FALSE(IsStartButtonCorner(14, 461));

  EXPECT_EQ(ProgressCellIndexAt(440, 130, 25, 0), 0);
  EXPECT_EQ(ProgressCellIndexAt(520, 130, 25, 0), 1);
  EXPECT_EQ(ProgressCellIndexAt(599, 130 + 25 * 20 + 24, 25, 3), 47);
  EXPECT_EQ(ProgressCellIndexAt(450, 130 + 16 * 2, 16, 1), 6);
  EXPECT_EQ(ProgressCellIndexAt(600, 140, 25, 0), -1);
  EXPECT_EQ(ProgressCellIndexAt(439, 140, 25, 0), -1);
  EXPECT_EQ(ProgressCellIndexAt(450, 130 + 21 * 25, 25, 0), -1);
  EXPECT_EQ(ProgressCellPoint(2, 1, 1), 7);

  const uint32_t packed = PackClientPoint(623, 501);
  EXPECT_EQ(packed, (501u << 16) | 623u);
  EXPECT_EQ(PackedX(packed), 623);
  EXPECT_EQ(PackedY(packed), 501);
}

TEST(MouseGeometry, TargetsOfALayout) {
  TMouseLayout layout;
  layout.moveBack = TShellRect::InitRect(430, 95, 459, 123);
  layout.save = TShellRect::InitRect(590, 90, 623, 125);
  layout.stipulation = TShellRect::InitRect(100, 0, 119, 29);
  layout.handTool = TShellRect::InitRect(400, 430, 433, 468);
  layout.links.push_back({TShellRect::InitRect(300, 5, 350, 20), "https://example.org"});
  layout.description = TShellRect::InitRect(250, 0, 595, 29);
  layout.branchIcons.push_back({TShellRect::InitRect(460, 130, 470, 140), {"a"}});
  const std::vector<std::tuple<int, int, bool, TMouseTarget>> cases = {
      {430, 95, false, TMouseTarget::MoveBack},  {458, 123, false, TMouseTarget::MoveBack},
      {459, 100, false, TMouseTarget::None},     {622, 125, false, TMouseTarget::Save},
      {110, 0, false, TMouseTarget::Stipulation}, {310, 10, false, TMouseTarget::Link},
      {360, 10, false, TMouseTarget::Description}, {465, 135, false, TMouseTarget::BranchIcon},
      {500, 140, false, TMouseTarget::MovesCell}, {500, 140, true, TMouseTarget::None},
      {200, 200, false, TMouseTarget::Board},    {410, 440, false, TMouseTarget::HandTool},
      {440, 40, true, TMouseTarget::Palette},    {440, 40, false, TMouseTarget::None},
      {20, 480, false, TMouseTarget::StartStop}, {5, 5, false, TMouseTarget::PreviousProblem},
      {620, 5, false, TMouseTarget::NextProblem},
  };
  for (const auto& [x, y, setting, target] : cases)
    EXPECT_EQ(HitTestClientPoint(layout, x, y, setting, false), target) << x << "," << y;
}

TEST(MouseSteps, ThreadsPerLevelCeilingDependsOnTheLevels) {
  struct Case {
    uint8_t current, levels;
    bool up;
    uint8_t result;
  };
  const std::vector<Case> cases = {
      {30, 3, true, 31}, {31, 3, true, 31},  // 32 + 32^2 + 32^3 exceeds 32,767
      {31, 2, true, 32}, {32, 2, true, 32}, {31, 1, true, 32}, {32, 1, true, 32},
      {1, 1, false, 1},  {5, 1, false, 4},  {1, 0, true, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SteppedThreadsPerLevel(c.current, c.levels, c.up), c.result)
        << int(c.current) << " levels " << int(c.levels) << " up " << c.up;
}

TEST(MouseSteps, PeekedThreadCyclesThroughA) {
  EXPECT_EQ(SteppedPeekedThread(-1, 4, true), 0);
  EXPECT_EQ(SteppedPeekedThread(2, 4, true), 3);
  EXPECT_EQ(SteppedPeekedThread(3, 4, true), -1);
  EXPECT_EQ(SteppedPeekedThread(-1, 4, false), 3);
  EXPECT_EQ(SteppedPeekedThread(0, 4, false), -1);
  EXPECT_EQ(SteppedPeekedThread(2, 4, false), 1);
  EXPECT_EQ(SteppedPeekedThread(-1, 1, true), 0);
  EXPECT_EQ(SteppedPeekedThread(0, 1, true), -1);
}

TEST(MouseSteps, BranchVariantsRotate) {
  const std::vector<std::string> candidates = {"a", "b", "c"};
  std::set<std::string> shown = {"a"};
  EXPECT_EQ(PickNextVariantOfCell(candidates, shown), "b");
  EXPECT_EQ(PickNextVariantOfCell(candidates, shown), "c");
  EXPECT_EQ(PickNextVariantOfCell(candidates, shown), "a");
  EXPECT_EQ(shown, std::set<std::string>({"a"}));
  EXPECT_EQ(PickNextVariantOfCell(candidates, shown), "b");
}

// ---- clicks on the model ----

// Records what the handler asks of the window.
class RecordingHost : public TMouseInputHost {
 public:
  void Redraw() override { ++redraws; }
  void RefreshUIState() override {}
  void SetWholeVariantMode(int mode) override { calls.push_back("wvm" + std::to_string(mode)); }
  int WholeVariantMode() override { return wholeVariant; }
  bool IsShiftHeld() override { return shift; }
  bool IsControlHeld() override { return control; }
  bool AskHeuristics() override {
    calls.push_back("heuristics");
    return true;
  }
  void StartSolving(bool all) override { calls.push_back(all ? "start all" : "start"); }
  void StopSolving() override { calls.push_back("stop"); }
  void ResumeSolving() override { calls.push_back("resume"); }
  int SolveControlState() override { return controlState; }
  bool SaveChanges() override {
    calls.push_back("save");
    return saveResult;
  }
  void OpenLink(const std::string& url) override { calls.push_back("link " + url); }
  void ShowDescriptionEditor() override { calls.push_back("description"); }
  void PlayVariant(const std::string& name) override { calls.push_back("variant " + name); }
  void GoToProblem(int direction) override { calls.push_back(direction < 0 ? "previous" : "next"); }
  void ScheduleEngineReply() override { calls.push_back("reply"); }

  std::vector<std::string> calls;
  int redraws = 0;
  int wholeVariant = 0;
  int controlState = 0;
  bool shift = false, control = false, saveResult = true;
};

// A point inside a square, from its painted rectangle.
QPoint SquarePoint(uint8_t square, int dx = 0, int dy = 0) {
  const QRect rect = BoardView::SquareRect(square, ViewState().boardViewRotated);
  return QPoint(rect.center().x() + dx, rect.center().y() + 1 + dy);
}

class MouseClickTest : public ::testing::Test {
 protected:
  void Open(const std::string& header, const std::string& fen) {
    board_edit_support::OpenOneProblemFile(path_, header, fen);
    if (::testing::Test::HasFatalFailure()) return;
    ClearAllRedoLists();
    ClearSnapshotStacks();
  }
  void SetUp() override {
    SetUserPrompt(&prompt);
    ResetMouseInputState();
    SetMouseLayout(TMouseLayout());
  }
  void TearDown() override {
    SetUserPrompt(nullptr);
    ClearAllRedoLists();
    ClearSnapshotStacks();
    ResetMouseInputState();
    SetMouseLayout(TMouseLayout());
    ViewState().positionSettingMode = false;
    ViewState().boardViewRotated = false;
    ViewState().selectedFigure = 0;
    ViewState().statusText.clear();
    std::filesystem::remove(path_);
  }
  void Drag(uint8_t from, QPoint to) {
    const QPoint start = SquarePoint(from);
    OnBoardButtonDown(PackClientPoint(start.x(), start.y()), host);
    OnMainWindowClick(PackClientPoint(to.x(), to.y()), false, host);
  }
  void Click(int x, int y, bool middle = false) {
    OnBoardButtonDown(PackClientPoint(x, y), host);
    OnMainWindowClick(PackClientPoint(x, y), middle, host);
  }
  static std::string Placement() { return GetFENString(ViewState().shownBoard, true); }
  static bool AtStart() { return ViewState().shownBoard == CurrentProblem()->StartPosition(); }

  RecordingPrompt prompt;
  RecordingHost host;
  std::filesystem::path path_ = UniqueTempPath("mouse_input_test", ".cp");
};

TEST_F(MouseClickTest, DraggedMovesOfALineWithTheirStatusTexts) {
  LanguageGuard english(1);
  Open("1 #2", "k7/8/2K5/8/8/8/8/7R");
  Drag(Sq('c', 6), SquarePoint(Sq('b', 6)));
  EXPECT_EQ(Placement(), "k7/8/1K6/8/8/8/8/7R");
  EXPECT_EQ(ViewState().statusText, LastMoveToText(ViewState().shownBoard).second);
  EXPECT_EQ(MouseInputState().dragSquare, kNoSquare);
  // Black's reply leaves a mate in one.
  Drag(Sq('a', 8), SquarePoint(Sq('b', 8)));
  EXPECT_EQ(Placement(), "1k6/8/1K6/8/8/8/8/7R");
  EXPECT_EQ(ViewState().statusText, "#1 in current position");
  Drag(Sq('h', 1), SquarePoint(Sq('h', 8)));
  EXPECT_EQ(Placement(), "1k5R/8/1K6/8/8/8/8/8");
  EXPECT_EQ(ViewState().statusText, " ideal mate");  // every flight covered once, every man taking part
  EXPECT_TRUE(prompt.messages.empty());
}

TEST_F(MouseClickTest, IllegalDragsAndDropsChangeNothing) {
  Open("1 #2", "k7/8/2K5/8/8/8/8/7R");
  const std::string before = Placement();
  Drag(Sq('c', 6), SquarePoint(Sq('c', 4)));                // two squares: not a king's move
  Drag(Sq('c', 6), SquarePoint(Sq('b', 7)));                // next to the Black king
  Drag(Sq('a', 8), SquarePoint(Sq('a', 7)));                // Black's man with White to move
  Drag(Sq('h', 1), SquarePoint(Sq('h', 1)));                // dropped where it started
  Drag(Sq('h', 1), QPoint(405, 200));                       // dropped off the board
  EXPECT_EQ(Placement(), before);
  EXPECT_TRUE(AtStart());
  EXPECT_EQ(MouseInputState().dragSquare, kNoSquare);
  // Black's man never starts a drag.
  const QPoint a8 = SquarePoint(Sq('a', 8));
  OnBoardButtonDown(PackClientPoint(a8.x(), a8.y()), host);
  EXPECT_EQ(MouseInputState().dragSquare, kNoSquare);
}

TEST_F(MouseClickTest, PromotionFollowsTheQuarterOfTheTargetSquare) {
  const std::vector<std::pair<QPoint, std::string>> cases = {
      {QPoint(-12, -12), "k3Q3"}, {QPoint(12, -12), "k3R3"}, {QPoint(-12, 12), "k3B3"}, {QPoint(12, 12), "k3N3"}};
  for (const auto& [offset, rank8] : cases) {
    Open("1 #3", "k7/4P3/1K6/8/8/8/8/8");
    Drag(Sq('e', 7), SquarePoint(Sq('e', 8), offset.x(), offset.y()));
    EXPECT_EQ(Placement(), rank8 + "/8/1K6/8/8/8/8/8") << rank8;
  }
}

TEST_F(MouseClickTest, InvalidStartPositionRefusesTheFirstMove) {
  LanguageGuard english(1);
  Open("1 #2", "k7/8/2K5/8/8/8/8/R7");  // the rook checks the Black king
  Drag(Sq('c', 6), SquarePoint(Sq('b', 6)));
  EXPECT_TRUE(AtStart());
  EXPECT_EQ(ViewState().statusText.rfind("Invalid position", 0), 0u) << ViewState().statusText;
}

TEST_F(MouseClickTest, MovesListCellsTakeBackAndReplay) {
  Open("1 #3", "k7/8/2K5/8/8/8/8/7R");
  ASSERT_TRUE(PlayMoveOnShownBoard(Move(Sq('h', 1), Sq('h', 2))));
  ASSERT_TRUE(PlayMoveOnShownBoard(Move(Sq('a', 8), Sq('b', 8))));
  ASSERT_TRUE(PlayMoveOnShownBoard(Move(Sq('h', 2), Sq('h', 3))));
  const std::string third = Placement();
  TMouseLayout layout;
  layout.movesRowHeight = 25;
  SetMouseLayout(layout);
  Click(450, 135);  // cell 0: back to the position after the first move
  EXPECT_EQ(GetRedoList(CurrentProblem()->m_nId).size(), 2u);
  EXPECT_EQ(Placement(), "k7/8/2K5/8/8/8/7R/8");
  Click(530, 160);  // cell 3: after the last listed move, nothing
  EXPECT_EQ(Placement(), "k7/8/2K5/8/8/8/7R/8");
  Click(450, 160);  // cell 2: both moves again
  EXPECT_EQ(Placement(), third);
  EXPECT_TRUE(GetRedoList(CurrentProblem()->m_nId).empty());
}

TEST_F(MouseClickTest, SettingModePlacesMovesAndRemovesMen) {
  Open("1 #2", "k7/8/2K5/8/8/8/8/7R");
  TogglePositionSettingMode();
  ASSERT_TRUE(ViewState().positionSettingMode);
  ClearSnapshotStacks();
  // Palette: the White queen, then an empty square.
  Click(430 + 32 + 5, 40);
  EXPECT_EQ(ViewState().selectedFigure, WHITE_QUEEN);
  const QPoint d4 = SquarePoint(Sq('d', 4));
  Click(d4.x(), d4.y());
  EXPECT_EQ(Placement(), "k7/8/2K5/8/3Q4/8/8/7R");
  EXPECT_EQ(UndoSnapshotCount(), 1u);
  // A drag to another square moves the man.
  Drag(Sq('d', 4), SquarePoint(Sq('d', 5)));
  EXPECT_EQ(Placement(), "k7/8/2K5/3Q4/8/8/8/7R");
  EXPECT_EQ(UndoSnapshotCount(), 2u);
  // A drag off the board removes it, one undo step.
  Drag(Sq('d', 5), QPoint(500, 300));
  EXPECT_EQ(Placement(), "k7/8/2K5/8/8/8/8/7R");
  EXPECT_EQ(UndoSnapshotCount(), 3u);
  EXPECT_EQ(MouseInputState().dragSquare, kNoSquare);
  EXPECT_EQ(ViewState().statusText, "2+1");
}

TEST_F(MouseClickTest, StipulationButtonOnlyInSettingMode) {
  LanguageGuard english(1);
  Open("1 #2", "k7/8/2K5/8/8/8/8/7R");
  TMouseLayout layout;
  layout.stipulation = TShellRect::InitRect(100, 0, 119, 29);
  SetMouseLayout(layout);
  Click(110, 3);
  ASSERT_EQ(prompt.messages.size(), 1u);
  EXPECT_NE(prompt.messages[0].find("Tool to change stipulation"), std::string::npos);
  EXPECT_EQ(CurrentProblem()->m_shPlies.load(), 3);

  TogglePositionSettingMode();
  ClearSnapshotStacks();
  Click(110, 3);  // upper half: one move more
  EXPECT_EQ(CurrentProblem()->m_shPlies.load(), 5);
  EXPECT_EQ(CurrentProblem()->StartPosition()->m_shPliesLeft, 5);
  Click(110, 25);  // lower half: one less
  EXPECT_EQ(CurrentProblem()->m_shPlies.load(), 3);
  EXPECT_EQ(UndoSnapshotCount(), 2u);
  EXPECT_TRUE(OnChangeStipulationCommand(213, host));
  EXPECT_EQ(CurrentProblem()->m_shPlies.load(), 1);
  for (int i = 0; i < 31; ++i) OnChangeStipulationCommand(212, host);
  EXPECT_EQ(CurrentProblem()->m_shPlies.load(), 599);
  EXPECT_FALSE(OnChangeStipulationCommand(214, host));
}

TEST_F(MouseClickTest, StartStopButton) {
  Open("1 #2", "k7/8/2K5/8/8/8/8/7R");
  Click(30, 480, true);  // middle button: whole variant
  Click(30, 480);
  host.shift = true;
  host.control = true;
  Click(30, 480);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"wvm1", "start", "wvm0", "start", "heuristics", "wvm0", "start all"}));

  host.calls.clear();
  RegisterSolvingThread(true, CurrentProblem()->m_nId);
  host.controlState = 1;  // paused: the stop part stops, the rest resumes
  Click(10, 480);
  Click(40, 480);
  host.controlState = 0;
  Click(40, 480);
  RegisterSolvingThread(false, CurrentProblem()->m_nId);
  host.wholeVariant = 2;  // a paused whole variant: the rest starts a solve
  Click(40, 480);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"stop", "resume", "stop", "start"}));
}

TEST_F(MouseClickTest, ButtonsOfTheLayout) {
  LanguageGuard english(1);
  Open("1 #3", "k7/8/2K5/8/8/8/8/7R");
  TMouseLayout layout;
  layout.moveBack = TShellRect::InitRect(430, 95, 459, 123);
  layout.redoMove = TShellRect::InitRect(462, 95, 491, 123);
  layout.save = TShellRect::InitRect(590, 90, 623, 125);
  layout.threadCount = TShellRect::InitRect(562, 93, 590, 125);
  layout.links.push_back({TShellRect::InitRect(300, 5, 350, 20), "https://example.org"});
  layout.description = TShellRect::InitRect(250, 0, 595, 29);
  layout.branchIcons.push_back({TShellRect::InitRect(460, 400, 470, 410), {"v1", "v2"}});
  SetMouseLayout(layout);

  ASSERT_TRUE(PlayMoveOnShownBoard(Move(Sq('h', 1), Sq('h', 2))));
  Click(440, 100);  // move back
  EXPECT_TRUE(AtStart());
  Click(470, 100);  // redo
  EXPECT_EQ(Placement(), "k7/8/2K5/8/8/8/7R/8");

  CurrentProblem()->m_nThreadsPerLevel.store(4);
  CurrentProblem()->m_nMultithreadingLevels.store(1);
  Click(570, 95);  // not on the start position: nothing
  EXPECT_EQ(CurrentProblem()->m_nThreadsPerLevel.load(), 4);
  TakeBackAllMoves(true, true);
  Click(570, 95);
  EXPECT_EQ(CurrentProblem()->m_nThreadsPerLevel.load(), 5);
  Click(570, 124);
  Click(570, 124);
  EXPECT_EQ(CurrentProblem()->m_nThreadsPerLevel.load(), 3);

  Click(310, 10);
  Click(400, 10);
  Click(465, 405);
  Click(465, 405);
  Click(465, 405);
  Click(5, 5);
  Click(620, 5);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"link https://example.org", "description", "variant v1",
                                                   "variant v2", "variant v1", "previous", "next"}));
  EXPECT_EQ(ViewState().statusText, "v1");

  host.calls.clear();
  CurrentProblem()->m_sDescription = "changed";
  host.saveResult = false;
  Click(600, 100);
  EXPECT_EQ(host.calls, std::vector<std::string>{"save"});
  ASSERT_FALSE(prompt.messages.empty());
  EXPECT_EQ(prompt.messages.back(), "Error|Error saving to file");
}

TEST_F(MouseClickTest, DetailsViewCellsAndTabs) {
  LanguageGuard english(1);
  Open("1 #1", "k7/8/1K6/8/8/8/8/7R");
  TMouseLayout layout;
  layout.movesTab = TShellRect::InitRect(430, 37, 526, 77);
  layout.detailsTab = TShellRect::InitRect(527, 37, 622, 77);
  layout.detailCells.push_back({TShellRect::InitRect(440, 130, 536, 145), Move(Sq('h', 1), Sq('h', 8))});
  SetMouseLayout(layout);
  Click(440, 140);  // the moves view has no cells here
  EXPECT_TRUE(AtStart());
  Click(550, 50);
  ASSERT_TRUE(MouseInputState().detailsView);
  Click(450, 140);
  EXPECT_EQ(Placement(), "k6R/8/1K6/8/8/8/8/8");
  Click(450, 140);  // the line is over
  EXPECT_EQ(ViewState().statusText, "No more moves can be made because of stipulation #1");
  Click(450, 50);
  EXPECT_FALSE(MouseInputState().detailsView);
}

TEST_F(MouseClickTest, PeekSelectorStepsThroughTheThreads) {
  Open("1 #2", "k7/8/2K5/8/8/8/8/7R");
  CurrentProblem()->m_nThreadsPerLevel.store(2);
  CurrentProblem()->m_nMultithreadingLevels.store(2);  // four threads
  TMouseLayout layout;
  layout.peekSelector = TShellRect::InitRect(600, 470, 610, 481);
  SetMouseLayout(layout);
  SetPeekedThread(-1);
  std::vector<int> seen;
  for (int i = 0; i < 5; ++i) {
    Click(605, 471);
    seen.push_back(ProgressPanelState().peekedThread);
  }
  Click(605, 480);
  seen.push_back(ProgressPanelState().peekedThread);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, -1, 3}));
  SetPeekedThread(-1);
}

TEST_F(MouseClickTest, MoveWithoutStipulationAsksForTheEngineReply) {
  Open("1", "k7/8/2K5/8/8/8/8/7R");
  ASSERT_EQ(CurrentProblem()->m_nKind, PROBLEM_PLAYED_LINE);
  Drag(Sq('h', 1), SquarePoint(Sq('h', 2)));
  EXPECT_EQ(Placement(), "k7/8/2K5/8/8/8/7R/8");
  EXPECT_EQ(host.calls, std::vector<std::string>{"reply"});
}

// ---- the drawn board with real mouse events ----

class BoardViewMouseTest : public MouseClickTest {
 protected:
  void Press(QPoint point, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mousePress(&view, button, Qt::NoModifier, point);
  }
  void Release(QPoint point, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseRelease(&view, button, Qt::NoModifier, point);
  }
  // Whether a square as painted shows a man: pixels far from both square colours.
  bool PaintedMan(uint8_t square) {
    const QImage image = view.grab().toImage();
    const QRect rect = BoardView::SquareRect(square, ViewState().boardViewRotated).adjusted(6, 6, -6, -6);
    int far = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
      for (int x = rect.left(); x <= rect.right(); ++x) {
        const QColor c = image.pixelColor(x, y);
        auto distance = [&](const QColor& o) {
          return std::abs(c.red() - o.red()) + std::abs(c.green() - o.green()) + std::abs(c.blue() - o.blue());
        };
        if (distance(BoardView::kLightSquare) > 90 && distance(BoardView::kDarkSquare) > 90) ++far;
      }
    }
    return far > 40;
  }
  BoardView view;
};

TEST_F(BoardViewMouseTest, DragPlaysAMoveAndRepaints) {
  Open("1 #2", "k7/8/2K5/8/8/8/4P3/7R");
  view.grab();  // a first paint records the hit rectangles
  EXPECT_TRUE(PaintedMan(Sq('e', 2)));
  EXPECT_FALSE(PaintedMan(Sq('e', 4)));
  Press(SquarePoint(Sq('e', 2)));
  EXPECT_EQ(MouseInputState().dragSquare, Sq('e', 2));
  Release(SquarePoint(Sq('e', 4)));
  EXPECT_EQ(Placement(), "k7/8/2K5/8/4P3/8/8/7R");
  EXPECT_FALSE(PaintedMan(Sq('e', 2)));
  EXPECT_TRUE(PaintedMan(Sq('e', 4)));
  // The move back button painted beside the board takes it back.
  Press(QPoint(440, 105));
  Release(QPoint(440, 105));
  EXPECT_TRUE(AtStart());
  EXPECT_TRUE(PaintedMan(Sq('e', 2)));
  // The redo button appears for the taken-back move.
  Press(QPoint(470, 105));
  Release(QPoint(470, 105));
  EXPECT_EQ(Placement(), "k7/8/2K5/8/4P3/8/8/7R");
}

TEST_F(BoardViewMouseTest, TwoClicksPlayAMove) {
  Open("1 #2", "k7/8/2K5/8/8/8/4P3/7R");
  view.grab();
  QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, SquarePoint(Sq('e', 2)));
  EXPECT_TRUE(AtStart());
  EXPECT_EQ(MouseInputState().clickedSquare, Sq('e', 2));
  QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, SquarePoint(Sq('e', 4)));
  EXPECT_EQ(Placement(), "k7/8/2K5/8/4P3/8/8/7R");
  EXPECT_EQ(MouseInputState().clickedSquare, kNoSquare);
  EXPECT_TRUE(PaintedMan(Sq('e', 4)));
  // Black's man chosen, then a click beside the board drops the choice.
  QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, SquarePoint(Sq('a', 8)));
  EXPECT_EQ(MouseInputState().clickedSquare, Sq('a', 8));
  QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(415, 300));
  EXPECT_EQ(MouseInputState().clickedSquare, kNoSquare);
  QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, SquarePoint(Sq('b', 8)));
  EXPECT_EQ(Placement(), "k7/8/2K5/8/4P3/8/8/7R");
}

TEST_F(BoardViewMouseTest, RightPressRecordsTheStartButtonCorner) {
  Open("1 #2", "k7/8/2K5/8/8/8/8/7R");
  Press(QPoint(10, 470), Qt::RightButton);
  EXPECT_TRUE(MouseInputState().startButtonCorner);
  Press(QPoint(30, 470), Qt::RightButton);
  EXPECT_FALSE(MouseInputState().startButtonCorner);
}

TEST_F(BoardViewMouseTest, PeekSelectorOnlyWhileSolvedByManyThreads) {
  Open("1 #2", "k7/8/2K5/8/8/8/8/7R");
  CurrentProblem()->m_nThreadsPerLevel.store(3);
  CurrentProblem()->m_nMultithreadingLevels.store(1);
  SetPeekedThread(-1);
  const QPoint upper = BoardView::PeekSelectorRect().topLeft() + QPoint(5, 3);
  view.grab();
  Press(upper);
  Release(upper);
  EXPECT_EQ(ProgressPanelState().peekedThread, -1);  // idle: no selector
  RegisterSolvingThread(true, CurrentProblem()->m_nId);
  view.grab();
  Press(upper);
  Release(upper);
  EXPECT_EQ(ProgressPanelState().peekedThread, 0);
  const QPoint lower = BoardView::PeekSelectorRect().bottomLeft() + QPoint(5, -2);
  Press(lower);
  Release(lower);
  Press(lower);
  Release(lower);
  EXPECT_EQ(ProgressPanelState().peekedThread, 2);
  RegisterSolvingThread(false, CurrentProblem()->m_nId);
  SetPeekedThread(-1);
}

TEST_F(BoardViewMouseTest, IllegalMoveIsRefusedOnTheDrawnBoard) {
  Open("1 #2", "k7/8/2K5/8/8/8/4P3/7R");
  view.grab();
  Press(SquarePoint(Sq('e', 2)));
  Release(SquarePoint(Sq('e', 5)));
  EXPECT_TRUE(AtStart());
  EXPECT_TRUE(PaintedMan(Sq('e', 2)));
  EXPECT_FALSE(PaintedMan(Sq('e', 5)));
}

TEST_F(BoardViewMouseTest, RotatedViewAndPromotionToAKnight) {
  Open("1 #3", "k7/4P3/1K6/8/8/8/8/8");
  ViewState().boardViewRotated = true;
  view.grab();
  // Seen from Black's side e8 lies at the bottom; its lower right quarter on screen.
  Press(SquarePoint(Sq('e', 7)));
  Release(SquarePoint(Sq('e', 8), 12, 12));
  EXPECT_EQ(Placement(), "k3N3/8/1K6/8/8/8/8/8");
  EXPECT_TRUE(PaintedMan(Sq('e', 8)));
}

TEST_F(BoardViewMouseTest, HandPlacedManInSettingMode) {
  Open("1 #2", "k7/8/2K5/8/8/8/8/7R");
  view.grab();
  Press(QPoint(410, 445));  // the hand tool
  Release(QPoint(410, 445));
  ASSERT_TRUE(ViewState().positionSettingMode);
  Press(QPoint(430 + 32 * 4 + 10, 70));  // the Black knight of the palette
  Release(QPoint(430 + 32 * 4 + 10, 70));
  EXPECT_EQ(ViewState().selectedFigure, BLACK_KNIGHT);
  Press(SquarePoint(Sq('f', 3)));
  Release(SquarePoint(Sq('f', 3)));
  EXPECT_EQ(Placement(), "k7/8/2K5/8/8/5n2/8/7R");
  EXPECT_TRUE(PaintedMan(Sq('f', 3)));
  // A White rook dragged from the palette onto g5.
  Press(QPoint(430 + 32 * 2 + 10, 40));
  Release(SquarePoint(Sq('g', 5)));
  EXPECT_EQ(Placement(), "k7/8/2K5/6R1/8/5n2/8/7R");
  EXPECT_TRUE(PaintedMan(Sq('g', 5)));
}

}  // namespace
