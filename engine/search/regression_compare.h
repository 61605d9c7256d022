// The one comparison of a solve's result with what the problem states it
// should find, and the lines of the regression log that come with it. The
// result line of the batch solve (solve_result.h), the window's regression
// test and the solve-collection tool all decide "as the answer" here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/position/chess_types.h"

struct TProblem;

// ---- the answer ----

// The problem carries an answer: an answer section or answer moves.
bool HasStoredAnswer(const TProblem& problem);

enum class TAnswerCheck : uint8_t {
  NothingStored,  // no answer and no main variant: nothing to compare with
  Matches,
  Differs,
};

// With an answer: the found first moves are the answer's move set (squares
// and promotion kind, order free). Without one, with a main variant: one
// found move that is the variant's first move (an empty main variant
// matches anything). Otherwise NothingStored.
TAnswerCheck CheckAgainstAnswer(const TProblem& problem, const std::vector<TChessMove>& found);

// ---- a move of the board against the main variant ----

struct TBoardMoveCheck {
  bool same = false;           // from, to and promotion kind agree
  std::string expectedText;    // the expected move as it would be played before the board's move
  std::string foundText;       // the board's move
};

// Compares the move that led from `before` (64 squares) with the expected
// move. The expected text names the man on its from-square and counts an
// occupied to-square as a capture; the found text does the same and also
// counts a pawn changing file onto an empty square (en passant).
TBoardMoveCheck CheckBoardMove(const uint8_t before[64], const TChessMove& played, const TChessMove& expected);

// ---- lines of "RegressionTest.log" ----

inline constexpr const char* kRequiresNotSatisfiedLine = "Requires clause not satisfied\n";
inline constexpr const char* kAllSolutionsRequiresNotSatisfiedLine = "AllSolutionsRequires clause not satisfied\n";
inline constexpr const char* kRequiresSyzygyNotSatisfiedLine = "RequiresSyzygy not satisfied\n";
inline constexpr const char* kAllSolutionsRequiresSyzygyNotSatisfiedLine = "AllSolutionsRequiresSyzygy not satisfied\n";

// "Failed: Error in best defence:\n\nexpected <e>\nfound <f>\n".
std::string BestDefenceErrorLine(const std::string& expected, const std::string& found);
// "Failed: Error in auxMate:\n\nexpected <e>\nfound <f>\n".
std::string AuxMateErrorLine(const std::string& expected, const std::string& found);
// "Solving time limit hit: <seconds> seconds\n".
std::string SolvingTimeLimitLine(int64_t seconds);

// Appends a line to the regression log (AppendRegressionLog of
// solve_result.h, for callers that do not include that header).
void AppendRegressionLine(const std::string& text);

// The file the regression lines go to: "RegressionTest.log" in the working
// folder unless set otherwise (tests); an empty path restores it.
std::string RegressionLogPath();
void SetRegressionLogPath(const std::string& path);
