// The program's settings file, options.ini, section "chess": its reader and
// writer, and the process-wide settings read from it.
//
// Every setting is a process-wide value named after its key. The settings
// that only the shell and the problems read live in TProblemSettings
// (ProblemSettings()); those that an engine part already holds stay with
// that part and are read and written there:
//   LichessLevels                    BatchSolveSettings()      engine/search/batch_solve.h
//   MaxMemRatioForTempReg, CheckTempRegCoherency, RegisterInfoLog,
//   LogToFileTmpRegLoad, ClearRegisterOnStartSolving
//                                    RegisterSettings()        storage/registers/register_options.h
//   MaxMemRatioForPrecalculatedData  the atomic of storage/precalc/precalc_flag_standin.h
//   LogMoves                         SolvingThreadSettings()   engine/search/first_move_drivers.h
//   TryRelaxSpecialHeuristicsLog     RelaxationSettings()      engine/heuristics/relaxation.h
//   SchedulerWorkerCap (derived)     SetSchedulerWorkersMax()  engine/search/scheduler.h
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// ---- the profile file: "[section]" lines and "key=value" lines ----
//
// Reading follows the platform's profile functions: section and key names
// match without regard to ASCII case, blanks around keys and values are
// dropped, a value in matching double or single quotes loses them, lines
// starting with ';' are comments, and the first occurrence of a key wins.
// The file may end its lines with LF or CRLF. Its bytes are taken as UTF-8
// when they form valid UTF-8 (a leading byte-order mark allowed), else as
// Windows-1250; the file is written back in UTF-8.
//
// Writing a value changes only the line of that key (or adds one at the end
// of its section, or the section at the end of the file): unknown keys,
// other sections, comments and the order of the lines stay as they were.
class TProfileFile {
 public:
  // Parses the file's bytes.
  static TProfileFile Parse(std::string_view bytes);
  // Reads the file; a missing file gives an empty one. With `forUpdate` a
  // file that exists but cannot be read throws SolverError (so a later save
  // cannot lose its contents); without it such a file reads as empty.
  static TProfileFile Read(const std::string& path, bool forUpdate = false);

  // The value of the key, or nothing when the section or the key is missing.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  // Sets the key's value (a key line "key=value").
  void Set(std::string_view section, std::string_view key, std::string_view value);

  // The file's text: its lines with the line break it used (CRLF when its
  // first line break was CRLF, else LF), in UTF-8.
  std::string Serialize() const;
  // Writes the text to a temporary file beside `path` and renames it over
  // `path`; on failure the old file is untouched and SolverError is thrown.
  void Write(const std::string& path) const;

 private:
  std::vector<std::string> m_vLines;
  bool m_bCrlf = false;
  bool m_bByteOrderMark = false;
  bool m_bFinalBreak = true;
};

// A profile value read as an integer, as the platform's profile functions
// read it: a missing or empty value gives `defaultValue`; otherwise leading
// blanks, an optional sign and the decimal digits that follow make the
// number (modulo 2^32, negated for '-'); whatever follows the digits is
// ignored, and a value without leading digits reads as 0 ("12abc" is 12,
// "abc" is 0, "-1" is 4294967295, "0x10" is 0).
uint32_t ProfileInteger(const std::optional<std::string>& value, uint32_t defaultValue);

// ---- the process-wide settings ----

// Longest PrecalcPath kept: what a 255-character buffer holds beside its
// terminating null.
constexpr size_t kPrecalcPathMaxChars = 254;

struct TProblemSettings {
  std::atomic<int32_t> LanguageId{1};  // 0 Polish, 1 English, 2 Ukrainian; others: English texts
  std::atomic<bool> QuickMode{true};
  std::atomic<bool> WarningOnLichessDataRepetition{false};
  std::atomic<uint16_t> SchedulerLevels{6};  // held as the file's value + 1
  std::atomic<bool> CustomScheduler{true};
  std::atomic<uint16_t> ObserverLevels{0};
  std::atomic<uint8_t> WarnAboutSecondInstanceOfProgram{2};
  std::atomic<bool> PromptHeuristics{false};
  std::atomic<uint64_t> TempRegMemoryLimitMB{0};  // derived: physical MiB x MaxMemRatioForTempReg / 100
  std::atomic<uint64_t> PrecalcMemoryQuota{0};    // derived: bytes, MaxMemRatioForPrecalculatedData %
  std::atomic<bool> LetAnalyzeTheSameMoveInTwoThreads{true};
  std::atomic<bool> CommentCompatibilityMode{false};
  std::atomic<bool> ShowMainVariant{true};
  std::atomic<uint8_t> UseMainVariantAsSortIndications{0};  // 0, 1 or 2
  std::atomic<uint8_t> MinimizeToTray{2};
  std::atomic<uint8_t> AskForGlobalRegisterRecompression{0};  // never above UseDataPackedForRandomAccess
  std::atomic<uint8_t> UseDataPackedForRandomAccess{2};
  std::atomic<bool> GlobalRegisterForceDiskAccess{true};
  std::atomic<bool> AskIfSaveAfterDecompressAllToMem{false};
  std::atomic<uint8_t> MultithreadingLevels{1};
  std::atomic<bool> CustomizedVersion{false};
  std::atomic<bool> EnableManualEngineControl{false};
  std::atomic<bool> ScalingWarningDismissed{false};
  std::atomic<uint8_t> UsePredefinedIndications{0};
  std::atomic<int32_t> LastProcessedMsgId{0};

  // PrecalcPath: an additional folder of precalculated data (empty: none).
  std::string PrecalcPath() const;
  void SetPrecalcPath(std::string path);

  // MessageFeedUrl: the https:// address of the maker's message page, read
  // once after start-up (empty: no page is fetched).
  std::string MessageFeedUrl() const;
  void SetMessageFeedUrl(std::string url);

 private:
  mutable std::mutex m_mtxPrecalcPath;
  std::string m_sPrecalcPath;
  mutable std::mutex m_mtxMessageFeedUrl;
  std::string m_sMessageFeedUrl;
};

TProblemSettings& ProblemSettings();

// Every setting of the file and the three derived limits as plain values,
// with the defaults of a missing file (the derived limits as for 0 bytes).
struct TOptionValues {
  int32_t LanguageId = 1;
  bool QuickMode = true;
  bool WarningOnLichessDataRepetition = false;
  uint16_t SchedulerLevels = 6;  // held value: the file's value + 1
  bool CheckTempRegCoherency = true;
  bool CustomScheduler = true;
  uint16_t ObserverLevels = 0;
  int16_t LichessLevels = 1;
  uint8_t WarnAboutSecondInstanceOfProgram = 2;
  bool PromptHeuristics = false;
  uint8_t MaxMemRatioForTempReg = 20;
  uint64_t TempRegMemoryLimitMB = 0;
  uint32_t SchedulerWorkerCap = 0;
  bool ClearRegisterOnStartSolving = true;
  uint8_t MaxMemRatioForPrecalculatedData = 20;
  uint64_t PrecalcMemoryQuota = 0;
  bool LetAnalyzeTheSameMoveInTwoThreads = true;
  bool CommentCompatibilityMode = false;
  bool ShowMainVariant = true;
  uint8_t UseMainVariantAsSortIndications = 0;
  bool LogMoves = false;
  bool RegisterInfoLog = false;
  bool TryRelaxSpecialHeuristicsLog = false;
  uint8_t MinimizeToTray = 2;
  uint8_t AskForGlobalRegisterRecompression = 0;
  uint8_t UseDataPackedForRandomAccess = 2;
  bool GlobalRegisterForceDiskAccess = true;
  std::string PrecalcPath;
  bool AskIfSaveAfterDecompressAllToMem = false;
  uint8_t MultithreadingLevels = 1;
  bool LogToFileTmpRegLoad = true;
  bool CustomizedVersion = false;
  bool EnableManualEngineControl = false;
  bool ScalingWarningDismissed = false;
  uint8_t UsePredefinedIndications = 0;
  int32_t LastProcessedMsgId = 0;
  std::string MessageFeedUrl;  // as written in the file, blanks around it dropped

  bool operator==(const TOptionValues&) const = default;
};

// The name of the settings section.
inline constexpr const char* kOptionsSection = "chess";

// Reads every key of the file in its order, derives the three limits from
// `physicalMemoryBytes`, and shows the two start-up warnings through the
// engine's prompt (AskUser): AskForGlobalRegisterRecompression above
// UseDataPackedForRandomAccess (then lowered to it) and LogMoves set. A
// missing file or key gives the defaults; nothing else is reported.
TOptionValues ReadOptionValues(const std::string& path, uint64_t physicalMemoryBytes);

// Makes the values the process-wide settings (ProblemSettings() and the
// engine parts that hold their own, listed at the top of this file).
void ApplyOptionValues(const TOptionValues& values);
// The process-wide settings as they are now.
TOptionValues CurrentOptionValues();

// Start-up: ReadOptionValues with the machine's physical memory (or the
// given amount), then ApplyOptionValues. Callers pass GetOptionsFilePath().
void LoadOptions(const std::string& path);
void LoadOptions(const std::string& path, uint64_t physicalMemoryBytes);

// Writes the keys the options dialog edits, each as decimal text ("1" or "0"
// for a flag): QuickMode, SchedulerLevels (held value - 1), CustomScheduler,
// ObserverLevels, LichessLevels, WarnAboutSecondInstanceOfProgram (0, 1 or
// 2), PromptHeuristics, MaxMemRatioForTempReg, ClearRegisterOnStartSolving,
// GlobalRegisterForceDiskAccess, MaxMemRatioForPrecalculatedData,
// CommentCompatibilityMode, ShowMainVariant, UseMainVariantAsSortIndications,
// LogMoves, LetAnalyzeTheSameMoveInTwoThreads, RegisterInfoLog,
// TryRelaxSpecialHeuristicsLog, MinimizeToTray, MultithreadingLevels,
// EnableManualEngineControl, UsePredefinedIndications (0, 1 or 2). The
// derived limits are not recomputed. Throws SolverError when the file
// cannot be written (it is then left as it was).
void WriteOptionValues(const std::string& path, const TOptionValues& values);
// WriteOptionValues of the process-wide settings.
void SaveOptions(const std::string& path);

// Writes one key of section "chess" (LanguageId by the language switch,
// LastProcessedMsgId by the message feed, ScalingWarningDismissed as "1"),
// keeping the rest of the file. Throws SolverError as WriteOptionValues.
void SaveOptionValue(const std::string& path, std::string_view key, std::string_view value);

// The texts of the two start-up warnings in the language `languageId`
// (caption first): Polish has its own texts; Ukrainian shows the English
// text under its own caption.
struct TOptionsWarning {
  std::string m_sCaption;
  std::string m_sText;
};
TOptionsWarning RecompressionWarning(int32_t languageId);
TOptionsWarning LogMovesWarning(int32_t languageId);
