// The value of the search's king-route cache: a 256-byte table of route
// data, two flag bytes and a map of route squares guarded by its own lock.
#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "engine/position/chess_types.h"
#include "storage/registers/locks.h"

struct TKingRouteCacheEntry {
  static constexpr int kTableSize = 256;
  static constexpr int kPresetBytes = 192;  // set to 0xFF by construction

  std::array<uint8_t, kTableSize> m_aTable{};
  uint8_t m_bValid = 0;
  uint8_t m_bSecondFlag = 0;
  std::map<int8_t, TSquareList> m_mapRouteSquares;
  mutable CReadWriteSpinLock m_Lock;

  TKingRouteCacheEntry();
  TKingRouteCacheEntry(const TKingRouteCacheEntry& other);
  // Copies the table, m_bValid and the map, holding the source's lock shared
  // and this entry's lock exclusively; m_bSecondFlag stays.
  TKingRouteCacheEntry& operator=(const TKingRouteCacheEntry& other);
};
