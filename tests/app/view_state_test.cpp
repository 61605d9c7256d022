#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/core/navigation.h"
#include "app/core/view_state.h"
#include "platform/solver_error.h"
#include "problems/collection.h"
#include "problems/problem.h"
#include "tests/app/temp_paths.h"

namespace {

std::string SamplePath() {
  return (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "sample_problems.cp").string();
}

TEST(ViewState, PaletteColumnsAndPieces) {
  const uint8_t kinds[7] = {KING, QUEEN, ROOK, BISHOP, KNIGHT, PAWN, PAWN};
  for (uint8_t column = 0; column < 7; ++column) EXPECT_EQ(ColumnToPiece(column), kinds[column]) << int(column);
  EXPECT_THROW(ColumnToPiece(7), SolverError);
  EXPECT_EQ(PieceToColumn(0), 255);
  EXPECT_EQ(PieceToColumn(WHITE_KING), 0);
  EXPECT_EQ(PieceToColumn(BLACK_QUEEN), 1);
  EXPECT_EQ(PieceToColumn(WHITE_ROOK), 2);
  EXPECT_EQ(PieceToColumn(BLACK_BISHOP), 3);
  EXPECT_EQ(PieceToColumn(WHITE_KNIGHT), 4);
  EXPECT_EQ(PieceToColumn(BLACK_PAWN), 5);
  try {
    PieceToColumn(WHITE | 3);
    FAIL() << "no error for an unknown code";
  } catch (const SolverError& error) {
    EXPECT_EQ(error.Message(), "Unknown figure code passed to PieceToColumn.");
  }
}

TEST(ViewState, RegisterCountTexts) {
  const struct {
    uint64_t n;
    const char* text;
  } cases[] = {{0, ""},          {1, "1"},           {949, "949"},         {950, "1.0k"},
               {973, "1.0k"},    {2047, "1k"},       {972799, "949k"},     {1024000, "1.0M"},
               {10485760, "10M"}, {996147199, "949M"}, {2147483648ULL, "2.0G"}};
  for (const auto& c : cases) EXPECT_EQ(FormatRegisterCount(c.n), c.text) << c.n;
}

TEST(ViewState, TablebaseAnswerNames) {
  const std::string fen = "8/8/8/8/8/8/8/K6k w - - 0 1";
  EXPECT_TRUE(TablebaseAnswerMatchesFen("8/8/8/8/8/8/8/K6k_w_-_-_0_7", fen));  // cut at the last "_"
  EXPECT_FALSE(TablebaseAnswerMatchesFen("8/8/8/8/8/8/8/K6k_b_-_-_0_7", fen));
  EXPECT_TRUE(TablebaseAnswerMatchesFen("8/8/8/8", fen));  // no "_": the whole name
  EXPECT_FALSE(TablebaseAnswerMatchesFen("8/8/8/7", fen));
  EXPECT_FALSE(TablebaseAnswerMatchesFen(fen + "_more_x", "8/8"));  // longer than the FEN
}

TEST(ViewState, MovesListWindow) {
  const struct {
    int made, redo;
    int rowHeight, shownRedo, firstPly, shownCount;
    bool ellipsis;
  } cases[] = {
      {0, 0, 25, 0, 0, 0, false},    {24, 0, 25, 0, 0, 24, false},   {25, 0, 16, 0, 0, 25, false},
      {50, 0, 16, 0, 8, 42, false},  {51, 0, 16, 0, 10, 41, false},
      {30, 30, 16, 22, 10, 42, true},  // moves 6 to 26: 20 made and 22 redo plies
      {10, 33, 16, 32, 0, 42, true},   // moves 1 to 21: 10 made and 32 redo plies
      {5, 10, 25, 10, 0, 15, false},
  };
  for (const auto& c : cases) {
    const TMovesListWindow w = ComputeMovesListWindow(c.made, c.redo);
    EXPECT_EQ(w.rowHeight, c.rowHeight) << c.made << "+" << c.redo;
    EXPECT_EQ(w.shownRedo, c.shownRedo) << c.made << "+" << c.redo;
    EXPECT_EQ(w.firstPly, c.firstPly) << c.made << "+" << c.redo;
    EXPECT_EQ(w.shownCount, c.shownCount) << c.made << "+" << c.redo;
    EXPECT_EQ(w.ellipsis, c.ellipsis) << c.made << "+" << c.redo;
    EXPECT_EQ(w.firstPly % 2, 0) << "a window starts with White's ply";
  }
}

TEST(ViewState, ViewingHistoryCutsAfterTheIndex) {
  TViewState& view = ViewState();
  view.history.clear();
  view.historyIndex = -1;
  EXPECT_EQ(AddToViewingHistory(1), 0);
  EXPECT_EQ(AddToViewingHistory(2), 1);
  EXPECT_EQ(AddToViewingHistory(3), 2);
  view.historyIndex = 0;
  EXPECT_EQ(AddToViewingHistory(7), 1);
  EXPECT_EQ(view.history, (std::vector<int32_t>{1, 7}));
  AddToViewingHistory(1);
  AddToViewingHistory(5);  // 1 7 1 5, index 3
  view.historyIndex = 2;
  RemoveFromViewingHistory(1);
  EXPECT_EQ(view.history, (std::vector<int32_t>{7, 5}));
  EXPECT_EQ(view.historyIndex, 0);
}

TEST(ViewState, RegistryOfSolvesMarksStops) {
  EXPECT_FALSE(IsAnySolveRunning());
  RegisterSolvingThread(true, 12);
  EXPECT_TRUE(IsAnySolveRunning());
  EXPECT_FALSE(IsSolveRunning(13, true));
  EXPECT_FALSE(IsStopPending(13));
  EXPECT_TRUE(IsSolveRunning(12, false));
  EXPECT_FALSE(IsStopPending(12));
  EXPECT_TRUE(IsSolveRunning(12, true));
  EXPECT_TRUE(IsStopPending(12));
  RegisterSolvingThread(false, 12);
  EXPECT_FALSE(IsAnySolveRunning());
  EXPECT_FALSE(IsStopPending(12));
}

TEST(ViewState, SnapshotFindsAndRevertsChanges) {
  OpenCollectionFile(SamplePath());
  const auto problem = CurrentProblem();
  ASSERT_NE(problem, nullptr);
  EXPECT_EQ(problem->m_nId, 1);
  EXPECT_EQ(ProblemTitle(*problem), "1. #2");
  EXPECT_FALSE(IsCurrentProblemChanged());
  const std::string description = problem->m_sDescription;

  problem->m_sDescription += " ";  // differs only in length
  EXPECT_TRUE(IsCurrentProblemChanged());
  EXPECT_FALSE(RevertProblemToSnapshot());
  EXPECT_EQ(problem->m_sDescription, description);
  EXPECT_FALSE(IsCurrentProblemChanged());

  problem->StartPosition()->m_aBoard[MakeSquare(0, 0)] = WHITE_QUEEN;
  EXPECT_TRUE(IsCurrentProblemChanged());
  RevertProblemToSnapshot();
  EXPECT_EQ(problem->StartPosition()->m_aBoard[MakeSquare(0, 0)], 0);

  problem->m_setTags.insert("tag");
  EXPECT_TRUE(IsCurrentProblemChanged());
  RevertProblemToSnapshot();
  EXPECT_FALSE(IsCurrentProblemChanged());

  problem->m_shPlies = 5;
  EXPECT_TRUE(IsCurrentProblemChanged());
  RevertProblemToSnapshot();
  EXPECT_EQ(problem->m_shPlies.load(), 3);
  EXPECT_EQ(problem->StartPosition()->m_shPliesLeft, 3);
}

TEST(ViewState, RevertingTheOnlyNewProblemEmptiesTheCollection) {
  const std::filesystem::path empty = UniqueTempPath("view_state_empty_collection", ".cp");
  {
    std::FILE* file = std::fopen(empty.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("UTF-8\n", file);
    std::fclose(file);
  }
  OpenCollectionFile(empty.string());
  EXPECT_EQ(CurrentProblem(), nullptr);
  EXPECT_EQ(GetHighestProblemId(), -1);
  ASSERT_TRUE(CreateNewProblem());
  EXPECT_EQ(OpenCollection().Size(), 1u);
  EXPECT_TRUE(IsCurrentProblemChanged());  // never saved
  EXPECT_TRUE(RevertProblemToSnapshot());
  EXPECT_TRUE(OpenCollection().Empty());
  EXPECT_EQ(CurrentProblem(), nullptr);
  EXPECT_TRUE(ViewState().history.empty());
  std::filesystem::remove(empty);
}

TEST(ViewState, EditingIsLockedOutsideTheSettingModeOnTheStartPosition) {
  OpenCollectionFile(SamplePath());
  TViewState& view = ViewState();
  EXPECT_TRUE(IsPositionEditingLocked());
  view.positionSettingMode = true;
  EXPECT_FALSE(IsPositionEditingLocked());
  TChessboard other = *view.shownBoard;
  view.shownBoard = &other;
  EXPECT_TRUE(IsPositionEditingLocked());
  view.shownBoard = CurrentProblem()->StartPosition();
  view.positionSettingMode = false;
}

}  // namespace
