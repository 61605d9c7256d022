// What a solve tells the user: the solving time, the found moves with their
// check and mate signs, threats, the stored-result text, the boxes of a solve
// whose problem is no longer shown or that failed, the "found so far" record
// the engine feeds while it searches, and the texts of the result box.
//
// Plain C++ without Qt. Texts are UTF-8 and follow LanguageId at the moment
// of the call. The text builders that play moves work on the position they
// are given (its next-ply record) and belong to the window's thread; the
// found-so-far record may be fed from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/position/chessboard.h"
#include "engine/search/batch_solve.h"

// ---- time ----
// Whole seconds and a fraction of 3, 2, 1 or 0 digits (under 1 s, 1 min,
// 10 min, longer); a zero fraction is left out: 45 -> "0.045",
// 12004 -> "12", 59999 -> "59.99", 125940 -> "125.9", 600900 -> "600".
std::string FormatSolvingSeconds(uint64_t elapsedMs);
// " (" + FormatSolvingSeconds + " sec.)".
std::string SolvingTimeText(uint64_t elapsedMs);

// ---- moves ----
// 0 the move does not mate (or is not legal), 1 mate, 2 model mate, 3 ideal
// mate. White is to move on `position`; the move is tried on its next-ply record.
uint8_t GetMateQualityOfMove(TChessboard* position, const TChessMove& move);
// The moves (White's, on `board`) joined by ", ", each in long notation with
// "x" (mate), "=" (stalemate), "++" (double check) or "+" appended, and the
// quality's " model mate" / " ideal mate" when `qualities` are given. Without
// a board only the separators remain.
std::string FormatSolutionMoves(TChessboard* board, const std::vector<TChessMove>& moves,
                                const std::vector<uint8_t>* qualities);

// ---- threats ----
// Depth in plies to the threats of that depth, each a move and its text.
using TThreatsMap = std::map<uint16_t, std::vector<std::pair<TChessMove, std::string>>>;
// Appends the threats by ascending depth: before a threat, while `text` is
// still empty, "; " (with `semicolon`) and "threat: "; ", " between threats
// of one depth; after a depth's last threat " (#" + depth / 2 + 1 + ")", which
// the next depth's first threat follows directly.
void AppendThreatsText(std::string& text, const TThreatsMap& threats, bool semicolon);
// The threats White has after the key when Black may pass: false when the
// start position has one ply left, the key is not legal or mates, or no
// threat within 7 plies exists. Plays on the start position's next-ply
// record: the thread that owns the position's search context calls it.
bool FindThreatsAfterKeyMove(TChessboard* start, const TChessMove& key, TThreatsMap& threats);
// The threat text the solving thread appends to its status line: "; threat: "
// before the first threat, whatever the text held before.
std::string ThreatsSuffix(const TThreatsMap& threats);

// ---- stored result ----
// FormatSolutionMoves without qualities, then " (yyyy-mm-dd, hh:mm, version: v)"
// (no version part for version 983) and the threat text. The date part only
// when the record has a date.
std::string StoredSolutionText(const std::string& movesText, const TStoredResultInfo& info,
                               const std::string& threatText);

// ---- the result box ----
std::string MateSearchResultCaption();
// "Not found any solutions for #n" with the notes on a pass of heuristics
// only and on a skipped pass without heuristics.
std::string NoSolutionText(int moves, bool relaxationOff, bool passWithoutHeuristicsSkipped);
// The dual, 3- or 4-solution stop text by the problem's option flags (first
// match), else "More than one solution found: n".
std::string SeveralSolutionsText(uint32_t optionFlags, size_t count);
// "Initial position type check..." (the status line while a solve starts).
std::string InitialCheckStatusText();
// "Search for solution of the current problem is pending".
std::string SolvePendingText();
// "Only mate problems (type=1) supported currently.": the answer to a solve
// of a selfmate, which the search does not solve.
std::string SelfmateNotSolvedText();
// "An error occurred", the same in every language.
std::string SolveErrorCaption();
// "The search was stopped." in the interface language: the status line of
// a stopped solve that found nothing.
std::string SolveStoppedText();

struct TReportBox {
  std::string caption;
  std::string text;
};
// A solve whose problem is no longer shown has ended: the moves' texts
// (may be empty: no solution, or, when `stopped`, a stopped search).
TReportBox SolveCompletionReport(int32_t problemId, const std::string& description,
                                 const std::vector<std::string>& moveTexts, bool stopped = false);
// A solve of a problem no longer shown has failed (English in every language).
TReportBox SolveErrorReport(int32_t problemId, const std::string& description, const std::string& error);

// ---- found so far (any thread) ----
// With a text: the move is added once (from, to, promotion kind) and its text
// appended to the problem's "Solutions found so far: " (with `defence`
// "Refutations found so far: ") text. Without a text: the record is emptied.
void RecordFoundSolution(const TChessMove* move, const char* text, int32_t problemId, bool defence = false);
std::string FoundSoFarText(int32_t problemId);
