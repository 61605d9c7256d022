// The interface language, shared by the engine's texts and the window.
#pragma once

#include <atomic>

// 0 Polish, 1 English, 2 Ukrainian.
inline std::atomic<int> LanguageId{1};

// Picks the literal of the current language (any value but 0 and 2: English).
inline const wchar_t* SelectLanguageText(const wchar_t* polish, const wchar_t* english, const wchar_t* ukrainian) {
  const int id = LanguageId.load(std::memory_order_relaxed);
  return id == 0 ? polish : id == 2 ? ukrainian : english;
}
