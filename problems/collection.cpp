#include "problems/collection.h"

#include <limits>

platform::RecursiveCriticalSection& CollectionLock() {
  static platform::RecursiveCriticalSection lock;
  return lock;
}

TProblemCollection& OpenCollection() {
  static TProblemCollection collection;
  return collection;
}

TProblem* TProblemCollection::Insert(std::unique_ptr<TProblem> problem) {
  if (!problem) return nullptr;
  platform::CriticalSectionGuard guard(CollectionLock());
  std::unique_ptr<TProblem>& slot = m_mapProblems[problem->m_nId];
  slot = std::move(problem);  // a problem read earlier under the same id is freed
  return slot.get();
}

std::unique_ptr<TProblem> TProblemCollection::Release(int32_t id) {
  platform::CriticalSectionGuard guard(CollectionLock());
  auto it = m_mapProblems.find(id);
  if (it == m_mapProblems.end()) return nullptr;
  std::unique_ptr<TProblem> problem = std::move(it->second);
  m_mapProblems.erase(it);
  return problem;
}

bool TProblemCollection::Remove(int32_t id) { return Release(id) != nullptr; }

TProblem* TProblemCollection::Find(int32_t id) const {
  auto it = m_mapProblems.find(id);
  return it == m_mapProblems.end() ? nullptr : it->second.get();
}

void TProblemCollection::Clear() {
  platform::CriticalSectionGuard guard(CollectionLock());
  m_mapProblems.clear();
  m_sFilePath.clear();
  m_sFolder.clear();
  m_tLastWrite = 0;
  m_hChangeNotification = -1;
  m_setIncompleteLoads.clear();
}

int32_t TProblemCollection::NextFreeId() const {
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
