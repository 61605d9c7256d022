#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/move_takeback.h"
#include "app/core/navigation.h"
#include "app/core/problem_helpers.h"
#include "app/core/view_state.h"
#include "engine/search/user_prompt.h"
#include "problems/fen.h"
#include "problems/problem.h"
#include "tests/app/language_guard.h"
#include "tests/app/board_edit_support.h"
#include "tests/app/temp_paths.h"

namespace {

using board_edit_support::Move;
using board_edit_support::RecordingPrompt;
using board_edit_support::Sq;

// One problem opened as the window opens a collection file.
class TakeBackTest : public ::testing::Test {
 protected:
  void Open(const std::string& header, const std::string& fen) {
    board_edit_support::OpenOneProblemFile(path_, header, fen);
    if (::testing::Test::HasFatalFailure()) return;
    ClearAllRedoLists();
  }
  void SetUp() override { SetUserPrompt(&prompt); }
  void TearDown() override {
    SetUserPrompt(nullptr);
    ClearAllRedoLists();
    ViewState().positionSettingMode = false;
    std::filesystem::remove(path_);
  }
  static std::string ShownFen() { return GetFENString(ViewState().shownBoard, false); }
  static std::string ShownPlacement() { return GetFENString(ViewState().shownBoard, true); }
  static bool AtStart() { return ViewState().shownBoard == CurrentProblem()->StartPosition(); }
  static size_t RedoCount() { return GetRedoList(CurrentProblem()->m_nId).size(); }

  RecordingPrompt prompt;
  std::filesystem::path path_ = UniqueTempPath("move_takeback_test", ".cp");
};

TEST_F(TakeBackTest, TakeBackAndRedoALineShowTheSamePositions) {
  Open("1 #3", "4k3/8/8/8/8/8/8/R3K3");
  const std::vector<TChessMove> line = {Move(Sq('a', 1), Sq('a', 7)), Move(Sq('e', 8), Sq('f', 8)),
                                        Move(Sq('e', 1), Sq('e', 2))};
  const std::vector<std::string> placements = {"4k3/8/8/8/8/8/8/R3K3", "4k3/R7/8/8/8/8/8/4K3",
                                               "5k2/R7/8/8/8/8/8/4K3", "5k2/R7/8/8/8/8/4K3/8"};
  std::vector<std::string> fens = {ShownFen()};
  EXPECT_EQ(ShownPlacement(), placements[0]);
  for (size_t i = 0; i < line.size(); ++i) {
    ASSERT_TRUE(PlayMoveOnShownBoard(line[i])) << i;
    EXPECT_EQ(ShownPlacement(), placements[i + 1]) << i;
    fens.push_back(ShownFen());
  }
  EXPECT_NE(fens[1].find(" b "), std::string::npos) << fens[1];
  EXPECT_NE(fens[2].find(" w "), std::string::npos) << fens[2];

  for (int i = 3; i > 0; --i) {
    ViewState().statusText = "old";
    OnMoveBackCommand();
    EXPECT_EQ(ShownFen(), fens[i - 1]) << i;
    EXPECT_EQ(RedoCount(), static_cast<size_t>(4 - i));
    EXPECT_EQ(ViewState().statusText, "");
  }
  EXPECT_TRUE(AtStart());
  OnMoveBackCommand();  // nothing more to take back
  EXPECT_TRUE(AtStart());
  EXPECT_EQ(RedoCount(), 3u);

  OnRedoMoveCommand();
  EXPECT_EQ(ShownFen(), fens[1]);
  EXPECT_EQ(ViewState().statusText, "Ra1-a7");  // White's move is named
  OnRedoMoveCommand();
  EXPECT_EQ(ShownFen(), fens[2]);
  EXPECT_EQ(ViewState().statusText, "");  // Black's move leaves the status empty
  OnRedoMoveCommand();
  EXPECT_EQ(ShownFen(), fens[3]);
  EXPECT_EQ(RedoCount(), 0u);
  OnRedoMoveCommand();  // empty list: nothing
  EXPECT_EQ(ShownFen(), fens[3]);
  EXPECT_TRUE(prompt.messages.empty());

  TakeBackAllMoves(false, true);
  EXPECT_TRUE(AtStart());
  EXPECT_EQ(RedoCount(), 3u);
  TakeBackAllMoves(true, true);
  EXPECT_EQ(RedoCount(), 0u);
}

TEST_F(TakeBackTest, ANewMoveAfterTakeBackClearsRedoTheSameMoveKeepsTheRest) {
  Open("1 #3", "4k3/8/8/8/8/8/8/R3K3");
  ASSERT_TRUE(PlayMoveOnShownBoard(Move(Sq('a', 1), Sq('a', 7))));
  ASSERT_TRUE(PlayMoveOnShownBoard(Move(Sq('e', 8), Sq('f', 8))));
  TakeBackMove(true, false);
  TakeBackMove(true, false);
  ASSERT_EQ(RedoCount(), 2u);
  // The next move to redo played by hand: only that entry goes.
  ASSERT_TRUE(PlayMoveOnShownBoard(Move(Sq('a', 1), Sq('a', 7))));
  EXPECT_EQ(RedoCount(), 1u);
  TakeBackMove(true, false);
  // Another move: the whole list goes and redo does nothing.
  ASSERT_TRUE(PlayMoveOnShownBoard(Move(Sq('a', 1), Sq('a', 8))));
  EXPECT_EQ(RedoCount(), 0u);
  const std::string fen = ShownFen();
  RedoMove(false);
  EXPECT_EQ(ShownFen(), fen);
  // An illegal move is not played and changes nothing.
  EXPECT_FALSE(PlayMoveOnShownBoard(Move(Sq('e', 8), Sq('d', 8))));  // the king stays in the rook's check
  EXPECT_EQ(ShownFen(), fen);
}

TEST_F(TakeBackTest, TakingBackTheFirstMoveLeavesTheSettingMode) {
  Open("1 #2", "4k3/8/8/8/8/8/8/R3K3");
  ASSERT_TRUE(PlayMoveOnShownBoard(Move(Sq('a', 1), Sq('a', 7))));
  ViewState().positionSettingMode = true;
  TakeBackMove(true, false);
  EXPECT_TRUE(AtStart());
  EXPECT_FALSE(ViewState().positionSettingMode);
}

TEST_F(TakeBackTest, RedoOfAMoveMadeIllegalByAnEditIsRefusedAndKept) {
  Open("1 #2", "4k3/8/8/8/8/8/8/R3K3");
  ASSERT_TRUE(PlayMoveOnShownBoard(Move(Sq('a', 1), Sq('a', 7))));
  TakeBackMove(true, false);
  TChessboard* start = CurrentProblem()->StartPosition();
  start->m_aBoard[Sq('a', 4)] = WHITE_KNIGHT;  // blocks the rook's way
  start->RecountFigures(false);
  const std::string fen = ShownFen();
  RedoMove(false);
  ASSERT_EQ(prompt.messages.size(), 1u);
  EXPECT_EQ(prompt.messages[0], "Information|Illegal move");
  EXPECT_EQ(ShownFen(), fen);
  EXPECT_EQ(RedoCount(), 1u);
}

// The status line after a redone White move, from positions with known answers.
TEST_F(TakeBackTest, RedoneWhiteMovesAreCommented) {
  struct Case {
    const char* fen;
    TChessMove move;
    const char* status;
  };
  const Case cases[] = {
      {"k7/2K5/8/1Q6/8/8/8/8", Move(Sq('b', 5), Sq('b', 6)), "Stalemate"},
      // Back-rank mate with the king idle: a pure mate without every man.
      {"7k/6pp/8/8/8/8/8/K2R4", Move(Sq('d', 1), Sq('d', 8)), " model mate"},
      // The queen's mate covered twice by the king: no grade, no text.
      {"k7/2K5/8/1Q6/8/8/8/8", Move(Sq('b', 5), Sq('b', 7)), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    Open("1 #2", c.fen);
    ASSERT_TRUE(PlayMoveOnShownBoard(c.move));
    TakeBackMove(true, false);
    RedoMove(false);
    EXPECT_EQ(ViewState().statusText, c.status);
    EXPECT_FALSE(AtStart());
  }
}

TEST_F(TakeBackTest, TextsFollowTheInterfaceLanguage) {
  Open("1 #2", "k7/2K5/8/1Q6/8/8/8/8");
  ASSERT_TRUE(PlayMoveOnShownBoard(Move(Sq('b', 5), Sq('b', 6))));
  TakeBackMove(true, false);
  {
    LanguageGuard polish(0);
    RedoMove(false);
    EXPECT_EQ(ViewState().statusText, "Pat");
    EXPECT_EQ(IllegalMoveText(), "Nieprawidłowe posunięcie");
  }
  LanguageGuard ukrainian(2);
  EXPECT_EQ(IllegalMoveText(), "Незаконний хід");
}

}  // namespace
