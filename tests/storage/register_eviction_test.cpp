#include <gtest/gtest.h>

#include <thread>

#include "platform/clock.h"
#include "storage/registers/temporary_register.h"
#include "tests/storage/register_test_boards.h"

namespace {

using register_test::NumberedBoard;

class RegisterEvictionTest : public ::testing::Test {
 protected:
  RegisterEvictionTest() { m_Register.SetBucketCount(16384, true); }

  // Entries with ids [first, first + count) and the given depths, in the main store.
  void Fill(uint32_t first, uint32_t count, uint16_t mate, uint16_t noMate) {
    for (uint32_t id = first; id < first + count; ++id) {
      TChessboard board = NumberedBoard(id);
      if (mate != 0) m_Register.Insert(mate, &board, true);
      if (noMate != 0) m_Register.Insert(noMate, &board, false);
    }
  }
  void FillDoubtful(uint32_t first, uint32_t count, uint32_t heur) {
    for (uint32_t id = first; id < first + count; ++id) {
      const TChessboard board = NumberedBoard(id);
      InsertIntoSubRegister(&m_Register, 9, &board, heur, 0);
    }
  }
  // Lets the 16-ms rule pass.
  void WaitPastLastEviction() { m_Register.m_qwLastEmptyTick = static_cast<int64_t>(platform::TickCountMs()) - 100; }

  TAggregatedTemporaryChessboardRegister m_Register;
};

TEST_F(RegisterEvictionTest, TinyQuotaIsNeverExceeded) {
  m_Register.m_nMaxItems = 100;
  for (uint32_t id = 1; id <= 1000; ++id) {
    TChessboard board = NumberedBoard(id);
    WaitPastLastEviction();
    InsertRespectingCapacity(&m_Register, static_cast<uint16_t>(5 + 2 * (id % 20)), &board, true);
    ASSERT_LE(m_Register.GetItemCount(), 100u) << id;
  }
  EXPECT_GT(m_Register.GetItemCount(), 0u);
  EXPECT_EQ(m_Register.GetItemCount(), m_Register.m_Store.CountEntries());
}

TEST_F(RegisterEvictionTest, DoubtfulEntriesCountAgainstTheQuota) {
  m_Register.m_nMaxItems = 50;
  PostponeRemoveDoubtful(&m_Register, 7, 0);
  RemoveDoubtful(&m_Register, 7, 0);  // the key is known to the removals, its counter back at 0
  FillDoubtful(1, 50, 7);
  EXPECT_EQ(m_Register.GetItemCount(), 50u);
  TChessboard board = NumberedBoard(500);
  WaitPastLastEviction();
  InsertRespectingCapacity(&m_Register, 9, &board, true);
  EXPECT_EQ(m_Register.GetDoubtfulItemCount(), 0u);  // the doubtful contents went first
  EXPECT_EQ(FindMateInfo(&m_Register, 9, &board, 0, 0), REGISTER_MATE);
}

TEST_F(RegisterEvictionTest, TotalAboveCapacityStillEvicts) {
  Fill(1, 300, 5, 0);
  m_Register.m_nMaxItems = 100;  // lowered in the options dialog
  WaitPastLastEviction();
  EmptySomeDataWhenRegisterFull(&m_Register, true);
  EXPECT_LT(m_Register.GetItemCount(), 100u);
}

TEST_F(RegisterEvictionTest, QuarterFreeSkipsAWorkerStartEviction) {
  m_Register.m_nMaxItems = 400;
  Fill(1, 300, 5, 0);
  WaitPastLastEviction();
  EmptySomeDataWhenRegisterFull(&m_Register, true);
  EXPECT_EQ(m_Register.GetItemCount(), 300u);
  EmptySomeDataWhenRegisterFull(&m_Register, false);
  EXPECT_EQ(m_Register.GetItemCount(), 0u);
}

TEST_F(RegisterEvictionTest, SecondEvictionWithin16MsDoesNothing) {
  m_Register.m_nMaxItems = 100;
  Fill(1, 100, 5, 0);
  WaitPastLastEviction();
  EmptySomeDataWhenRegisterFull(&m_Register, false);
  EXPECT_EQ(m_Register.GetItemCount(), 0u);
  Fill(1, 100, 5, 0);
  EmptySomeDataWhenRegisterFull(&m_Register, false);
  EXPECT_EQ(m_Register.GetItemCount(), 100u);
}

TEST_F(RegisterEvictionTest, ShallowestDepthsGoFirst) {
  m_Register.m_nMaxItems = 1000;
  Fill(1, 60, 9, 8);    // both depths at most 9
  Fill(100, 40, 11, 0);
  Fill(200, 20, 0, 8);  // no mate within 8
  EXPECT_EQ(RemoveNMovers(&m_Register, 5) + RemoveNMovers(&m_Register, 4), 0u);
  EXPECT_EQ(RemoveNMovers(&m_Register, 7) + RemoveNMovers(&m_Register, 6), 0u);
  EXPECT_EQ(RemoveNMovers(&m_Register, 9) + RemoveNMovers(&m_Register, 8), 80u);
  EXPECT_EQ(m_Register.GetItemCount(), 40u);
}

TEST_F(RegisterEvictionTest, SubRegistersLoseEntriesTwoPliesEarlier) {
  const TChessboard board = NumberedBoard(1);
  InsertIntoSubRegister(&m_Register, 7, &board, 1, 0);
  EXPECT_EQ(RemoveNMovers(&m_Register, 8), 0u);  // MovesNoMate 7 > 8 - 2
  EXPECT_EQ(RemoveNMovers(&m_Register, 9), 1u);
  EXPECT_EQ(m_Register.GetDoubtfulItemCount(), 0u);
}

TEST_F(RegisterEvictionTest, FewShortResultsSwitchShortDepthsOff) {
  m_Register.m_nMaxItems = 301;
  Fill(1, 10, 3, 0);
  Fill(100, 290, 7, 0);
  const TChessboard doubtful = NumberedBoard(999);
  InsertIntoSubRegister(&m_Register, 9, &doubtful, 1, 0);
  WaitPastLastEviction();
  EmptySomeDataWhenRegisterFull(&m_Register, false);
  EXPECT_EQ(m_Register.m_bStoreShortDepths.load(), 0);
  EXPECT_EQ(m_Register.m_mapSubRegisters.begin()->second->m_bStoreShortDepths.load(), 0);
  TChessboard shortOne = NumberedBoard(5000);
  m_Register.Insert(3, &shortOne, true);
  EXPECT_EQ(FindMateInfo(&m_Register, 3, &shortOne, 0, 0), REGISTER_NO_ENTRY);
  ClearRegister(&m_Register, 1, true);
  m_Register.Insert(3, &shortOne, true);
  EXPECT_EQ(FindMateInfo(&m_Register, 3, &shortOne, 0, 0), REGISTER_MATE);
}

TEST_F(RegisterEvictionTest, PostponedRemovalsAreCountedDown) {
  FillDoubtful(1, 5, 4);
  PostponeRemoveDoubtful(&m_Register, 4, 0);
  PostponeRemoveDoubtful(&m_Register, 4, 0);
  EXPECT_EQ(RemoveDoubtful(&m_Register, 4, 0), 0u);
  EXPECT_EQ(RemoveDoubtful(&m_Register, 4, 0), 0u);
  EXPECT_EQ(m_Register.GetDoubtfulItemCount(), 5u);
  EXPECT_EQ(RemoveDoubtful(&m_Register, 4, 0), 5u);
  EXPECT_EQ(m_Register.GetDoubtfulItemCount(), 0u);
  EXPECT_EQ(m_Register.SubRegisterCount(), 1u);  // emptied, not destroyed
  FillDoubtful(1, 3, 4);
  EXPECT_EQ(m_Register.RemoveDoubtfulNotPostponed(), 3u);
}

TEST_F(RegisterEvictionTest, ClearModes) {
  Fill(1, 20, 5, 0);
  FillDoubtful(100, 10, 2);
  ClearRegister(&m_Register, -1, true);  // sub-registers only
  EXPECT_EQ(m_Register.GetItemCount(), 20u);
  EXPECT_EQ(m_Register.SubRegisterCount(), 0u);
  FillDoubtful(100, 10, 2);
  ClearRegister(&m_Register, 1, false);  // main store, array kept
  EXPECT_EQ(m_Register.GetItemCount(), 10u);
  EXPECT_TRUE(m_Register.m_Store.HasArray());
  ClearRegister(&m_Register, 0, false);
  EXPECT_EQ(m_Register.GetItemCount(), 0u);
  EXPECT_FALSE(m_Register.m_Store.HasArray());
  EXPECT_EQ(m_Register.SubRegisterCount(), 0u);
}

}  // namespace
