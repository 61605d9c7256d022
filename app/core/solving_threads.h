// The solving threads of the window and the registry that owns them.
//
// A solve from the start position runs SolveProblemThreadProc on a thread of
// its own: it switches on the found-so-far record, the busy indicator and the
// clock through the solving host, calls the engine's batch solve and hands a
// TSolveOutcome to the host, which presents it on the window's thread. The
// thread never touches the window or the shown board: everything it asks of
// the window goes through the host, whose calls may come from any thread and
// must not block on the window. Any exception ends the solve with an outcome
// marked failed; nothing leaves the thread.
//
// Threads are owned by the registry (StartSolvingThread) and joined at
// shutdown (JoinSolvingThreads) or when the next one starts after they ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "engine/search/batch_solve.h"
#include "problems/collection.h"

// What a finished solve hands to the window.
struct TSolveOutcome {
  int32_t problemId = -1;
  std::string description;
  std::vector<TChessMove> solutions;  // first moves of the solutions, in the order found
  uint64_t elapsedMs = 0;
  TStoredResultInfo storedInfo;       // filled when the result came from the stored records
  bool useStoredSolution = false;
  bool stopped = false;               // the user stopped the solve
  bool timeLimitHit = false;
  bool failed = false;                // an exception ended the solve
  std::string error;                  // its text
  bool allSolutions = false;
  uint8_t kind = 0;
  uint32_t optionFlags = 0;
  uint16_t plies = 0;                 // plies of the solved start position
  bool relaxationOff = false;         // only one pass with heuristics ran
  bool passWithoutHeuristicsSkipped = false;
  uint8_t wholeVariantModeAtStart = 0;
  std::string threatText;             // "; threat: ..." after the first solution, or empty
  bool regressionTest = false;        // a regression test ran the solve: no boxes, short pauses
};

// What the solving threads need of the window. The calls marked "any
// thread" may come from a solving thread and must only queue their work.
class TSolvingHost {
 public:
  virtual ~TSolvingHost() = default;
  // Any thread. 1 start of a busy operation, 0 its end, -1 pause, 2 resume.
  virtual void SetBusyIndicator(int mode) { (void)mode; }
  // Any thread: the clock of the problem's solve runs / stops.
  virtual void StartClock(int32_t problemId) { (void)problemId; }
  virtual void StopClock(int32_t problemId) { (void)problemId; }
  // Any thread: the status line.
  virtual void SetStatusText(const std::string& text) { (void)text; }
  // Any thread: the found-so-far text of the problem changed.
  virtual void FoundSoFarChanged(int32_t problemId) { (void)problemId; }
  // Any thread: the solve has ended; the host presents the outcome on the
  // window's thread.
  virtual void SolveFinished(const TSolveOutcome& outcome) { (void)outcome; }
  // Any thread: highlights the move's from-square, after `pauseMs` plays the
  // move (White's or Black's) on the shown board when it still shows problem
  // `problemId`, and after another pause takes the highlight away.
  // MovePresentationCount() counts the calls from the call until the end;
  // `played` (may be empty) runs on the window's thread when the
  // presentation is over, with whether the move was played. The default
  // plays nothing.
  virtual void AnimateAndPlayMove(const TChessMove& move, int pauseMs, int32_t problemId,
                                  std::function<void(bool played)> played) {
    (void)move, (void)pauseMs, (void)problemId;
    if (played) played(false);
  }
};

// Moves being presented on the board (AnimateAndPlayMove); waiters poll it.
std::atomic<int>& MovePresentationCount();

// The host of the solving threads (null: the default host, which drops
// everything). The caller keeps it alive until JoinSolvingThreads returned.
void SetSolvingHost(TSolvingHost* host);
TSolvingHost& SolvingHost();

// What StartSolving hands to a solving thread.
struct TSolveRequest {
  TProblemCollection::TProblemPtr problem;  // keeps the problem alive while the thread runs
  std::string description;                  // the problem's description when the solve started
  bool allSolutions = false;
  bool askForHeuristics = false;
  bool useStoredSolution = false;
  bool quickDefence = false;          // the defence thread's quick search
  TChessboard* root = nullptr;        // the root of a solve from a later position
  uint8_t wholeVariantMode = 0;
};

// ---- thread procedures ----
// From the start position (problems with a stipulation).
void SolveProblemThreadProc(const TSolveRequest& request);
// From a later position with White to move.
void SolveFromCurrentPositionThreadProc(const TSolveRequest& request);
// One-move play of a position without stipulation.
void SolveOneMoveThreadProc(const TSolveRequest& request);
// Black's best defence (a later position with Black to move).
void BlackDefenceThreadProc(const TSolveRequest& request);

// The engine's found-move callback of the window's solves: feeds
// RecordFoundSolution and tells the host.
void OnSolveFoundMove(const TChessMove* move, const char* moveText, int32_t problemId, const char* description);

// ---- the registry ----
// Starts `body` on an owned thread with the stack size and the problem's
// thread priority (TProblem::m_nThreadPriority: -2 lowest ... 2 highest).
// False, with `error` set, when the thread could not be started.
bool StartSolvingThread(std::function<void()> body, size_t stackBytes, int32_t priority, std::string* error);
// Threads started and not yet joined.
size_t SolvingThreadCount();
// Threads still running.
size_t RunningSolvingThreadCount();
// Waits for every owned thread (shutdown, after the solves were stopped).
void JoinSolvingThreads();

// Stack of a solving thread: 2048 bytes per ply, at least 1 MiB.
size_t SolvingThreadStackBytes(uint32_t plies);
