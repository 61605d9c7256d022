#include "app/core/problem_search.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <regex>

#include "app/core/navigation.h"
#include "app/core/problem_helpers.h"
#include "app/core/text_conversions.h"
#include "app/core/ui_language.h"
#include "app/core/view_state.h"
#include "engine/heuristics/heuristic_edits.h"
#include "engine/heuristics/heuristic_names.h"
#include "engine/heuristics/heuristic_texts.h"
#include "engine/heuristics/relaxation.h"
#include "engine/position/chessboard_id.h"
#include "engine/position/evasions.h"
#include "engine/position/language.h"
#include "engine/position/movegen.h"
#include "engine/position/notation.h"
#include "engine/position/search_context.h"
#include "engine/search/solve_position_standin.h"
#include "engine/search/solve_preparation.h"
#include "engine/search/user_prompt.h"
#include "platform/solver_error.h"
#include "problems/collection.h"
#include "problems/fen.h"
#include "problems/fen_similarity.h"
#include "problems/options_file.h"
#include "problems/problem.h"
#include "storage/registers/shell_services.h"
#include "storage/registers/temporary_register.h"

namespace {

std::string Pick(const char* polish, const char* english, const char* ukrainian) {
  return SelectLanguageText(LanguageId.load(), polish, english, ukrainian);
}

TFindResults g_results;
std::atomic<bool> g_searchRunning{false};
TFindCriteria g_storedCriteria;
IStartHeuristics* g_heuristics = nullptr;
std::function<void(double, int)> g_progressHook;
std::string g_logFolder;

// ---- the engine's side ----

class TEngineStartHeuristics : public IStartHeuristics {
 public:
  TStart Compute(int32_t problemId, bool notDisplayed) override {
    return ComputeStartHeuristics(problemId, notDisplayed);
  }
  uint32_t ApplyFallback(int32_t problemId) override {
    const auto problem = OpenCollection().Find(problemId);
    if (problem == nullptr) return 0;
    TryFallbackToSavedHeuristics(problem->StartPosition());
    return problem->StartPosition()->Heur;
  }
  std::string Text(int32_t problemId) override {
    const auto problem = OpenCollection().Find(problemId);
    return problem == nullptr ? std::string() : GetHeuristicsText(problem->StartPosition());
  }
  void RestartSolveClock(int32_t problemId) override {
    const auto problem = OpenCollection().Find(problemId);
    if (problem == nullptr) return;
    const uint64_t now = RelaxationTicks();
    problem->m_tBatchStart = now;
    problem->m_tPositionSolveStart = now;
  }
  TRelaxStep Relax(int32_t problemId) override { return RelaxStartHeuristicsStep(problemId); }
};

IStartHeuristics& Heuristics() { return g_heuristics != nullptr ? *g_heuristics : EngineStartHeuristics(); }

// Strictness of the edge heuristic as the search context holds it.
uint8_t EdgeStrictness(const TChessboard* position) {
  if (position->m_pSearchContext == nullptr) return 0;
  const auto& p = position->m_pSearchContext->m_State.p;
  if (p.m_bStrictEdge == 0) return 0;
  return static_cast<uint8_t>(1 + (p.m_bAlmostStrictEdge != 0 ? 1 : 0));
}

uint8_t VerifyHeuristicsOf(const TChessboard* position) {
  return position->m_pSearchContext == nullptr ? 0 : position->m_pSearchContext->m_State.p.m_byVerifyHeuristics;
}

// ---- files ----

struct TFileCloser {
  void operator()(std::FILE* file) const {
    if (file != nullptr) std::fclose(file);
  }
};
using TFile = std::unique_ptr<std::FILE, TFileCloser>;

void AppendHeuristicsLogLine(int32_t id) {
  TFile file(std::fopen(SearchHeuristicsLogPath().c_str(), "a"));
  if (file != nullptr) std::fprintf(file.get(), "%d\n", id);
}

// ---- description lines ----

const char* const kMaterialNames[kMaterialCategoryCount] = {
    "pieces",        "figures",       "white pieces",        "black pieces",
    "white figures", "black figures", "major figures",       "white major figures",
    "black major figures", "pawns",   "white pawns",         "black pawns"};

void AppendDescriptionLines(const TFindCriteria& c, std::vector<std::string>& lines) {
  if (!c.searchText.empty())
    lines.push_back(Pick("Poszukiwanie wg FEN lub z opisem zawierającym: ",
                         "Search for problems by FEN or with description containing: ",
                         "Пошук проблем за FEN або з описом, що містить: ") +
                    c.searchText);
  if (!c.tags.empty()) {
    std::string line = Pick("Poszukiwanie problemów oznaczonych tagiem/etykietą: ",
                            "Search for problems tagged/labelled with: ", "Пошук проблем, позначених тегами/мітками: ");
    bool first = true;
    for (const std::string& tag : c.tags) {
      if (!first) line += ", ";
      line += tag;
      first = false;
    }
    lines.push_back(line);
  }
  if (!c.fenField.empty())
    lines.push_back(Pick("Poszukiwanie wg kodu FEN: ", "Search by FEN code: ", "Пошук за кодом ФЕН: ") + c.fenField);
  if (c.movesFrom != kFindMovesFromStart || c.movesTo != kFindMovesToStart)
    lines.push_back(Pick("Poszukiwanie wg warunku ilości posunięć: od #",
                         "Search by stipulation (num.of moves) : from #", "Пошук за умовою (num.of ходів) : від #") +
                    std::to_string(c.movesFrom) + " to #" + std::to_string(c.movesTo));
  if (c.blackKingOnEdgeOnly)
    lines.push_back(Pick("Tylko gdy czarny król na bandzie", "Search positions when black king on band only",
                         "Пошук позицій, коли чорний король знаходиться тільки на краю шахівниці"));
  if (c.unsolvedOnly)
    lines.push_back(
        "Search for unsolved problems only (solved problems are marked with book(s) sign in the left bottom corner)");
  const auto& start = StartMaterialRanges();
  for (int i = 0; i < kMaterialCategoryCount; ++i) {
    if (c.material[i] == start[i]) continue;
    lines.push_back(std::string("Search by num.of ") + kMaterialNames[i] + " on board: from " +
                    std::to_string(c.material[i].from) + " to " + std::to_string(c.material[i].to));
  }
  if (c.heuristicMask != 0) {
    std::string line = "Search by the following heuristics:";
    for (int bit = 0; bit < 32; ++bit) {
      const uint32_t mask = uint32_t(1) << bit;
      if ((c.heuristicMask & mask) != 0) line += std::string(" ") + GetSpecialHeuristicName(mask);
    }
    lines.push_back(line);
  }
  if (c.forcedSafeModeOnly) lines.push_back("Search positions with forced SafeMode only");
}

// ---- tests of one problem ----

std::string UpperAscii(std::string text) {
  for (char& ch : text)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return text;
}

bool IsSolved(TProblem& problem) {
  const TRootResult& result = problem.m_mapRegister.m_RootResult;
  return result.m_bFirstMoveValid != 0 || result.m_bLineValid != 0;
}

bool MaterialRestricted(const TFindCriteria& c) {
  const auto& start = StartMaterialRanges();
  for (int i = 0; i < kMaterialCategoryCount; ++i)
    if (c.material[i].from > start[i].from || c.material[i].to < start[i].to) return true;
  return false;
}

bool MaterialFits(const TFindCriteria& c, const TChessboard& position) {
  const TMaterialCount m = CountMaterialByCategory(position.m_aBoard);
  std::array<uint8_t, kMaterialCategoryCount> n{};
  n[kMatPieces] = uint8_t(m.nonPawns + m.pawns);
  n[kMatFigures] = m.nonPawns;
  n[kMatWhitePieces] = uint8_t(m.whiteNonPawns + m.whitePawns);
  n[kMatBlackPieces] = uint8_t((m.nonPawns - m.whiteNonPawns) + (m.pawns - m.whitePawns));
  n[kMatWhiteFigures] = m.whiteNonPawns;
  n[kMatBlackFigures] = uint8_t(m.nonPawns - m.whiteNonPawns);
  const uint8_t whiteMajor = uint8_t(position.m_nWhiteQueens + position.m_nWhiteRooks);
  const uint8_t blackMajor = uint8_t(position.m_nBlackQueens + position.m_nBlackRooks);
  n[kMatMajorFigures] = uint8_t(whiteMajor + blackMajor);
  n[kMatWhiteMajorFigures] = whiteMajor;
  n[kMatBlackMajorFigures] = blackMajor;
  n[kMatPawns] = m.pawns;
  n[kMatWhitePawns] = m.whitePawns;
  n[kMatBlackPawns] = uint8_t(m.pawns - m.whitePawns);
  for (int i = 0; i < kMaterialCategoryCount; ++i)
    if (n[i] < c.material[i].from || n[i] > c.material[i].to) return false;
  return true;
}

bool HeuristicMatches(const TFindCriteria& c, uint32_t heuristics, uint8_t verify, uint8_t strictness) {
  if ((heuristics & c.heuristicMask) == 0) return false;
  if ((c.heuristicMask & kFindHeuristicForcedMate) != 0) return verify == c.expectedVerifyHeuristics;
  if ((c.heuristicMask & kFindHeuristicEdge) != 0) return strictness == c.expectedEdgeStrictness;
  return true;
}

// The search text read once before the scans.
struct TPreparedText {
  bool isFen = false;
  std::string placement;
  uint8_t men = 0;
  bool isId = false;
  std::array<uint8_t, 64> idBoard{};
  std::string upper;
  std::unique_ptr<std::wregex> regex;
};

class TSearch {
 public:
  TSearch(const TFindCriteria& criteria, TPreparedText& text, std::FILE* log)
      : c_(criteria), t_(text), log_(log) {}

  // One scan over the collection in ascending id order; the first visit of
  // the first scan also builds the description lines.
  void Scan(uint8_t threshold, bool describe, std::vector<std::string>& lines, std::set<int32_t>& found) {
    const TProblemCollection::TProblemMap problems = OpenCollection().Problems();
    const size_t total = problems.size();
    size_t running = 0;
    for (const auto& [id, problem] : problems) {
      if (describe) {
        AppendDescriptionLines(c_, lines);
        describe = false;
      }
      ++running;
      if (!FindSearchRunning().load()) continue;
      std::string heuristicsText;
      if (!Accepts(*problem, threshold, running, total, found, heuristicsText)) continue;
      found.insert(id);
      if (log_ != nullptr) {
        std::fprintf(log_, "%d\n", id);
        if (!heuristicsText.empty()) std::fprintf(log_, "%s\n", heuristicsText.c_str());
        std::fflush(log_);
      }
    }
  }

 private:
  bool TextMatches(TProblem& problem, uint8_t threshold) {
    const TChessboard* start = problem.StartPosition();
    if (t_.isFen) {
      const std::string placement = GetFENString(start, true);
      if (threshold == 0) return !c_.similarPositionsOnly && placement == t_.placement;
      if (GetFENDistance(start, t_.placement.c_str(), true) > threshold) return false;
      return !(c_.similarPositionsOnly && placement == t_.placement);
    }
    if (t_.isId) return std::equal(t_.idBoard.begin(), t_.idBoard.end(), start->m_aBoard);
    if (t_.regex != nullptr) return std::regex_search(ToWideString(problem.m_sDescription), *t_.regex);
    if (c_.caseSensitive) return problem.m_sDescription.find(c_.searchText) != std::string::npos;
    return UpperAscii(problem.m_sDescription).find(t_.upper) != std::string::npos;
  }

  bool Accepts(TProblem& problem, uint8_t threshold, size_t running, size_t total, const std::set<int32_t>& found,
               std::string& heuristicsText) {
    const TChessboard* start = problem.StartPosition();
    if (!c_.searchText.empty() && !TextMatches(problem, threshold)) return false;
    for (const std::string& tag : c_.tags)
      if (problem.m_setTags.count(tag) == 0) return false;
    if (!c_.fenField.empty() && c_.fenField.substr(0, c_.fenField.find(' ')) != GetFENString(start, true))
      return false;
    const int moves = (int(problem.m_shPlies.load()) + 1) / 2;
    if (moves < c_.movesFrom || moves > c_.movesTo) return false;
    if (c_.blackKingOnEdgeOnly && start->BlackKingEdgeDistance() != 0) return false;
    if (c_.unsolvedOnly && IsSolved(problem)) return false;
    if (MaterialRestricted(c_) && !MaterialFits(c_, *start)) return false;
    if (c_.heuristicMask != 0 || c_.forcedSafeModeOnly)
      return HeuristicsAccept(problem.m_nId, running, total, found, heuristicsText);
    return true;
  }

  bool HeuristicsAccept(int32_t id, size_t running, size_t total, const std::set<int32_t>& found,
                        std::string& text) {
    AppendHeuristicsLogLine(id);
    if (running % 10 == 1 && g_progressHook)
      g_progressHook(total == 0 ? 0.0 : double(running) / double(total), int(found.size()));
    IStartHeuristics& engine = Heuristics();
    const IStartHeuristics::TStart start = engine.Compute(id, id != ViewState().currentId);
    if (c_.forcedSafeModeOnly && !start.safeMode) return false;
    uint32_t heuristics = start.heuristics;
    if (c_.includeRelaxed) {
      heuristics = engine.ApplyFallback(id);
      text = "\t" + engine.Text(id);
    }
    if (c_.heuristicMask == 0) return true;
    engine.RestartSolveClock(id);
    bool accepted = HeuristicMatches(c_, heuristics, start.verifyHeuristics, start.edgeStrictness);
    if (!accepted && !c_.includeRelaxed) return false;
    // Relaxation steps: until one matches (then the rest are logged too) or
    // nothing is left to relax.
    while (c_.includeRelaxed) {
      const IStartHeuristics::TRelaxStep step = engine.Relax(id);
      if (step.heuristics == 0) break;
      text += "\n\t" + engine.Text(id);
      if (step.timeDependent) text += "* (time-dependent relaxation)";
      if (!accepted && HeuristicMatches(c_, step.heuristics, step.verifyHeuristics, step.edgeStrictness))
        accepted = true;
    }
    return accepted;
  }

  const TFindCriteria& c_;
  TPreparedText& t_;
  std::FILE* log_;
};

// Puts QuickMode back on every exit of a search that forced it.
class TQuickModeOverride {
 public:
  explicit TQuickModeOverride(bool active) : active_(active) {
    if (active_) saved_ = ProblemSettings().QuickMode.exchange(true);
  }
  ~TQuickModeOverride() {
    if (active_) ProblemSettings().QuickMode = saved_;
  }
  TQuickModeOverride(const TQuickModeOverride&) = delete;
  TQuickModeOverride& operator=(const TQuickModeOverride&) = delete;

 private:
  bool active_;
  bool saved_ = true;
};

}  // namespace

// ---- state ----

const std::array<TMaterialRange, kMaterialCategoryCount>& StartMaterialRanges() {
  static const std::array<TMaterialRange, kMaterialCategoryCount> ranges = {{{3, 64},
                                                                             {2, 64},
                                                                             {2, 63},
                                                                             {1, 63},
                                                                             {1, 63},
                                                                             {1, 63},
                                                                             {0, 62},
                                                                             {0, 62},
                                                                             {0, 62},
                                                                             {0, 62},
                                                                             {0, 62},
                                                                             {0, 62}}};
  return ranges;
}

TFindResults& FindResults() { return g_results; }
std::set<int32_t>& FoundProblemIds() { return ViewState().foundProblems; }

void ResetFindResults() {
  FoundProblemIds().clear();
  g_results.onlySimilar = 0;
  g_results.errorText.clear();
}

std::atomic<bool>& FindSearchRunning() { return g_searchRunning; }
TFindCriteria& StoredFindCriteria() { return g_storedCriteria; }

IStartHeuristics& EngineStartHeuristics() {
  static TEngineStartHeuristics engine;
  return engine;
}
void SetStartHeuristics(IStartHeuristics* heuristics) { g_heuristics = heuristics; }

void SetFindProgressHook(std::function<void(double, int)> hook) { g_progressHook = std::move(hook); }

std::string FindProgressText(double fraction, int found) {
  const std::string format =
      Pick("Znalezione problemy: %d...\n%0.1f%%", "Problems found: %d...\n%0.1f%%", "Знайдені проблеми: %d...\n%0.1f%%");
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, format.c_str(), found, fraction * 100.0);
  return buffer;
}

void SetProblemSearchLogFolder(const std::string& folder) { g_logFolder = folder; }
std::string SearchProblemsLogPath() { return (g_logFolder.empty() ? StartFolder() : g_logFolder) + "/SearchProblems.log"; }
std::string SearchHeuristicsLogPath() {
  return (g_logFolder.empty() ? StartFolder() : g_logFolder) + "/SearchHeuristics.log";
}

std::string FindSimilarOnlyLine() { return Pick("Tylko podobne pozycje", "Similar positions only", "Тільки схожі позиції"); }

// ---- the engine's side of one problem ----

IStartHeuristics::TStart ComputeStartHeuristics(int32_t problemId, bool notDisplayed) {
  IStartHeuristics::TStart result;
  const auto problem = OpenCollection().Find(problemId);
  if (problem == nullptr) return result;
  SetRedoList(problemId, {});
  TChessboard* start = problem->StartPosition();
  const auto outputs = [&] {
    result.verifyHeuristics = VerifyHeuristicsOf(start);
    result.edgeStrictness = EdgeStrictness(start);
  };
  if (start->IsBlackInCheck()) {
    outputs();
    return result;
  }
  problem->ResetSolveState();
  problem->m_bSafeMode = !ProblemSettings().QuickMode.load() || problem->HasOption(OPT_SAFEMODE);
  if (problem->m_tempRegister != nullptr)
    SetBucketCount(problem->m_tempRegister.get(), start->m_shLinePlies < 15 ? 0x4000 : 0x80000, false);
  problem->m_pCurrentPosition = start;
  if (!notDisplayed && ViewState().shownBoard != start) SetAsCurrentPosition(start, false, false);

  TMoveList moves;
  if (start->IsWhiteInCheck()) {
    GenerateWhiteKingMovesAndCheckEvasions(start, moves);
  } else {
    for (Square sq = 0; sq < 64; ++sq)
      if (start->m_aBoard[sq] != 0 && IsWhite(start->m_aBoard[sq])) GenerateWhiteFigureMoves(start, sq, moves);
  }
  start->m_cPass = 1;
  if (start->m_shPliesLeft > 3) {
    // The root's precalculated-data probe stays off while the list is built.
    const int16_t flags = start->m_shHeurFlags;
    start->m_shHeurFlags = static_cast<int16_t>(flags & ~HF_GLOBAL_REGISTER);
    uint8_t solving = 0;
    try {
      BuildRootMoveList(start, moves, &solving);
    } catch (...) {
      start->m_shHeurFlags = static_cast<int16_t>(start->m_shHeurFlags | (flags & HF_GLOBAL_REGISTER));
      throw;
    }
    start->m_shHeurFlags = static_cast<int16_t>(start->m_shHeurFlags | (flags & HF_GLOBAL_REGISTER));
  }
  if (notDisplayed && problem->m_tempRegister != nullptr) ClearRegister(problem->m_tempRegister.get(), 0, true);
  result.heuristics = start->Heur;
  result.safeMode = problem->m_bSafeMode.load();
  outputs();
  return result;
}

IStartHeuristics::TRelaxStep RelaxStartHeuristicsStep(int32_t problemId) {
  IStartHeuristics::TRelaxStep step;
  const auto problem = OpenCollection().Find(problemId);
  if (problem == nullptr) return step;
  TChessboard* start = problem->StartPosition();
  const uint8_t relaxed = TryRelaxSpecialHeuristics(start);
  if (relaxed == RELAX_DONE) return step;
  step.heuristics = start->Heur;
  step.timeDependent = (relaxed & 0x80) != 0;
  step.verifyHeuristics = VerifyHeuristicsOf(start);
  step.edgeStrictness = (start->Heur & kFindHeuristicEdge) == 0 ? 0 : EdgeStrictness(start);
  return step;
}

// ---- the search ----

void SearchProblems(const TFindCriteria& criteria) {
  TQuickModeOverride quickMode(criteria.forcedSafeModeOnly);
  { TFile truncate(std::fopen(SearchHeuristicsLogPath().c_str(), "w")); }
  TFile log(std::fopen(SearchProblemsLogPath().c_str(), "w"));
  ResetFindResults();

  TPreparedText text;
  if (!criteria.searchText.empty() && IsValidFEN(criteria.searchText)) {
    const std::string trimmed = TrimSpaces(criteria.searchText);
    text.isFen = true;
    text.placement = trimmed.substr(0, trimmed.find(' '));
    text.men = CountLetters(text.placement);
  }
  if (!criteria.searchText.empty()) {
    TChessboardId id;
    if (ParseChessboardId(&id, criteria.searchText)) {
      try {
        ChessboardIdToBoard(id, text.idBoard.data());
        text.isId = true;
      } catch (const SolverError&) {
        text.isId = false;
      }
    }
  }
  if (!criteria.caseSensitive) text.upper = UpperAscii(criteria.searchText);
  if (criteria.regularExpression && !criteria.searchText.empty()) {
    auto flags = std::regex_constants::ECMAScript;
    if (!criteria.caseSensitive) flags |= std::regex_constants::icase;
    text.regex = std::make_unique<std::wregex>(ToWideString(criteria.searchText), flags);
  }
  std::vector<std::string> lines;
  if (criteria.similarPositionsOnly) lines.push_back(FindSimilarOnlyLine());

  std::set<int32_t> found;
  TSearch search(criteria, text, log.get());
  uint8_t threshold = 0;
  search.Scan(threshold, true, lines, found);
  if (found.empty() && text.isFen && criteria.heuristicMask == 0) {
    threshold = static_cast<uint8_t>(text.men / 5 + 1);
    search.Scan(threshold, false, lines, found);
  }

  FoundProblemIds() = found;
  g_results.descriptionLines = std::move(lines);
  g_results.onlySimilar = (!found.empty() && threshold > 0) ? 1 : 0;
  log.reset();
  RefreshView();
}

// ---- the user's side ----

std::vector<THeuristicChoice> FindHeuristicChoices() {
  std::vector<THeuristicChoice> choices;
  for (int bit = 0; bit < 32; ++bit) {
    const uint32_t mask = uint32_t(1) << bit;
    const std::string name = GetSpecialHeuristicName(mask);
    if (name.empty() || name[0] == '.') continue;
    if (mask == kFindHeuristicEdge) {
      choices.push_back({"SH_DONTLETKINGMOVE", 5});
      choices.push_back({"SH_DONTLETKINGMOVE with exceptions", 6});
      choices.push_back({name, 4});
    } else if (mask == kFindHeuristicForcedMate) {
      choices.push_back({name + " without other heuristics", 512});
      choices.push_back({name + " with other heuristics", 513});
      choices.push_back({name + " partially with other heuristics", 511});
    } else {
      choices.push_back({name, mask});
    }
  }
  return choices;
}

THeuristicCriterion HeuristicCriterionOfValue(uint32_t value) {
  switch (value) {
    case 512: return {kFindHeuristicForcedMate, 0, 0};
    case 513: return {kFindHeuristicForcedMate, 1, 0};
    case 511: return {kFindHeuristicForcedMate, 255, 0};
    case 4: return {kFindHeuristicEdge, 0, 0};
    case 5: return {kFindHeuristicEdge, 0, 1};
    case 6: return {kFindHeuristicEdge, 0, 2};
    default: return {value, 0, 0};
  }
}

uint32_t HeuristicValueOfTypedName(const std::string& text) {
  for (int bit = 0; bit < 32; ++bit) {
    const uint32_t mask = uint32_t(1) << bit;
    if (text == GetSpecialHeuristicName(mask)) return text[0] == '.' ? 0 : mask;
  }
  return 0;
}

int32_t FindTarget(const std::set<int32_t>& found, int32_t currentId, bool first, bool previous) {
  if (found.empty()) return -1;
  if (first) return *found.begin();
  if (previous) {
    auto it = found.lower_bound(currentId);
    return it == found.begin() ? -1 : *std::prev(it);
  }
  const auto it = found.upper_bound(currentId);
  return it == found.end() ? -1 : *it;
}

std::string FoundFirstStatusText(bool similar, size_t count) {
  std::string text = similar ? Pick("Znalezione podobne problemy: ", "Found similar problems: ",
                                    "Знайдено подібні проблеми: ")
                             : Pick("Znalezione problemy: ", "Found problems that match criteria: ",
                                    "Знайдено проблеми: ");
  text += std::to_string(count);
  if (count > 1)
    text += Pick(" (F3/Shift+F3 aby przejść do następnego/poprzedniego problemu)",
                 " (use F3/Shift+F3 to navigate to next/previous matching problem)",
                 " (F3/Shift+F3 щоб перейти до наступної/попередньої проблеми)");
  return text;
}

std::string FoundPlaceStatusText(size_t place, size_t count) {
  const std::string k = std::to_string(place), n = std::to_string(count);
  switch (EffectiveLanguage(LanguageId.load())) {
    case kLanguagePolish: return "Problem " + k + " z " + n + " spełniających kryteria";
    case kLanguageUkrainian: return "Проблема " + k + " із " + n + ", які відповідають критеріям";
    default: return "Problem " + k + " of " + n + " that match criteria";
  }
}

std::string NotFoundText() {
  std::string text = Pick("Nie znaleziono problemu spełniającego kryteria",
                          "No problem found that matches search criteria",
                          "Не знайдено жодної проблеми, яка відповідає критеріям пошуку");
  if (!g_results.descriptionLines.empty()) {
    text += "\n\n";
    for (const std::string& line : g_results.descriptionLines) text += line + "\n";
  }
  return text;
}

std::string InformationCaption() { return Pick("Informacja", "Information", "Інформація"); }

std::string IllegalRegularExpressionText(const std::string& details) {
  return Pick("Nieprawidłowe wyrażenie regularne.\n\nSzczegóły błędu:\n",
              "Illegal regular expression.\n\nError details:\n", "Неприпустимий регулярний вираз.\n\nДеталі помилки:\n") +
         details;
}

std::string SearchFailedText() {
  return Pick("Wystąpił błąd podczas wyszukiwania", "An error occurred during search", "Під час пошуку сталася помилка");
}

bool FindProblem(bool first, bool previous, bool quiet) {
  if (!g_results.errorText.empty()) {
    ShowUserMessage(TPromptKind::Information, InformationCaption(), g_results.errorText);
    return false;
  }
  if (g_results.onlySimilar == 1 && !quiet) {
    ShowUserMessage(TPromptKind::Information, InformationCaption(),
                    Pick("Znalezione jedynie podobne pozycje", "Only similar positions found", "Знайдено лише схожі позиції"));
    g_results.onlySimilar = 2;
  }
  const std::set<int32_t>& found = FoundProblemIds();
  const int32_t target = FindTarget(found, ViewState().currentId, first, previous);
  if (target >= 0) {
    std::string status;
    if (first) {
      status = FoundFirstStatusText(g_results.onlySimilar != 0, found.size());
    } else {
      const size_t place = size_t(std::distance(found.begin(), found.find(target))) + 1;
      status = FoundPlaceStatusText(place, found.size());
    }
    if (!GoToProblem(target, true, true, false)) return false;
    ViewState().statusText = status;
    RefreshView();
    return true;
  }
  ViewState().statusText.clear();
  RefreshView();
  ShowUserMessage(TPromptKind::Information, InformationCaption(), NotFoundText());
  return false;
}

void FindSimilarPositions() {
  const TChessboard* shown = ViewState().shownBoard;
  if (shown == nullptr) return;
  TFindCriteria criteria;
  criteria.searchText = GetFENString(shown, true);
  criteria.similarPositionsOnly = true;
  FindSearchRunning() = true;
  try {
    SearchProblems(criteria);
  } catch (...) {
    LogCaughtError("Find similar positions");
  }
  FindSearchRunning() = false;
}
