#include <gtest/gtest.h>

#include "storage/registers/small_material_mates.h"
#include "tests/position/test_boards.h"
#include "tests/support/oracle.h"

namespace {

TEST(SmallMaterialMatesTest, AgreeWithOracle) {
  const char* kFens[] = {
      "k7/8/1K6/8/8/8/8/6Q1 w",   // Qh8 mates
      "k7/8/2K5/8/8/8/8/6Q1 w",   // mate in two
      "7k/8/5K2/8/8/8/8/6R1 w",  // mate in two with the rook
      "7k/8/8/8/8/8/8/K6N w",    // a lone knight never mates
      "k7/2Q5/8/1K6/8/8/8/8 w",  // Qb7 or Qc8 mate
      "2k5/8/2K5/8/8/8/8/3R4 w", // Rd8 mate
      "8/8/8/8/8/1k6/8/1K2Q3 w", // no mate within two
      "6k1/8/6K1/8/8/8/8/1B5N w",
  };
  for (const char* fen : kFens) {
    SCOPED_TRACE(fen);
    const oracle::Position reference = oracle::FromFen(fen);
    ContextBoard board = ContextBoardFromFen(fen, 5);
    EXPECT_EQ(MateInOneForSmallMaterial(board.get()), oracle::WhiteMatesIn(reference, 1));
    EXPECT_EQ(MateInTwoForSmallMaterial(board.get()), oracle::WhiteMatesIn(reference, 2));
  }
}

TEST(SmallMaterialMatesTest, BlackStalemateIsNoMate) {
  // Black to move would be stalemated; White's only men cannot mate.
  ContextBoard board = ContextBoardFromFen("k7/2K5/8/8/8/8/8/8 w", 5);
  EXPECT_FALSE(MateInOneForSmallMaterial(board.get()));
  EXPECT_FALSE(MateInTwoForSmallMaterial(board.get()));
  // Every White move stalemates or lets the king out: no mate in one.
  ContextBoard queen = ContextBoardFromFen("k7/8/1QK5/8/8/8/8/8 w", 5);
  EXPECT_EQ(MateInOneForSmallMaterial(queen.get()),
            oracle::WhiteMatesIn(oracle::FromFen("k7/8/1QK5/8/8/8/8/8 w"), 1));
}

TEST(SmallMaterialMatesTest, CastlingMateIsRecorded) {
  const char* fen = "4rkr1/4p1p1/8/8/8/8/8/4K2R w K -";
  ContextBoard board = ContextBoardFromFen(fen, 5);
  TChessMove& slot = board->m_pSearchContext->m_State.p.m_MatingMove;
  slot = TChessMove{0xFF, 0xFF, 0x7, 0};
  ASSERT_TRUE(MateInOneForSmallMaterial(board.get()));
  EXPECT_EQ(slot.From, 4);
  EXPECT_EQ(slot.To, 6);
  EXPECT_EQ(slot.Promotion, 0);
  const auto keys = oracle::MatingKeys(oracle::FromFen(fen), 1);
  EXPECT_NE(std::find(keys.begin(), keys.end(), oracle::Move{4, 6, 0}), keys.end());
}

TEST(SmallMaterialMatesTest, FewPliesLeftStayOnTheStack) {
  // One ply left: only the mate in one may be looked for without leaving the ply stack.
  ContextBoard board = ContextBoardFromFen("k7/8/2K5/8/8/8/8/6Q1 w", 1);
  EXPECT_FALSE(MateInTwoForSmallMaterial(board.get()));
  ContextBoard mate = ContextBoardFromFen("k7/8/1K6/8/8/8/8/6Q1 w", 1);
  EXPECT_TRUE(MateInTwoForSmallMaterial(mate.get()));
}

}  // namespace
