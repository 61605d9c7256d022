// The problem search of the find dialog and of the find-similar-positions
// command: criteria, the scan of the open collection, the results kept for
// find next / find previous, the logs "SearchProblems.log" and
// "SearchHeuristics.log", and the navigation to the found problems.
//
// Everything runs on the window's thread. A search by heuristics reports its
// progress through a hook (the find dialog keeps itself responsive there, and
// its Stop button clears FindSearchRunning()). Texts are UTF-8.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The twelve material counts of the criteria, in the order they are tested
// and described.
enum TMaterialCategory : int {
  kMatPieces = 0,
  kMatFigures,
  kMatWhitePieces,
  kMatBlackPieces,
  kMatWhiteFigures,
  kMatBlackFigures,
  kMatMajorFigures,
  kMatWhiteMajorFigures,
  kMatBlackMajorFigures,
  kMatPawns,
  kMatWhitePawns,
  kMatBlackPawns,
  kMaterialCategoryCount
};

struct TMaterialRange {
  uint8_t from = 0;
  uint8_t to = 0;
  bool operator==(const TMaterialRange&) const = default;
};

// The start (unrestricted) range of each category: pieces 3..64, figures
// 2..64, white pieces 2..63, black pieces 1..63, white and black figures
// 1..63, every major-figure and pawn count 0..62.
const std::array<TMaterialRange, kMaterialCategoryCount>& StartMaterialRanges();

constexpr int16_t kFindMovesFromStart = 1;
constexpr int16_t kFindMovesToStart = 300;

// SH_ bits with a refined choice in the heuristic criterion.
constexpr uint32_t kFindHeuristicEdge = 0x4;          // SH_KEEPKINGONTHEEDGE
constexpr uint32_t kFindHeuristicForcedMate = 0x200;  // SH_FINDFORCEDMATE

struct TFindCriteria {
  std::string searchText;          // description text, FEN or position identifier
  bool caseSensitive = false;
  bool regularExpression = false;
  int16_t movesFrom = kFindMovesFromStart;
  int16_t movesTo = kFindMovesToStart;
  std::array<TMaterialRange, kMaterialCategoryCount> material = StartMaterialRanges();
  bool blackKingOnEdgeOnly = false;
  bool unsolvedOnly = false;
  std::string fenField;            // only its placement is compared
  std::set<std::string> tags;      // every one must be present
  uint32_t heuristicMask = 0;      // one SH_ bit; 0: no heuristic criterion
  uint8_t expectedVerifyHeuristics = 0;  // with SH_FINDFORCEDMATE: 0, 1 or 255
  uint8_t expectedEdgeStrictness = 0;    // with SH_KEEPKINGONTHEEDGE: 0 plain, 1 strict, 2 almost strict
  bool includeRelaxed = false;
  bool forcedSafeModeOnly = false;
  bool similarPositionsOnly = false;
};

// The last search's results beside the found ids, which the view state keeps
// (TViewState::foundProblems).
struct TFindResults {
  std::vector<std::string> descriptionLines;  // one per active criterion
  uint8_t onlySimilar = 0;  // 0 exact or empty, 1 similar not yet reported, 2 reported
  std::string errorText;    // failure of the last search; empty otherwise
};
TFindResults& FindResults();
// The found ids (ascending): the view state's set.
std::set<int32_t>& FoundProblemIds();

// Empties the found ids, the only-similar state and the error text; the
// description lines stay. The collection loaders call it too.
void ResetFindResults();

// Set by the caller around a search; clearing it during the search skips the
// remaining problems.
std::atomic<bool>& FindSearchRunning();

// The criteria the find dialog keeps between its openings (the heuristic
// choice and the include-relaxed flag are not kept).
TFindCriteria& StoredFindCriteria();

// What a solve of a problem would start with: the engine's side of the
// search by heuristics. Tests replace it.
class IStartHeuristics {
 public:
  virtual ~IStartHeuristics() = default;
  struct TStart {
    uint32_t heuristics = 0;
    bool safeMode = false;
    uint8_t verifyHeuristics = 0;
    uint8_t edgeStrictness = 0;  // 0 none, 1 strict, 2 almost strict
  };
  // Prepares the problem as a solve from its start position would.
  virtual TStart Compute(int32_t problemId, bool notDisplayed) = 0;
  // The forced-mate fallback of the first pass; the start position's word after it.
  virtual uint32_t ApplyFallback(int32_t problemId) = 0;
  // The start position's heuristic set as one line.
  virtual std::string Text(int32_t problemId) = 0;
  // Restarts the clock of the time-dependent relaxation.
  virtual void RestartSolveClock(int32_t problemId) = 0;
  struct TRelaxStep {
    uint32_t heuristics = 0;  // 0: nothing was relaxed
    bool timeDependent = false;
    uint8_t verifyHeuristics = 0;
    uint8_t edgeStrictness = 0;
  };
  virtual TRelaxStep Relax(int32_t problemId) = 0;
};
// The engine's implementation (the default).
IStartHeuristics& EngineStartHeuristics();
// Null restores the engine's implementation.
void SetStartHeuristics(IStartHeuristics* heuristics);

// Engine side of one problem, also used by the default IStartHeuristics.
// An id not in the collection gives an empty result.
IStartHeuristics::TStart ComputeStartHeuristics(int32_t problemId, bool notDisplayed);
IStartHeuristics::TRelaxStep RelaxStartHeuristicsStep(int32_t problemId);

// Progress of a search by heuristics: fraction done (0..1) and the number
// found so far. None by default.
void SetFindProgressHook(std::function<void(double fraction, int found)> hook);
// "Problems found: %d...\n%0.1f%%" in the current language.
std::string FindProgressText(double fraction, int found);

// Folder of the two logs; empty (default) is the start folder.
void SetProblemSearchLogFolder(const std::string& folder);
std::string SearchProblemsLogPath();
std::string SearchHeuristicsLogPath();

// Scans the open collection and fills the results. Throws std::regex_error
// when the search text does not compile as a regular expression (the results
// stay reset); other errors pass through as well.
void SearchProblems(const TFindCriteria& criteria);

// The description line texts (current language where the program has three).
std::string FindSimilarOnlyLine();

// ---- the user's side ----

// Heuristic choices of the find dialog: every named SH_ bit (names beginning
// with '.' left out), the edge bit and the forced-mate bit with their
// refined items.
struct THeuristicChoice {
  std::string text;
  uint32_t value = 0;
};
std::vector<THeuristicChoice> FindHeuristicChoices();
// Item value -> heuristic mask, expected VerifyHeuristics, expected strictness.
struct THeuristicCriterion {
  uint32_t mask = 0;
  uint8_t verifyHeuristics = 0;
  uint8_t edgeStrictness = 0;
};
THeuristicCriterion HeuristicCriterionOfValue(uint32_t value);
// A typed heuristic: exact (case-sensitive) name of a bit, else 0.
uint32_t HeuristicValueOfTypedName(const std::string& text);

// Which problem FindProblem goes to: the smallest found id (first), the
// largest below `currentId` (previous) or the smallest above it (next);
// -1 when there is none.
int32_t FindTarget(const std::set<int32_t>& found, int32_t currentId, bool first, bool previous);
// The status texts after a move to a found problem.
std::string FoundFirstStatusText(bool similar, size_t count);
std::string FoundPlaceStatusText(size_t place, size_t count);
// "No problem found ..." with the description lines of the last search.
std::string NotFoundText();

// Moves the board to the first, previous or next found problem and sets its
// status text, or shows the error text / the not-found message (caption
// "Information"). Quiet suppresses the only-similar notice. True when it
// moved to a problem.
bool FindProblem(bool first, bool previous, bool quiet);

// Searches the problems whose start positions are similar to the shown
// position; errors are dropped.
void FindSimilarPositions();

// Texts of the search's failures shown by the find dialog.
std::string IllegalRegularExpressionText(const std::string& details);
std::string SearchFailedText();
std::string InformationCaption();
