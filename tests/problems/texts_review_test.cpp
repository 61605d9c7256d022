// Review cases of the clipboard and description texts and the theme catalogue.
#include <gtest/gtest.h>

#include "engine/position/language.h"
#include "problems/themes.h"

namespace {

constexpr int kPolish = 0, kEnglish = 1, kUkrainian = 2;

// The catalogue carries no Ukrainian texts; start-up gives every entry the
// English one there.
TEST(ThemeCatalogueReview, UkrainianTextsAreTheEnglishOnes) {
  for (const TThemeEntry& entry : InitThemeCatalogue()) EXPECT_TRUE(entry.m_aTexts[kUkrainian].empty());
  const std::vector<TThemeEntry>& catalogue = ThemeCatalogue();
  ASSERT_EQ(catalogue.size(), kThemeCount);
  for (const TThemeEntry& entry : catalogue) EXPECT_EQ(entry.Text(kUkrainian), entry.Text(kEnglish));

  EXPECT_EQ(TranslateThemeTag(L"wahadło", kUkrainian), std::optional<std::wstring>(L"pendulum"));
  EXPECT_EQ(TranslateThemeTag(L"pendulum", kUkrainian), std::nullopt);
  EXPECT_EQ(TranslateThemeTag(L"pendulum", kPolish), std::optional<std::wstring>(L"wahadło"));
  const int saved = LanguageId.load();
  LanguageId = kUkrainian;
  EXPECT_STREQ(ThemeName(0), L"castling");
  LanguageId = saved;
}

}  // namespace
