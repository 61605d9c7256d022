// The built-in catalogue of chess-problem themes, each named in the three
// interface languages, and the translation of theme tags between them.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

constexpr size_t kThemeCount = 52;
constexpr int kThemeLanguages = 3;  // Polish, English, Ukrainian (LanguageId order)

struct TThemeEntry {
  std::array<std::wstring, kThemeLanguages> m_aTexts;
  // The text of a language; anything but 0 and 2 gives English.
  const std::wstring& Text(int language) const;
};

// Builds the catalogue from its literals, in catalogue order. The Ukrainian
// texts are empty.
std::vector<TThemeEntry> InitThemeCatalogue();
// Gives every entry with an empty Ukrainian text the English one.
void FillEmptyThemeTexts(std::vector<TThemeEntry>& catalogue);
// The program's catalogue, built and filled once on first use and only read
// afterwards.
const std::vector<TThemeEntry>& ThemeCatalogue();

// Name of theme `index` in the current interface language.
const wchar_t* ThemeName(size_t index);

bool IsThemeNameOfLanguage(std::wstring_view tag, int language);
// The tag in `language` when it names a theme in another language only (the
// first entry with that text decides); nullopt when the tag is no theme name
// or already one of `language`.
std::optional<std::wstring> TranslateThemeTag(std::wstring_view tag, int language);
// Translates every theme tag of the set into `language`.
void TranslateThemeTags(std::set<std::wstring>& tags, int language);
// The same for UTF-8 tags, as the problem record keeps them.
void TranslateThemeTags(std::set<std::string>& tags, int language);
// Every theme name of a language, for the list of known tags.
std::set<std::wstring> ThemeNamesOfLanguage(int language);
