// Manual engine control while a solve runs: the user asks the engine to leave
// the move it analyses at some level of one thread (or of every thread) and
// go on with the next move, to swap it with the next move, or to put it at the
// end of that level's list. The command only posts the request in the
// problem's shared solve state (engine/search/solve_state.h); the search node
// of the addressed thread at that level carries it out and puts back the
// state and target that were in force before the request.
// Also the help box of the thread-count button.
//
// Entry points for the window's dispatcher (command id -> call):
//   149              ReorderMoveAnalysis(kReorderWholeStipulation, kReorderAllThreads, kReorderGoToNext, host)
//   255 / 256 / 257  ReorderMoveAnalysis(level, thread, kReorderGoToNext / kReorderSwapWithNext /
//                    kReorderMoveToEnd, host) with the level and the thread of the progress line the
//                    context menu was opened on: the line entry's m_shPliesBefore and m_nThreadId
//                    (engine/search/progress.h)
//   165              ShowThreadButtonHelp()
#pragma once

#include <cstdint>
#include <string>

#include "app/core/solve_control.h"

// The level that stands for the stipulation: (problem plies + 1) / 2.
constexpr uint16_t kReorderWholeStipulation = 599;
// The thread value that addresses every thread of the solve.
constexpr uint16_t kReorderAllThreads = 0xFFFF;
// What happens to the move under analysis at the chosen level.
constexpr uint8_t kReorderGoToNext = 0;
constexpr uint8_t kReorderSwapWithNext = 1;
constexpr uint8_t kReorderMoveToEnd = 2;

// Posts the request for the current problem; nothing when it is not being
// solved or when its solve is being stopped. While an earlier request is
// still pending the new one replaces it and the state saved by the first one
// stays the one given back. Clears the status line and redraws. Window's
// thread.
void ReorderMoveAnalysis(uint16_t level, uint16_t thread, uint8_t mode, TSolveControlHost& host);

// Whether a request was posted during an all-solutions solve from a later
// position of the problem's line (kept until ClearAllSolutionsChangeSeen).
bool AllSolutionsChangeSeen(int32_t problemId);
void ClearAllSolutionsChangeSeen(int32_t problemId);

// The help of the thread-count button in the interface language, and the
// information box that shows it (through AskUser).
std::string ThreadButtonHelpText();
void ShowThreadButtonHelp();
