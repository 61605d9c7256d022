#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "app/core/problem_helpers.h"
#include "app/core/undo_redo.h"
#include "problems/collection.h"
#include "problems/cp_reader.h"

namespace {

constexpr Square kA1 = 0, kH1 = 7, kE8 = 60;

// The window as undo and redo see it: the shown line is a chain of positions
// over the start position; taking a move back shows the parent.
class FakeWindow : public TUndoRedoHost {
 public:
  TProblem* CurrentProblem() override { return problem; }
  TChessboard* ShownBoard() override { return shown; }
  bool IsCurrentProblemSolving() override { return solving; }
  void TakeBackMove(bool clearStatus, bool skipQuery) override {
    EXPECT_TRUE(clearStatus);
    takeBacks.push_back(skipQuery);
    if (shown != nullptr && shown->m_pParent != nullptr) shown = shown->m_pParent;
  }
  bool ShowMainVariantOption() override { return showMainVariant; }
  void PlayMainVariant() override { ++mainVariantPlays; }
  void RefreshUIState() override { ++refreshes; }
  void RedrawMainWindow() override { ++redraws; }

  TProblem* problem = nullptr;
  TChessboard* shown = nullptr;
  bool solving = false;
  bool showMainVariant = false;
  std::vector<bool> takeBacks;
  int mainVariantPlays = 0;
  int refreshes = 0;
  int redraws = 0;
};

class UndoRedoTest : public ::testing::Test {
 protected:
  UndoRedoTest() {
    LoadProblemText("UTF-8\n2 #2\n{\n\tDescription: old\n\tFEN: 4k3/8/8/8/8/8/8/R3K3\n}\n", "undo.cp", m_Collection);
    m_Problem = m_Collection.Find(2);
    m_Window.problem = m_Problem.get();
    m_Window.shown = Start();
    m_Problem->m_setTags = {"theme"};
    ParseVariant(&m_Problem->m_mapVariants["Main variant"], "{Main variant} a1-a7 e8-f8", false);
    ClearProblemEditStacks();
    ClearAllRedoLists();
    InstallUndoRedoHost(&m_Window);
  }
  ~UndoRedoTest() override {
    InstallUndoRedoHost(nullptr);
    ClearProblemEditStacks();
    ClearAllRedoLists();
  }
  TChessboard* Start() { return m_Problem->StartPosition(); }
  // Moves the rook from a1 to h1, pushing the state first as the edit commands do.
  void EditBoard() {
    ASSERT_TRUE(PushUndoState(Start(), true));
    Start()->m_aBoard[kH1] = Start()->m_aBoard[kA1];
    Start()->m_aBoard[kA1] = 0;
    Start()->RecountFigures(false);
  }
  void EditDescription(const char* text) {
    ASSERT_TRUE(PushUndoState(Start(), true));
    m_Problem->m_sDescription = text;
  }
  bool RookOn(Square s) { return Start()->m_aBoard[s] == WHITE_ROOK; }

  TProblemCollection m_Collection;
  std::shared_ptr<TProblem> m_Problem;
  FakeWindow m_Window;
};

TEST_F(UndoRedoTest, EditUndoRedoAndANewEditClearsRedo) {
  EditBoard();
  EditDescription("new");
  EXPECT_EQ(UndoSnapshotCount(), 2u);
  EXPECT_GE(m_Window.refreshes, 2);  // every push refreshes the menus

  UndoProblemEdit();
  EXPECT_EQ(m_Problem->m_sDescription, "old");
  EXPECT_TRUE(RookOn(kH1));
  UndoProblemEdit();
  EXPECT_TRUE(RookOn(kA1));
  EXPECT_FALSE(RookOn(kH1));
  EXPECT_EQ(UndoSnapshotCount(), 0u);
  EXPECT_EQ(RedoSnapshotCount(), 2u);
  EXPECT_EQ(m_Window.redraws, 2);

  RedoProblemEdit();
  EXPECT_TRUE(RookOn(kH1));
  EXPECT_EQ(m_Problem->m_sDescription, "old");
  EXPECT_EQ(Start()->m_nWhiteRooks, 1);
  EXPECT_EQ(UndoSnapshotCount(), 1u);
  EXPECT_EQ(RedoSnapshotCount(), 1u);

  EditDescription("other");  // a new edit empties the redo stack
  EXPECT_EQ(RedoSnapshotCount(), 0u);
  RedoProblemEdit();
  EXPECT_EQ(m_Problem->m_sDescription, "other");
  UndoProblemEdit();
  EXPECT_EQ(m_Problem->m_sDescription, "old");
  EXPECT_TRUE(RookOn(kH1));
}

TEST_F(UndoRedoTest, UndoWithAnEmptyStackChangesNothing) {
  EditDescription("new");
  UndoProblemEdit();
  ASSERT_EQ(RedoSnapshotCount(), 1u);
  const int redraws = m_Window.redraws;
  UndoProblemEdit();
  EXPECT_EQ(RedoSnapshotCount(), 1u);
  EXPECT_EQ(m_Problem->m_sDescription, "old");
  EXPECT_EQ(m_Window.redraws, redraws);
  EXPECT_FALSE(PushUndoState(nullptr, true));  // no position: nothing pushed
  EXPECT_EQ(RedoSnapshotCount(), 1u);
}

TEST_F(UndoRedoTest, StipulationVariantsAndTagsComeBack) {
  ASSERT_TRUE(PushUndoState(Start(), true));
  m_Problem->m_shPlies = 5;
  Start()->m_shPliesLeft = Start()->m_shLinePlies = 5;
  m_Problem->m_setTags = {"theme", "other"};
  m_Problem->m_mapVariants.clear();
  m_Window.showMainVariant = true;

  UndoProblemEdit();
  EXPECT_EQ(m_Problem->m_shPlies, 3);
  EXPECT_EQ(m_Problem->m_shSearchPlies, 3);
  EXPECT_EQ(Start()->m_shPliesLeft, 3);
  EXPECT_EQ(Start()->m_shLinePlies, 3);
  EXPECT_EQ(m_Problem->m_setTags, std::set<std::string>{"theme"});
  ASSERT_EQ(m_Problem->m_mapVariants.count("Main variant"), 1u);
  EXPECT_EQ(m_Problem->m_mapVariants["Main variant"].moves.size(), 2u);
  EXPECT_EQ(m_Window.mainVariantPlays, 1);

  RedoProblemEdit();
  EXPECT_EQ(m_Problem->m_shPlies, 5);
  EXPECT_EQ(m_Problem->m_setTags, (std::set<std::string>{"other", "theme"}));
  EXPECT_TRUE(m_Problem->m_mapVariants.empty());
  EXPECT_EQ(m_Window.mainVariantPlays, 2);

  // A description change alone does not replay the main variant.
  EditDescription("new");
  UndoProblemEdit();
  EXPECT_EQ(m_Window.mainVariantPlays, 2);
}

TEST_F(UndoRedoTest, DuringASolveOnlyDescriptionAndTagChangesApply) {
  EditBoard();
  m_Window.solving = true;
  EXPECT_FALSE(IsUndoAvailable(false, m_Problem.get()));
  EXPECT_TRUE(IsUndoAvailable(true, m_Problem.get()));
  UndoProblemEdit();
  EXPECT_TRUE(RookOn(kH1));
  EXPECT_EQ(UndoSnapshotCount(), 1u);
  EXPECT_EQ(RedoSnapshotCount(), 0u);

  EditDescription("new");
  EXPECT_TRUE(IsUndoAvailable(false, m_Problem.get()));
  AppendRedoEntry(2, {TChessMove{0, 8, 0, 0}, "Ra1-a2"});
  UndoProblemEdit();
  EXPECT_EQ(m_Problem->m_sDescription, "old");
  EXPECT_TRUE(RookOn(kH1));                 // the board stays
  EXPECT_EQ(GetRedoList(2).size(), 1u);     // and so does the list of taken-back moves
  EXPECT_TRUE(m_Window.takeBacks.empty());
  EXPECT_TRUE(IsRedoAvailable(false, m_Problem.get()));
  RedoProblemEdit();
  EXPECT_EQ(m_Problem->m_sDescription, "new");
}

TEST_F(UndoRedoTest, APlayedLineIsTakenBackFirst) {
  EditDescription("new");
  // Two plies played from the start position.
  TChessboard first(*Start(), false), second(*Start(), false);
  first.m_pParent = Start();
  first.m_shPliesLeft = 2;
  second.m_pParent = &first;
  second.m_shPliesLeft = 1;
  m_Window.shown = &second;
  AppendRedoEntry(2, {TChessMove{kE8, 61, 0, 0}, "Ke8-f8"});

  UndoProblemEdit();
  EXPECT_EQ(m_Window.shown, Start());
  EXPECT_EQ(m_Window.takeBacks, (std::vector<bool>{true, false}));  // the last step shows the start position
  EXPECT_TRUE(GetRedoList(2).empty());
  EXPECT_EQ(m_Problem->m_sDescription, "old");
}

TEST_F(UndoRedoTest, DropLastUndoStateRemovesTheTop) {
  EditDescription("one");
  EditDescription("two");
  DropLastUndoState();
  EXPECT_EQ(UndoSnapshotCount(), 1u);
  UndoProblemEdit();
  EXPECT_EQ(m_Problem->m_sDescription, "old");
  DropLastUndoState();  // empty: nothing
  EXPECT_EQ(UndoSnapshotCount(), 0u);
}

}  // namespace
