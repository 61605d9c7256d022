#include "problems/themes.h"

#include "engine/position/language.h"
#include "platform/text.h"

namespace {

constexpr int kEnglish = 1;

int LanguageIndex(int language) { return language == 0 || language == 2 ? language : kEnglish; }

struct TThemeLiteral {
  const wchar_t* polish;
  const wchar_t* english;
  const wchar_t* ukrainian;
};

constexpr TThemeLiteral kThemeLiterals[kThemeCount] = {
    {L"roszada", L"castling", L"рокіровка"},
    {L"roszada długa", L"castling long", L"довга рокіровка"},
    {L"roszada krótka", L"castling short", L"коротка рокіровка"},
    {L"ustawienie kręgli", L"skittles setup", L"розстановка кеглів"},
    {L"wąż morski", L"sea snake", L"морський змій"},
    {L"wąż morski", L"sea snake", L"морський змій"},
    {L"unikanie pata", L"stalemate avoidance", L"уникнення пату"},
    {L"zagrożenie patem", L"stalemate avoidance", L"загроза пату"},
    {L"wahadło", L"pendulum", L"маятник"},
    {L"słabsza promocja na gońca", L"underpromotion to Bishop", L"слабке перетворення на слона"},
    {L"słabsza promocja na skoczka", L"underpromotion to Knight", L"слабке перетворення на коня"},
    {L"słabsza promocja na wieżę", L"underpromotion to Rook", L"слабке перетворення на туру"},
    {L"wielokrotna słabsza promocja na gońca", L"underpromotion to Bishop (multiple)",
     L"багаторазове слабке перетворення на слона"},
    {L"wielokrotna słabsza promocja na skoczka", L"underpromotion to Knight (multiple)",
     L"багаторазове слабке перетворення на коня"},
    {L"wielokrotna słabsza promocja na skoczka w obronie", L"underpromotion to Black Knight (multiple)",
     L"багаторазове слабке перетворення на чорного коня"},
    {L"wielokrotna słabsza promocja na wieżę", L"underpromotion to Rook (multiple)",
     L"багаторазове слабке перетворення на туру"},
    {L"wielokrotna słabsza promocja na wieżę w obronie", L"underpromotion to Black Rook (multiple)",
     L"багаторазове слабке перетворення на чорну туру"},
    {L"wielokrotna promocja na hetmana", L"promotion to Queen (multiple)", L"багаторазове перетворення на ферзя"},
    {L"wielokrotna promocja na hetmana w obronie", L"promotion to Black Queen (multiple)",
     L"багаторазове перетворення на чорного ферзя"},
    {L"podwójny szach", L"double check", L"подвійний шах"},
    {L"znaczna ofiara", L"considerable sacrifice", L"значна жертва"},
    {L"pozycja symetryczna", L"symmetrical position", L"симетрична позиція"},
    {L"mat idealny", L"ideal mate", L"ідеальний мат"},
    {L"mat wzorowy", L"model mate", L"зразковий мат"},
    {L"wściekła wieża", L"Siegfried (Rook)", L"скажена тура"},
    {L"wściekły hetman", L"Siegfried (Queen)", L"скажений ферзь"},
    {L"wściekły goniec", L"Siegfried (Bishop)", L"скажений слон"},
    {L"mat Beniowskiego", L"smothered mate", L"спертий мат"},
    {L"wzajemny zugzwang", L"dual zugzwang", L"взаємний цугцванг"},
    {L"mat pionem", L"pawn mate", L"мат пішаком"},
    {L"cyfry/litery", L"scaccografia/letters/digits", L"скакографія/літери/цифри"},
    {L"pozycja nielegalna", L"illegal position", L"нелегальна позиція"},
    {L"schodki", L"staircase", L"сходинки"},
    {L"Plachutta", L"Plachutta", L"Плахутта"},
    {L"przesłona (Plachuty/Nowotnego etc.)", L"Plachutta/Novotny", L"Плахутта/Новотний"},
    {L"przesłona + kontrprzesłona (Plachuty/Nowotnego)", L"Plachutta/Novotny blocking + counterblocking",
     L"перекриття + контрперекриття (Плахутта/Новотний)"},
    {L"kontrprzesłona (Plachuty/Nowotnego)", L"counterblocking (Plachutta/Novotny)",
     L"контрперекриття (Плахутта/Новотний)"},
    {L"ruchy jednego piona", L"one pawn's moves", L"ходи одного пішака"},
    {L"promowany materiał na szachownicy", L"promoted material on board", L"перетворені фігури на дошці"},
    {L"bicie w przelocie", L"en passant", L"взяття на проході"},
    {L"marsz piona", L"the pawn's march", L"марш пішака"},
    {L"przełamanie pionowe", L"pawn break", L"пішаковий прорив"},
    {L"zamiana miejsc", L"change of places", L"обмін місцями"},
    {L"totalna bierność :)", L"total passivity", L"повна пасивність"},
    {L"Feniks", L"Phoenix", L"Фенікс"},
    {L"ulubione", L"favourites", L"улюблені"},
    {L"ruchy po przekątnej", L"moves on diagonal", L"ходи по діагоналі"},
    {L"zamurowanie", L"bricking up", L"замурування"},
    {L"zamurowanie figury", L"bricking up a figure", L"замурування фігури"},
    {L"marsz króla", L"King's walk", L"марш короля"},
    {L"odciąganie", L"pulling away", L"відволікання"},
    {L"zderoszowanie", L"decastling", L"дерокірування"},
};

}  // namespace

const std::wstring& TThemeEntry::Text(int language) const { return m_aTexts[LanguageIndex(language)]; }

std::vector<TThemeEntry> InitThemeCatalogue() {
  std::vector<TThemeEntry> catalogue;
  catalogue.reserve(kThemeCount);
  for (const TThemeLiteral& literal : kThemeLiterals)
    catalogue.push_back(TThemeEntry{{literal.polish, literal.english, literal.ukrainian}});
  return catalogue;
}

const std::vector<TThemeEntry>& ThemeCatalogue() {
  static const std::vector<TThemeEntry> catalogue = InitThemeCatalogue();
  return catalogue;
}

const wchar_t* ThemeName(size_t index) {
  if (index >= kThemeCount) return L"";
  const TThemeLiteral& literal = kThemeLiterals[index];
  return SelectLanguageText(literal.polish, literal.english, literal.ukrainian);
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
