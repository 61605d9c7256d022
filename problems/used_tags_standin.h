// The program-wide set of tags the open collection uses. The application
// shell owns it; until it exists this set stands in.
#pragma once

#include <mutex>
#include <set>
#include <string>

struct TUsedTags {
  std::mutex m_Lock;
  std::set<std::string> m_setTags;  // UTF-8

  void Add(const std::string& tag) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_setTags.insert(tag);
  }
  bool Contains(const std::string& tag) {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_setTags.count(tag) != 0;
  }
};

inline TUsedTags& UsedTags() {
  static TUsedTags tags;
  return tags;
}
