// Saving a heuristic set with its board and restoring it into a position.
#include "engine/heuristics/heuristic_snapshots.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristic_set.h"
#include "tests/heuristics/predefined_test_support.h"

using heuristics_test::TStartPosition;

namespace {

const char* kFen = "4k3/3pnp2/8/8/8/8/1R6/4K3 w - - 0 1";
const Square d7 = MakeSquare(3, 6), e7 = MakeSquare(4, 6), f7 = MakeSquare(5, 6), b2 = MakeSquare(1, 1);

// A set with three DLFU entries and non-default values in every carried field.
void FillSet(TStartPosition& start) {
  THeuristicParams& p = start.Params();
  start.position->Heur = SH_DONTLETFIGUREUNBLOCK | SH_KEYWHITEFIGURE | SH_SINGLEQUEENMATE | SH_KEEPKINGONTHEEDGE;
  p.m_nDLFU = 3;
  const Square squares[3] = {e7, d7, f7};
  for (int i = 0; i < 3; ++i) p.m_sqDLFU[i] = p.m_sqDLFUOrigin[i] = start.position->m_aDLFUSquares[i] = squares[i];
  p.m_sqDLFU[5] = 17;  // stale beyond the count
  p.m_bEdgeStrict = 0, p.m_bEdgeAlmostStrict = 1, p.m_bAssertSurroundedStrict = 1, p.m_nCornerMax = -2;
  p.m_bDLFUInclPawns = 1, p.m_bDLFUSetAtRoot = 1, p.m_sqKeyWhiteFigure = b2;
  p.m_nRelaxDeferCheckMoves = 300, p.m_nRelaxDeferCheckMark = 5, p.m_nSaveQueenRookPlies = 9;
  p.m_bSaveQueenRookIsRook = 1, p.m_nRelaxOnCaptures = 2, p.m_bRelaxCapturesInclPawns = 1;
  p.m_bRelaxOnAdvancedPawn = 1, p.m_bRelaxExtEdgeOnly = 1, p.m_bSkipDeferCheckIfNoBalanceChange = 1;
  p.m_bAutoRelaxEdge = 1, p.m_bEdgeInclCorner = 1, p.m_nDontLoseInclPawns = 2, p.m_nDontLoseAllowance = 3;
  p.m_bKeepMovesLogOpen = 1, p.m_bPreSearchPatterns = 1, p.m_bRunPassWithoutHeuristics = 1;
  p.m_bCanApplyDLFUDynamically = 0, p.m_bPromotedMoveStrict = 1, p.FFMStage = 5, p.m_nFFMStageLimit = 3;
  p.m_nFFMStageBase = 4, p.m_nFFMMode = 6, p.m_nFFMOffset = 2, p.m_bFFMCustom = 1, p.m_bFFMPreliminary = 1;
  p.m_uSavedHeur = 0x204, p.m_nUnmarkedBlackPieces = 2, p.m_sqMainDiagonal = 9, p.m_sqKeyWhiteFigureSecond = 10;
  p.m_bSaveQueenRookParam = 0, p.m_nSingleQueenMateParam = 2;
  start.problem.m_nKeyLine = 4, start.problem.m_shKeyDiagonal = 0x0A01;
  start.problem.m_bSafeMode = true, start.problem.m_shLFQMDepth = 7;
  RecomputeHeurParams(start.position);
}

TEST(HeuristicSnapshots, EmptySnapshotRestoresNothing) {
  TStartPosition start(kFen);
  start.problem.m_shLFQMDepth = 5;
  const THeuristicsSnapshot empty;
  EXPECT_FALSE(RestoreHeuristicsSnapshot(empty, start.position));
  EXPECT_EQ(start.problem.m_shLFQMDepth, 5);
  EXPECT_EQ(start.position->Heur, 0u);
}

TEST(HeuristicSnapshots, SaveFillsTheRecord) {
  TStartPosition start(kFen);
  FillSet(start);
  THeuristicsSnapshot snapshot;
  SaveHeuristicsSnapshot(&snapshot, start.position, false);
  EXPECT_EQ(snapshot.m_cPriority, 1);
  EXPECT_EQ(std::memcmp(snapshot.m_aBoard, start.position->m_aBoard, 64), 0);
  EXPECT_EQ(snapshot.Heur, start.position->Heur);
  EXPECT_EQ(snapshot.HeurParams, start.position->HeurParams);
  EXPECT_EQ(snapshot.m_nDLFU, 3);
  for (int i = 3; i < 8; ++i) {
    EXPECT_EQ(snapshot.m_sqDLFU[i], NO_SQUARE);
    EXPECT_EQ(snapshot.m_sqDLFUOrigin[i], NO_SQUARE);
  }
  EXPECT_EQ(snapshot.m_nKeyLine, 4);
  EXPECT_EQ(snapshot.m_shKeyDiagonal, 0x0A01);
  EXPECT_EQ(snapshot.m_bSafeMode, 1);
  EXPECT_EQ(snapshot.m_shLFQMDepth, 7);
  SaveHeuristicsSnapshot(&snapshot, start.position, true);
  EXPECT_EQ(snapshot.m_cPriority, -1);
}

TEST(HeuristicSnapshots, RoundTripOnTheSameBoard) {
  TStartPosition start(kFen);
  FillSet(start);
  THeuristicsSnapshot saved;
  SaveHeuristicsSnapshot(&saved, start.position, false);

  TStartPosition other(kFen);  // fresh defaults, another problem
  other.Params().m_nSingleQueenMateParam = 3;  // not carried: HeurParams is not recomputed from it
  ASSERT_TRUE(RestoreHeuristicsSnapshot(saved, other.position));
  EXPECT_EQ(other.position->Heur, saved.Heur);
  EXPECT_EQ(other.position->HeurParams, saved.HeurParams);
  EXPECT_NE(ComputeHeurParams(other.position), saved.HeurParams);
  EXPECT_EQ(other.problem.m_nKeyLine, 4);
  EXPECT_EQ(other.problem.m_shKeyDiagonal, 0x0A01);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(other.position->m_aDLFUSquares[i], start.Params().m_sqDLFU[i]);
  for (int i = 3; i < 8; ++i) EXPECT_EQ(other.position->m_aDLFUSquares[i], NO_SQUARE);
  EXPECT_EQ(other.Params().m_bKeyWhiteFigureIsRook, 1);  // b2 holds a white rook

  THeuristicsSnapshot again;
  SaveHeuristicsSnapshot(&again, other.position, false);
  EXPECT_TRUE(again == saved);
  again.m_sqKeyWhiteFigureSecond = 11;
  EXPECT_FALSE(again == saved);
}

TEST(HeuristicSnapshots, OtherBoardStillWritesSafeModeAndDepth) {
  TStartPosition start(kFen);
  FillSet(start);
  THeuristicsSnapshot saved;
  SaveHeuristicsSnapshot(&saved, start.position, false);
  TStartPosition other("4k3/3pnp2/8/8/8/8/2R5/4K3 w - - 0 1");
  EXPECT_FALSE(RestoreHeuristicsSnapshot(saved, other.position));
  EXPECT_TRUE(other.problem.m_bSafeMode.load());
  EXPECT_EQ(other.problem.m_shLFQMDepth, 7);
  EXPECT_EQ(other.position->Heur, 0u);
  EXPECT_EQ(other.problem.m_nKeyLine, -1);
}

TEST(HeuristicSnapshots, KeyFigureFlagFollowsTheBoard) {
  TStartPosition start(kFen);
  FillSet(start);
  start.Params().m_sqKeyWhiteFigure = MakeSquare(4, 0);  // the white king
  THeuristicsSnapshot saved;
  SaveHeuristicsSnapshot(&saved, start.position, false);
  start.Params().m_bKeyWhiteFigureIsRook = 1;
  ASSERT_TRUE(RestoreHeuristicsSnapshot(saved, start.position));
  EXPECT_EQ(start.Params().m_bKeyWhiteFigureIsRook, 0);
}

}  // namespace
