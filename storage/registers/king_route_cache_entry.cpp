#include "storage/registers/king_route_cache_entry.h"

#include <algorithm>

TKingRouteCacheEntry::TKingRouteCacheEntry() {
  std::fill_n(m_aTable.begin(), kPresetBytes, uint8_t{0xFF});
}

TKingRouteCacheEntry::TKingRouteCacheEntry(const TKingRouteCacheEntry& other) : TKingRouteCacheEntry() {
  *this = other;
}

TKingRouteCacheEntry& TKingRouteCacheEntry::operator=(const TKingRouteCacheEntry& other) {
  if (this == &other) return *this;
  CSharedSpinHold source(other.m_Lock);
  CExclusiveSpinHold target(m_Lock);
  m_aTable = other.m_aTable;
  m_bValid = other.m_bValid;
  m_mapRouteSquares = other.m_mapRouteSquares;
  return *this;
}

platform::RecursiveCriticalSection& KingRouteCacheSection() {
  static platform::RecursiveCriticalSection section(4000);
  return section;
}
