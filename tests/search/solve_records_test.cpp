#include "engine/search/solve_records.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/position/chessboard.h"
#include "problems/problem.h"
#include "storage/registers/temporary_register.h"

namespace {

class SolveRecordsTest : public ::testing::Test {
 protected:
  SolveRecordsTest() {
    m_pPosition = m_Problem.StartPosition();
    m_pPosition->m_pProblem = &m_Problem;
    SetBoard(0);
  }
  // Kings on e1/e8 and a White rook on a square chosen by `variant`.
  void SetBoard(int variant) {
    std::memset(m_pPosition->m_aBoard, 0, 64);
    m_pPosition->m_aBoard[4] = WHITE_KING;
    m_pPosition->m_aBoard[60] = BLACK_KING;
    m_pPosition->m_aBoard[8 + variant] = WHITE_ROOK;
  }
  void FromReached(bool on) { m_Problem.m_bSolvingFromCurrentPosition.store(on ? 1 : 0); }
  const THeuristicsSnapshot& Snapshot() const { return m_Problem.m_SolveRecords.m_HeuristicsSnapshot; }

  TProblem m_Problem{1u};
  TChessboard* m_pPosition = nullptr;
};

TEST_F(SolveRecordsTest, MovesMapPredicates) {
  const TChessMove e2e4{12, 28, 0, 0};
  EXPECT_FALSE(IsMoveInMovesMap(&m_Problem, e2e4));
  EXPECT_FALSE(FindMovesMapNullMove(&m_Problem));
  EXPECT_FALSE(IsMoveInMovesMap(nullptr, e2e4));

  m_Problem.m_mapSettingsMoves[12 | 28 << 8] = 1;
  m_Problem.m_mapSettingsMoves[52 | 60 << 8 | QUEEN << 16] = 1;
  EXPECT_TRUE(IsMoveInMovesMap(&m_Problem, e2e4));
  EXPECT_TRUE(IsMoveInMovesMap(&m_Problem, {52, 60, 0x80 | QUEEN, 3}));  // marks above the kind ignored
  EXPECT_FALSE(IsMoveInMovesMap(&m_Problem, {52, 60, ROOK, 0}));
  EXPECT_FALSE(FindMovesMapNullMove(&m_Problem));

  m_Problem.m_mapSettingsMoves.clear();
  m_Problem.m_mapSettingsMoves[9 | 9 << 8] = 1;  // only a null move
  EXPECT_TRUE(FindMovesMapNullMove(&m_Problem));
  EXPECT_FALSE(IsMoveInMovesMap(&m_Problem, e2e4));
}

TEST_F(SolveRecordsTest, SnapshotRanksNormalSolvesAboveReachedPositions) {
  EXPECT_FALSE(RestoreProblemHeuristicsSnapshot(&m_Problem, m_pPosition));

  m_pPosition->Heur = 0x11;
  UpdatePositionSnapshot(&m_Problem, m_pPosition);
  EXPECT_EQ(Snapshot().m_cPriority, 1);
  EXPECT_EQ(Snapshot().Heur, 0x11u);

  m_pPosition->Heur = 0x22;  // same board, same mode: kept
  UpdatePositionSnapshot(&m_Problem, m_pPosition);
  EXPECT_EQ(Snapshot().Heur, 0x11u);

  FromReached(true);  // a reached-position solve never replaces a normal one
  SetBoard(1);
  UpdatePositionSnapshot(&m_Problem, m_pPosition);
  EXPECT_EQ(Snapshot().m_cPriority, 1);
  EXPECT_EQ(Snapshot().Heur, 0x11u);

  FromReached(false);  // same mode, other board: replaced
  UpdatePositionSnapshot(&m_Problem, m_pPosition);
  EXPECT_EQ(Snapshot().Heur, 0x22u);
  EXPECT_EQ(Snapshot().m_aBoard[9], WHITE_ROOK);
  EXPECT_TRUE(RestoreProblemHeuristicsSnapshot(&m_Problem, m_pPosition));
}

TEST_F(SolveRecordsTest, ReachedPositionSnapshotGivesWayToNormalSolve) {
  FromReached(true);
  m_pPosition->Heur = 0x5;
  UpdatePositionSnapshot(&m_Problem, m_pPosition);
  EXPECT_EQ(Snapshot().m_cPriority, -1);

  FromReached(false);  // same board, higher mode
  m_pPosition->Heur = 0x6;
  UpdatePositionSnapshot(&m_Problem, m_pPosition);
  EXPECT_EQ(Snapshot().m_cPriority, 1);
  EXPECT_EQ(Snapshot().Heur, 0x6u);
}

TEST_F(SolveRecordsTest, RememberedMatesAreStoredEachWithItsDepth) {
  InsertPositionKey(&m_Problem, m_pPosition, 5);
  InsertPositionKey(&m_Problem, m_pPosition, 3);
  InsertPositionKey(&m_Problem, m_pPosition, 5);  // already there
  SetBoard(2);
  InsertPositionKey(&m_Problem, m_pPosition, 7);
  const auto& remembered = m_Problem.m_SolveRecords.m_setMatePositions;
  ASSERT_EQ(remembered.size(), 3u);
  // Unsigned board bytes first (c2 rook: a2 empty, so first), then plies.
  EXPECT_EQ(remembered.begin()->plies, 7);
  EXPECT_EQ(std::next(remembered.begin())->plies, 3);
  EXPECT_EQ(std::prev(remembered.end())->plies, 5);

  TAggregatedTemporaryChessboardRegister* reg = m_Problem.m_pRegister;
  ASSERT_NE(reg, nullptr);
  SetBoard(5);  // the start position itself is not a remembered mate
  StorePositionPerListedMove(&m_Problem, m_pPosition);
  EXPECT_EQ(m_pPosition->m_aBoard[13], WHITE_ROOK);  // the caller's position is left alone

  SetBoard(0);
  TChessboard probe = *m_pPosition;
  EXPECT_EQ(FindMateInfo(reg, 3, &probe, probe.Heur, probe.HeurParams), 1);
  SetBoard(2);
  probe = *m_pPosition;
  EXPECT_EQ(FindMateInfo(reg, 7, &probe, probe.Heur, probe.HeurParams), 1);
  EXPECT_NE(FindMateInfo(reg, 5, &probe, probe.Heur, probe.HeurParams), 1);  // stored at 7, not the others' depth
}

TEST_F(SolveRecordsTest, RegisterWithoutCapacityStoresNothing) {
  InsertPositionKey(&m_Problem, m_pPosition, 3);
  TAggregatedTemporaryChessboardRegister* reg = m_Problem.m_pRegister;
  ASSERT_NE(reg, nullptr);
  reg->m_nMaxItems.store(0);
  StorePositionPerListedMove(&m_Problem, m_pPosition);
  EXPECT_EQ(reg->GetItemCount(), 0u);
  EXPECT_NE(FindMateInfo(reg, 3, m_pPosition, m_pPosition->Heur, m_pPosition->HeurParams), 1);
}

}  // namespace
