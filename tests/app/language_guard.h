// Sets the interface language for one test and restores it afterwards.
#pragma once

#include "engine/position/language.h"

class LanguageGuard {
 public:
  explicit LanguageGuard(int id) : m_nSaved(LanguageId.load()) { LanguageId.store(id); }
  ~LanguageGuard() { LanguageId.store(m_nSaved); }

 private:
  int m_nSaved;
};
