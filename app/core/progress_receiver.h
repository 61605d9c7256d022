// The engine's progress reports as the window shows them. The searching
// threads call OnEngineProgress (installed as the engine's progress hook);
// it only copies what the progress panel needs into the shared display state
// below and raises a repaint request, at most once every 500 ms. The panel
// (app/gui/progress_panel.h) polls the request on the window's thread and
// paints from the state. Also the elapsed-time clock of the solves.
//
// Locks, always in this order: the status-text lock (status text and mode,
// the panel's fields and the shown line of moves), then the engine-progress
// lock (the result texts and the thread rows); painting runs under the
// status-text lock and then the panel lock. The clock has a lock of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/search/progress.h"

struct TChessboard;
struct TSearchContext;

// One heuristic of the heuristics detail list, with its colour (0x00BBGGRR).
struct THeuristicDetailItem {
  std::string text;
  uint32_t colour = 0xFF0000;
};

// What the progress panel draws (the line of moves is the engine's, read
// with VisitProgressLineMoves).
struct TProgressPanelState {
  bool statusMode = true;     // the status text is shown instead of the progress
  std::string statusText;     // UTF-8
  std::string progressText;   // the current problem's result text
  uint8_t pass = 0;
  uint8_t passLetter = 0;     // 0 none, else the letter 'a' + value
  uint32_t heur = 0;
  uint32_t registerItems = 0;  // items of the problem's temporary register
  float percent = 0.0f;
  uint64_t nodes = 0;
  bool safeModeShown = false;  // the problem runs in safe mode and QuickMode is on
  bool defenceSearch = false;  // a Black-defence search runs: no percentage
  std::string threadsText;     // "" when no thread figures are shown
  std::vector<THeuristicDetailItem> heuristicItems;
  bool heuristicsDetail = false;
  int16_t selected = -1;       // selected line entry, -1 none
  uint8_t selectedBoard[64] = {};
  bool numberLabels = false;   // labels are the remaining plies + 1
  int16_t peekedThread = -1;   // row of the peeked thread, -1 all threads
  int16_t peekedThreadIndex = 0;
  uint64_t acceptedReports = 0;
};

// ---- the engine hooks ----
// Installs OnEngineProgress and OnProgressEntryDropped as the engine's hooks
// and lets the next report through at once.
void InstallProgressReceiver();
void UninstallProgressReceiver();
// The progress hook (search threads). A null position asks for a repaint only.
void OnEngineProgress(TChessboard* position, const char* text);
// A worker of a multithreaded level ended: its key leaves the thread rows.
void OnProgressEntryDropped(const TChessboard* key);

// ---- set by the window and the solving services (any thread) ----
// The problem whose reports are shown; reports of other problems are ignored.
void SetProgressCurrentProblem(int32_t problemId);
int32_t ProgressCurrentProblem();
// Shows a status text instead of the progress: clears the heuristics detail
// and empties the line of moves. A progress report switches it off.
void SetProgressStatusText(const std::string& text);
// The result text of a problem ("Solutions found so far: ..."); an empty
// text removes it.
void SetProblemResultText(int32_t problemId, const std::string& text);
// The row of the thread to peek (-1: all threads); the next report is
// accepted at once.
void SetPeekedThread(int16_t row);
void SetNumberLabels(bool on);
// Lets the next report through at once (start-up, a new peeked thread).
void ResetProgressReportTime();

// ---- read by the panel (window thread) ----
TProgressPanelState ProgressPanelState();
// Runs `paint` under the status-text lock and the panel lock with the state
// and the line of moves (the painter keeps each entry's drawn rectangle in
// the entry with SetEntryRect).
void PaintUnderPanelLocks(
    const std::function<void(TProgressPanelState& state, std::vector<ProgressLineMove>& line)>& paint);
// True once after a report or a change asked for a repaint of the panel; the
// second form for a repaint of the whole window.
bool TakePanelRepaintRequest();
bool TakeWindowRepaintRequest();
// The thread rows of a problem: key to row; the number of keys.
size_t ProgressThreadRowCount(int32_t problemId);
// Forgets the thread rows of a problem (a new solve starts with none).
void ClearProgressThreadRows(int32_t problemId);
int16_t ProgressThreadRow(int32_t problemId, const void* key);

// The rectangle an entry was last drawn in (panel coordinates), packed in the
// entry's first window word; an entry never drawn has an empty one.
struct TEntryRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool Contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};
void SetEntryRect(ProgressLineMove& entry, const TEntryRect& rect);
TEntryRect EntryRect(const ProgressLineMove& entry);

// A click on the panel: `inside` the panel's rectangle, on the pass item, at
// the panel point (x, y). Changes the selection and the heuristics detail;
// true when a repaint is needed.
bool ApplyProgressPanelClick(bool inside, bool onPassItem, int x, int y);

// ---- the search context whose candidate lists the panel reads ----
void SetShownContext(TSearchContext* context);
TSearchContext* ShownContext();
// The engine calls it before it frees a context: a shown `oldContext`
// becomes `newContext`.
void ReplaceShownContext(TSearchContext* oldContext, TSearchContext* newContext);

// ---- texts of the panel ----
// Megabytes below 1000: "%dMB", else "%0.1fGB".
std::string FormatMemorySize(uint64_t bytes);
// "Pass 2a SH(80000h) Safe mode ON " and the like.
std::string PassItemText(const TProgressPanelState& state);
// "TR=0MB", with " Thrds=..." when thread figures are shown.
std::string MemoryItemText(const TProgressPanelState& state);
// The number label before an entry: the move number, or the remaining
// plies + 1 with the number labels; followed by ".".
std::string LineLabelText(const ProgressLineMove& entry, bool numberLabels);
// "%0.1f%%".
std::string PercentText(float percent);

// ---- the candidate moves of a chosen ply ----
constexpr size_t kMaxFirstMoveCells = 248;

struct TFirstMoveList {
  std::vector<TChessMove> moves;
  uint8_t doneCount = 0;        // moves before it are finished
  uint8_t underAnalysis = 255;  // index of the move under analysis, 255 none
  bool hasMarks = false;        // the three arrays below are valid
  std::vector<uint8_t> scores, solved, analysed;
};

// One written move of the list: its cell (49 x 14 pixels, 20 cells a
// column) and its colour (0x00BBGGRR).
struct TFirstMoveCell {
  std::string text;  // "e2-e4 ", "a7-a8Q"
  uint32_t colour = 0;
  int x = 0, y = 0;
};
// The cells of the list drawn at (x, y): at most 248 moves; a move whose two
// squares are equal or whose promotion kind is none of 0, 1, 2, 4, 8, 12, 16
// is left out (and takes no cell).
std::vector<TFirstMoveCell> LayOutFirstMoveList(const TFirstMoveList& list, int x, int y);

// ---- the elapsed-time clock ----
// "%d:%02d:%02d" from an hour on, else "%d:%02d"; "" for a negative count.
std::string FormatClockText(int32_t seconds);
// One second more for the solve; the new count.
int32_t TickSolvingClock(int32_t solveId);
// Sets the solve's count to 0; returns the regression-test-requested flag.
bool ResetSolvingClock(int32_t solveId);
// The count of the solve; -1 for a solve without a clock.
int32_t SolvingClockSeconds(int32_t solveId);
// Forgets the solve's clock (its problem left the collection).
void RemoveSolvingClock(int32_t solveId);
void SetRegressionTestRequested(bool requested);
