#include <gtest/gtest.h>

#include "app/core/collection_compare.h"
#include "platform/solver_error.h"
#include "problems/cp_reader.h"

namespace {

// Problems 3, 5 and 7 share a placement; the fixture gives 5 Black to move.
const char kCollection[] =
    "UTF-8\n"
    "1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n}\n\n"
    "3 #3\n{\n\tDescription: First\n\tFEN: 4k3/8/8/8/8/8/8/R3K3\n}\n\n"
    "5 #3\n{\n\tDescription: Test\n\tFEN: 4k3/8/8/8/8/8/8/R3K3\n}\n\n"
    "7 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/R3K3\n}\n\n"
    "9 #4\n{\n\tFEN: 4k3/8/8/8/8/8/8/3QK3\n}\n";

class CollectionCompareTest : public ::testing::Test {
 protected:
  CollectionCompareTest() {
    LoadProblemText(kCollection, "compare.cp", m_Collection);
    // A ".cp" problem starts with White to move; Black to move is set here.
    TChessboard* start = m_Collection.Find(5)->StartPosition();
    start->m_shPliesLeft = start->m_shLinePlies = 4;
  }
  TProblemCollection m_Collection;
};

TEST_F(CollectionCompareTest, FindsTheFirstOtherProblemWithTheSameBoard) {
  ASSERT_EQ(m_Collection.Size(), 5u);
  ASSERT_TRUE(m_Collection.Find(3)->StartPosition()->IsWhiteToMove());
  ASSERT_FALSE(m_Collection.Find(5)->StartPosition()->IsWhiteToMove());
  // The side to move is not compared.
  EXPECT_EQ(FindSamePositionProblemText(m_Collection, 7), "3. #3 First");
  EXPECT_EQ(FindSamePositionProblemText(m_Collection, 3), "5. #3 Test");
  EXPECT_EQ(FindSamePositionProblemText(m_Collection, 5), "3. #3 First");
  EXPECT_EQ(FindSamePositionProblemText(m_Collection, 1), "");
  EXPECT_EQ(FindSamePositionProblemText(m_Collection, 9), "");
  EXPECT_THROW(FindSamePositionProblemText(m_Collection, 4), SolverError);
}

TEST_F(CollectionCompareTest, PlacementIndexKeepsTheHighestId) {
  const TPlacementIndex index = BuildPlacementIndex(m_Collection);
  EXPECT_EQ(index.size(), 3u);
  ASSERT_EQ(index.count("4k3/8/8/8/8/8/8/R3K3"), 1u);
  EXPECT_EQ(index.at("4k3/8/8/8/8/8/8/R3K3")->m_nId, 7);
  EXPECT_EQ(index.at("4k3/8/8/8/8/8/8/4K3")->m_nId, 1);
  EXPECT_EQ(index.at("4k3/8/8/8/8/8/8/3QK3")->m_nId, 9);
  EXPECT_FLOAT_EQ(index.max_load_factor(), 1.0f);
  EXPECT_TRUE(BuildPlacementIndex(TProblemCollection{}).empty());
}

TEST(AreNamedMapsEqual, OrderOfInsertionDoesNotMatterContentsDo) {
  TVariant first, second;
  ParseVariant(&first, "{A} e2-e4[good] e7-e5", false);
  ParseVariant(&second, "{B} d2-d4 d7-d5", false);
  TVariantMap a, b;
  a[first.name] = first;
  a[second.name] = second;
  b[second.name] = second;
  b[first.name] = first;
  EXPECT_TRUE(AreNamedMapsEqual(a, b));
  EXPECT_TRUE(AreNamedMapsEqual(TVariantMap{}, TVariantMap{}));

  TVariantMap more = b;
  TVariant third;
  ParseVariant(&third, "{C} c2-c4", false);
  more[third.name] = third;
  EXPECT_FALSE(AreNamedMapsEqual(a, more));
  EXPECT_FALSE(AreNamedMapsEqual(more, a));

  TVariantMap comment = b;
  comment["A"].moves[0].comment = "bad";
  EXPECT_FALSE(AreNamedMapsEqual(a, comment));
  TVariantMap move = b;
  move["B"].moves[1].move.To = 34;
  EXPECT_FALSE(AreNamedMapsEqual(a, move));
  TVariantMap renamed = b;
  renamed["A"].name = "a";  // the key stays, the variant's name differs
  EXPECT_FALSE(AreNamedMapsEqual(a, renamed));
}

}  // namespace
