// The program-wide set of tags that the problems of the open collection use
// (UTF-8 texts). The ".cp" readers add every tag they read; the window's tag
// field adds a tag the user creates and drops one no problem carries any
// more; opening another file replaces the whole set. Any thread may use it:
// one lock guards the set and every member takes it for its own step.
#pragma once

#include <cstddef>
#include <mutex>
#include <set>
#include <string>

class TUsedTags {
 public:
  // True when the tag was not in the set yet.
  bool Add(const std::string& tag);
  // True when the tag was in the set.
  bool Remove(const std::string& tag);
  bool Contains(const std::string& tag) const;
  void Clear();
  // The set becomes exactly `tags`.
  void Assign(const std::set<std::string>& tags);
  // A copy of the set as it is now, in its order.
  std::set<std::string> Tags() const;
  size_t Size() const;

 private:
  mutable std::mutex m_Lock;
  std::set<std::string> m_setTags;
};

// The one set of the process.
TUsedTags& UsedTags();
