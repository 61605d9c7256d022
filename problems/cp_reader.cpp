#include "problems/cp_reader.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <new>
#include <sstream>

#include "engine/heuristics/heuristic_names.h"
#include "engine/position/chess_types.h"
#include "engine/position/language.h"
#include "engine/position/search_context.h"
#include "platform/solver_error.h"
#include "platform/text.h"
#include "problems/collection.h"
#include "problems/cp_writer.h"
#include "problems/options_file.h"
#include "problems/problem.h"
#include "problems/problem_body.h"
#include "problems/sort_indications.h"
#include "problems/themes.h"
#include "problems/used_tags.h"
#include "problems/variants.h"

namespace {

// Largest n of "#n": the plies of the stipulation must fit the ply stack.
constexpr int64_t kMaxStipulationMoves = (kPlyStackSize - 2) / 2;
constexpr char kSortIndicationsPrefix[] = "//@SortIndications: ";
constexpr size_t kSortIndicationsPrefixLength = 20;

std::atomic<TProblemFileTrace> g_Trace{nullptr};

void Trace(const std::string& line) {
  if (TProblemFileTrace trace = g_Trace.load()) trace(line);
}

// One spelling per file, so that "a/./b.cp" and "a/b.cp" name the same load.
std::string LoadKey(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), error);
  if (error) return path;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
  return error ? absolute.lexically_normal().string() : canonical.string();
}

void MarkIncomplete(TProblemCollection& collection, const std::string& path, bool incomplete) {
  if (incomplete)
    collection.m_setIncompleteLoads.insert(LoadKey(path));
  else
    collection.m_setIncompleteLoads.erase(LoadKey(path));
}

// Option arguments are written back as single lexems, which only ASCII text
// stays (the lexer takes every other byte as a lexem of its own).
const std::string& AsciiArgument(const std::string& word, const std::string& lexem) {
  for (char c : lexem)
    if (static_cast<unsigned char>(c) >= 0x80)
      throw SolverError(std::string("Non-ASCII text after ") + word + ": " + lexem);
  return lexem;
}

// The leading decimal digits of a lexem, saturated; 0 when there are none.
int64_t LeadingNumber(const std::string& text, size_t start = 0) {
  int64_t value = 0;
  for (size_t i = start; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), INT64_C(1) << 40);
  return value;
}

// A number argument that must lie within [low, high].
int64_t CheckedNumber(const std::string& word, const std::string& lexem, int64_t value, int64_t low, int64_t high) {
  if (value < low || value > high) {
    throw SolverError(std::string("Number out of range after ") + word + ": " + lexem + " (allowed " +
                      std::to_string(low) + " to " + std::to_string(high) + ")");
  }
  return value;
}

std::string ArgumentLexem(TLexCursor& cursor) { return NextLexemLine(cursor, true, false); }

int64_t NumberArgument(TLexCursor& cursor, const std::string& word, int64_t low, int64_t high) {
  const std::string lexem = ArgumentLexem(cursor);
  return CheckedNumber(word, lexem, LeadingNumber(lexem), low, high);
}

void SetStipulationPlies(TProblem* problem, uint16_t plies) {
  problem->m_shPlies = problem->m_shSearchPlies = plies;
  TChessboard* start = problem->StartPosition();
  start->m_shPliesLeft = start->m_shLinePlies = plies;
}

// "THREADS n" or "THREADS n^m".
void ReadThreads(TProblem* problem, TLexCursor& cursor) {
  const std::string lexem = ArgumentLexem(cursor);
  problem->m_nThreadsOverride = static_cast<int8_t>(CheckedNumber("THREADS", lexem, LeadingNumber(lexem), 1, 127));
  const size_t caret = lexem.find('^');
  if (caret != std::string::npos)
    problem->m_nLevelsOverride =
        static_cast<int8_t>(CheckedNumber("THREADS", lexem, LeadingNumber(lexem, caret + 1), 1, 127));
}

// The optional count after "GUICHECK": consumed only when it is 1 or more.
void ReadGuiCheckCount(TProblem* problem, TLexCursor& cursor, const std::string& word) {
  const TLexCursor saved = cursor;
  const std::string lexem = ArgumentLexem(cursor);
  const int64_t count = LeadingNumber(lexem);
  if (count >= 1) {
    problem->m_shGuiCheckMoves = static_cast<uint16_t>(CheckedNumber(word, lexem, count, 1, 65535));
  } else {
    problem->m_shGuiCheckMoves = 1;
    cursor = saved;
  }
}

// "SH_NAME(lexems)" or "SH_NAME OFF".
void ReadHeuristicWord(TProblem* problem, TLexCursor& cursor, const std::string& word, int32_t bit, bool utf8) {
  const std::string lexem = ArgumentLexem(cursor);
  if (ToUpperAscii(lexem) == "OFF") {
    problem->m_mapHeuristicParams[bit] = "OFF";
    return;
  }
  if (lexem != "(")
    throw SolverError(std::string("Unexpected lexem after ") + word + ": " + lexem +
                      " (expected opening bracket or OFF)");
  std::string text;
  for (std::string part = ArgumentLexem(cursor); part != ")"; part = ArgumentLexem(cursor))
    text += AsciiArgument(word, part);
  if (!text.empty()) problem->m_mapHeuristicParams[bit] += DecodeFileText(text, utf8);
}

struct TFlagWord {
  const char* word;
  uint32_t flag;
};

// Option words that only set a flag.
constexpr TFlagWord kFlagWords[] = {
    {"NOMIRROR", OPT_NOMIRROR},
    {"ALLSOLUTIONS", OPT_ALLSOLUTIONS},
    {"STOPONDUAL", OPT_STOPONDUAL},
    {"STOPON3SOL", OPT_STOPON3SOL},
    {"STOPON4SOL", OPT_STOPON4SOL},
    {"MIRRORONLY", OPT_MIRRORONLY},
    {"NOGLOBREG", OPT_NOGLOBREG},
    {"SAFEMODE", OPT_SAFEMODE},
    {"REQUIRESSYZYGY", OPT_REQUIRESSYZYGY},
    {"ALLSOLUTIONSREQUIRESSYZYGY", OPT_ALLSOLUTIONSREQUIRESSYZYGY},
    {"USEPREDEFINEDSETTINGS", OPT_USEPREDEFINEDSETTINGS},
};

bool ApplyFlagWord(TProblem* problem, const std::string& word) {
  for (const TFlagWord& entry : kFlagWords) {
    if (word == entry.word) {
      problem->m_nOptionFlags |= entry.flag;
      return true;
    }
  }
  return false;
}

// One option word (upper case) with its arguments.
void ApplyOption(TProblem* problem, TLexCursor& cursor, const std::string& word, bool utf8) {
  if (ApplyFlagWord(problem, word)) return;
  if (word == "THREADS") {
    ReadThreads(problem, cursor);
  } else if (word == "USEMAINVARIANTASSORTINDICATIONS") {
    problem->m_nOptionFlags |= OPT_USEMAINVARIANTASSORTINDICATIONS;
    problem->m_bUseMainVariantAsSortIndications = true;
  } else if (word == "SCHEDULERLEVELS") {
    problem->m_shSchedulerLevels = static_cast<int16_t>(NumberArgument(cursor, word, 0, 255));
  } else if (word == "GLOBREGMB") {
    problem->m_nGlobRegMB = static_cast<int32_t>(NumberArgument(cursor, word, 0, INT32_MAX));
  } else if (word == "GUICHECKBESTDEFENCE") {
    problem->m_nOptionFlags |= OPT_GUICHECKBESTDEFENCE;
    ReadGuiCheckCount(problem, cursor, word);
  } else if (word == "GUICHECKBESTDEFENCEANDAUX" || word == "GUICHECK") {
    problem->m_nOptionFlags |= OPT_GUICHECK;
    ReadGuiCheckCount(problem, cursor, word);
  } else if (word == "ONLYIFAVAIL" || word == "REQUIRES") {
    problem->m_setRequires.insert(AsciiArgument(word, ArgumentLexem(cursor)));
  } else if (word == "ALLSOLUTIONSREQUIRES") {
    problem->m_setAllSolutionsRequires.insert(AsciiArgument(word, ArgumentLexem(cursor)));
  } else if (word == "STOPRELAXHEURISTICSONFIRSTSOLUTION") {
    problem->m_bStopRelaxHeuristicsOnFirstSolution = true;
  } else if (word == "LICHESSLEVELS") {
    problem->m_shLichessLevels = static_cast<int16_t>(NumberArgument(cursor, word, 0, 255));
  } else if (const int32_t bit = FindSpecialHeuristicBit(word); bit != -1) {
    ReadHeuristicWord(problem, cursor, word, bit, utf8);
  } else {
    throw SolverError(std::string("Opening bracket expected { or unrecognized option encountered: ") + word);
  }
}

bool EndsOptions(const std::string& lexem) {
  return lexem == "{" || lexem == "//#TAGS" || lexem == "//!VARIANTS" || lexem.rfind("//@", 0) == 0;
}

// The header up to the first option word; returns that word.
std::string ReadHeader(TProblem* problem, TLexCursor& cursor, const TDefaultClauses& defaults) {
  const std::string idText = NextIdentifier(cursor);
  const int64_t id = LeadingNumber(idText);
  if (id > INT32_MAX) throw SolverError(std::string("Problem number out of range: ") + idText);
  problem->m_nId = static_cast<int32_t>(id);
  std::string lexem = NextLexemLine(cursor, true, true);
  const bool selfmate = lexem == "s";
  if (selfmate) lexem = NextLexemLine(cursor, true, true);
  if (lexem != "#") {
    problem->m_nKind = PROBLEM_PLAYED_LINE;
    SetStipulationPlies(problem, kMaxPlayedLinePlies);
    return lexem;
  }
  problem->m_nKind = selfmate ? PROBLEM_SELFMATE : PROBLEM_DIRECT_MATE;
  const std::string movesText = NextIdentifier(cursor);
  const int64_t moves = LeadingNumber(movesText);
  if (moves < 1 || moves > kMaxStipulationMoves) {
    throw SolverError(std::string("Number of moves out of range: ") + movesText + " (allowed 1 to " +
                      std::to_string(kMaxStipulationMoves) + ")");
  }
  SetStipulationPlies(problem, static_cast<uint16_t>(selfmate ? 2 * moves + 1 : 2 * moves - 1));
  const auto clause = defaults.find(static_cast<int32_t>(moves % 65536));
  if (clause != defaults.end()) {
    for (const std::string& option : clause->second) {
      if (ToUpperAscii(option) != "ALLSOLUTIONS") throw SolverError(std::string("Unrecognizable option: ") + option);
      problem->m_nOptionFlags |= OPT_ALLSOLUTIONS;
    }
  }
  return NextLexemLine(cursor, true, true);
}

std::string ReadTags(TProblem* problem, TLexCursor& cursor, bool utf8) {
  for (;;) {
    std::string lexem = NextLexemLine(cursor, true, true);
    if (lexem.rfind("//#", 0) != 0) return lexem;
    const std::string tag = DecodeFileText(lexem.substr(3), utf8);
    problem->m_setTags.insert(tag);
    UsedTags().Add(tag);
  }
}

std::string ReadVariants(TProblem* problem, TLexCursor& cursor, bool utf8) {
  for (;;) {
    std::string lexem = NextLexemLine(cursor, true, true);
    if (lexem == "//!ENDVARIANTS") return NextLexemLine(cursor, true, true);
    if (lexem.rfind("//!", 0) != 0) return lexem;
    TVariant variant;
    ParseVariant(&variant, DecodeFileText(lexem.substr(3), utf8), false);
    std::string name = variant.name;
    problem->m_mapVariants[name] = std::move(variant);
  }
}

bool IsBoardSquareOrAny(uint8_t square, bool anyAllowed) { return square < 64 || (anyAllowed && square == 255); }

void ReadSortIndications(TProblem* problem, const std::string& line) {
  const std::string text = line.substr(kSortIndicationsPrefixLength);
  TSortIndications parsed = problem->m_sortIndications;
  ParseSortIndications(&parsed, text);
  for (const auto& [number, list] : parsed.patterns) {
    for (const SortIndication& indication : list) {
      if (!IsBoardSquareOrAny(indication.from, true) || !IsBoardSquareOrAny(indication.to, false))
        throw SolverError(std::string("Square outside the board in sort indications: ") + text);
    }
  }
  problem->m_sortIndications = std::move(parsed);
}

// CR LF becomes LF, as a file read in text mode.
std::string NormaliseLineEnds(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i)
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) text += bytes[i];
  return text;
}

// After spaces and tabs, the marker "UTF-8"; the cursor moves past it.
bool ReadUtf8Marker(TLexCursor& cursor) {
  TLexCursor probe = cursor;
  while (!probe.AtEnd() && (*probe.m_pPos == ' ' || *probe.m_pPos == '\t')) ++probe.m_pPos;
  if (probe.Rest().substr(0, 5) != "UTF-8") return false;
  probe.m_pPos += 5;
  cursor = probe;
  return true;
}

bool IsValidUtf8(const std::string& text) {
  return platform::DecodeTextFile(text, true) == text;
}

// The message of a failed load, in UTF-8, with the file named.
std::string LoadErrorMessage(const std::string& message, const std::string& path, bool utf8) {
  const std::string decoded = IsValidUtf8(message) ? message : DecodeFileText(message, utf8);
  std::string text;
  for (char c : decoded) text += c == '\0' ? std::string("\xEF\xBF\xBD") : std::string(1, c);  // U+FFFD
  return text + "\nwhen loading file " + path;
}

void StoreProblem(TProblemCollection& collection, std::unique_ptr<TProblem> problem) {
  LocaliseMainVariantName(&problem->m_mapVariants, LanguageId.load());
  TranslateThemeTags(problem->m_setTags, LanguageId.load());
  const int32_t id = problem->m_nId;
  if (collection.Contains(id)) Trace("WARINING: Problem id=" + std::to_string(id) + " redefinition - overwriting.\n");
  collection.Insert(std::move(problem));
  Trace("Problem " + std::to_string(id) + " read from file.\n");
}

void ReadCollection(TLexCursor& cursor, bool utf8, TProblemCollection& collection) {
  TDefaultClauses defaults;
  while (ParseDefaultClause(cursor, defaults)) {
  }
  for (;;) {
    TLexCursor ahead = cursor;
    if (NextLexemLine(ahead, false, false).empty()) return;
    auto problem = std::make_unique<TProblem>();
    ParseProblem(problem.get(), cursor, utf8, defaults);
    StoreProblem(collection, std::move(problem));
  }
}

bool ReadFileBytes(const std::string& path, std::string* bytes) {
  std::error_code error;
  if (std::filesystem::is_directory(std::filesystem::path(path), error)) return false;
  std::ifstream file(std::filesystem::path(path), std::ios::binary);
  if (!file) return false;
  std::ostringstream content;
  content << file.rdbuf();
  if (file.bad()) return false;
  *bytes = content.str();
  return true;
}

bool NamesExistingFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(std::filesystem::path(path), error);
}

}  // namespace

void SetProblemFileTrace(TProblemFileTrace trace) { g_Trace.store(trace); }

bool IsLoadIncomplete(const TProblemCollection& collection, const std::string& path) {
  return collection.m_setIncompleteLoads.count(LoadKey(path)) != 0;
}

void SplitBySpaces(const std::string& text, std::vector<std::string>& words) {
  words.clear();
  size_t start = 0;
  for (;;) {
    const size_t space = text.find(' ', start);
    words.push_back(text.substr(start, space == std::string::npos ? std::string::npos : space - start));
    if (space == std::string::npos) return;
    start = space + 1;
  }
}

bool ParseDefaultClause(TLexCursor& cursor, TDefaultClauses& defaults) {
  const TLexCursor saved = cursor;
  const std::string lexem = NextLexemLine(cursor, false, true);
  if (lexem.rfind("//!default", 0) != 0) {
    cursor = saved;
    return false;
  }
  std::vector<std::string> words;
  SplitBySpaces(lexem, words);
  if (words.size() != 3) throw SolverError("Incorrect 'default' clause.");
  const int64_t moves = LeadingNumber(words[1], 1);
  if (moves == 0 || words[1][0] != '#') throw SolverError("Error in 'default' clause.");
  defaults[static_cast<int32_t>(std::min<int64_t>(moves, INT32_MAX))].insert(words[2]);
  return true;
}

void ParseProblem(TProblem* problem, TLexCursor& cursor, bool utf8, const TDefaultClauses& defaults) {
  std::string lexem = ReadHeader(problem, cursor, defaults);
  while (!EndsOptions(lexem)) {
    ApplyOption(problem, cursor, ToUpperAscii(lexem), utf8);
    lexem = NextLexemLine(cursor, true, true);
  }
  if (lexem == "//#TAGS") lexem = ReadTags(problem, cursor, utf8);
  if (lexem == "//!VARIANTS") lexem = ReadVariants(problem, cursor, utf8);
  if (lexem.rfind(kSortIndicationsPrefix, 0) == 0) {
    ReadSortIndications(problem, lexem);
    lexem = NextLexemLine(cursor, true, true);
  }
  if (lexem != "{") throw SolverError("Opening bracket expected.");
  ParseProblemBody(problem, cursor, utf8);
}

void LoadProblemText(const std::string& bytes, const std::string& path, TProblemCollection& collection) {
  const std::string text = NormaliseLineEnds(bytes);
  TLexCursor cursor(text);
  const bool utf8 = ReadUtf8Marker(cursor);
  std::string failure;
  try {
    ReadCollection(cursor, utf8, collection);
    MarkIncomplete(collection, path, false);
    return;
  } catch (const SolverError& e) {
    failure = e.Message();
  } catch (const std::bad_alloc&) {
    failure = "Cannot allocate memory";
  } catch (const std::exception& e) {
    failure = e.what();
  }
  MarkIncomplete(collection, path, true);
  throw ProblemFileError(LoadErrorMessage(failure, path, utf8));
}

void LoadProblemFile(const std::string& requestedPath, TProblemCollection& collection, bool createIfMissing) {
  const std::string path = ProblemSettings().CommentCompatibilityMode.load() ? AdjustTwinPath(requestedPath, true)
                                                                             : requestedPath;
  std::string bytes;
  bool opened = ReadFileBytes(path, &bytes);
  if (!opened && createIfMissing && !NamesExistingFile(path) && CreateNewProblemFile(path, nullptr, 0))
    opened = ReadFileBytes(path, &bytes);
  if (!opened) {
    MarkIncomplete(collection, path, true);
    throw ProblemFileError("Error opening file: " + path + "\nwhen loading file " + path);
  }
  LoadProblemText(bytes, path, collection);
}
