// The regression test: every problem of the open collection is solved one
// after the other through the window's own solve command, optionally a
// second time mirrored left to right, with the problems' preconditions
// checked and the main variant compared with the engine's best defences and
// continuations; the findings go to "RegressionTest.log" (the result line of
// each solve is written by the batch solve, the other lines here; both use
// engine/search/regression_compare.h).
//
// The test runs on a thread of its own and never touches the window's state
// directly: showing a problem, taking moves back, starting a solve and every
// look at the board are posted to the window's thread (PostToGuiThread), and
// the test thread waits for them. The window's thread never waits for the
// test thread, except in JoinRegressionThread after IsBackgroundWorkRunning
// dropped.
//
// Entry points for the window (command id -> call):
//   184                      RunRegressionTestCommand(false)
//   215                      RunRegressionTestCommand(true)
//   142 (stop solving)       StopRegressionTest() before the solve is stopped
//   opening a file, close    StopRegressionTest(); a close then waits, handling
//                            events, until IsBackgroundWorkRunning() is false,
//                            then calls JoinRegressionThread()
//   RefreshUIState           IsRegressionTestRunning() (the language commands
//                            refuse to change the language while it is set)
#pragma once

#include <cstdint>
#include <string>

// What the test needs of the window. Every call comes on the window's
// thread; every default does what a window without that feature would do.
class TRegressionTestHost {
 public:
  virtual ~TRegressionTestHost() = default;
  // Starts the solve of the shown position of the current problem, as the
  // solve command does (the default: StartSolving with a plain solve host).
  virtual void StartSolving(bool allSolutions);
  // A solve's result is still being presented on the board (the key's
  // animation); the test waits for it to end.
  virtual bool IsPresentingMove() { return false; }
  // The test starts (true) or has ended (false): the window shortens its move
  // presentation, refreshes its menus and redraws.
  virtual void RegressionTestStateChanged(bool running) { (void)running; }
};

// The host the test talks to (null: the default host). Set and cleared on
// the window's thread; the window clears it before it goes.
void SetRegressionTestHost(TRegressionTestHost* host);

// ---- process-wide state ----
// Set by the command before the test thread starts; cleared by the test when
// it ends and by StopRegressionTest. The solving threads read it as "a
// regression test runs" (its copy in progress_receiver.h follows it).
bool IsRegressionTestRunning();
// Clears the request: the test ends at its next check (the running solve is
// stopped by the caller's stop command; the test still waits for it and puts
// the problem back before it ends).
void StopRegressionTest();
// The test thread is alive (set for the whole run).
bool IsBackgroundWorkRunning();

// For the solving thread from the start position: after a solve that the
// solving time limit ended, while the test runs, the log gets
// "Solving time limit hit: <limit> seconds".
void LogSolvingTimeLimitHit();

// The test thread. `mirror`: also solve every problem mirrored; `quick`: a
// solving time limit of 64 seconds for the run.
void RegressionTestProc(uint8_t mirror, uint8_t quick);

// Commands 184 (full) and 215 (quick): refuses while any solve or background
// work runs ("Solving is pending."), asks whether mirrored positions are to
// be solved too (Cancel ends), joins an earlier test thread, keeps the old
// log as "RegressionTest.log.BAK" and starts the test thread. Throws a
// SolverError when the thread cannot be started (nothing then runs).
void RunRegressionTestCommand(bool quick);

// Joins the test thread when one was started and not joined yet.
void JoinRegressionThread();

// Deletes the old backup, then renames the log to "<log>.BAK", trying up to
// four times (waits of 0, 100 and 200 ms between tries); a failure is
// silent.
void BackUpRegressionLog();

// The texts of the command in the interface language.
std::string RegressionTestQuestionText();
std::string SolvingPendingText();

// The solving time limit of the quick test, in seconds.
constexpr uint32_t kQuickRegressionTimeLimit = 64;
