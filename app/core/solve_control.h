// The commands that start, stop, pause and resume the solve of the current
// problem, and the close-time stop of every solve. They run on the window's
// thread and steer a solve only through the problem's shared solve state
// (engine/search/solve_state.h) and the registry of running solves
// (app/core/view_state.h); the solving threads are started through the
// registry of app/core/solving_threads.h.
//
// Entry points for the window's dispatcher (command id -> call):
//   140, 152, 655            StartSolving(false, host)
//   141, 153, 675            StartSolving(true, host)
//   677 / 679                SetAskForHeuristics(true), then StartSolving(false / true, host)
//   164, 680                 StartWholeVariant(shiftHeld, host)
//   142                      host.ClearRegressionTestRequest(), then StopSolving(host)
//   143 / 169                PauseSolving(false / true, host)
//   144                      ResumeSolving(host)
//   window close             ConfirmQuitWhileSolving(host), then StopAllSolving(), JoinSolvingThreads()
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "app/core/solving_threads.h"

// What the commands need of the window besides the solving host. Every
// default does what a window without that feature would do.
class TSolveControlHost : public TSolvingHost {
 public:
  // Lets the window handle its waiting events (while a stop is awaited).
  virtual void ProcessEvents() {}
  // Redraws the window and refreshes the menus (the default refreshes the view).
  virtual void Redraw();
  // Shows the status line at once (the window's thread).
  virtual void ShowStatusNow(const std::string& text);
  // The progress panel's peeked thread row: -1 when it follows all threads.
  virtual int16_t PeekedThread() { return -1; }
  // The variant presentation of the board: 0 none, 1 playing, 2 paused.
  virtual uint8_t VariantPresentationState() { return 0; }
  virtual void SetVariantPresentationState(uint8_t state) { (void)state; }
  virtual void RequestVariantPresentationStop() {}
  // The button press that started the solve was in the corner of the
  // start/stop button that keeps the temporary register.
  virtual bool PressInKeepRegisterCorner() { return false; }
  // Precalculated data is being loaded (a stop then takes a while).
  virtual bool GlobalRegisterLoadsPending() { return false; }
  // The regression test: requested or running.
  virtual bool IsRegressionTestActive() { return false; }
  virtual void ClearRegressionTestRequest() {}
  // A question with Yes and No; the default asks through AskUser.
  virtual bool AskYesNo(const std::string& caption, const std::string& text);
};

// ---- process-wide state of the commands ----
// Mode of "solve and show the whole main variant": 0 off, 1 running, 2 paused.
std::atomic<uint8_t>& WholeVariantMode();
// Set by the select-heuristics commands before they start a solve; read by
// the solving thread.
void SetAskForHeuristics(bool ask);
// Whether solves answer from the stored results when they can (off by default).
void SetUseStoredSolution(bool use);

// Starts the solve of the shown position of the current problem (see the
// file comment). Nothing while the problem's stop is pending; a problem that
// is already being solved gets "Search for solution of the current problem
// is pending". Throws SolverError when the solving thread cannot be started
// or the start position cannot be made ready (the problem is then no longer
// registered as solved).
void StartSolving(bool allSolutions, TSolveControlHost& host);
// Command 164: nothing while the current problem is solved, else the whole
// main variant mode starts with a solve of the first (all with Shift) solution.
void StartWholeVariant(bool shiftHeld, TSolveControlHost& host);
// Stops the current problem's solve and waits, handling the window's events,
// until its thread has given the problem back.
void StopSolving(TSolveControlHost& host);
// Pauses every thread of the current problem's solve, or only the peeked
// thread when `oneThread` and the panel peeks one.
void PauseSolving(bool oneThread, TSolveControlHost& host);
void ResumeSolving(TSolveControlHost& host);
// The board shown while the problem is solved from its start position: a
// copy of the start position with a search context of its own, so that the
// window never reads the position the engine works on. Null when none.
// Window's thread only.
TChessboard* SolveDisplayBoard(int32_t problemId);
// Drops the copy; the view and the problem that pointed at it point at the
// start position again. Called when the solve's result is presented.
void ReleaseSolveDisplayBoard(int32_t problemId);

// Stops every solve of the collection and empties the running solves.
void StopAllSolving();
// True when no solve runs, else the user's answer to "Search for solution is
// pending for n problem(s).\nAre you sure you want to quit?".
bool ConfirmQuitWhileSolving(TSolveControlHost& host);
// The question's text for n running solves, in the interface language.
std::string QuitWhileSolvingText(size_t runningSolves);
