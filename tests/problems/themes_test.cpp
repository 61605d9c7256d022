#include "problems/themes.h"

#include <gtest/gtest.h>

#include "engine/position/language.h"

namespace {

constexpr int kPolish = 0, kEnglish = 1, kUkrainian = 2;

TEST(ThemeCatalogue, HasAllEntriesInEveryLanguage) {
  const std::vector<TThemeEntry>& catalogue = ThemeCatalogue();
  ASSERT_EQ(catalogue.size(), kThemeCount);
  for (const TThemeEntry& entry : catalogue)
    for (int language = 0; language < kThemeLanguages; ++language) EXPECT_FALSE(entry.Text(language).empty());
  EXPECT_EQ(catalogue.front().Text(kEnglish), L"castling");
  EXPECT_EQ(catalogue.front().Text(kPolish), L"roszada");
  EXPECT_EQ(catalogue[27].Text(kPolish), L"mat Beniowskiego");
  EXPECT_EQ(catalogue[30].Text(kEnglish), L"scaccografia/letters/digits");
  EXPECT_EQ(catalogue[34].Text(kPolish), L"przesłona (Plachuty/Nowotnego etc.)");
  EXPECT_EQ(catalogue.back().Text(kEnglish), L"decastling");
  EXPECT_EQ(catalogue.back().Text(kPolish), L"zderoszowanie");
  EXPECT_EQ(catalogue[4].m_aTexts, catalogue[5].m_aTexts);  // the sea snake twice
  EXPECT_EQ(catalogue[0].Text(7), L"castling");             // an unknown language reads English
}

TEST(ThemeCatalogue, TranslatesTagsByFirstMatchingEntry) {
  const struct {
    std::wstring tag;
    int language;
    std::optional<std::wstring> result;
  } cases[] = {
      {L"stalemate avoidance", kPolish, L"unikanie pata"},
      {L"zagrożenie patem", kEnglish, L"stalemate avoidance"},
      {L"zagrożenie patem", kPolish, std::nullopt},  // already Polish
      {L"wąż morski", kUkrainian, L"sea snake"},  // Ukrainian shows the English names
      {L"sea snake", kUkrainian, std::nullopt},
      {L"Plachutta", kEnglish, std::nullopt},  // the same text in both languages
      {L"Plachutta", kUkrainian, std::nullopt},
      {L"my own tag", kPolish, std::nullopt},
      {L"", kPolish, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(TranslateThemeTag(c.tag, c.language), c.result);

  std::set<std::string> tags = {"sea snake", "1st prize", "pendulum"};
  TranslateThemeTags(tags, kPolish);
  EXPECT_EQ(tags, (std::set<std::string>{"wąż morski", "1st prize", "wahadło"}));
}

TEST(ThemeCatalogue, NamesFollowTheInterfaceLanguage) {
  const int saved = LanguageId.load();
  LanguageId = kPolish;
  EXPECT_STREQ(ThemeName(8), L"wahadło");
  LanguageId = kUkrainian;
  EXPECT_STREQ(ThemeName(8), L"pendulum");
  LanguageId = kEnglish;
  EXPECT_STREQ(ThemeName(8), L"pendulum");
  EXPECT_STREQ(ThemeName(kThemeCount), L"");
  LanguageId = saved;
  EXPECT_EQ(ThemeNamesOfLanguage(kEnglish).size(), 50u);  // two English names repeat
}

}  // namespace
