#include "storage/registers/king_route_cache_entry.h"

#include <algorithm>
#include <mutex>

TKingRouteCacheEntry::TKingRouteCacheEntry() {
  std::fill_n(m_aTable.begin(), kPresetBytes, uint8_t{0xFF});
}

TKingRouteCacheEntry::TKingRouteCacheEntry(const TKingRouteCacheEntry& other) : TKingRouteCacheEntry() {
  *this = other;
}

TKingRouteCacheEntry& TKingRouteCacheEntry::operator=(const TKingRouteCacheEntry& other) {
  // The entry's own lock cannot be held shared and exclusively at once.
  if (this == &other) return *this;
  // Both locks in one step: a = b and b = a on two threads would each hold
  // one lock and wait for the other if they were taken one after the other.
  CSharedSpinLockable source(other.m_Lock);
  CExclusiveSpinLockable target(m_Lock);
  std::scoped_lock both(source, target);
  m_aTable = other.m_aTable;
  m_bValid = other.m_bValid;
  m_mapRouteSquares = other.m_mapRouteSquares;
  return *this;
}

platform::RecursiveCriticalSection& KingRouteCacheSection() {
  static platform::RecursiveCriticalSection section;
  return section;
}
