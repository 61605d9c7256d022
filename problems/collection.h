// The open ".cp" collection: its problems by id, the file and the watch on
// the file's folder.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <string>

#include "platform/sync.h"
#include "problems/problem.h"

// Serialises insertions into the collection (the reader's threads).
platform::RecursiveCriticalSection& CollectionLock();

class TProblemCollection {
 public:
  using TProblemMap = std::map<int32_t, std::unique_ptr<TProblem>>;

  // Files the problem under its id (under CollectionLock); a problem with the
  // same id is replaced and freed. Returns the stored problem; null for null.
  TProblem* Insert(std::unique_ptr<TProblem> problem);
  // Takes the problem out without freeing it; null when absent.
  std::unique_ptr<TProblem> Release(int32_t id);
  // Removes and frees; false when absent.
  bool Remove(int32_t id);
  TProblem* Find(int32_t id) const;
  bool Contains(int32_t id) const { return Find(id) != nullptr; }
  size_t Size() const { return m_mapProblems.size(); }
  bool Empty() const { return m_mapProblems.empty(); }
  // Frees every problem and forgets the file.
  void Clear();
  // The problems in id order (what the writer writes).
  const TProblemMap& Problems() const { return m_mapProblems; }
  // Smallest id above every stored one (1 when none is positive); the first
  // free positive id when the highest possible id is taken.
  int32_t NextFreeId() const;

  std::string m_sFilePath;               // UTF-8
  int64_t m_tLastWrite = 0;              // last-write time of the file
  std::string m_sFolder;                 // folder of the file
  int32_t m_hChangeNotification = -1;    // watch on the folder, -1 none
  // Files whose load stopped part-way: the collection is never saved over them.
  std::set<std::string> m_setIncompleteLoads;

 private:
  TProblemMap m_mapProblems;
};

// The process-wide collection of the open file.
TProblemCollection& OpenCollection();
