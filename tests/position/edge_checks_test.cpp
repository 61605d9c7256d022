// Edge-keeping check recursion.
#include "engine/position/edge_checks.h"

#include <gtest/gtest.h>

#include "engine/position/search_context.h"
#include "tests/position/test_boards.h"

namespace {

TEST(KeepBlackKingOnEdge, WhiteToMoveWithKingOnEdge) {
  ContextBoard board = ContextBoardFromFen("k7/8/8/8/8/8/8/K7 w - -", 5);
  EXPECT_TRUE(CanWhiteKeepBlackKingOnEdge(board.get(), 2, false));
  // Kings two apart is also demanded with the flag.
  ContextBoard twoApart = ContextBoardFromFen("k7/8/2K5/8/8/8/8/8 w - -", 5);
  EXPECT_TRUE(CanWhiteKeepBlackKingOnEdge(twoApart.get(), 2, true));
}

TEST(KeepBlackKingOnEdge, BlackKingWithoutInnerStep) {
  ContextBoard board = ContextBoardFromFen("k7/2K5/8/8/8/8/8/8 b - -", 6);
  EXPECT_TRUE(CanWhiteKeepBlackKingOnEdge(board.get(), 2, false));
}

TEST(KeepBlackKingOnEdge, QuietAnswerIsNotEnough) {
  // ...Kb2 and White has neither a check nor a capture.
  ContextBoard quiet = ContextBoardFromFen("8/8/8/8/8/8/8/k6K b - -", 6);
  EXPECT_FALSE(CanWhiteKeepBlackKingOnEdge(quiet.get(), 2, false));
  // ...Kb2 Rb7+ and every reply returns to the edge (c1-c3 held by the rook c8).
  ContextBoard driven = ContextBoardFromFen("2R5/3R4/8/8/8/8/8/k6K b - -", 6);
  EXPECT_TRUE(CanWhiteKeepBlackKingOnEdge(driven.get(), 2, false));
}

TEST(KeepBlackKingOnEdge, LastLevelNeedsMatePromotionOrQueen) {
  // After Ra8+ the king may step to b2: at the last level no mate in one, no
  // promotion threat and no queen.
  ContextBoard rook = ContextBoardFromFen("R7/8/8/8/8/8/8/k6K b - -", 4);
  EXPECT_FALSE(DoAllRepliesKeepBlackKingOnEdge(rook.get(), 1, false));
  // With a queen and no mobile Black piece the reply counts as met.
  ContextBoard queen = ContextBoardFromFen("Q7/8/8/8/8/8/8/k6K b - -", 4);
  EXPECT_TRUE(DoAllRepliesKeepBlackKingOnEdge(queen.get(), 1, false));
  // A White pawn about to promote safely meets it too.
  ContextBoard pawn = ContextBoardFromFen("R7/6P1/8/8/8/8/8/k6K b - -", 4);
  EXPECT_TRUE(DoAllRepliesKeepBlackKingOnEdge(pawn.get(), 1, false));
}

TEST(KeepBlackKingOnEdge, MatedAndStalemated) {
  ContextBoard mated = ContextBoardFromFen("7k/6Q1/6K1/8/8/8/8/8 b - -", 4);
  EXPECT_TRUE(DoAllRepliesKeepBlackKingOnEdge(mated.get(), 2, false));
  ContextBoard stalemated = ContextBoardFromFen("7k/5Q2/6K1/8/8/8/8/8 b - -", 4);
  EXPECT_FALSE(DoAllRepliesKeepBlackKingOnEdge(stalemated.get(), 2, false));
}

TEST(KeepBlackKingOnEdge, CaptureMustKeepTheQueenSafe) {
  // The king on f5 is off the edge; White has no check, and its only capture
  // is Nxg5. With the Black knight on c2 the boxed-in queen on a1 can then be
  // taken, so the capture is no answer.
  ContextBoard exposed = ContextBoardFromFen("2r5/8/8/5kr1/8/7N/PPn5/QK6 w - -", 5);
  EXPECT_FALSE(CanWhiteKeepBlackKingOnEdge(exposed.get(), 1, false));
  ContextBoard safe = ContextBoardFromFen("2r5/8/8/5kr1/8/7N/PP6/QK6 w - -", 5);
  EXPECT_TRUE(CanWhiteKeepBlackKingOnEdge(safe.get(), 1, false));
}

}  // namespace
