#include "app/core/ui_language.h"

#include <array>
#include <vector>

#include "app/core/command_ids.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "problems/collection.h"
#include "problems/problem.h"
#include "problems/themes.h"
#include "problems/used_tags.h"

namespace {

// Tooltip titles by control, in English and in Ukrainian; the Polish
// interface has none (the tooltips' own texts are Polish).
constexpr std::array<const char*, kTooltipControlCount> kTooltipTitles = {
    "Click at the top/bottom to increase/decrease number of moves (stipulation) in pos.setting mode",
    "Move back (right click: move back a few moves)",
    "Redo move (right click: redo a few moves)",
    "Save changes to file",
    "Start/stop position setting",
    "Click at the bottom/top of icon to decrease/increase number of engine threads (applies to 1st move)",
    "Change description. You can use links to Pdb/Yacpdb/Meson/Albrecht/Gameknot/chessStar, e.g. Y123",
    "Click to add a tag to the problem",
    "Click to change size of progress information area",
    "Click to select another problem (right click: list with problem descriptions)",
    "Number of positions in temporary register (either checkmate or not, mate doubtful or not doubtful)",
    "Start/stop (right click: find all solutions/pause; +Ctrl: display heuristics selection dialog)",
    "Previous problem",
    "Next problem",
    "Click at the botton/top of the icon to change thread to peek (A = info from various threads)",
    "Check this box to display remaining number of moves (instead of ordinal numbering)",
    "Mark as main variant (right click: display context menu)",
    "Program options",
};

constexpr std::array<const char*, kTooltipControlCount> kTooltipTitlesUkrainian = {
    "Клацніть угорі/внизу, щоб збільшити/зменшити кількість ходів (умову) в режимі розстановки позиції",
    "Хід назад (правий клік: кілька ходів назад)",
    "Повторити хід (правий клік: повторити кілька ходів)",
    "Зберегти зміни у файл",
    "Почати/закінчити розстановку позиції",
    "Клацніть унизу/угорі значка, щоб зменшити/збільшити кількість потоків рушія (стосується 1-го ходу)",
    "Змінити опис. Можна використовувати посилання на Pdb/Yacpdb/Meson/Albrecht/Gameknot/chessStar, напр. Y123",
    "Клацніть, щоб додати тег до задачі",
    "Клацніть, щоб змінити розмір панелі перебігу розв'язування",
    "Клацніть, щоб вибрати іншу задачу (правий клік: список з описами задач)",
    "Кількість позицій у тимчасовому реєстрі (з матом чи без, мат сумнівний чи ні)",
    "Старт/стоп (правий клік: знайти всі розв'язки/пауза; +Ctrl: показати вікно вибору евристик)",
    "Попередня задача",
    "Наступна задача",
    "Клацніть унизу/угорі значка, щоб змінити потік для перегляду (A = інформація з різних потоків)",
    "Позначте, щоб показувати кількість ходів, що залишилися (замість порядкової нумерації)",
    "Позначити як основний варіант (правий клік: контекстне меню)",
    "Параметри програми",
};

// Holds a recursive critical section for the life of a scope.
class TSectionGuard {
 public:
  explicit TSectionGuard(platform::RecursiveCriticalSection& section) : m_section(section) { m_section.Enter(); }
  ~TSectionGuard() { m_section.Leave(); }
  TSectionGuard(const TSectionGuard&) = delete;
  TSectionGuard& operator=(const TSectionGuard&) = delete;

 private:
  platform::RecursiveCriticalSection& m_section;
};

void ReplaceTags(std::set<std::string>& tags, const std::vector<std::string>& removed,
                 const std::vector<std::string>& added) {
  for (const std::string& tag : removed) tags.erase(tag);
  for (const std::string& tag : added) tags.insert(tag);
}

}  // namespace

int EffectiveLanguage(int languageId) {
  return languageId == kLanguagePolish || languageId == kLanguageUkrainian ? languageId : kLanguageEnglish;
}

const char* SelectLanguageText(int languageId, const char* polish, const char* english, const char* ukrainian) {
  const int language = EffectiveLanguage(languageId);
  if (language == kLanguagePolish && polish != nullptr) return polish;
  if (language == kLanguageUkrainian && ukrainian != nullptr) return ukrainian;
  return english;
}

int LanguageCommand(int languageId) {
  switch (EffectiveLanguage(languageId)) {
    case kLanguagePolish: return kCmdLanguagePolish;
    case kLanguageUkrainian: return kCmdLanguageUkrainian;
    default: return kCmdLanguageEnglish;
  }
}

int LanguageOfCommand(int command) {
  switch (command) {
    case kCmdLanguagePolish: return kLanguagePolish;
    case kCmdLanguageEnglish: return kLanguageEnglish;
    case kCmdLanguageUkrainian: return kLanguageUkrainian;
    default: return -1;
  }
}

std::string TooltipTitle(TTooltipControl control, int languageId) {
  const auto index = static_cast<size_t>(control);
  if (index >= kTooltipTitles.size()) return {};
  switch (EffectiveLanguage(languageId)) {
    case kLanguagePolish: return {};
    case kLanguageUkrainian: return kTooltipTitlesUkrainian[index];
    default: return kTooltipTitles[index];
  }
}

bool RenameMainVariantToLanguage(TVariantMap& variants, int languageId) {
  const std::string& target = MainVariantName(languageId);
  if (variants.count(target) != 0) return false;
  for (int language : {kLanguagePolish, kLanguageEnglish, kLanguageUkrainian}) {
    auto found = variants.find(MainVariantName(language));
    if (found == variants.end()) continue;
    TVariant variant = std::move(found->second);
    variants.erase(found);
    variant.name = target;
    variants.emplace(target, std::move(variant));
    return true;
  }
  return false;
}

bool TranslateThemeTags(TProblem& problem, int languageId, std::set<std::string>* knownTags,
                        std::set<std::string>* shownTags) {
  const int target = EffectiveLanguage(languageId);
  const std::vector<TThemeEntry>& catalogue = ThemeCatalogue();
  std::vector<std::string> removed;
  std::vector<std::string> added;
  for (const std::string& tag : problem.m_setTags) {
    const std::wstring wide = platform::Utf8ToWide(tag);
    for (int other : {kLanguagePolish, kLanguageEnglish, kLanguageUkrainian}) {
      if (other == target) continue;
      for (const TThemeEntry& entry : catalogue) {
        if (entry.Text(other) != wide) continue;
        added.push_back(platform::WideToUtf8(entry.Text(target)));
        removed.push_back(tag);
        break;
      }
    }
  }
  if (removed.empty()) return false;
  const std::set<std::string> before = problem.m_setTags;
  ReplaceTags(problem.m_setTags, removed, added);
  if (knownTags != nullptr) ReplaceTags(*knownTags, removed, added);
  if (shownTags != nullptr) ReplaceTags(*shownTags, removed, added);
  return problem.m_setTags != before;
}

void RebuildKnownTags(const TProblemCollection& collection, std::set<std::string>& knownTags) {
  knownTags.clear();
  for (const auto& [id, problem] : collection.Problems())
    if (problem != nullptr) knownTags.insert(problem->m_setTags.begin(), problem->m_setTags.end());
  UsedTags().Assign(knownTags);
}

TLanguageSwitchResult ApplyUILanguage(TUILanguageState& state, int languageId, const TLanguageSwitchTargets& targets) {
  TLanguageSwitchResult result;
  if (languageId == state.m_nMenuLanguage && !state.m_bRewriteRequested) return result;
  state.m_bRewriteRequested = false;
  result.m_bRewriteMenus = true;
  if (languageId == state.m_nMenuLanguage) return result;

  state.m_nMenuLanguage = languageId;
  result.m_bLanguageChanged = true;
  if (targets.m_fnStoreLanguageId) targets.m_fnStoreLanguageId(languageId);
  if (targets.m_pSavedStateVariants != nullptr) RenameMainVariantToLanguage(*targets.m_pSavedStateVariants, languageId);
  if (targets.m_pCollection != nullptr) {
    TSectionGuard guard(CollectionLock());
    for (const auto& [id, problem] : targets.m_pCollection->Problems()) {
      if (problem == nullptr) continue;
      const bool current = id == targets.m_nCurrentProblemId;
      RenameMainVariantToLanguage(problem->m_mapVariants, languageId);
      TranslateThemeTags(*problem, languageId, targets.m_pKnownTags, current ? targets.m_pShownTags : nullptr);
    }
    if (targets.m_pKnownTags != nullptr) RebuildKnownTags(*targets.m_pCollection, *targets.m_pKnownTags);
  }
  return result;
}
