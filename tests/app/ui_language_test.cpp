// The language picker, the tooltip titles and the conversion of a
// collection's main variants and theme tags when the language changes.
#include "app/core/ui_language.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/core/command_ids.h"
#include "engine/position/language.h"
#include "problems/collection.h"
#include "problems/cp_reader.h"
#include "problems/problem.h"
#include "problems/themes.h"

namespace {

const std::string kPolishMain = "Wariant g\u0142\u00f3wny";
const std::string kEnglishMain = "Main variant";
const std::string kUkrainianMain = "\u041e\u0441\u043d\u043e\u0432\u043d\u0438\u0439 \u0432\u0430\u0440\u0456\u0430\u043d\u0442";

TEST(UILanguagePicker, PicksByIdAndEveryOtherIdIsEnglish) {
  const std::map<int, std::string> expected = {{0, "pl"}, {1, "en"}, {2, "uk"},  {3, "en"},
                                               {-1, "en"}, {7, "en"}, {255, "en"}};
  for (const auto& [id, text] : expected) {
    EXPECT_EQ(SelectLanguageText(id, "pl", "en", "uk"), text) << id;
    EXPECT_EQ(EffectiveLanguage(id), text == "pl" ? 0 : text == "uk" ? 2 : 1) << id;
  }
  // A text the language lacks gives the English one.
  EXPECT_STREQ(SelectLanguageText(0, nullptr, "en", "uk"), "en");
  EXPECT_STREQ(SelectLanguageText(2, "pl", "en", nullptr), "en");
}

TEST(UILanguagePicker, LanguageCommands) {
  EXPECT_EQ(LanguageCommand(0), kCmdLanguagePolish);
  EXPECT_EQ(LanguageCommand(1), kCmdLanguageEnglish);
  EXPECT_EQ(LanguageCommand(2), kCmdLanguageUkrainian);
  EXPECT_EQ(LanguageCommand(7), kCmdLanguageEnglish);
  EXPECT_EQ(LanguageOfCommand(kCmdLanguagePolish), 0);
  EXPECT_EQ(LanguageOfCommand(kCmdLanguageEnglish), 1);
  EXPECT_EQ(LanguageOfCommand(kCmdLanguageUkrainian), 2);
  EXPECT_EQ(LanguageOfCommand(kCmdExit), -1);
}

TEST(UILanguagePicker, TooltipTitlesAreEmptyInPolishOnly) {
  EXPECT_EQ(TooltipTitle(TTooltipControl::SaveButton, 1), "Save changes to file");
  EXPECT_EQ(TooltipTitle(TTooltipControl::OptionsButton, 7), "Program options");
  EXPECT_EQ(TooltipTitle(TTooltipControl::ThreadToPeekIcon, 1),
            "Click at the botton/top of the icon to change thread to peek (A = info from various threads)");
  EXPECT_EQ(TooltipTitle(TTooltipControl::OptionsButton, 2), "Параметри програми");
  for (int i = 0; i < kTooltipControlCount; ++i) {
    const auto control = static_cast<TTooltipControl>(i);
    EXPECT_EQ(TooltipTitle(control, 0), "") << i;
    EXPECT_FALSE(TooltipTitle(control, 1).empty()) << i;
    EXPECT_FALSE(TooltipTitle(control, 2).empty()) << i;
    EXPECT_NE(TooltipTitle(control, 2), TooltipTitle(control, 1)) << i;
  }
}

TVariantMap Variants(const std::vector<std::string>& names) {
  TVariantMap variants;
  for (const std::string& name : names) {
    TVariant variant;
    variant.name = name;
    variant.moves.push_back(TVariantMove{{}, "e2-e4 of " + name, {}});
    variants[name] = variant;
  }
  return variants;
}

TEST(UILanguageMainVariant, RenamesTheFirstFoundNameOnlyWhenTheTargetIsMissing) {
  struct Case {
    std::vector<std::string> names;
    int language;
    std::set<std::string> expected;
    std::string movedFrom;  // whose moves the target name holds; empty: nothing moved
  };
  const std::vector<Case> cases = {
      {{kPolishMain, "Try"}, 1, {kEnglishMain, "Try"}, kPolishMain},
      {{kPolishMain}, 7, {kEnglishMain}, kPolishMain},
      {{kEnglishMain}, 2, {kUkrainianMain}, kEnglishMain},
      {{kUkrainianMain}, 0, {kPolishMain}, kUkrainianMain},
      // Both names: English is there already; Polish keeps its own and leaves
      // "Main variant" an ordinary variant.
      {{kEnglishMain, kPolishMain}, 1, {kEnglishMain, kPolishMain}, ""},
      {{kEnglishMain, kPolishMain}, 0, {kEnglishMain, kPolishMain}, ""},
      // Polish is taken before English and Ukrainian.
      {{kEnglishMain, kPolishMain}, 2, {kEnglishMain, kUkrainianMain}, kPolishMain},
      {{"Try"}, 0, {"Try"}, ""},
  };
  for (const Case& c : cases) {
    TVariantMap variants = Variants(c.names);
    EXPECT_EQ(RenameMainVariantToLanguage(variants, c.language), !c.movedFrom.empty());
    std::set<std::string> names;
    for (const auto& [name, variant] : variants) {
      names.insert(name);
      EXPECT_EQ(variant.name, name);
    }
    EXPECT_EQ(names, c.expected) << c.language;
    if (!c.movedFrom.empty()) {
      const TVariant& moved = variants.at(MainVariantName(c.language));
      ASSERT_EQ(moved.moves.size(), 1u);
      EXPECT_EQ(moved.moves[0].text, "e2-e4 of " + c.movedFrom);
    }
  }
}

// Sets the global language for a scope (the reader localises by it).
class LanguageScope {
 public:
  explicit LanguageScope(int id) : m_nSaved(LanguageId.load()) { LanguageId = id; }
  ~LanguageScope() { LanguageId = m_nSaved; }
  LanguageScope(const LanguageScope&) = delete;
  LanguageScope& operator=(const LanguageScope&) = delete;

 private:
  int m_nSaved;
};

std::set<std::string> VariantNames(const TProblem& problem) {
  std::set<std::string> names;
  for (const auto& [name, variant] : problem.m_mapVariants) names.insert(name);
  return names;
}

class UILanguageSwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    LanguageScope polish(0);
    LoadProblemText(
        "UTF-8\n"
        "1 #2\n//#TAGS\n//#roszada\n//#w\u0105\u017c morski\n//#my own tag\n"
        "//!VARIANTS\n//!{Wariant g\u0142\u00f3wny} Ke1-e2\n//!ENDVARIANTS\n{W: Ke1 B: Ke8}\n"
        "2 #2\n//#TAGS\n//#castling\n"
        "//!VARIANTS\n//!{Wariant g\u0142\u00f3wny} Ke1-d1\n//!{Main variant} Ke1-f1\n//!ENDVARIANTS\n{W: Ke1 B: Ke8}\n",
        "mem.cp", m_collection);
    ASSERT_EQ(m_collection.Size(), 2u);
    m_shownTags = Problem(2).m_setTags;
    m_savedVariants = Variants({kPolishMain});
    m_targets.m_pCollection = &m_collection;
    m_targets.m_nCurrentProblemId = 2;
    m_targets.m_pSavedStateVariants = &m_savedVariants;
    m_targets.m_pShownTags = &m_shownTags;
    m_targets.m_pKnownTags = &m_knownTags;
    m_targets.m_fnStoreLanguageId = [this](int id) { m_vStored.push_back(id); };
  }

  TProblem& Problem(int32_t id) { return *m_collection.Find(id); }

  TProblemCollection m_collection;
  TVariantMap m_savedVariants;
  std::set<std::string> m_shownTags;
  std::set<std::string> m_knownTags;
  std::vector<int> m_vStored;
  TLanguageSwitchTargets m_targets;
  TUILanguageState m_state;
};

TEST_F(UILanguageSwitch, FirstRefreshInPolishRewritesMenusOnceAndConvertsNothing) {
  TLanguageSwitchResult result = ApplyUILanguage(m_state, 0, m_targets);
  EXPECT_TRUE(result.m_bRewriteMenus);
  EXPECT_FALSE(result.m_bLanguageChanged);
  result = ApplyUILanguage(m_state, 0, m_targets);
  EXPECT_FALSE(result.m_bRewriteMenus);
  EXPECT_TRUE(m_vStored.empty());
  EXPECT_EQ(Problem(1).m_setTags, (std::set<std::string>{"roszada", "w\u0105\u017c morski", "my own tag"}));
  EXPECT_EQ(VariantNames(Problem(1)), (std::set<std::string>{kPolishMain}));
}

TEST_F(UILanguageSwitch, ConvertsVariantsAndThemeTagsThereAndBack) {
  // The catalogue has no Ukrainian texts: the Ukrainian interface shows the English ones.
  ASSERT_EQ(ThemeCatalogue()[0].Text(2), L"castling");

  TLanguageSwitchResult result = ApplyUILanguage(m_state, 1, m_targets);
  EXPECT_TRUE(result.m_bRewriteMenus);
  EXPECT_TRUE(result.m_bLanguageChanged);
  EXPECT_EQ(m_vStored, std::vector<int>{1});
  EXPECT_EQ(VariantNames(Problem(1)), (std::set<std::string>{kEnglishMain}));
  EXPECT_EQ(Problem(1).m_mapVariants.at(kEnglishMain).moves.size(), 1u);
  EXPECT_EQ(VariantNames(Problem(2)), (std::set<std::string>{kEnglishMain, kPolishMain}));
  EXPECT_EQ(Problem(2).m_mapVariants.at(kEnglishMain).moves[0].text, "Ke1-f1");
  EXPECT_EQ(Problem(1).m_setTags, (std::set<std::string>{"castling", "sea snake", "my own tag"}));
  EXPECT_EQ(Problem(2).m_setTags, (std::set<std::string>{"castling"}));
  EXPECT_EQ(m_knownTags, (std::set<std::string>{"castling", "sea snake", "my own tag"}));
  EXPECT_EQ(m_shownTags, (std::set<std::string>{"castling"}));
  EXPECT_EQ(VariantNames(Problem(1)), (std::set<std::string>{kEnglishMain}));
  EXPECT_EQ(m_savedVariants.count(kEnglishMain), 1u);

  // The same language again changes nothing.
  EXPECT_FALSE(ApplyUILanguage(m_state, 1, m_targets).m_bRewriteMenus);

  // Ukrainian: problem 2's Polish main variant is found first and moves;
  // its "Main variant" stays an ordinary variant.
  ApplyUILanguage(m_state, 2, m_targets);
  EXPECT_EQ(VariantNames(Problem(1)), (std::set<std::string>{kUkrainianMain}));
  EXPECT_EQ(VariantNames(Problem(2)), (std::set<std::string>{kEnglishMain, kUkrainianMain}));
  EXPECT_EQ(Problem(2).m_mapVariants.at(kUkrainianMain).moves[0].text, "Ke1-d1");
  EXPECT_EQ(Problem(1).m_setTags, (std::set<std::string>{"castling", "sea snake", "my own tag"}));

  // Back to Polish: the English name is looked up before the Ukrainian one.
  ApplyUILanguage(m_state, 0, m_targets);
  EXPECT_EQ(m_vStored, (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(VariantNames(Problem(1)), (std::set<std::string>{kPolishMain}));
  EXPECT_EQ(Problem(1).m_mapVariants.at(kPolishMain).moves[0].text, "Ke1-e2");
  EXPECT_EQ(VariantNames(Problem(2)), (std::set<std::string>{kPolishMain, kUkrainianMain}));
  EXPECT_EQ(Problem(2).m_mapVariants.at(kPolishMain).moves[0].text, "Ke1-f1");
  EXPECT_EQ(Problem(1).m_setTags, (std::set<std::string>{"roszada", "w\u0105\u017c morski", "my own tag"}));
  EXPECT_EQ(m_shownTags, (std::set<std::string>{"roszada"}));
  EXPECT_EQ(m_knownTags, (std::set<std::string>{"roszada", "w\u0105\u017c morski", "my own tag"}));
  EXPECT_EQ(m_savedVariants.count(kPolishMain), 1u);
}

TEST_F(UILanguageSwitch, UnknownLanguageIdAtStartUpActsAsEnglishAndIsStored) {
  const TLanguageSwitchResult result = ApplyUILanguage(m_state, 7, m_targets);
  EXPECT_TRUE(result.m_bLanguageChanged);
  EXPECT_EQ(m_vStored, std::vector<int>{7});
  EXPECT_EQ(VariantNames(Problem(1)), (std::set<std::string>{kEnglishMain}));
  EXPECT_EQ(Problem(1).m_setTags, (std::set<std::string>{"castling", "sea snake", "my own tag"}));
  // English proper afterwards: no conversion left to do, only the id is stored.
  ApplyUILanguage(m_state, 1, m_targets);
  EXPECT_EQ(m_vStored, (std::vector<int>{7, 1}));
  EXPECT_EQ(VariantNames(Problem(1)), (std::set<std::string>{kEnglishMain}));
}

TEST(UILanguageTags, OnlyTheCurrentProblemsShownTagsFollowAndKnownTagsAreRebuilt) {
  TProblemCollection collection;
  {
    LanguageScope polish(0);
    LoadProblemText("UTF-8\n5 #2\n//#TAGS\n//#roszada\n{W: Ke1 B: Ke8}\n", "mem.cp", collection);
  }
  std::set<std::string> shown = {"roszada"};
  std::set<std::string> known = {"stale tag"};
  TLanguageSwitchTargets targets;
  targets.m_pCollection = &collection;
  targets.m_nCurrentProblemId = 9;  // not in the collection
  targets.m_pShownTags = &shown;
  targets.m_pKnownTags = &known;
  TUILanguageState state;
  ApplyUILanguage(state, 1, targets);
  EXPECT_EQ(collection.Find(5)->m_setTags, (std::set<std::string>{"castling"}));
  EXPECT_EQ(shown, (std::set<std::string>{"roszada"}));
  EXPECT_EQ(known, (std::set<std::string>{"castling"}));
}

}  // namespace
