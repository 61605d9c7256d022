// The engine's progress reports: one process-wide hook called with the
// position being searched, a second one for the progress entries a level
// drops, the console status line, and the list of line moves the window draws.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/position/chessboard.h"

// The engine progress hook: a position (null: a report without one) and a
// text (null for none).
using TProgressCallback = void (*)(TChessboard* position, const char* text);

void SetProgressCallback(TProgressCallback callback);
// Calls the hook when one is set; true when it was called. An error the hook
// throws is logged and dropped: the progress display never ends a search.
bool ReportProgress(TChessboard* position, const char* text);

// The hook for a progress entry a multithreaded level drops when its worker
// ends: the key is the worker's position the entry was reported with.
using TProgressEntryDropCallback = void (*)(const TChessboard* key);

void SetProgressEntryDropCallback(TProgressEntryDropCallback callback);
// Calls the drop hook when one is set; true when it was called. Errors are
// logged and dropped as with ReportProgress.
bool ReportProgressEntryDropped(const TChessboard* key);

// One move of the line shown by the window.
struct ProgressLineMove {
  TChessMove m_Move;
  std::string m_sText;
  uint16_t m_shPliesBefore = 0;  // remaining plies + 1
  uint16_t m_shPliesMade = 0;    // plies from the root to the position after the move
  int32_t m_nThreadId = 0;
  uint8_t m_aBoard[64] = {};     // the position after the move
  uint64_t m_qwWindow1 = 0;      // for the window's own use
  uint64_t m_qwWindow2 = 0;
};

// The line the window draws is written by the searching threads
// (BuildGUIProgressMoves) and read by the window; both go through one lock.
// A copy of the line as it is now.
std::vector<ProgressLineMove> ProgressLineMovesSnapshot();
// Calls `visit` with the line under the lock (the window paints from it and
// may keep its own values in m_qwWindow1/2); `visit` must not call
// BuildGUIProgressMoves or the visit functions.
void VisitProgressLineMoves(const std::function<void(std::vector<ProgressLineMove>&)>& visit);

constexpr size_t kProgressLineSize = 2048;

// The console status line: "Pass %d%s, %s%0.1f%% %lld" followed by thirteen
// blanks and a carriage return. At most kProgressLineSize - 1 characters.
std::string FormatProgressLine(const TChessboard* position);
// The hook of the batch solve: prints FormatProgressLine in one call.
void PrintProgressToConsole(TChessboard* position, const char* text);
// Replaces the window's line with the position's line, root-first; the
// position's Heur when it is a line root without parent (the line is then
// empty), else 0.
uint32_t BuildGUIProgressMoves(const TChessboard* position);
