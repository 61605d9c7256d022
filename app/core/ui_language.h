// The interface language: the picker between the Polish, English and
// Ukrainian texts, the tooltip titles of the main window, and the language
// switch's conversion of the open collection's language-bound data (the
// name of each problem's main variant and its theme tags).
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "problems/variants.h"

struct TProblem;
class TProblemCollection;

constexpr int kLanguagePolish = 0;
constexpr int kLanguageEnglish = 1;
constexpr int kLanguageUkrainian = 2;

// 0 and 2 stay; every other id is English (1).
int EffectiveLanguage(int languageId);

// The text of the language: the Polish one for 0, the Ukrainian one for 2,
// the English one for every other id. A missing (null) Polish or Ukrainian
// text gives the English one.
const char* SelectLanguageText(int languageId, const char* polish, const char* english, const char* ukrainian);

// The language command of a language (285 Polish, 286 English, 287
// Ukrainian; every other id 286) and the language a command sets (-1 for any
// other command).
int LanguageCommand(int languageId);
int LanguageOfCommand(int command);

// Controls of the main window that carry a tooltip with a title.
enum class TTooltipControl {
  StipulationArrows,
  MoveBackButton,
  RedoButton,
  SaveButton,
  PositionSettingButton,
  ThreadCountIcon,
  DescriptionField,
  TagButton,
  ProgressAreaButton,
  ProblemSelector,
  TemporaryRegisterCounter,
  StartStopButton,
  PreviousProblemButton,
  NextProblemButton,
  ThreadToPeekIcon,
  RemainingMovesCheckBox,
  MainVariantMark,
  OptionsButton,
};
constexpr int kTooltipControlCount = 18;

// The title of a control's tooltip: empty in Polish (the tooltip's own text
// is Polish), the Ukrainian title in Ukrainian, the English title in every
// other language.
std::string TooltipTitle(TTooltipControl control, int languageId);

// When the variants hold none under the language's main-variant name, the
// variant under the Polish, else the English, else the Ukrainian name is
// filed again under it (the variant's own name too). True when one moved.
bool RenameMainVariantToLanguage(TVariantMap& variants, int languageId);

// Rewrites the problem's theme tags into the language: a tag that is the
// text of a catalogue theme in one of the two other languages is replaced
// by that theme's text in the language (the first theme with that text
// decides); other tags stay. The same removals and additions are made in
// `knownTags` and, when given (the current problem), in `shownTags`.
// Returns true when a tag changed.
bool TranslateThemeTags(TProblem& problem, int languageId, std::set<std::string>* knownTags,
                        std::set<std::string>* shownTags);

// Empties the set and fills it with the tags of every problem of the
// collection; the program-wide used tags become the same set.
void RebuildKnownTags(const TProblemCollection& collection, std::set<std::string>& knownTags);

// The menu side of the language switch: the language the menus were last
// written in and the request to write them once whatever the language.
struct TUILanguageState {
  int m_nMenuLanguage = kLanguagePolish;  // the menu resources start Polish
  bool m_bRewriteRequested = true;        // the first refresh writes every text
};

// What the language switch converts besides the collection. Every pointer
// may be null.
struct TLanguageSwitchTargets {
  TProblemCollection* m_pCollection = nullptr;
  int32_t m_nCurrentProblemId = -1;                 // -1: no current problem
  TVariantMap* m_pSavedStateVariants = nullptr;     // variants of the current problem's saved state
  std::set<std::string>* m_pShownTags = nullptr;    // tags shown for the current problem
  std::set<std::string>* m_pKnownTags = nullptr;    // every tag of the open collection
  std::function<void(int)> m_fnStoreLanguageId;     // writes LanguageId to the options file
};

struct TLanguageSwitchResult {
  bool m_bRewriteMenus = false;     // the menus and tooltip titles must be written in the language
  bool m_bLanguageChanged = false;  // the collection was converted and the id stored
};

// The data half of the language switch, called at every refresh with the
// language in force. Nothing happens when the language is the menu language
// and no rewrite is requested. Otherwise the request is cleared, and when
// the language changed: it becomes the menu language, is stored, the main
// variants of the saved state and of every problem are renamed, the theme
// tags of every problem are translated and the known tags rebuilt. The
// collection is converted under its lock.
TLanguageSwitchResult ApplyUILanguage(TUILanguageState& state, int languageId, const TLanguageSwitchTargets& targets);
