// The options dialog's data without Qt: what its controls show, how their
// texts are checked, and how the checked values become the process-wide
// settings (problems/options_file.h) and the thread count of a search level
// (app/core/single_instance.h).
//
// Checking is all or nothing: every field is read into a staged copy of the
// settings first; only when every check has passed is the copy applied, so a
// refused value leaves every setting as it was.
//
// Messages and warnings go through the engine's prompt (AskUser), in the
// interface language (LanguageId).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "problems/options_file.h"

// The host of the online endgame tablebase, named in the dialog's label of
// the tablebase levels and in its message.
inline constexpr const char* kOnlineTablebaseAddress = "tablebase.lichess.ovh";

// The controls of the dialog: the edit fields as text, the radio groups as
// the setting value they stand for, the check boxes as flags.
struct TOptionsDialogFields {
  std::string threadsPerLevel;          // threads ^ levels: the thread count
  std::string multithreadingLevels;     //                   and the levels
  bool quickMode = true;                // "Yes (quick mode)" selected
  std::string tempRegRatio;             // % of memory for temporary data
  std::string schedulerLevels;          // held value (the file's value + 1)
  bool customScheduler = true;
  uint8_t useMainVariantAsSortIndications = 0;  // 0 No, 1 Yes, 2 Also other variants
  std::string observerLevels;           // shown only
  std::string precalcRatio;             // % of memory for precalculated data
  std::string lichessLevels;
  bool clearRegisterOnStartSolving = true;
  bool promptHeuristics = false;
  bool showMainVariant = true;
  uint8_t minimizeToTray = 2;           // 0 No, 1 Yes, 2 Only with Ctrl key
  bool logMoves = false;
  uint8_t warnAboutSecondInstance = 2;  // 0 No, 2 Yes, 1 Only info in status bar
  bool enableManualEngineControl = false;
  uint8_t usePredefinedIndications = 0; // 0 No, 1 Yes, 2 Yes+mark such problems

  bool operator==(const TOptionsDialogFields&) const = default;
};

// The controls as the dialog opens them on these settings: numbers in
// decimal, the radio groups as the Controls table maps them (a value above
// the last choice selects the last one).
TOptionsDialogFields OptionsFieldsFromSettings(const TOptionValues& values, uint32_t threadsPerLevel);

// ---- field readers ----

// A field holding only decimal digits after blanks are trimmed (at least
// one); nothing otherwise. A value too large for 32 bits reads as UINT32_MAX.
std::optional<uint32_t> ReadUnsignedField(const std::string& text);
// The leading integer of a text as the C library's atoi reads it (blanks,
// an optional sign, the digits that follow; 0 without digits), saturated to
// the range of int32_t.
int32_t LeadingInteger(const std::string& text);
// A signed field of the dialog: its first 14 characters, trimmed, must not
// be empty; the value is their leading integer, and 0 counts only when the
// text begins with "0". Nothing when the text fails.
std::optional<int32_t> ReadSignedField(const std::string& text);
// t + t^2 + ... + t^levels, or nothing when a power exceeds 32767 or the sum
// exceeds 32766 (thread count and levels are at least 1).
std::optional<uint32_t> ThreadFanOut(uint32_t threads, uint32_t levels);

// ---- the memory amounts shown beside the two ratio fields ----

// "819 MB" for less than 1000 MiB, else the GiB with one decimal ("3.2 GB").
std::string FormatMemoryAmount(uint64_t bytes);
// The amount for a percentage of the physical memory.
std::string FormatMemoryShare(uint32_t percent, uint64_t physicalBytes);

// ---- checking ----

struct TOptionsCheck {
  bool accepted = false;
  std::string refusal;                  // the message of the refused field
  std::vector<std::string> adjustments; // "value truncated/adjusted" notes, shown during checking
  TOptionValues values;                 // the staged settings (complete when accepted)
  uint32_t threadsPerLevel = 1;
  bool threadCountChanged = false;
  bool levelsChanged = false;
};

// Checks the fields against the settings in force (`current`, `threads`) in
// the language, in the dialog's order: precalculated-data ratio, temporary
// data ratio, scheduler levels, tablebase levels, thread count, levels,
// the thread fan-out. Pure: nothing is shown or stored.
TOptionsCheck CheckOptionsFields(const TOptionsDialogFields& fields, const TOptionValues& current, uint32_t threads,
                                 int languageId);

// What the dialog's buttons need besides the settings.
struct TOptionsApplyHooks {
  // Enables or greys the manual engine control menu items (when the setting changed).
  std::function<void(bool enabled)> updateManualEngineControlMenus;
  // The machine's physical memory; none: the platform's.
  std::optional<uint64_t> physicalMemoryBytes;
};

struct TOptionsApplyResult {
  bool applied = false;
  bool threadCountChanged = false;  // the thread count differs from before
  bool threadSettingsChanged = false;  // the thread count or the levels differ
};

// Checks the fields and, when all pass, applies them: the settings, the
// thread count of a level, the derived memory limits, and the new quota on
// the temporary register of every problem of the open collection when the
// limit changed. Shows the adjustment notes and either the refusal (nothing
// then changes) or the warnings of the applied values.
TOptionsApplyResult ValidateAndApplyOptions(const TOptionsDialogFields& fields, const TOptionsApplyHooks& hooks = {});

// The second half of "Save settings" after ValidateAndApplyOptions applied
// the fields: the note that the thread count is not saved (when it
// changed), then the settings written to `optionsPath`. Throws SolverError
// when the file cannot be written.
void SaveAppliedOptions(const TOptionsApplyResult& applied, const std::string& optionsPath);

// "Save settings": ValidateAndApplyOptions, then, when it passed, the note
// that the thread count is not saved (when it changed) and the settings
// written to `optionsPath`. Throws SolverError when the file cannot be
// written (the settings stay applied).
TOptionsApplyResult ValidateApplyAndSaveOptions(const TOptionsDialogFields& fields, const std::string& optionsPath,
                                                const TOptionsApplyHooks& hooks = {});

// ---- texts ----

// "Information" and "Warning" in the language.
std::string OptionsInformationCaption(int languageId);
std::string OptionsWarningCaption(int languageId);
