// What a finished solve leaves behind: the result record of the problem (the
// ".cpdb" file of its map register, written by the register's own file code)
// and the one-line result of a regression test or a solve without a window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/position/chess_types.h"
#include "storage/registers/map_register.h"

struct TProblem;

// Format number of both halves of the result record.
constexpr int32_t kResultRecordFormat = 983;

// ---- result record ----
// The record has two halves (first solution, all solutions) and one depth
// field, which is the depth of the half stored last. A half at another depth
// keeps its own depth: in memory its flag is 0 (so that readers of the plain
// record never take it at the wrong depth), and the file carries its depth in
// a trailer after the record and its moves, which plain readers skip. A
// register without a record file keeps only the halves of its depth.

// First-solution half: the key move (null: no solution within the depth).
// Nothing changes when the half already holds this key move for this depth
// or a shorter one.
void StoreSingleSolutionResult(TChessboardRegister<bool>* reg, const TChessMove* keyMove, uint16_t depth,
                               uint32_t elapsedMs);
// All-solutions half: every solving first move. False when the file could not
// be written (the record in memory is updated anyway).
bool StoreAllSolutionsResult(TChessboardRegister<bool>* reg, const std::vector<TChessMove>& moves,
                             uint16_t depth, uint32_t elapsedMs);
// Writes the record file (old file kept as ".BAK"); false for a register
// without files or on any failed write.
bool SaveResultFile(TChessboardRegister<bool>* reg);

// The depth each half of the record holds (0: the half is not valid).
struct TResultRecordDepths {
  uint16_t firstSolution = 0;
  uint16_t allSolutions = 0;
};
TResultRecordDepths GetResultRecordDepths(const TChessboardRegister<bool>* reg);
// The all-solutions half was solved for exactly these plies.
bool IsAllSolutionsResultKnown(const TChessboardRegister<bool>* reg, uint16_t plies);
// The first-solution half decides a solve of these plies: a key move found
// within its depth also mates within more plies; no solution within its
// depth also holds for fewer.
bool IsFirstSolutionResultKnown(const TChessboardRegister<bool>* reg, uint16_t plies);

// Local date as year * 10000 + month * 100 + day and time as
// hour * 10000 + minute * 100 + second.
void LocalDateAndTime(int32_t* date, int32_t* time);

// ---- result lines ----

// How the solve ended; a stopped or timed-out solve is never "No solution".
// A solve in which a search thread ended by an error is a failure whatever it
// found: the thread's first moves were not searched to the end.
enum class TSolveOutcome : uint8_t { Finished, Stopped, TimedOut, ThreadError };

struct TResultLineInput {
  const TProblem* problem = nullptr;  // answer, main variant, options, id, start board
  uint8_t solveMode = 0;
  uint8_t threadCount = 0;
  uint8_t mirrorMark = 0;             // the problem's mirror flag in a regression test, else 0
  std::vector<TChessMove> result;     // solving first moves found
  int64_t elapsedMs = 0;
  TSolveOutcome outcome = TSolveOutcome::Finished;
  std::string sortCheckText;          // failures of the expected move order (empty: none)
};

// "SnglSolution," (modes 1, 5) or "AllSolutions," (2, 6) and "%2zdthrd(s)".
std::string FormatSolveSettingsLabel(uint8_t solveMode, size_t threadCount);
// Same number of moves and every move of `a` in `b` (squares, promotion kind).
bool IsSameMoveSet(const std::vector<TChessMove>& a, const std::vector<TChessMove>& b);
// Move text on the board before the move: a capture when the target holds a
// Black man or a White pawn changes file.
std::string ResultMoveText(const TChessMove& move, const uint8_t board[64]);
std::string FormatResultLine(const TResultLineInput& input);

// Appends the text to "RegressionTest.log" in the working folder (or to
// `path`); a file that cannot be opened is skipped.
void AppendRegressionLog(const std::string& text);
void AppendRegressionLogTo(const std::string& path, const std::string& text);
