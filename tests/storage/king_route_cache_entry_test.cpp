#include <gtest/gtest.h>

#include "storage/registers/king_route_cache_entry.h"

namespace {

TEST(KingRouteCacheEntryTest, ConstructionPresetsTheRouteBytes) {
  const TKingRouteCacheEntry entry;
  EXPECT_EQ(entry.m_aTable[0], 0xFF);
  EXPECT_EQ(entry.m_aTable[191], 0xFF);
  EXPECT_EQ(entry.m_bValid, 0);
  EXPECT_EQ(entry.m_bSecondFlag, 0);
  EXPECT_TRUE(entry.m_mapRouteSquares.empty());
}

TEST(KingRouteCacheEntryTest, AssignmentCopiesAllButTheSecondFlagAndReleasesLocks) {
  TKingRouteCacheEntry source, target;
  source.m_aTable[200] = 5;
  source.m_bValid = 1;
  source.m_bSecondFlag = 1;
  source.m_mapRouteSquares[12].Append(20);
  target = source;
  EXPECT_EQ(target.m_aTable[200], 5);
  EXPECT_EQ(target.m_bValid, 1);
  EXPECT_EQ(target.m_bSecondFlag, 0);
  EXPECT_EQ(target.m_mapRouteSquares.at(12).m_nCount, 1);
  EXPECT_EQ(source.m_Lock.m_nReaders.load(), 0);
  EXPECT_EQ(target.m_Lock.m_nLocked.load(), 0);
  TKingRouteCacheEntry& alias = target;
  target = alias;  // self-assignment keeps the entry and leaves its lock free
  EXPECT_EQ(target.m_aTable[200], 5);
  EXPECT_EQ(target.m_aTable[0], 0xFF);
  EXPECT_EQ(target.m_bValid, 1);
  ASSERT_EQ(target.m_mapRouteSquares.size(), 1u);
  EXPECT_EQ(target.m_mapRouteSquares.at(12).m_nCount, 1);
  EXPECT_EQ(target.m_Lock.m_nLocked.load(), 0);
  EXPECT_EQ(target.m_Lock.m_nRecursion.load(), 0);
  EXPECT_EQ(target.m_Lock.m_nReaders.load(), 0);
  const TKingRouteCacheEntry copy(source);
  EXPECT_EQ(copy.m_aTable[200], 5);
}

}  // namespace
