#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <sstream>
#include <string>
#include <vector>

#include "platform/solver_error.h"
#include "storage/registers/register_entry.h"
#include "tests/storage/register_test_boards.h"

namespace {

using register_test::NumberedBoard;

TChessboardRegisterItem ItemOf(uint32_t id) {
  TChessboard board = NumberedBoard(id);
  return TChessboardRegisterItem::FromPosition(&board);
}

TEST(PositionHash, WeightsSquaresBySquaredIndex) {
  uint8_t board[64] = {};
  EXPECT_EQ(GetPositionHash(board), 0u);
  board[0] = 0x41;
  EXPECT_EQ(GetPositionHash(board), 65u);
  board[0] = 0;
  board[63] = 0x41;
  EXPECT_EQ(GetPositionHash(board), 266240u);
  std::fill(board, board + 64, 0xFF);  // the largest sum stays within 32 bits
  EXPECT_EQ(GetPositionHash(board), 255u * 89440u);
}

TEST(RegisterEntry, LayoutAndBoardOrder) {
  TChessboardRegisterEntry entry{ItemOf(1), 0, 0};
  entry.SetDepthWord(MateDepthWord(5) | NoMateDepthWord(3));
  EXPECT_EQ(entry.MovesMate, 5);
  EXPECT_EQ(entry.MovesNoMate, 3);
  EXPECT_EQ(entry.DepthWord(), 0x00030005u);

  // Words compare as signed values: a top bit in the first differing word sorts first.
  TChessboardRegisterItem low{}, high{};
  high.m_aBoard[0] = 1;
  low.m_aBoard[7] = 0x80;
  EXPECT_TRUE(low < high);
  EXPECT_FALSE(high < low);
  TChessboardRegisterItem a{}, b{};  // a later word decides only when the earlier ones are equal
  a.m_aBoard[8] = 2;
  b.m_aBoard[8] = 1;
  b.m_aBoard[7] = 0x10;
  EXPECT_TRUE(a < b);
  a.m_aBoard[7] = 0x10;
  EXPECT_TRUE(b < a);
  EXPECT_FALSE(a == b);
}

TEST(TaggedBucketWord, AddressesBeyondFortySevenBitsAreRefused) {
  struct Case {
    uintptr_t address;
    bool fits;
  };
  const Case cases[] = {
      {0x00007FFFFFFFF000u, true},   // the top of the lower half
      {0x0000000000401000u, true},
      {0x0000800000000000u, false},  // bit 47 set: sign-extended into the upper half
      {0x0001000000001000u, false},  // above 48 bits
      {0x00FF7FFFFFFFF000u, false},  // an address of five-level paging
  };
  for (const Case& c : cases) {
    const uintptr_t one[] = {c.address};
    if (c.fits) {
      EXPECT_NO_THROW(CheckPointerTagging(one)) << std::hex << c.address;
      continue;
    }
    try {
      CheckPointerTagging(one);
      ADD_FAILURE() << "accepted " << std::hex << c.address;
    } catch (const SolverError& error) {
      std::ostringstream hex;
      hex << "0x" << std::hex << c.address;
      EXPECT_NE(error.Message().find(hex.str()), std::string::npos) << error.Message();
      EXPECT_NE(error.Message().find("48 bits"), std::string::npos) << error.Message();
    }
  }
  // One bad address among good ones is enough.
  const uintptr_t mixed[] = {0x1000, 0x0001000000001000u};
  EXPECT_THROW(CheckPointerTagging(mixed), SolverError);
  const uintptr_t good[] = {0x1000, 0x00007FFFFFFFF000u};
  EXPECT_NO_THROW(CheckPointerTagging(good));
  // This machine passes, or no register could work here at all.
  EXPECT_NO_THROW(CheckPointerTaggingOnce());
}

TEST(TaggedBucketWord, KeepsPointerAndForm) {
  TRegisterBucket word;
  EXPECT_TRUE(word.IsEmpty());
  auto* sorted = new TSortedBucket();
  word.SetSorted(sorted);
  EXPECT_TRUE(word.IsSorted());
  EXPECT_EQ(GetTaggedPointer(word.m_qwWord), sorted);
  word.Release();
  EXPECT_EQ(word.m_qwWord, 0u);
}

class CombinedMapTest : public ::testing::Test {
 protected:
  void Add(uint32_t id, uint16_t mate, uint16_t noMate) {
    const TChessboardRegisterItem item = ItemOf(id);
    ASSERT_EQ(m_Map.FindEntry(GetPositionHash(item), item), nullptr);
    m_Map.AddEntry(GetPositionHash(item), item, MateDepthWord(mate) | NoMateDepthWord(noMate));
  }
  const TChessboardRegisterEntry* Find(uint32_t id) const {
    const TChessboardRegisterItem item = ItemOf(id);
    return m_Map.FindEntry(GetPositionHash(item), item);
  }
  const TRegisterBucket& OnlyBucket() { return m_Map.BucketAt(0); }

  TRegisterCombinedMap m_Map;
};

TEST_F(CombinedMapTest, NinthEntryConvertsTheBucket) {
  m_Map.Allocate(1, false);  // every board shares bucket 0
  const uint32_t ids[] = {90, 3, 77, 12, 5, 61, 44, 8, 29};
  for (int i = 0; i < 8; ++i) Add(ids[i], static_cast<uint16_t>(i + 1), 0);
  EXPECT_FALSE(OnlyBucket().IsSorted());
  EXPECT_EQ(OnlyBucket().Unsorted()->capacity(), 8u);
  Add(ids[8], 9, 0);
  ASSERT_TRUE(OnlyBucket().IsSorted());
  const TSortedBucket& sorted = *OnlyBucket().Sorted();
  EXPECT_EQ(sorted.size(), 9u);
  EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(),
                             [](const auto& a, const auto& b) { return a.item < b.item; }));
  for (int i = 0; i < 9; ++i) {
    const TChessboardRegisterEntry* entry = Find(ids[i]);
    ASSERT_NE(entry, nullptr) << ids[i];
    EXPECT_EQ(entry->MovesMate, i + 1);
    EXPECT_EQ(entry, FindInSortedBucket(sorted, ItemOf(ids[i])));
  }
  EXPECT_EQ(FindInSortedBucket(sorted, ItemOf(1000)), sorted.data() + sorted.size());
  EXPECT_EQ(Find(1000), nullptr);
}

TEST_F(CombinedMapTest, EmptiedSortedBucketStaysSorted) {
  m_Map.Allocate(1, false);
  for (uint32_t id = 1; id <= 9; ++id) Add(id, 3, 0);
  EXPECT_EQ(m_Map.RemoveByDepths(3, 3), 9u);
  ASSERT_TRUE(OnlyBucket().IsSorted());
  EXPECT_EQ(OnlyBucket().EntryCount(), 0u);
  for (uint32_t id : {40u, 2u, 17u}) Add(id, 5, 0);
  const TSortedBucket& sorted = *OnlyBucket().Sorted();
  ASSERT_EQ(sorted.size(), 3u);
  EXPECT_TRUE(sorted[0].item < sorted[1].item && sorted[1].item < sorted[2].item);
}

TEST_F(CombinedMapTest, RemoveByDepthsTakesShallowEntriesOnly) {
  for (int sorted = 0; sorted < 2; ++sorted) {
    SCOPED_TRACE(sorted ? "sorted bucket" : "unsorted bucket");
    m_Map.Allocate(1, false);
    Add(1, 0, 3);  // only MovesNoMate = 3
    Add(2, 3, 1);
    Add(3, 3, 0);  // neighbours of the previous one
    Add(4, 5, 0);  // kept
    Add(5, 0, 4);  // kept
    if (sorted)
      for (uint32_t id = 100; id < 106; ++id) Add(id, 9, 0);
    EXPECT_EQ(OnlyBucket().IsSorted(), sorted == 1);
    EXPECT_EQ(m_Map.RemoveByDepths(3, 3), 3u);
    EXPECT_EQ(Find(1), nullptr);
    EXPECT_EQ(Find(2), nullptr);
    EXPECT_EQ(Find(3), nullptr);
    ASSERT_NE(Find(4), nullptr);
    ASSERT_NE(Find(5), nullptr);
    EXPECT_EQ(m_Map.CountEntries(), sorted ? 8u : 2u);
  }
}

TEST_F(CombinedMapTest, AllocateKeepsOrDropsEntries) {
  m_Map.Allocate(64, false);
  for (uint32_t id = 1; id <= 20; ++id) Add(id, 7, 0);
  m_Map.Allocate(64, true);
  EXPECT_EQ(m_Map.CountEntries(), 20u);
  m_Map.Allocate(64, false);
  EXPECT_EQ(m_Map.CountEntries(), 0u);
  for (uint32_t id = 1; id <= 20; ++id) Add(id, 7, 0);
  m_Map.Allocate(128, true);
  EXPECT_EQ(m_Map.BucketCount(), 128u);
  EXPECT_EQ(m_Map.CountEntries(), 0u);
  m_Map.Allocate(100, true);  // counts are powers of two
  EXPECT_EQ(m_Map.BucketCount(), 128u);
}

TEST_F(CombinedMapTest, StoreWithoutArrayFindsNothingAndAllocatesOnAdd) {
  EXPECT_EQ(Find(1), nullptr);
  Add(1, 3, 0);
  EXPECT_EQ(m_Map.BucketCount(), TRegisterCombinedMap::kDefaultBucketCount);
  EXPECT_NE(Find(1), nullptr);
}

TEST_F(CombinedMapTest, ClearKeepsOrFreesTheArray) {
  m_Map.Allocate(4096, false);
  for (uint32_t id = 1; id <= 50; ++id) Add(id, 7, 0);
  std::atomic<uint32_t> shown{50};
  m_Map.Clear(true, &shown, nullptr, true);
  EXPECT_TRUE(m_Map.HasArray());
  EXPECT_EQ(m_Map.CountEntries(), 0u);
  EXPECT_EQ(shown.load(), 50u);  // without repaint points the owner sets its count
  m_Map.Clear(false, nullptr, nullptr, true);
  EXPECT_FALSE(m_Map.HasArray());
}

}  // namespace
