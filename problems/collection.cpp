#include "problems/collection.h"

#include <limits>
#include <utility>

platform::RecursiveCriticalSection& CollectionLock() {
  static platform::RecursiveCriticalSection lock;
  return lock;
}

TProblemCollection& OpenCollection() {
  static TProblemCollection collection;
  return collection;
}

TProblemCollection::TProblemPtr TProblemCollection::Insert(std::unique_ptr<TProblem> problem) {
  return InsertShared(TProblemPtr(std::move(problem)));
}

TProblemCollection::TProblemPtr TProblemCollection::InsertShared(TProblemPtr stored) {
  if (!stored) return nullptr;
  TProblemPtr replaced;  // let go outside the lock: it may be the last holder
  {
    platform::CriticalSectionGuard guard(CollectionLock());
    TProblemPtr& slot = m_mapProblems[stored->m_nId];
    replaced = std::exchange(slot, stored);
  }
  return stored;
}

TProblemCollection::TProblemPtr TProblemCollection::Release(int32_t id) {
  platform::CriticalSectionGuard guard(CollectionLock());
  auto it = m_mapProblems.find(id);
  if (it == m_mapProblems.end()) return nullptr;
  TProblemPtr problem = std::move(it->second);
  m_mapProblems.erase(it);
  return problem;
}

bool TProblemCollection::Remove(int32_t id) { return Release(id) != nullptr; }

TProblemCollection::TProblemPtr TProblemCollection::Find(int32_t id) const {
  platform::CriticalSectionGuard guard(CollectionLock());
  auto it = m_mapProblems.find(id);
  return it == m_mapProblems.end() ? nullptr : it->second;
}

size_t TProblemCollection::Size() const {
  platform::CriticalSectionGuard guard(CollectionLock());
  return m_mapProblems.size();
}

TProblemCollection::TProblemMap TProblemCollection::Problems() const {
  platform::CriticalSectionGuard guard(CollectionLock());
  return m_mapProblems;
}

void TProblemCollection::Clear() {
  TProblemMap released;  // let go outside the lock
  platform::CriticalSectionGuard guard(CollectionLock());
  released.swap(m_mapProblems);
  m_sFilePath.clear();
  m_sFolder.clear();
  m_tLastWrite = 0;
  m_hChangeNotification = -1;
  m_setIncompleteLoads.clear();
}

int32_t TProblemCollection::NextFreeId() const {
  platform::CriticalSectionGuard guard(CollectionLock());
  if (m_mapProblems.empty()) return 1;
  const int32_t last = m_mapProblems.rbegin()->first;
  if (last < 1) return 1;
  if (last == std::numeric_limits<int32_t>::max()) {
    // Highest id taken: the smallest positive gap instead.
    int32_t expected = 1;
    for (auto it = m_mapProblems.lower_bound(1); it != m_mapProblems.end() && it->first == expected; ++it) ++expected;
    return expected;
  }
  return last + 1;
}
