#include "problems/move_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

TChessMove Move(Square from, Square to, uint8_t promotion = 0) { return TChessMove{from, to, promotion, 0}; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class MoveTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_sPath = (std::filesystem::temp_directory_path() /
               ("move_tree_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".log"))
                  .string();
    std::remove(m_sPath.c_str());
  }
  void TearDown() override { std::remove(m_sPath.c_str()); }
  std::string m_sPath;
};

TEST_F(MoveTreeTest, AppendsIndentedDumpAfterDashedLine) {
  TMoveTreeNode root;
  TMoveTreeNode* e4 = root.AddChild(Move(12, 28));
  e4->AddChild(Move(52, 36))->AddRegisterLeaf();
  root.AddChild(Move(52, 60, QUEEN));  // a promotion shows only its squares
  ASSERT_TRUE(root.AppendToFile(m_sPath));
  const std::string dashes(58, '-');
  const std::string dump = "e2-e4\n\te7-e5\n\t\tFrom temporary register\ne7-e8\n";
  EXPECT_EQ(ReadFile(m_sPath), dashes + "\n" + dump);
  ASSERT_TRUE(root.AppendToFile(m_sPath));
  EXPECT_EQ(ReadFile(m_sPath), dashes + "\n" + dump + dashes + "\n" + dump);
}

TEST_F(MoveTreeTest, RootWithoutChildrenCreatesNoFile) {
  TMoveTreeNode root;
  EXPECT_FALSE(root.AppendToFile(m_sPath));
  EXPECT_FALSE(std::filesystem::exists(m_sPath));
  root.AddRegisterLeaf();
  root.DeleteChildren();
  EXPECT_FALSE(root.AppendToFile(m_sPath));
  EXPECT_FALSE(std::filesystem::exists(m_sPath));
  root.AddChild(Move(12, 28));
  EXPECT_FALSE(root.AppendToFile("/nonexistent-dir/tree.log"));
}

TEST(MoveTree, InnerRootsAndRegisterLeavesShapeTheDump) {
  TMoveTreeNode root;
  TMoveTreeNode* inner = root.AddChild(Move(0, 0));  // a null move writes nothing itself
  inner->AddChild(Move(6, 21));
  TMoveTreeNode* leaf = root.AddChild(Move(kRegisterLeafSquare, kRegisterLeafSquare));
  leaf->AddChild(Move(1, 18));  // never visited under a register leaf
  EXPECT_EQ(root.DumpText(1), "\tg1-f3\n\tFrom temporary register\n");
  EXPECT_EQ(TMoveTreeNode(Move(200, 8)).DumpText(0), "\?\?-a2\n");
}

TEST(MoveTree, ResetAndDeepTreesFreeEverything) {
  TMoveTreeNode root;
  TMoveTreeNode* node = &root;
  for (int i = 0; i < 200000; ++i) node = node->AddChild(Move(12, 28));
  root.m_Move = Move(12, 28);
  root.Reset();  // a long line of moves is freed without deep recursion
  EXPECT_TRUE(root.m_vChildren.empty());
  EXPECT_TRUE(root.IsRoot());
}

}  // namespace
