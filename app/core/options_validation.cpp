#include "app/core/options_validation.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>

#include "app/core/single_instance.h"
#include "app/core/text_conversions.h"
#include "app/core/ui_language.h"
#include "engine/position/language.h"
#include "engine/search/user_prompt.h"
#include "platform/machine.h"
#include "platform/sync.h"
#include "problems/collection.h"
#include "storage/registers/register_options.h"
#include "storage/registers/temporary_register.h"

namespace {

constexpr uint32_t kMaxThreads = 64;
constexpr uint32_t kMaxLevels = 64;
constexpr int32_t kMaxSchedulerLevels = 9;
constexpr int32_t kMaxLichessLevels = 255;
constexpr size_t kSignedFieldChars = 14;

std::string Text(int languageId, const char* polish, const char* english, const char* ukrainian) {
  return SelectLanguageText(languageId, polish, english, ukrainian);
}

// The first `count` characters of a UTF-8 text (a character is a lead byte
// with its continuation bytes).
std::string FirstChars(const std::string& text, size_t count) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (chars == count) return text.substr(0, i);
      ++chars;
    }
  }
  return text;
}

// The radio value of a setting: its value, the last choice above it.
uint8_t UpToTwo(uint8_t value) { return value > 2 ? 2 : value; }

std::string PrecalcRatioMessage(int languageId) {
  return Text(languageId, "Niepoprawna informacja w polu z ilością pamięci dla danych prekalkulowanych.",
              "Improper value in field with memory ratio for precalculated data.",
              "Неправильне значення в полі з коефіцієнтом пам’яті для попередньо обчислених даних.");
}

std::string TempRegRatioMessage(int languageId) {
  return Text(languageId, "Niepoprawna informacja w polu z ilością pamięci dla rejestru tymczasowego.",
              "Improper value in field with memory ratio for temporary data.",
              "Невірне значення в полі з коефіцієнтом пам'яті для тимчасових даних.");
}

std::string SchedulerLevelsMessage(int languageId) {
  return Text(languageId, "Niepoprawna wartość ilości poziomów schedulera (min=0, max=",
              "Invalid number of scheduler levels (min=0, max=",
              "Недійсне значення для кількості рівнів планувальника (min=0, max =") +
         std::to_string(kMaxSchedulerLevels) + ").";
}

std::string LichessLevelsMessage(int languageId) {
  return Text(languageId, "Niepoprawna wartość ilości poziomów analizy pobierania rozwiązań z ",
              "Invalid number of levels of analysis with solutions dowanloaded from ",
              "Недійсне значення для кількості рівнів аналізу завантаження рішення з ") +
         kOnlineTablebaseAddress + Text(languageId, " (min=-1, max=", " (min=-1, max=", " (min=-1, max =") +
         std::to_string(kMaxLichessLevels) + ").";
}

std::string TooManyThreadsMessage(int languageId) {
  return Text(languageId, "Zbyt duża ilość wątków i/lub poziomów multithreadingu.",
              "Too many threads and/or multithreading levels.", "Забагато потоків і/або рівнів багатопоточності.");
}

constexpr const char* kLevelsAdjusted = "Improper value in multithreading levels option: value truncated/adjusted";

std::string ManualControlWarning(int languageId) {
  return Text(languageId,
              "Ręczne sterowanie silnikiem (dostępne z menu kontekstowego w pasku postępu) powinno być używane "
              "bardzo ostrożnie, w przeciwnym razie może skutkować opuszczeniem rozwiązań lub uzyskaniem "
              "rozwiązań omyłkowych.",
              "Note that manual engine control (reachable from context menu in progress info area) should be used "
              "very carefully, otherwise can result in skipping solutions or false positives.",
              "Зауважте, що ручне керування двигуном (доступне з контекстного меню в області інформації про "
              "виконання) слід використовувати дуже обережно, інакше це може призвести до пропуску рішень або "
              "помилкових спрацьовувань.");
}

std::string LogWithSchedulerWarning(int languageId) {
  return Text(languageId,
              "Włączone jest pełne logowanie analizy. Zalecane jest wyłączenie schedulera dla "
              "czytelności/linearności zapisów w logu.",
              "Full analysis logging is on. It is highly recommended to switch off scheduler for "
              "readability/linearity of log records.",
              "Повний журнал аналізу ввімкнено. Рекомендується відключити планувальник для читабельності / "
              "лінійності записів журналу.");
}

std::string CustomSchedulerOffWarning(int languageId) {
  return Text(languageId, "Uwaga: Ponieważ SchedulerLevels=0, Custom scheduler nie będzie aktywny",
              "Note: Due to SchedulerLevels=0, Custom scheduler will be off",
              "Примітка: Оскільки SchedulerLevels=0, індивідуальний планувальник не буде активним");
}

std::string ThreadSettingsNotSavedNote(int languageId) {
  return Text(languageId, "Uwaga: Zmiana w ustawieniach ilości wątków nie zostanie zapisana",
              "Note that thread settings will not be saved", "Зауважте, що налаштування потоку не будуть збережені");
}

}  // namespace

std::string OptionsInformationCaption(int languageId) {
  return Text(languageId, "Informacja", "Information", "Інформація");
}

std::string OptionsWarningCaption(int languageId) { return Text(languageId, "Ostrzeżenie", "Warning", "Увага"); }

TOptionsDialogFields OptionsFieldsFromSettings(const TOptionValues& v, uint32_t threadsPerLevel) {
  TOptionsDialogFields f;
  f.threadsPerLevel = std::to_string(threadsPerLevel);
  f.multithreadingLevels = std::to_string(v.MultithreadingLevels);
  f.quickMode = v.QuickMode;
  f.tempRegRatio = std::to_string(v.MaxMemRatioForTempReg);
  f.schedulerLevels = std::to_string(v.SchedulerLevels);
  f.customScheduler = v.CustomScheduler;
  f.useMainVariantAsSortIndications = UpToTwo(v.UseMainVariantAsSortIndications);
  f.observerLevels = std::to_string(v.ObserverLevels);
  f.precalcRatio = std::to_string(v.MaxMemRatioForPrecalculatedData);
  f.lichessLevels = std::to_string(v.LichessLevels);
  f.clearRegisterOnStartSolving = v.ClearRegisterOnStartSolving;
  f.promptHeuristics = v.PromptHeuristics;
  f.showMainVariant = v.ShowMainVariant;
  f.minimizeToTray = UpToTwo(v.MinimizeToTray);
  f.logMoves = v.LogMoves;
  f.warnAboutSecondInstance = UpToTwo(v.WarnAboutSecondInstanceOfProgram);
  f.enableManualEngineControl = v.EnableManualEngineControl;
  f.usePredefinedIndications = UpToTwo(v.UsePredefinedIndications);
  return f;
}

std::optional<uint32_t> ReadUnsignedField(const std::string& text) {
  const std::string trimmed = TrimSpaces(text);
  if (trimmed.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : trimmed) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > std::numeric_limits<uint32_t>::max()) value = std::numeric_limits<uint32_t>::max();
  }
  return static_cast<uint32_t>(value);
}

int32_t LeadingInteger(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) value = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  }
  if (negative) return static_cast<int32_t>(-value);
  return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

std::optional<int32_t> ReadSignedField(const std::string& text) {
  const std::string trimmed = TrimSpaces(FirstChars(text, kSignedFieldChars));
  if (trimmed.empty()) return std::nullopt;
  const int32_t value = LeadingInteger(trimmed);
  if (value == 0 && trimmed[0] != '0') return std::nullopt;
  return value;
}

std::optional<uint32_t> ThreadFanOut(uint32_t threads, uint32_t levels) {
  uint64_t power = 1;
  uint64_t sum = 0;
  for (uint32_t level = 0; level < levels; ++level) {
    power *= threads;
    if (power > 32767) return std::nullopt;
    sum += power;
    if (sum > 32766) return std::nullopt;
  }
  return static_cast<uint32_t>(sum);
}

std::string FormatMemoryAmount(uint64_t bytes) {
  const uint32_t mib = static_cast<uint32_t>(bytes >> 20);
  char buffer[48];
  if (mib >= 1000)
    std::snprintf(buffer, sizeof buffer, "%0.1f GB", static_cast<double>(static_cast<float>(mib) / 1024.0f));
  else
    std::snprintf(buffer, sizeof buffer, "%d MB", static_cast<int>(mib));
  return buffer;
}

std::string FormatMemoryShare(uint32_t percent, uint64_t physicalBytes) {
  // percent x bytes / 100 without overflow for any machine this runs on
  return FormatMemoryAmount(physicalBytes / 100 * percent + physicalBytes % 100 * percent / 100);
}

TOptionsCheck CheckOptionsFields(const TOptionsDialogFields& f, const TOptionValues& current, uint32_t threads,
                                 int languageId) {
  TOptionsCheck check;
  check.values = current;
  check.threadsPerLevel = threads;
  TOptionValues& v = check.values;
  const auto refuse = [&](std::string message) {
    check.refusal = std::move(message);
    check.values = current;
    check.threadsPerLevel = threads;
    return check;
  };

  const std::optional<uint32_t> precalc = ReadUnsignedField(f.precalcRatio);
  if (!precalc || *precalc > 100) return refuse(PrecalcRatioMessage(languageId));
  v.MaxMemRatioForPrecalculatedData = static_cast<uint8_t>(*precalc);

  const std::optional<uint32_t> tempReg = ReadUnsignedField(f.tempRegRatio);
  if (!tempReg || *tempReg > 100) return refuse(TempRegRatioMessage(languageId));
  v.MaxMemRatioForTempReg = static_cast<uint8_t>(*tempReg);

  const std::optional<int32_t> scheduler = ReadSignedField(f.schedulerLevels);
  if (!scheduler || *scheduler < 0 || *scheduler > kMaxSchedulerLevels) return refuse(SchedulerLevelsMessage(languageId));
  v.SchedulerLevels = static_cast<uint16_t>(*scheduler);

  const std::optional<int32_t> lichess = ReadSignedField(f.lichessLevels);
  if (!lichess || *lichess < -1 || *lichess > kMaxLichessLevels) return refuse(LichessLevelsMessage(languageId));
  v.LichessLevels = static_cast<int16_t>(*lichess);

  // The thread count is corrected silently: above 64 or negative is 64, 0 (or no number) is 1.
  const int32_t threadField = LeadingInteger(FirstChars(f.threadsPerLevel, kSignedFieldChars));
  uint32_t newThreads = threadField < 0 || threadField > static_cast<int32_t>(kMaxThreads) ? kMaxThreads
                        : threadField == 0                                                  ? 1
                                                                                            : static_cast<uint32_t>(threadField);

  uint32_t levels = 1;
  if (newThreads != 1) {
    const int32_t levelField = LeadingInteger(FirstChars(f.multithreadingLevels, kSignedFieldChars));
    if (levelField < 0) {
      levels = 1;
    } else if (levelField == 0) {
      levels = 1;
      check.adjustments.push_back(kLevelsAdjusted);
    } else if (levelField > static_cast<int32_t>(kMaxLevels)) {
      levels = kMaxLevels;
      check.adjustments.push_back(kLevelsAdjusted);
    } else {
      levels = static_cast<uint32_t>(levelField);
    }
  }
  if (!ThreadFanOut(newThreads, levels)) return refuse(TooManyThreadsMessage(languageId));

  check.threadsPerLevel = newThreads;
  v.MultithreadingLevels = static_cast<uint8_t>(levels);
  check.threadCountChanged = newThreads != threads;
  check.levelsChanged = v.MultithreadingLevels != current.MultithreadingLevels;

  v.EnableManualEngineControl = f.enableManualEngineControl;
  v.QuickMode = f.quickMode;
  v.PromptHeuristics = f.promptHeuristics;
  v.ShowMainVariant = f.showMainVariant;
  v.LogMoves = f.logMoves;
  v.MinimizeToTray = UpToTwo(f.minimizeToTray);
  v.WarnAboutSecondInstanceOfProgram = UpToTwo(f.warnAboutSecondInstance);
  v.ClearRegisterOnStartSolving = f.clearRegisterOnStartSolving;
  v.CustomScheduler = f.customScheduler;
  v.UseMainVariantAsSortIndications = UpToTwo(f.useMainVariantAsSortIndications);
  v.UsePredefinedIndications = UpToTwo(f.usePredefinedIndications);
  check.accepted = true;
  return check;
}

TOptionsApplyResult ValidateAndApplyOptions(const TOptionsDialogFields& fields, const TOptionsApplyHooks& hooks) {
  const int languageId = LanguageId.load();
  const std::string information = OptionsInformationCaption(languageId);
  const std::string warning = OptionsWarningCaption(languageId);
  const TOptionValues before = CurrentOptionValues();
  TOptionsCheck check = CheckOptionsFields(fields, before, ThreadsPerLevel(), languageId);

  for (const std::string& note : check.adjustments) ShowUserMessage(TPromptKind::Information, information, note);
  TOptionsApplyResult result;
  if (!check.accepted) {
    ShowUserMessage(TPromptKind::Information, information, check.refusal);
    return result;
  }

  TOptionValues& v = check.values;
  const uint64_t physical = hooks.physicalMemoryBytes.value_or(platform::PhysicalMemoryBytes());
  v.PrecalcMemoryQuota = physical / 100 * v.MaxMemRatioForPrecalculatedData +
                         physical % 100 * v.MaxMemRatioForPrecalculatedData / 100;
  v.TempRegMemoryLimitMB = (physical >> 20) * v.MaxMemRatioForTempReg / 100;
  const bool tempLimitChanged = v.TempRegMemoryLimitMB != before.TempRegMemoryLimitMB;

  const bool manualChanged = v.EnableManualEngineControl != before.EnableManualEngineControl;
  if (manualChanged && v.EnableManualEngineControl)
    ShowUserMessage(TPromptKind::Warning, warning, ManualControlWarning(languageId));

  ApplyOptionValues(v);
  SetThreadsPerLevel(check.threadsPerLevel);
  if (manualChanged && hooks.updateManualEngineControlMenus) hooks.updateManualEngineControlMenus(v.EnableManualEngineControl);

  if (v.LogMoves && v.SchedulerLevels != 0)
    ShowUserMessage(TPromptKind::Warning, warning, LogWithSchedulerWarning(languageId));
  if (v.SchedulerLevels == 0 && v.CustomScheduler)
    ShowUserMessage(TPromptKind::Warning, warning, CustomSchedulerOffWarning(languageId));

  // The new quota applies at once to every problem's temporary data, also
  // to a problem being solved.
  if (tempLimitChanged) {
    platform::CriticalSectionGuard guard(CollectionLock());
    for (const auto& [id, problem] : OpenCollection().Problems())
      if (problem && problem->m_tempRegister) SetMemoryLimitsFromOptions(problem->m_tempRegister.get());
  }

  result.applied = true;
  result.threadCountChanged = check.threadCountChanged;
  result.threadSettingsChanged = check.threadCountChanged || check.levelsChanged;
  return result;
}

void SaveAppliedOptions(const TOptionsApplyResult& applied, const std::string& optionsPath) {
  // The levels are written and kept by the next start; the thread count is
  // derived from the machine at every start.
  const int languageId = LanguageId.load();
  if (applied.threadCountChanged)
    ShowUserMessage(TPromptKind::Information, OptionsInformationCaption(languageId),
                    ThreadSettingsNotSavedNote(languageId));
  SaveOptions(optionsPath);
}

TOptionsApplyResult ValidateApplyAndSaveOptions(const TOptionsDialogFields& fields, const std::string& optionsPath,
                                                const TOptionsApplyHooks& hooks) {
  const TOptionsApplyResult result = ValidateAndApplyOptions(fields, hooks);
  if (result.applied) SaveAppliedOptions(result, optionsPath);
  return result;
}
