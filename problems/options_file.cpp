#include "problems/options_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include "engine/heuristics/relaxation.h"
#include "engine/search/batch_solve.h"
#include "engine/search/first_move_drivers.h"
#include "engine/search/scheduler.h"
#include "engine/search/user_prompt.h"
#include "platform/machine.h"
#include "platform/solver_error.h"
#include "platform/text.h"
#include "storage/precalc/precalc_flag_standin.h"
#include "storage/registers/register_options.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// One line of the file as the profile functions see it.
struct TLineKind {
  enum { Other, Section, Key } m_nKind = Other;
  std::string_view m_sName;   // section or key name
  std::string_view m_sValue;  // key value, trimmed, quotes kept
};

TLineKind Classify(std::string_view line) {
  TLineKind result;
  const std::string_view text = Trim(line);
  if (text.empty() || text.front() == ';') return result;
  if (text.front() == '[') {
    const size_t close = text.find(']');
    result.m_nKind = TLineKind::Section;
    result.m_sName = Trim(text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    return result;
  }
  const size_t eq = text.find('=');
  if (eq == std::string_view::npos) return result;
  result.m_nKind = TLineKind::Key;
  result.m_sName = Trim(text.substr(0, eq));
  result.m_sValue = Trim(text.substr(eq + 1));
  return result;
}

std::string Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

// Where a key lies: its line (first occurrence in any section of that name),
// else the place after the last non-blank line of the first such section.
struct TKeyPlace {
  bool m_bSection = false;
  bool m_bKey = false;
  size_t m_nLine = 0;       // the key's line
  size_t m_nSectionEnd = 0; // after the last non-blank line of the first section
};

TKeyPlace FindKey(const std::vector<std::string>& lines, std::string_view section, std::string_view key) {
  TKeyPlace place;
  bool inside = false;
  bool first = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const TLineKind kind = Classify(lines[i]);
    if (kind.m_nKind == TLineKind::Section) {
      inside = EqualNoCase(kind.m_sName, section);
      first = inside && !place.m_bSection;
      if (first) {
        place.m_bSection = true;
        place.m_nSectionEnd = i + 1;
      }
      continue;
    }
    if (!inside) continue;
    if (first && !Trim(lines[i]).empty()) place.m_nSectionEnd = i + 1;
    if (kind.m_nKind == TLineKind::Key && EqualNoCase(kind.m_sName, key)) {
      place.m_bKey = true;
      place.m_nLine = i;
      return place;
    }
  }
  return place;
}

std::string TruncateChars(const std::string& text, size_t maxChars) {
  std::wstring wide = platform::Utf8ToWide(text);
  if (wide.size() <= maxChars) return text;
  wide.resize(maxChars);
  return platform::WideToUtf8(wide);
}

bool IsPolish(int32_t languageId) { return languageId == 0; }

std::string WarningCaption(int32_t languageId) {
  if (languageId == 0) return "Ostrzeżenie";
  if (languageId == 2) return "Увага";
  return "Warning";
}

void ShowWarning(const TOptionsWarning& warning) {
  AskUser(TPromptKind::Information, warning.m_sCaption, warning.m_sText, TPromptAnswer::Ok);
}

const char* Flag(bool value) { return value ? "1" : "0"; }

}  // namespace

// ---- TProfileFile ----

TProfileFile TProfileFile::Parse(std::string_view bytes) {
  TProfileFile file;
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    file.m_bByteOrderMark = true;
    bytes.remove_prefix(kByteOrderMark.size());
  }
  // Valid UTF-8 decodes to itself; anything else is an older Windows-1250 file.
  std::string text = platform::DecodeTextFile(bytes, true);
  if (text != bytes) text = platform::DecodeTextFile(bytes, false);
  const size_t firstBreak = text.find('\n');
  file.m_bCrlf = firstBreak != std::string::npos && firstBreak > 0 && text[firstBreak - 1] == '\r';
  file.m_bFinalBreak = text.empty() || text.back() == '\n';
  file.m_vLines = platform::SplitLines(text);
  return file;
}

TProfileFile TProfileFile::Read(const std::string& path, bool forUpdate) {
  std::error_code ec;
  const bool exists = std::filesystem::exists(path, ec);
  if (!exists) {
    if (ec && forUpdate) throw SolverError("Cannot read file " + path);
    return TProfileFile();
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  if (in) bytes << in.rdbuf();
  if (!in || in.bad()) {
    if (forUpdate) throw SolverError("Cannot read file " + path);
    return TProfileFile();
  }
  return Parse(bytes.str());
}

std::optional<std::string> TProfileFile::Get(std::string_view section, std::string_view key) const {
  const TKeyPlace place = FindKey(m_vLines, section, key);
  if (!place.m_bKey) return std::nullopt;
  return Unquote(Classify(m_vLines[place.m_nLine]).m_sValue);
}

void TProfileFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  std::string line = std::string(key) + "=" + std::string(value);
  m_bFinalBreak = true;
  const TKeyPlace place = FindKey(m_vLines, section, key);
  if (place.m_bKey) {
    // Keep the key as the file spells it.
    const TLineKind kind = Classify(m_vLines[place.m_nLine]);
    m_vLines[place.m_nLine] = std::string(kind.m_sName) + "=" + std::string(value);
  } else if (place.m_bSection) {
    m_vLines.insert(m_vLines.begin() + static_cast<std::ptrdiff_t>(place.m_nSectionEnd), std::move(line));
  } else {
    m_vLines.push_back("[" + std::string(section) + "]");
    m_vLines.push_back(std::move(line));
  }
}

std::string TProfileFile::Serialize() const {
  const char* eol = m_bCrlf ? "\r\n" : "\n";
  std::string text;
  if (m_bByteOrderMark) text += kByteOrderMark;
  for (size_t i = 0; i < m_vLines.size(); ++i) {
    text += m_vLines[i];
    if (i + 1 < m_vLines.size() || m_bFinalBreak) text += eol;
  }
  return text;
}

void TProfileFile::Write(const std::string& path) const {
  const std::string temporary = path + "." + std::to_string(platform::ProcessId()) + ".tmp";
  const std::string text = Serialize();
  bool written = false;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (out) {
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      out.close();
      written = !out.fail();
    }
  }
  std::error_code ec;
  if (written) std::filesystem::rename(temporary, path, ec);
  if (!written || ec) {
    std::filesystem::remove(temporary, ec);
    throw SolverError("Cannot write file " + path);
  }
}

uint32_t ProfileInteger(const std::optional<std::string>& value, uint32_t defaultValue) {
  if (!value || value->empty()) return defaultValue;
  std::string_view text = Trim(*value);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  uint32_t number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') break;
    number = number * 10u + static_cast<uint32_t>(c - '0');
  }
  return negative ? 0u - number : number;
}

// ---- the settings ----

std::string TProblemSettings::PrecalcPath() const {
  std::lock_guard<std::mutex> lock(m_mtxPrecalcPath);
  return m_sPrecalcPath;
}

void TProblemSettings::SetPrecalcPath(std::string path) {
  std::lock_guard<std::mutex> lock(m_mtxPrecalcPath);
  m_sPrecalcPath = std::move(path);
}

std::string TProblemSettings::MessageFeedUrl() const {
  std::lock_guard<std::mutex> lock(m_mtxMessageFeedUrl);
  return m_sMessageFeedUrl;
}

void TProblemSettings::SetMessageFeedUrl(std::string url) {
  std::lock_guard<std::mutex> lock(m_mtxMessageFeedUrl);
  m_sMessageFeedUrl = std::move(url);
}

TProblemSettings& ProblemSettings() {
  static TProblemSettings settings;
  return settings;
}

TOptionsWarning RecompressionWarning(int32_t languageId) {
  return {WarningCaption(languageId),
          IsPolish(languageId)
              ? "Wartość parametru AskForGlobalRegisterRecompression nie powinna być większa niż "
                "UseDataPackedForRandomAccess."
              : "Value of parameter AskForGlobalRegisterRecompression should not be greater than "
                "UseDataPackedForRandomAccess."};
}

TOptionsWarning LogMovesWarning(int32_t languageId) {
  return {WarningCaption(languageId),
          IsPolish(languageId)
              ? "Program został uruchomiony z opcją zapisu logu pełnej analizy - ta opcja nie jest zalecana "
                "(znacznie wydłuża rozwiązywanie i tworzy duże pliki logu)"
              : "Program has been opened with the option to write log of full analysis - this option is not "
                "recommended (it makes solving last much longer and produces large log files)"};
}

TOptionValues ReadOptionValues(const std::string& path, uint64_t physicalMemoryBytes) {
  const TProfileFile file = TProfileFile::Read(path);
  const auto read = [&](const char* key, uint32_t defaultValue) {
    return ProfileInteger(file.Get(kOptionsSection, key), defaultValue);
  };
  const auto flag = [&](const char* key, bool defaultValue) { return read(key, defaultValue ? 1 : 0) != 0; };
  const uint64_t physicalMiB = physicalMemoryBytes >> 20;

  TOptionValues v;
  v.LanguageId = static_cast<int32_t>(read("LanguageId", 1));
  v.QuickMode = flag("QuickMode", true);
  v.WarningOnLichessDataRepetition = flag("WarningOnLichessDataRepetition", false);
  v.SchedulerLevels = static_cast<uint16_t>(static_cast<uint16_t>(read("SchedulerLevels", 5)) + 1);
  v.CheckTempRegCoherency = flag("CheckTempRegCoherency", true);
  v.CustomScheduler = flag("CustomScheduler", true);
  v.ObserverLevels = static_cast<uint16_t>(read("ObserverLevels", 0));
  v.LichessLevels = static_cast<int16_t>(read("LichessLevels", 1));
  v.WarnAboutSecondInstanceOfProgram = static_cast<uint8_t>(read("WarnAboutSecondInstanceOfProgram", 2));
  v.PromptHeuristics = flag("PromptHeuristics", false);
  v.MaxMemRatioForTempReg = static_cast<uint8_t>(read("MaxMemRatioForTempReg", 20));
  v.TempRegMemoryLimitMB = physicalMiB * v.MaxMemRatioForTempReg / 100;
  v.SchedulerWorkerCap = static_cast<uint32_t>(physicalMiB * 20 / 100);
  v.ClearRegisterOnStartSolving = flag("ClearRegisterOnStartSolving", true);
  v.MaxMemRatioForPrecalculatedData = static_cast<uint8_t>(read("MaxMemRatioForPrecalculatedData", 20));
  v.PrecalcMemoryQuota = v.MaxMemRatioForPrecalculatedData * physicalMemoryBytes / 100;
  v.LetAnalyzeTheSameMoveInTwoThreads = flag("LetAnalyzeTheSameMoveInTwoThreads", true);
  v.CommentCompatibilityMode = flag("CommentCompatibilityMode", false);
  v.ShowMainVariant = flag("ShowMainVariant", true);
  // 0 and 1 as read; any other number read means 2.
  const uint32_t sortIndications = read("UseMainVariantAsSortIndications", 0);
  v.UseMainVariantAsSortIndications = static_cast<uint8_t>(sortIndications <= 1 ? sortIndications : 2);
  v.LogMoves = flag("LogMoves", false);
  v.RegisterInfoLog = flag("RegisterInfoLog", false);
  v.TryRelaxSpecialHeuristicsLog = flag("TryRelaxSpecialHeuristicsLog", false);
  v.MinimizeToTray = static_cast<uint8_t>(read("MinimizeToTray", 2));
  v.AskForGlobalRegisterRecompression = static_cast<uint8_t>(read("AskForGlobalRegisterRecompression", 0));
  v.UseDataPackedForRandomAccess = static_cast<uint8_t>(read("UseDataPackedForRandomAccess", 2));
  v.GlobalRegisterForceDiskAccess = flag("GlobalRegisterForceDiskAccess", true);

  // Set only by a non-empty text, cut to what the reading buffer holds.
  v.PrecalcPath.clear();
  if (const std::optional<std::string> precalc = file.Get(kOptionsSection, "PrecalcPath"); precalc && !precalc->empty())
    v.PrecalcPath = TruncateChars(*precalc, kPrecalcPathMaxChars);

  if (v.AskForGlobalRegisterRecompression > v.UseDataPackedForRandomAccess) {
    ShowWarning(RecompressionWarning(v.LanguageId));
    v.AskForGlobalRegisterRecompression = v.UseDataPackedForRandomAccess;
  }
  v.AskIfSaveAfterDecompressAllToMem = flag("AskIfSaveAfterDecompressAllToMem", false);
  if (v.LogMoves) ShowWarning(LogMovesWarning(v.LanguageId));

  // The stored number of levels is kept as it is (a 3 stays 3).
  v.MultithreadingLevels = static_cast<uint8_t>(read("MultithreadingLevels", 1));
  v.LogToFileTmpRegLoad = flag("LogToFileTmpRegLoad", true);
  v.CustomizedVersion = flag("CustomizedVersion", false);
  v.EnableManualEngineControl = flag("EnableManualEngineControl", false);
  v.ScalingWarningDismissed = flag("ScalingWarningDismissed", false);
  v.UsePredefinedIndications = static_cast<uint8_t>(read("UsePredefinedIndications", 0));
  v.LastProcessedMsgId = static_cast<int32_t>(read("LastProcessedMsgId", 0));
  v.MessageFeedUrl = file.Get(kOptionsSection, "MessageFeedUrl").value_or(std::string());
  return v;
}

void ApplyOptionValues(const TOptionValues& v) {
  TProblemSettings& s = ProblemSettings();
  s.LanguageId = v.LanguageId;
  s.QuickMode = v.QuickMode;
  s.WarningOnLichessDataRepetition = v.WarningOnLichessDataRepetition;
  s.SchedulerLevels = v.SchedulerLevels;
  s.CustomScheduler = v.CustomScheduler;
  s.ObserverLevels = v.ObserverLevels;
  s.WarnAboutSecondInstanceOfProgram = v.WarnAboutSecondInstanceOfProgram;
  s.PromptHeuristics = v.PromptHeuristics;
  s.TempRegMemoryLimitMB = v.TempRegMemoryLimitMB;
  s.PrecalcMemoryQuota = v.PrecalcMemoryQuota;
  s.LetAnalyzeTheSameMoveInTwoThreads = v.LetAnalyzeTheSameMoveInTwoThreads;
  s.CommentCompatibilityMode = v.CommentCompatibilityMode;
  s.ShowMainVariant = v.ShowMainVariant;
  s.UseMainVariantAsSortIndications = v.UseMainVariantAsSortIndications;
  s.MinimizeToTray = v.MinimizeToTray;
  s.AskForGlobalRegisterRecompression = v.AskForGlobalRegisterRecompression;
  s.UseDataPackedForRandomAccess = v.UseDataPackedForRandomAccess;
  s.GlobalRegisterForceDiskAccess = v.GlobalRegisterForceDiskAccess;
  s.SetPrecalcPath(v.PrecalcPath);
  s.AskIfSaveAfterDecompressAllToMem = v.AskIfSaveAfterDecompressAllToMem;
  s.MultithreadingLevels = v.MultithreadingLevels;
  s.CustomizedVersion = v.CustomizedVersion;
  s.EnableManualEngineControl = v.EnableManualEngineControl;
  s.ScalingWarningDismissed = v.ScalingWarningDismissed;
  s.UsePredefinedIndications = v.UsePredefinedIndications;
  s.LastProcessedMsgId = v.LastProcessedMsgId;
  s.SetMessageFeedUrl(v.MessageFeedUrl);

  TRegisterSettings& registers = RegisterSettings();
  registers.MaxMemRatioForTempReg = v.MaxMemRatioForTempReg;
  registers.CheckTempRegCoherency = v.CheckTempRegCoherency ? 1 : 0;
  registers.RegisterInfoLog = v.RegisterInfoLog ? 1 : 0;
  registers.LogToFileTmpRegLoad = v.LogToFileTmpRegLoad ? 1 : 0;
  registers.ClearRegisterOnStartSolving = v.ClearRegisterOnStartSolving ? 1 : 0;
  BatchSolveSettings().LichessLevels = v.LichessLevels;
  MaxMemRatioForPrecalculatedData = v.MaxMemRatioForPrecalculatedData;
  SolvingThreadSettings().LogMoves = v.LogMoves ? 1 : 0;
  RelaxationSettings().TryRelaxSpecialHeuristicsLog = v.TryRelaxSpecialHeuristicsLog ? 1 : 0;
  SetSchedulerWorkersMax(v.SchedulerWorkerCap);
}

TOptionValues CurrentOptionValues() {
  const TProblemSettings& s = ProblemSettings();
  const TRegisterSettings& registers = RegisterSettings();
  TOptionValues v;
  v.LanguageId = s.LanguageId;
  v.QuickMode = s.QuickMode;
  v.WarningOnLichessDataRepetition = s.WarningOnLichessDataRepetition;
  v.SchedulerLevels = s.SchedulerLevels;
  v.CheckTempRegCoherency = registers.CheckTempRegCoherency != 0;
  v.CustomScheduler = s.CustomScheduler;
  v.ObserverLevels = s.ObserverLevels;
  v.LichessLevels = BatchSolveSettings().LichessLevels;
  v.WarnAboutSecondInstanceOfProgram = s.WarnAboutSecondInstanceOfProgram;
  v.PromptHeuristics = s.PromptHeuristics;
  v.MaxMemRatioForTempReg = static_cast<uint8_t>(registers.MaxMemRatioForTempReg.load());
  v.TempRegMemoryLimitMB = s.TempRegMemoryLimitMB;
  v.SchedulerWorkerCap = SchedulerWorkersMax();
  v.ClearRegisterOnStartSolving = registers.ClearRegisterOnStartSolving != 0;
  v.MaxMemRatioForPrecalculatedData = MaxMemRatioForPrecalculatedData;
  v.PrecalcMemoryQuota = s.PrecalcMemoryQuota;
  v.LetAnalyzeTheSameMoveInTwoThreads = s.LetAnalyzeTheSameMoveInTwoThreads;
  v.CommentCompatibilityMode = s.CommentCompatibilityMode;
  v.ShowMainVariant = s.ShowMainVariant;
  v.UseMainVariantAsSortIndications = s.UseMainVariantAsSortIndications;
  v.LogMoves = SolvingThreadSettings().LogMoves != 0;
  v.RegisterInfoLog = registers.RegisterInfoLog != 0;
  v.TryRelaxSpecialHeuristicsLog = RelaxationSettings().TryRelaxSpecialHeuristicsLog != 0;
  v.MinimizeToTray = s.MinimizeToTray;
  v.AskForGlobalRegisterRecompression = s.AskForGlobalRegisterRecompression;
  v.UseDataPackedForRandomAccess = s.UseDataPackedForRandomAccess;
  v.GlobalRegisterForceDiskAccess = s.GlobalRegisterForceDiskAccess;
  v.PrecalcPath = s.PrecalcPath();
  v.AskIfSaveAfterDecompressAllToMem = s.AskIfSaveAfterDecompressAllToMem;
  v.MultithreadingLevels = s.MultithreadingLevels;
  v.LogToFileTmpRegLoad = registers.LogToFileTmpRegLoad != 0;
  v.CustomizedVersion = s.CustomizedVersion;
  v.EnableManualEngineControl = s.EnableManualEngineControl;
  v.ScalingWarningDismissed = s.ScalingWarningDismissed;
  v.UsePredefinedIndications = s.UsePredefinedIndications;
  v.LastProcessedMsgId = s.LastProcessedMsgId;
  v.MessageFeedUrl = s.MessageFeedUrl();
  return v;
}

void LoadOptions(const std::string& path, uint64_t physicalMemoryBytes) {
  ApplyOptionValues(ReadOptionValues(path, physicalMemoryBytes));
}

void LoadOptions(const std::string& path) { LoadOptions(path, platform::PhysicalMemoryBytes()); }

void WriteOptionValues(const std::string& path, const TOptionValues& v) {
  TProfileFile file = TProfileFile::Read(path, true);
  const auto put = [&](const char* key, const std::string& text) { file.Set(kOptionsSection, key, text); };
  const auto number = [](auto value) { return std::to_string(value); };
  const auto upToTwo = [](uint8_t value) { return std::to_string(std::min<unsigned>(value, 2)); };
  put("QuickMode", Flag(v.QuickMode));
  put("SchedulerLevels", number(static_cast<uint16_t>(v.SchedulerLevels - 1)));
  put("CustomScheduler", Flag(v.CustomScheduler));
  put("ObserverLevels", number(v.ObserverLevels));
  put("LichessLevels", number(v.LichessLevels));
  put("WarnAboutSecondInstanceOfProgram", upToTwo(v.WarnAboutSecondInstanceOfProgram));
  put("PromptHeuristics", Flag(v.PromptHeuristics));
  put("MaxMemRatioForTempReg", number(v.MaxMemRatioForTempReg));
  put("ClearRegisterOnStartSolving", Flag(v.ClearRegisterOnStartSolving));
  put("GlobalRegisterForceDiskAccess", Flag(v.GlobalRegisterForceDiskAccess));
  put("MaxMemRatioForPrecalculatedData", number(v.MaxMemRatioForPrecalculatedData));
  put("CommentCompatibilityMode", Flag(v.CommentCompatibilityMode));
  put("ShowMainVariant", Flag(v.ShowMainVariant));
  put("UseMainVariantAsSortIndications", number(v.UseMainVariantAsSortIndications));
  put("LogMoves", Flag(v.LogMoves));
  put("LetAnalyzeTheSameMoveInTwoThreads", Flag(v.LetAnalyzeTheSameMoveInTwoThreads));
  put("RegisterInfoLog", Flag(v.RegisterInfoLog));
  put("TryRelaxSpecialHeuristicsLog", Flag(v.TryRelaxSpecialHeuristicsLog));
  put("MinimizeToTray", number(v.MinimizeToTray));
  put("MultithreadingLevels", number(v.MultithreadingLevels));
  put("EnableManualEngineControl", Flag(v.EnableManualEngineControl));
  put("UsePredefinedIndications", upToTwo(v.UsePredefinedIndications));
  file.Write(path);
}

void SaveOptions(const std::string& path) { WriteOptionValues(path, CurrentOptionValues()); }

void SaveOptionValue(const std::string& path, std::string_view key, std::string_view value) {
  TProfileFile file = TProfileFile::Read(path, true);
  file.Set(kOptionsSection, key, value);
  file.Write(path);
}
