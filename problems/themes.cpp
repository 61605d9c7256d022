#include "problems/themes.h"

#include "engine/position/language.h"
#include "platform/text.h"

namespace {

constexpr int kEnglish = 1;

int LanguageIndex(int language) { return language == 0 || language == 2 ? language : kEnglish; }

struct TThemeLiteral {
  const wchar_t* polish;
  const wchar_t* english;
};

// Polish and English texts; the catalogue has no Ukrainian texts of its own.
constexpr TThemeLiteral kThemeLiterals[kThemeCount] = {
    {L"roszada", L"castling"},
    {L"roszada długa", L"castling long"},
    {L"roszada krótka", L"castling short"},
    {L"ustawienie kręgli", L"skittles setup"},
    {L"wąż morski", L"sea snake"},
    {L"wąż morski", L"sea snake"},
    {L"unikanie pata", L"stalemate avoidance"},
    {L"zagrożenie patem", L"stalemate avoidance"},
    {L"wahadło", L"pendulum"},
    {L"słabsza promocja na gońca", L"underpromotion to Bishop"},
    {L"słabsza promocja na skoczka", L"underpromotion to Knight"},
    {L"słabsza promocja na wieżę", L"underpromotion to Rook"},
    {L"wielokrotna słabsza promocja na gońca", L"underpromotion to Bishop (multiple)"},
    {L"wielokrotna słabsza promocja na skoczka", L"underpromotion to Knight (multiple)"},
    {L"wielokrotna słabsza promocja na skoczka w obronie", L"underpromotion to Black Knight (multiple)"},
    {L"wielokrotna słabsza promocja na wieżę", L"underpromotion to Rook (multiple)"},
    {L"wielokrotna słabsza promocja na wieżę w obronie", L"underpromotion to Black Rook (multiple)"},
    {L"wielokrotna promocja na hetmana", L"promotion to Queen (multiple)"},
    {L"wielokrotna promocja na hetmana w obronie", L"promotion to Black Queen (multiple)"},
    {L"podwójny szach", L"double check"},
    {L"znaczna ofiara", L"considerable sacrifice"},
    {L"pozycja symetryczna", L"symmetrical position"},
    {L"mat idealny", L"ideal mate"},
    {L"mat wzorowy", L"model mate"},
    {L"wściekła wieża", L"Siegfried (Rook)"},
    {L"wściekły hetman", L"Siegfried (Queen)"},
    {L"wściekły goniec", L"Siegfried (Bishop)"},
    {L"mat Beniowskiego", L"smothered mate"},
    {L"wzajemny zugzwang", L"dual zugzwang"},
    {L"mat pionem", L"pawn mate"},
    {L"cyfry/litery", L"scaccografia/letters/digits"},
    {L"pozycja nielegalna", L"illegal position"},
    {L"schodki", L"staircase"},
    {L"Plachutta", L"Plachutta"},
    {L"przesłona (Plachuty/Nowotnego etc.)", L"Plachutta/Novotny"},
    {L"przesłona + kontrprzesłona (Plachuty/Nowotnego)", L"Plachutta/Novotny blocking + counterblocking"},
    {L"kontrprzesłona (Plachuty/Nowotnego)", L"counterblocking (Plachutta/Novotny)"},
    {L"ruchy jednego piona", L"one pawn's moves"},
    {L"promowany materiał na szachownicy", L"promoted material on board"},
    {L"bicie w przelocie", L"en passant"},
    {L"marsz piona", L"the pawn's march"},
    {L"przełamanie pionowe", L"pawn break"},
    {L"zamiana miejsc", L"change of places"},
    {L"totalna bierność :)", L"total passivity"},
    {L"Feniks", L"Phoenix"},
    {L"ulubione", L"favourites"},
    {L"ruchy po przekątnej", L"moves on diagonal"},
    {L"zamurowanie", L"bricking up"},
    {L"zamurowanie figury", L"bricking up a figure"},
    {L"marsz króla", L"King's walk"},
    {L"odciąganie", L"pulling away"},
    {L"zderoszowanie", L"decastling"},
};

}  // namespace

const std::wstring& TThemeEntry::Text(int language) const { return m_aTexts[LanguageIndex(language)]; }

std::vector<TThemeEntry> InitThemeCatalogue() {
  std::vector<TThemeEntry> catalogue;
  catalogue.reserve(kThemeCount);
  for (const TThemeLiteral& literal : kThemeLiterals)
    catalogue.push_back(TThemeEntry{{literal.polish, literal.english, std::wstring()}});
  return catalogue;
}

void FillEmptyThemeTexts(std::vector<TThemeEntry>& catalogue) {
  for (TThemeEntry& entry : catalogue)
    if (entry.m_aTexts[2].empty()) entry.m_aTexts[2] = entry.m_aTexts[kEnglish];
}

const std::vector<TThemeEntry>& ThemeCatalogue() {
  static const std::vector<TThemeEntry> catalogue = [] {
    std::vector<TThemeEntry> built = InitThemeCatalogue();
    FillEmptyThemeTexts(built);
    return built;
  }();
  return catalogue;
}

const wchar_t* ThemeName(size_t index) {
  if (index >= kThemeCount) return L"";
  const TThemeLiteral& literal = kThemeLiterals[index];
  // The Ukrainian interface shows the English names.
  return SelectLanguageText(literal.polish, literal.english, literal.english);
}

bool IsThemeNameOfLanguage(std::wstring_view tag, int language) {
  for (const TThemeEntry& entry : ThemeCatalogue())
    if (entry.Text(language) == tag) return true;
  return false;
}

std::optional<std::wstring> TranslateThemeTag(std::wstring_view tag, int language) {
  const int target = LanguageIndex(language);
  if (IsThemeNameOfLanguage(tag, target)) return std::nullopt;
  for (const TThemeEntry& entry : ThemeCatalogue())
    for (int other = 0; other < kThemeLanguages; ++other)
      if (other != target && entry.m_aTexts[other] == tag) return entry.m_aTexts[target];
  return std::nullopt;
}

void TranslateThemeTags(std::set<std::wstring>& tags, int language) {
  std::set<std::wstring> translated;
  for (const std::wstring& tag : tags) {
    std::optional<std::wstring> name = TranslateThemeTag(tag, language);
    translated.insert(name ? std::move(*name) : tag);
  }
  tags.swap(translated);
}

void TranslateThemeTags(std::set<std::string>& tags, int language) {
  std::set<std::string> translated;
  for (const std::string& tag : tags) {
    const std::optional<std::wstring> name = TranslateThemeTag(platform::Utf8ToWide(tag), language);
    translated.insert(name ? platform::WideToUtf8(*name) : tag);
  }
  tags.swap(translated);
}

std::set<std::wstring> ThemeNamesOfLanguage(int language) {
  std::set<std::wstring> names;
  for (const TThemeEntry& entry : ThemeCatalogue()) names.insert(entry.Text(language));
  return names;
}
