#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/move_takeback.h"
#include "app/core/navigation.h"
#include "app/core/position_setting.h"
#include "app/core/problem_helpers.h"
#include "app/core/undo_redo.h"
#include "app/core/view_state.h"
#include "engine/search/user_prompt.h"
#include "problems/fen.h"
#include "problems/problem.h"
#include "storage/precalc/global_register_standin.h"
#include "storage/registers/undo_snapshots.h"
#include "tests/app/board_edit_support.h"
#include "tests/app/temp_paths.h"

namespace {

using board_edit_support::Move;
using board_edit_support::RecordingPrompt;
using board_edit_support::Sq;

// The window as undo sees it, built on the view state.
class ViewHost : public TUndoRedoHost {
 public:
  TProblem* CurrentProblem() override { return ::CurrentProblem().get(); }
  TChessboard* ShownBoard() override { return ViewState().shownBoard; }
  bool IsCurrentProblemSolving() override { return ::IsCurrentProblemSolving(); }
  void TakeBackMove(bool clearStatus, bool skipQuery) override { ::TakeBackMove(clearStatus, skipQuery); }
  bool ShowMainVariantOption() override { return false; }
  void PlayMainVariant() override {}
  void RefreshUIState() override {}
  void RedrawMainWindow() override {}
};

class PositionSettingTest : public ::testing::Test {
 protected:
  void Open(const std::string& header, const std::string& fen) {
    board_edit_support::OpenOneProblemFile(path_, header, fen);
    if (::testing::Test::HasFatalFailure()) return;
    ClearAllRedoLists();
    ClearProblemEditStacks();
    prompt.messages.clear();
  }
  void SetUp() override {
    SetUserPrompt(&prompt);
    InstallUndoRedoHost(&host);
  }
  void TearDown() override {
    InstallUndoRedoHost(nullptr);
    SetUserPrompt(nullptr);
    SetStandinMateSource(nullptr);
    ClearAllRedoLists();
    ClearProblemEditStacks();
    ViewState().positionSettingMode = false;
    std::filesystem::remove(path_);
  }
  static TChessboard* Start() { return CurrentProblem()->StartPosition(); }
  static std::string StartPlacement() { return GetFENString(Start(), true); }
  static bool AtStart() { return ViewState().shownBoard == Start(); }

  RecordingPrompt prompt;
  ViewHost host;
  std::filesystem::path path_ = UniqueTempPath("position_setting_test", ".cp");
};

TEST_F(PositionSettingTest, EditInTheModeThenLeaveItAndUndoRestores) {
  Open("1 #2", "4k3/8/8/8/8/8/8/R3K3");
  ASSERT_TRUE(PlayMoveOnShownBoard(Move(Sq('a', 1), Sq('a', 7))));
  TakeBackMove(true, false);
  ASSERT_FALSE(GetRedoList(CurrentProblem()->m_nId).empty());
  ASSERT_TRUE(PlayMoveOnShownBoard(Move(Sq('a', 1), Sq('a', 7))));

  EXPECT_FALSE(TogglePositionSettingMode());  // entering answers false
  EXPECT_TRUE(ViewState().positionSettingMode);
  EXPECT_TRUE(AtStart());
  EXPECT_TRUE(GetRedoList(CurrentProblem()->m_nId).empty());
  EXPECT_EQ(ViewState().statusText, "2+1");

  // A man placed and one removed, as the mouse edits do.
  ASSERT_TRUE(PushUndoState(Start(), true));
  Start()->m_aBoard[Sq('d', 4)] = BLACK_KNIGHT;
  ASSERT_TRUE(PushUndoState(Start(), true));
  Start()->m_aBoard[Sq('a', 1)] = 0;
  Start()->m_aBoard[Sq('h', 1)] = WHITE_ROOK;
  ShowPositionStatus(Start());
  EXPECT_EQ(ViewState().statusText, "2+2");

  EXPECT_TRUE(TogglePositionSettingMode());  // valid: leaving answers true
  EXPECT_FALSE(ViewState().positionSettingMode);
  EXPECT_EQ(ViewState().statusText, "");
  EXPECT_TRUE(prompt.messages.empty());
  EXPECT_EQ(StartPlacement(), "4k3/8/8/8/3n4/8/8/4K2R");

  UndoProblemEdit();
  EXPECT_EQ(StartPlacement(), "4k3/8/8/8/3n4/8/8/R3K3");
  UndoProblemEdit();
  EXPECT_EQ(StartPlacement(), "4k3/8/8/8/8/8/8/R3K3");
  RedoProblemEdit();
  EXPECT_EQ(StartPlacement(), "4k3/8/8/8/3n4/8/8/R3K3");
}

TEST_F(PositionSettingTest, LeavingWithAPawnOnTheFirstRankFailsAndTheModeIsOff) {
  Open("1 #2", "4k3/8/8/8/8/8/8/R3K3");
  TogglePositionSettingMode();
  Start()->m_aBoard[Sq('c', 1)] = WHITE_PAWN;
  EXPECT_FALSE(TogglePositionSettingMode());
  EXPECT_FALSE(ViewState().positionSettingMode);
  ASSERT_EQ(prompt.messages.size(), 1u);
  EXPECT_EQ(prompt.messages[0], "Error|Pawns cannot occupy 1st nor 8th line of the chessboard.");
}

TEST_F(PositionSettingTest, TheModeCannotChangeWhileTheProblemIsSolved) {
  Open("1 #2", "4k3/8/8/8/8/8/8/R3K3");
  MarkCurrentSolveRunning(true);
  EXPECT_TRUE(TogglePositionSettingMode());
  EXPECT_FALSE(ViewState().positionSettingMode);
  ShiftPosition(1);
  MarkCurrentSolveRunning(false);
  ASSERT_EQ(prompt.messages.size(), 2u);
  EXPECT_EQ(prompt.messages[0], "Information|The tool is unavailable when engine is analysing a position");
  EXPECT_EQ(prompt.messages[1], "Informacja|Analiza problemu w toku - modyfikacja pozycji nie jest możliwa.");
  EXPECT_EQ(StartPlacement(), "4k3/8/8/8/8/8/8/R3K3");
}

bool StoredMateInFour(const TChessboard*, int16_t* plies) {
  *plies = 7;
  return true;
}
bool StoredNoMate(const TChessboard*, int16_t* plies) {
  *plies = 0;
  return true;
}

TEST_F(PositionSettingTest, StatusLineCountsMenAndShowsTheStoredVerdict) {
  struct Case {
    const char* fen;
    TStandinMateSource source;
    const char* status;
    bool dataFound;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/R1BK4", StoredMateInFour, "3+1  DB: #4", true},
      {"4k3/7p/8/8/8/8/8/R1BK4", StoredNoMate, "3+2  DB: Brak mata w tej pozycji", true},
      {"4k3/8/8/8/8/8/8/R1B1K3", StoredMateInFour, "3+1", true},       // castling right: data not read
      {"4k3/8/8/8/8/8/8/R1BK4", nullptr, "3+1", false},                // no data
      {"R3k3/8/8/8/8/8/8/4K3", StoredMateInFour, "2+1", false},        // Black in check: no look-up
      {"4k3/pppp4/8/8/8/8/PPPP4/4K3", StoredMateInFour, "5+5", false},  // many men, no locked set-up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    SetStandinMateSource(c.source);
    Open("1 #5", c.fen);
    ShowPositionStatus(Start());
    EXPECT_EQ(ViewState().statusText, c.status);
    EXPECT_EQ((Start()->m_shHeurFlags & HF_GLOBAL_REGISTER) != 0, c.dataFound);
  }
}

TEST_F(PositionSettingTest, TransformationsOfTheStartPosition) {
  struct Case {
    void (*command)();
    const char* after;
  };
  const char* before = "8/4k3/8/3n4/8/2B5/4K3/8";
  const Case cases[] = {
      {OnShiftLeftCommand, "8/3k4/8/2n5/8/1B6/3K4/8"},  {OnShiftRightCommand, "8/5k2/8/4n3/8/3B4/5K2/8"},
      {OnShiftUpCommand, "4k3/8/3n4/8/2B5/4K3/8/8"},    {OnShiftDownCommand, "8/8/4k3/8/3n4/8/2B5/4K3"},
      {OnRotate90Command, "8/8/2B5/4n3/1K4k1/8/8/8"},   {OnSwapColoursCommand, "8/4k3/2b5/8/3N4/8/4K3/8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    Open("1 #3", before);
    c.command();
    EXPECT_EQ(StartPlacement(), c.after);
    EXPECT_TRUE(AtStart());
    UndoProblemEdit();
    EXPECT_EQ(StartPlacement(), before);
  }
  EXPECT_TRUE(prompt.messages.empty());
}

TEST_F(PositionSettingTest, ShiftWithALinePlayedAsksTakesBackAndUndoes) {
  Open("1 #3", "8/4k3/8/8/8/8/R7/4K3");
  ASSERT_TRUE(PlayMoveOnShownBoard(Move(Sq('a', 2), Sq('a', 7))));
  ASSERT_TRUE(PlayMoveOnShownBoard(Move(Sq('e', 7), Sq('e', 6))));

  prompt.answer = TPromptAnswer::Cancel;
  OnShiftLeftCommand();
  ASSERT_EQ(prompt.messages.size(), 1u);
  EXPECT_EQ(prompt.messages[0],
            "Question|Operacja będzie wykonana na pozycji startowej problemu. Czy chcesz kontynuować?");
  EXPECT_FALSE(AtStart());
  EXPECT_EQ(StartPlacement(), "8/4k3/8/8/8/8/R7/4K3");

  prompt.answer = TPromptAnswer::Ok;
  OnShiftLeftCommand();
  EXPECT_TRUE(AtStart());
  EXPECT_TRUE(GetRedoList(CurrentProblem()->m_nId).empty());
  EXPECT_EQ(StartPlacement(), "8/3k4/8/8/8/8/8/3K4");  // the rook leaves the board
  UndoProblemEdit();
  EXPECT_EQ(StartPlacement(), "8/4k3/8/8/8/8/R7/4K3");
}

TEST_F(PositionSettingTest, APlayedLineProblemAsksBeforeItsLastPositionBecomesTheStart) {
  for (TPromptAnswer answer : {TPromptAnswer::Cancel, TPromptAnswer::Ok}) {
    Open("1", "4k3/8/8/8/8/8/8/R3K3");
    ASSERT_EQ(CurrentProblem()->m_nKind, PROBLEM_PLAYED_LINE);
    ASSERT_TRUE(PlayMoveOnShownBoard(Move(Sq('a', 1), Sq('a', 7))));
    prompt.answer = answer;
    EXPECT_FALSE(TogglePositionSettingMode());
    EXPECT_TRUE(ViewState().positionSettingMode);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_NE(prompt.messages[0].find("Do you really want to start editting current position?"), std::string::npos);
    if (answer == TPromptAnswer::Ok) {
      EXPECT_TRUE(AtStart());
      EXPECT_EQ(StartPlacement(), "4k3/R7/8/8/8/8/8/4K3");
    } else {
      EXPECT_FALSE(AtStart());
      EXPECT_EQ(StartPlacement(), "4k3/8/8/8/8/8/8/R3K3");
    }
    ViewState().positionSettingMode = false;
  }
}

}  // namespace
