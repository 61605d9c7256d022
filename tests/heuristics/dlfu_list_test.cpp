#include "engine/heuristics/dlfu_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/chessboard.h"
#include "tests/heuristics/heuristic_set_support.h"

namespace {

using heuristic_set_test::TPositionUnderTest;

// Black: king e8, knight g8, pawns a7 b7 c7 d7, bishop h7; White: king a1, rook h1.
constexpr const char* kFen = "4k1n1/pppp3b/8/8/8/8/8/K6R w - - 0 1";

constexpr Square kA7 = 48, kB7 = 49, kC7 = 50, kD7 = 51, kH7 = 55, kE8 = 60, kG8 = 62, kF6 = 45, kE6 = 44;

// A line below the root: Black's knight g8-f6, then a White king step.
struct TLine : TPositionUnderTest {
  TChessboard afterKnight, afterKing;
  TLine() : TPositionUnderTest(kFen, 4) {
    position->m_shPliesLeft = position->m_shLinePlies = 4;  // Black to move at the root
    afterKnight = Step(*position, kG8, kF6);
    afterKing = Step(afterKnight, 0, 1);
  }
  static TChessboard Step(TChessboard& parent, Square from, Square to) {
    TChessboard child = parent;
    child.m_pParent = &parent;
    child.m_aBoard[to] = child.m_aBoard[from];
    child.m_aBoard[from] = 0;
    child.m_LastMove = TChessMove{from, to, 0, 0};
    child.m_shPliesLeft = static_cast<uint16_t>(parent.m_shPliesLeft - 1);
    return child;
  }
};

std::vector<Square> PositionList(const TChessboard& b, int n) { return {b.m_aDLFUSquares, b.m_aDLFUSquares + n}; }

TEST(AddToDLFUList, AtTheRootTheOriginIsTheSquareAndTheBitIsSet) {
  TLine line;
  EXPECT_EQ(AddToDLFUList(line.position, kG8), 0);
  EXPECT_TRUE(line.position->Heur & SH_DONTLETFIGUREUNBLOCK);
  EXPECT_EQ(line.Params().m_sqDLFUOrigin[0], kG8);
  EXPECT_EQ(line.Params().m_nDLFU, 1);
  EXPECT_EQ(line.position->HeurParams, 0u);  // the caller recomputes
}

TEST(AddToDLFUList, BelowTheRootTheManIsTracedBack) {
  TLine line;
  EXPECT_EQ(AddToDLFUList(&line.afterKing, kF6), 0);
  EXPECT_EQ(line.Params().m_sqDLFU[0], kF6);
  EXPECT_EQ(line.Params().m_sqDLFUOrigin[0], kG8);
  EXPECT_EQ(line.Params().m_bDLFUSetAtRoot, 0);
  EXPECT_EQ(line.Params().m_nDLFUStartPlies, 2);
  EXPECT_EQ(line.afterKing.m_aDLFUSquares[0], kF6);
}

TEST(AddToDLFUList, DuplicateRefusedWhileOn) {
  TLine line;
  ASSERT_EQ(AddToDLFUList(line.position, kH7), 0);
  EXPECT_EQ(AddToDLFUList(line.position, kH7), kDLFURefused);
  EXPECT_EQ(line.Params().m_nDLFU, 1);
}

TEST(AddToDLFUList, NinthAddAndOffBoardSquareRefused) {
  TLine line;
  line.Params().m_bDLFUInclPawns = 1;
  for (Square s : {kA7, kB7, kC7, kD7, kH7, kE8, kG8, Square(40)})
    ASSERT_NE(AddToDLFUList(line.position, s), kDLFURefused);
  EXPECT_EQ(AddToDLFUList(line.position, 41), kDLFURefused);
  EXPECT_EQ(AddToDLFUList(line.position, 64), kDLFURefused);
  EXPECT_EQ(line.Params().m_nDLFU, 8);
}

TEST(AddToDLFUList, PawnBelowTheRootSwitchesDLFUOnWithPawns) {
  TLine line;
  EXPECT_EQ(AddToDLFUList(&line.afterKing, kA7), 0);
  EXPECT_EQ(line.Params().m_bDLFUInclPawns, 1);
  EXPECT_EQ(AddToDLFUList(&line.afterKing, kB7), 1);
}

TEST(AddToDLFUList, PawnRefusedWhenOnBelowTheRootWithoutPawns) {
  TLine line;
  ASSERT_EQ(AddToDLFUList(&line.afterKing, kH7), 0);
  EXPECT_EQ(AddToDLFUList(&line.afterKing, kA7), kDLFURefused);
  // A man that began the line as a black pawn is refused too.
  TChessboard promoted = TLine::Step(line.afterKing, kB7, kE6);
  promoted.m_aBoard[kE6] = BLACK_QUEEN;
  EXPECT_EQ(AddToDLFUList(&promoted, kE6), kDLFURefused);
  EXPECT_EQ(line.Params().m_nDLFU, 1);
}

TEST(RemoveFromDLFUList, FirstOfThreeShiftsAllThreeLists) {
  TLine line;
  for (Square s : {kH7, kE8, kG8}) AddToDLFUList(line.position, s);
  RemoveFromDLFUList(line.position, 0, nullptr);
  EXPECT_EQ(line.Params().m_nDLFU, 2);
  EXPECT_EQ(PositionList(*line.position, 2), (std::vector<Square>{kE8, kG8}));
  EXPECT_EQ(line.Params().m_sqDLFU[0], kE8);
  EXPECT_EQ(line.Params().m_sqDLFUOrigin[1], kG8);
}

TEST(RemoveFromDLFUList, LastEntryOnlyLowersTheCountAndIsNoLongerFound) {
  TLine line;
  for (Square s : {kH7, kE8}) AddToDLFUList(line.position, s);
  RemoveFromDLFUList(line.position, 1, nullptr);
  EXPECT_EQ(line.Params().m_nDLFU, 1);
  EXPECT_EQ(line.position->m_aDLFUSquares[1], kE8);  // stale slot kept
  EXPECT_EQ(FindInDLFUList(line.position, kE8), kDLFURefused);
  EXPECT_EQ(FindInDLFUList(line.position, kH7), 0);
}

TEST(RemoveFromDLFUList, CallerHeldCountLeavesTheContextCount) {
  TLine line;
  for (Square s : {kH7, kE8, kG8}) AddToDLFUList(line.position, s);
  uint8_t count = 3;
  RemoveFromDLFUList(line.position, 1, &count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(line.Params().m_nDLFU, 3);
  EXPECT_EQ(line.Params().m_sqDLFU[1], kG8);
}

TEST(RemoveFromDLFUList, IndexBeyondTheCountChangesNothing) {
  TLine line;
  uint8_t count = 0;
  RemoveFromDLFUList(line.position, 0, &count);
  EXPECT_EQ(count, 0);
  RemoveFromDLFUList(line.position, 5, nullptr);
  EXPECT_EQ(line.Params().m_nDLFU, 0);
}

TEST(SetDLFUSquares, RootListWithPawnFlagAndFinalPassUntouched) {
  TLine line;
  const Square squares[] = {kA7, kG8};
  SetDLFUSquares(line.position, 2, squares);
  EXPECT_TRUE(line.position->Heur & SH_DONTLETFIGUREUNBLOCK);
  EXPECT_EQ(line.Params().m_bDLFUSetAtRoot, 1);
  EXPECT_EQ(line.Params().m_bDLFUInclPawns, 1);
  EXPECT_EQ(PositionList(*line.position, 3), (std::vector<Square>{kA7, kG8, 0xFF}));
  EXPECT_NE(line.position->HeurParams, 0u);

  TLine final;
  final.position->m_cPass = 2;
  SetDLFUSquares(final.position, 2, squares);
  EXPECT_EQ(final.position->Heur, 0u);
  EXPECT_EQ(final.Params().m_nDLFU, 0);
}

}  // namespace
