// The engine's progress reports: one process-wide hook called with the
// position being searched, the console status line, and the list of line
// moves the window draws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/position/chessboard.h"

// The engine progress hook: a position and a text (null for none).
using TProgressCallback = void (*)(TChessboard* position, const char* text);

void SetProgressCallback(TProgressCallback callback);
// Calls the hook when one is set; true when it was called.
bool ReportProgress(TChessboard* position, const char* text);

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

// Read by the window while painting; the caller of BuildGUIProgressMoves
// holds the window's progress lock.
extern std::vector<ProgressLineMove> ProgressLineMoves;

constexpr size_t kProgressLineSize = 2048;

// The console status line: "Pass %d%s, %s%0.1f%% %lld" followed by thirteen
// blanks and a carriage return. At most kProgressLineSize - 1 characters.
std::string FormatProgressLine(const TChessboard* position);
// The hook of the batch solve: prints FormatProgressLine in one call.
void PrintProgressToConsole(TChessboard* position, const char* text);
// Refills ProgressLineMoves root-first; the position's Heur when it is a
// line root without parent, else 0.
uint32_t BuildGUIProgressMoves(const TChessboard* position);
