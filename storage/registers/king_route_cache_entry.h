// The value of the search's king-route cache: a 256-byte table of route
// data, two flag bytes and a map of route squares guarded by its own lock.
#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "engine/position/chess_types.h"
#include "platform/sync.h"
#include "storage/registers/locks.h"

struct TKingRouteCacheEntry {
  static constexpr int kTableSize = 256;
  static constexpr int kPresetBytes = 192;  // set to 0xFF by construction

  std::array<uint8_t, kTableSize> m_aTable{};
  uint8_t m_bValid = 0;
  uint8_t m_bSecondFlag = 0;
  std::map<int8_t, TSquareList> m_mapRouteSquares;
  mutable CReadWriteSpinLock m_Lock;

  // The table as the king-route cache uses it: route codes, distances to the
  // approach square, next squares and the king squares reached (count in
  // m_bValid); m_bSecondFlag marks a provisional entry.
  static constexpr int kSquares = 64;
  int8_t* RouteCodes() { return reinterpret_cast<int8_t*>(m_aTable.data()); }
  const int8_t* RouteCodes() const { return reinterpret_cast<const int8_t*>(m_aTable.data()); }
  int8_t* Distances() { return reinterpret_cast<int8_t*>(m_aTable.data() + kSquares); }
  const int8_t* Distances() const { return reinterpret_cast<const int8_t*>(m_aTable.data() + kSquares); }
  uint8_t* NextSquares() { return m_aTable.data() + 2 * kSquares; }
  const uint8_t* NextSquares() const { return m_aTable.data() + 2 * kSquares; }
  uint8_t* KingSquares() { return m_aTable.data() + 3 * kSquares; }
  const uint8_t* KingSquares() const { return m_aTable.data() + 3 * kSquares; }
  uint8_t KingSquareCount() const { return m_bValid; }
  bool IsProvisional() const { return m_bSecondFlag != 0; }

  TKingRouteCacheEntry();
  TKingRouteCacheEntry(const TKingRouteCacheEntry& other);
  // Copies the table, m_bValid and the map, holding the source's lock shared
  // and this entry's lock exclusively, both taken together (std::scoped_lock)
  // so that crossed assignments on two threads cannot deadlock;
  // m_bSecondFlag stays. Self-assignment changes nothing.
  TKingRouteCacheEntry& operator=(const TKingRouteCacheEntry& other);
};

// The cache key: the 64 board bytes without the White king and the pendulum figure.
using TKingRouteKey = std::array<uint8_t, 64>;

// The process-wide critical section (spin count 4000) of every problem's
// king-route cache; the registry of global registers shares it.
platform::RecursiveCriticalSection& KingRouteCacheSection();

// A copy of a king-route cache taken under that critical section; the
// copy shares the published entries, which never change.
template <class Cache>
Cache CopyKingRouteCache(const Cache& cache) {
  platform::CriticalSectionGuard hold(KingRouteCacheSection());
  return cache;
}
