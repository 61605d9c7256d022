#include "problems/used_tags.h"

bool TUsedTags::Add(const std::string& tag) {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_setTags.insert(tag).second;
}

bool TUsedTags::Remove(const std::string& tag) {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_setTags.erase(tag) != 0;
}

bool TUsedTags::Contains(const std::string& tag) const {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_setTags.count(tag) != 0;
}

void TUsedTags::Clear() {
  std::lock_guard<std::mutex> guard(m_Lock);
  m_setTags.clear();
}

void TUsedTags::Assign(const std::set<std::string>& tags) {
  std::set<std::string> copy(tags);  // built before the lock is taken
  std::lock_guard<std::mutex> guard(m_Lock);
  m_setTags.swap(copy);
}

std::set<std::string> TUsedTags::Tags() const {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_setTags;
}

size_t TUsedTags::Size() const {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_setTags.size();
}

TUsedTags& UsedTags() {
  static TUsedTags tags;
  return tags;
}
