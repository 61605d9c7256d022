// Crossed assignments of two king-route entries on two threads: a = b on one
// and b = a on the other, many times. Taken one after the other, the two
// locks would leave each thread holding one and waiting for the other.
#include <gtest/gtest.h>

#include <thread>

#include "storage/registers/king_route_cache_entry.h"

namespace {

TEST(KingRouteCacheEntryTsan, CrossedAssignmentsOnTwoThreadsFinish) {
  TKingRouteCacheEntry a, b;
  a.m_aTable[200] = 1;
  a.m_bValid = 1;
  a.m_mapRouteSquares[3].Append(10);
  b.m_aTable[200] = 2;
  b.m_bValid = 2;
  b.m_mapRouteSquares[4].Append(11);
  constexpr int kRounds = 20000;
  std::thread first([&] {
    for (int i = 0; i < kRounds; ++i) a = b;
  });
  std::thread second([&] {
    for (int i = 0; i < kRounds; ++i) b = a;
  });
  first.join();
  second.join();
  // Whatever the order, each entry holds one of the two whole values, and
  // both locks are free.
  for (const TKingRouteCacheEntry* entry : {&a, &b}) {
    const uint8_t value = entry->m_aTable[200];
    ASSERT_TRUE(value == 1 || value == 2);
    EXPECT_EQ(entry->m_bValid, value);
    ASSERT_EQ(entry->m_mapRouteSquares.size(), 1u);
    EXPECT_EQ(entry->m_mapRouteSquares.count(int8_t(value + 2)), 1u);
    EXPECT_EQ(entry->m_Lock.m_nLocked.load(), 0);
    EXPECT_EQ(entry->m_Lock.m_nReaders.load(), 0);
  }
}

}  // namespace
