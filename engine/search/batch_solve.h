// The batch solve of a problem: the one call through which the solving
// thread, the regression test and the tools solve a problem from its start
// position. It prepares the problem, may answer from the stored result,
// waits briefly for the online tablebase, guards the solve with a watchdog,
// runs the single-thread pass loop or a multithreaded first-move driver,
// re-runs it when the engine asks for another thread count, stores the
// result record and writes the result line.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/position/chess_types.h"
#include "engine/search/first_move_drivers.h"
#include "problems/problem.h"

// ---- process-wide values of the batch solve ----
// SolveTimeLimit, HeuristicsPromptTime, LogMoves and the progress line's
// SolvingProblemId / ProgressSeconds are the drivers' SolvingThreadSettings()
// (engine/search/first_move_drivers.h).
struct TBatchSolveSettings {
  std::atomic<int16_t> LichessLevels{-1};           // online lookups on when 0 or more
  std::atomic<uint64_t> PrecalculatedDataQuota{0};  // bytes of precalculated data that may be loaded
};
TBatchSolveSettings& BatchSolveSettings();

// Date, time, format number and elapsed milliseconds of a stored result taken.
struct TStoredResultInfo {
  int32_t m_nDate = 0;
  int32_t m_nTime = 0;
  int32_t m_nFormat = 0;
  int32_t m_nElapsedMs = 0;
};

// Called with the problem id before a regression result line is written;
// false (the test was cancelled) drops the line.
using TResetSolvingClock = bool (*)(int32_t problemId);

// Solves the problem (see the file comment). `window` non-null: an
// interactive solve. Returns the solving first moves; empty when the solve
// was declined, skipped or found nothing. SolverError of the start
// position, std::bad_alloc and the thread-creation error pass to the caller.
TMoveSequence SolveProblemBatch(TProblem* problem, void* window, uint64_t* elapsedMs, uint8_t useStoredResult,
                                TStoredResultInfo* storedInfo, uint64_t* waitTime, uint32_t requiredHeuristics,
                                uint8_t regressionTest, TResetSolvingClock resetSolvingClock, uint8_t* timeLimitHit);

// The driver a batch runs (tests replace it to play the engine's requests):
// the problem, interactive, may-change-threads, the solutions found.
using TSolveDriver = int8_t (*)(TProblem* problem, bool interactive, bool allowThreadsChange,
                                std::vector<TChessMove>* solutions);
// Null: the pass loop or the first-move drivers. Returns the previous one.
TSolveDriver SetSolveDriverOverride(TSolveDriver driver);

// ---- shared solution slots ----
constexpr int kSolutionSlotCount = 4;
constexpr int kSolutionSlotMoves = 255;

// 1,024 bytes: reservation counter, published moves, in-use flag, the moves.
struct TSolutionSlot {
  std::atomic<uint8_t> m_nReservation{0};
  std::atomic<uint8_t> m_nPublished{0};
  std::atomic<uint8_t> m_bInUse{0};
  uint8_t m_cReserved = 0;
  TChessMove m_aMoves[kSolutionSlotMoves];
};
static_assert(sizeof(TSolutionSlot) == 1024);

// Takes a free slot for the problem (m_pSolutionSlot; null when all four are taken).
void AcquireSolutionSlot(TProblem* problem);
void ReleaseSolutionSlot(TProblem* problem);
uint64_t SolutionSlotsInUse();

// ---- online tablebase wait ----
using TOnlineAnswerCallback = void (*)(const std::string& answeredKey);

// Sleeps 100 ms at a time while m_shOnlinePending is above `value` and less
// than `ms` have passed; true when nothing is pending any more.
bool WaitForOnlineAnswer(TProblem* problem, uint32_t ms, uint16_t value);
// An answer for the key (a FEN with '_' for blanks) arrived: the first
// waiting problem whose start position matches leaves the queue.
void OnOnlineAnswerArrived(const std::string& answeredKey);
// One query runs at a time in the process. 0 when online lookups are off or
// the position has more than seven men, 255 when the running query stayed
// busy (counted in OnlineQueriesSkipped), 1 when the query thread started in
// `owner`: an earlier thread of the owner is joined first, and the owner
// joins this one when it goes (the batch joins its query when it ends). The
// thread calls `callback` with the key after the query; an error of either
// is logged and ends the thread, never the process. The thread-creation
// error passes to the caller.
uint8_t StartOnlineTablebaseQueryThread(TProblem* problem, const TChessboard* position,
                                        TOnlineAnswerCallback callback, std::jthread& owner);
// The query the thread runs, with the key (tests replace it); null: the
// online client. Returns the previous one.
using TOnlineQuery = void (*)(const std::string& key);
TOnlineQuery SetOnlineQueryOverride(TOnlineQuery query);
// Whether the problem waits in the online queue.
bool IsProblemWaitingOnline(const TProblem* problem);
extern std::atomic<uint32_t> OnlineQueriesRunning;  // 0 or 1
extern std::atomic<uint64_t> OnlineQueriesSkipped;

// ---- watchdog ----
struct TSolveWatchdogControl {
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_bDone = false;          // under m_mutex
  bool m_bInteractive = false;
  std::atomic<uint8_t> m_bStopped{0};  // the time limit stopped the solve
};

// Starts the watchdog thread of the problem's solve; std::system_error when
// the thread cannot be started.
std::thread StartSolveWatchdog(TProblem* problem, TSolveWatchdogControl* control);
// Sets the done flag, wakes the watchdog and joins it.
void StopSolveWatchdog(TSolveWatchdogControl* control, std::thread* watchdog);
