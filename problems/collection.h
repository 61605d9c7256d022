// The open ".cp" collection: its problems by id, the file and the watch on
// the file's folder.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/sync.h"
#include "problems/problem.h"

// Serialises every access to a collection's problems (the reader's threads,
// the solves and the window).
platform::RecursiveCriticalSection& CollectionLock();

// The collection shares ownership of its problems with whoever holds one: a
// solve keeps the problem it was handed alive even when the collection
// replaces or removes it meanwhile. Every member reads or changes the map
// under CollectionLock.
class TProblemCollection {
 public:
  using TProblemPtr = std::shared_ptr<TProblem>;
  using TProblemMap = std::map<int32_t, TProblemPtr>;

  // Files the problem under its id; a problem with the same id leaves the
  // collection (freed once no holder is left). Returns the stored problem;
  // null for null.
  TProblemPtr Insert(std::unique_ptr<TProblem> problem);
  // The same for a problem already shared (moved between collections).
  TProblemPtr InsertShared(TProblemPtr problem);
  // Takes the problem out; null when absent.
  TProblemPtr Release(int32_t id);
  // Removes the problem; false when absent.
  bool Remove(int32_t id);
  // The problem filed under the id, held for as long as the caller keeps the
  // pointer; null when absent.
  TProblemPtr Find(int32_t id) const;
  bool Contains(int32_t id) const { return Find(id) != nullptr; }
  size_t Size() const;
  bool Empty() const { return Size() == 0; }
  // Lets go of every problem and forgets the file.
  void Clear();
  // The problems in id order (what the writer writes), as they are now.
  TProblemMap Problems() const;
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
