// Solving the position shown on the board when the user has played moves
// from a problem's start and White is to move.
//
// SolveFromCurrentPositionThreadProc (app/core/solving_threads.h) runs on a
// solving thread of the registry. It copies the shown position (with a
// search context of its own, so the window never reads what the engine
// changes), searches it depth by depth (short depths first) with the
// single-thread engine, and hands the status line, the first move's
// animation and the boxes to the window's thread (PostToGuiThread and the
// solving host). A result for a problem no longer shown is played on that
// problem's own board and reported in its completion box. No exception
// leaves the thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/position/chessboard.h"

struct TProblem;

// Runs of the thread in progress (incremented at the start, decremented as
// the very last step of every run).
std::atomic<int>& CurrentPositionThreadCount();
// Results of the thread presented completely on the window's thread (the
// first move's animation included); the tests and the regression test wait
// on it.
std::atomic<int>& CurrentPositionResultsPresented();

// The depths (plies, ascending) searched for a position with `plies` left:
// the plies themselves, 1, the known mating depth `knownDepth` when it lies
// between 0 and `plies`, 3 from 5 plies on, 5 from 7, 7 from 11, 9 from 13,
// 11 from 15 and, when `allowDeepestShortDepth`, 13 from 17.
std::vector<uint16_t> BuildDepthSchedule(uint16_t plies, int16_t knownDepth, bool allowDeepestShortDepth);

// Move texts by their mating depth in plies.
using TMoveTextsByDepth = std::map<uint16_t, std::vector<std::string>>;
// The texts by ascending depth: ", " inside a group; between groups, unless
// `noDepthMarks`, " (#n) " closing the earlier group (n its length in moves),
// then " | ". The last group gets no mark.
std::string FormatMovesByDepth(const TMoveTextsByDepth& texts, bool noDepthMarks);

// ---- texts in the interface language ----
// " (from register)": the precalculated data decided the result.
std::string FromRegisterText();
// "Result of analysis": caption of the no-solution box.
std::string ResultOfAnalysisCaption();
// "No solution found", or "No solution found (" + detail + ")".
std::string NoSolutionFoundText(const std::string& detail);
// The note appended to the detail when the pass without heuristics is off.
std::string PassWithoutHeuristicsOffNote();

// The analysis of `position` (White to move, `plies` left) from the
// precalculated endgame data alone: every White first move is judged by the
// stored distances of the positions after Black's replies, or by the
// material when that decides that White cannot mate. `decided` is false
// when a position could not be judged cheaply; the engine runs then.
struct TQuickAnalysis {
  bool decided = false;
  std::map<uint16_t, std::vector<TChessMove>> movesByDepth;  // 0: no mate; else the mating depth in plies
};
TQuickAnalysis AnalyseFromPrecalculatedData(TChessboard* position);
// The judgement of one position after White's move and Black's reply by the
// material left when the data holds none: 0 White cannot mate, -1 undecided.
// `captured` tells whether the reply or the White move before it captured.
int JudgeSmallMaterial(TChessboard* position, bool captured);

// The texts of a decided quick analysis for a problem of `problemPlies`
// plies solved from `plies` left: the first moves that mate within `plies`
// (by ascending depth), the analysis text (the groups by depth, those
// deeper than `plies` introduced by " >> #n " with n counted from the
// problem's start) and, while no move mates in time, the no-solution detail.
struct TQuickAnalysisResult {
  std::vector<TChessMove> solutions;
  std::string analysisText;
  std::string noSolutionDetail;
};
TQuickAnalysisResult DescribeQuickAnalysis(TChessboard* position, const TQuickAnalysis& analysis, uint16_t plies,
                                           uint16_t problemPlies);

// What one solve from a reached position found.
struct TCurrentPositionSolve {
  std::vector<TChessMove> solutions;      // first moves, by ascending mating depth
  std::map<uint32_t, uint16_t> depthOf;   // move key (from | to << 8 | promotion << 16) -> mating depth
  std::string analysisText;               // the moves grouped by depth
  bool found = false;
};

// The solve of `position` (White to move, a record with a search context of
// its own) by the depths of `schedule`: every depth is searched by the
// engine until a mate was found (all depths in all-solutions mode) or the
// problem's solve state is a stop; a pause waits between depths. A first
// move keeps the smallest depth at which it mated. The position's plies are
// given back afterwards.
void SolveFromCurrentPosition(TProblem* problem, TChessboard* position, const std::vector<uint16_t>& schedule,
                              bool allSolutions, TCurrentPositionSolve& result);
