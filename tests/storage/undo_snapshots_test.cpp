#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "storage/registers/undo_snapshots.h"

namespace {

TVariant Line(const char* name, Square from, Square to) {
  TVariant v;
  v.name = name;
  v.moves.push_back(TVariantMove{TChessMove{from, to, 0, 0}, "x", ""});
  return v;
}

class UndoSnapshotsTest : public ::testing::Test {
 protected:
  UndoSnapshotsTest() : m_Problem(1) {
    ClearSnapshotStacks();
    m_Problem.m_shPlies = 5;
    m_Problem.StartPosition()->m_aBoard[4] = WHITE_KING;
    m_Problem.StartPosition()->m_pProblem = &m_Problem;
    m_Problem.m_sDescription = "old";
    m_Problem.m_setTags = {"theme"};
    m_Problem.m_mapVariants["Main variant"] = Line("Main variant", 12, 28);
  }
  ~UndoSnapshotsTest() override {
    ClearSnapshotStacks();
  }
  TProblem m_Problem;
};

TEST_F(UndoSnapshotsTest, EmptyStacksAnswerFalse) {
  EXPECT_FALSE(CanUndoWhileSolving(&m_Problem));
  EXPECT_FALSE(CanRedoWhileSolving(&m_Problem));
}

TEST_F(UndoSnapshotsTest, TextChangeIsRecognised) {
  PushUndoState(m_Problem.StartPosition(), false, "new");
  {
    TSnapshotStacksHold hold;
    ASSERT_EQ(hold.Undo().size(), 1u);
    EXPECT_EQ(hold.Undo().back().m_nDepth, 5);
    EXPECT_EQ(hold.Undo().back().m_strText, "new");
  }
  EXPECT_TRUE(CanUndoWhileSolving(&m_Problem));
  EXPECT_FALSE(CanRedoWhileSolving(&m_Problem));
  // An undo moves the snapshot to the other stack.
  std::optional<TProblemSnapshot> top = PopUndoSnapshot();
  ASSERT_TRUE(top.has_value());
  PushRedoSnapshot(std::move(*top));
  EXPECT_EQ(UndoSnapshotCount(), 0u);
  EXPECT_EQ(RedoSnapshotCount(), 1u);
  EXPECT_FALSE(CanUndoWhileSolving(&m_Problem));
  EXPECT_TRUE(CanRedoWhileSolving(&m_Problem));
  EXPECT_FALSE(PopUndoSnapshot().has_value());
}

TEST_F(UndoSnapshotsTest, IdenticalSnapshotAnswersFalse) {
  PushUndoState(m_Problem.StartPosition(), false, "old");
  EXPECT_FALSE(CanUndoWhileSolving(&m_Problem));
}

TEST_F(UndoSnapshotsTest, TagChangeCountsVariantChangeDoesNot) {
  PushUndoState(m_Problem.StartPosition(), false, "old");
  m_Problem.m_setTags.insert("another");
  EXPECT_TRUE(CanUndoWhileSolving(&m_Problem));
  TVariantMap variants;
  variants["Main variant"] = Line("Main variant", 12, 20);
  PushUndoState(m_Problem.StartPosition(), false, std::nullopt, variants);
  m_Problem.m_setTags = {"theme"};
  EXPECT_EQ(TSnapshotStacksHold().Undo().back().m_strText, "old");
  EXPECT_FALSE(CanUndoWhileSolving(&m_Problem));  // variants differ
}

TEST_F(UndoSnapshotsTest, BoardAndMoveCountMustAgree) {
  PushUndoState(m_Problem.StartPosition(), false, "new");
  m_Problem.m_shPlies = 6;  // made odd it is still three moves
  EXPECT_TRUE(CanUndoWhileSolving(&m_Problem));
  m_Problem.m_shPlies = 7;
  EXPECT_FALSE(CanUndoWhileSolving(&m_Problem));
  m_Problem.m_shPlies = 5;
  m_Problem.StartPosition()->m_aBoard[5] = WHITE_ROOK;
  EXPECT_FALSE(CanUndoWhileSolving(&m_Problem));
}

TEST_F(UndoSnapshotsTest, PositionWithoutProblemPushesNothing) {
  TChessboard loose(false);
  PushUndoState(&loose, false, "x");
  EXPECT_EQ(UndoSnapshotCount(), 0u);
  EXPECT_FALSE(CanUndoWhileSolving(nullptr));
}

TEST(DoMapKeysDifferTest, ComparesKeysOnly) {
  const std::map<std::string, int> a{{"a", 1}, {"b", 2}};
  EXPECT_FALSE(DoMapKeysDiffer(a, std::map<std::string, int>{{"a", 5}, {"b", 6}}));
  EXPECT_TRUE(DoMapKeysDiffer(a, std::map<std::string, int>{{"a", 1}, {"c", 2}}));
  EXPECT_TRUE(DoMapKeysDiffer(a, std::map<std::string, int>{{"a", 1}}));
  EXPECT_FALSE(DoMapKeysDiffer(std::set<std::string>{"x"}, std::set<std::string>{"x"}));
}

}  // namespace
