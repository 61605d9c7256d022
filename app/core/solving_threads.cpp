#include "app/core/solving_threads.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>

#include "app/core/progress_receiver.h"
#include "app/core/regression_test.h"
#include "app/core/result_texts.h"
#include "app/core/view_state.h"
#include "engine/position/search_context.h"
#include "engine/search/solve_state.h"
#include "engine/search/user_prompt.h"
#include "platform/thread.h"
#include "problems/problem.h"

namespace {

TSolvingHost g_defaultHost;
std::atomic<TSolvingHost*> g_host{nullptr};

std::mutex g_threadsLock;
std::vector<platform::Thread> g_threads;  // under g_threadsLock

// Joins the threads that have ended (under g_threadsLock).
void ReapEndedThreadsLocked() {
  for (auto it = g_threads.begin(); it != g_threads.end();) {
    if (it->HasEnded()) {
      it->Join();
      it = g_threads.erase(it);
    } else {
      ++it;
    }
  }
}

platform::ThreadPriority PriorityOf(int32_t priority) {
  if (priority <= -2) return platform::ThreadPriority::Lowest;
  if (priority == -1) return platform::ThreadPriority::BelowNormal;
  if (priority == 0) return platform::ThreadPriority::Normal;
  if (priority == 1) return platform::ThreadPriority::AboveNormal;
  return platform::ThreadPriority::Highest;
}

// The solve was stopped by the user (the watchdog's time limit is no stop).
bool WasStoppedByUser(const TProblem* problem) { return problem->m_bStopRequested.load() != 0; }

}  // namespace

std::atomic<int>& MovePresentationCount() {
  static std::atomic<int> count{0};
  return count;
}

void SetSolvingHost(TSolvingHost* host) { g_host.store(host); }

TSolvingHost& SolvingHost() {
  TSolvingHost* host = g_host.load();
  return host != nullptr ? *host : g_defaultHost;
}

void OnSolveFoundMove(const TChessMove* move, const char* moveText, int32_t problemId, const char* description) {
  (void)description;
  // A null text at the end of a pass names a move already reported: the
  // record of this solve stays as it is.
  if (moveText == nullptr) return;
  RecordFoundSolution(move, moveText, problemId);
  SetProblemResultText(problemId, FoundSoFarText(problemId));
  SolvingHost().FoundSoFarChanged(problemId);
}

void SolveProblemThreadProc(const TSolveRequest& request) {
  TProblem* P = request.problem.get();
  if (P == nullptr) return;
  TSolvingHost& host = SolvingHost();
  TSolveOutcome outcome;
  outcome.problemId = P->m_nId;
  outcome.description = request.description;
  outcome.allSolutions = request.allSolutions;
  outcome.kind = P->m_nKind;
  outcome.optionFlags = P->m_nOptionFlags;
  outcome.useStoredSolution = request.useStoredSolution;
  outcome.wholeVariantModeAtStart = request.wholeVariantMode;
  outcome.regressionTest = IsRegressionTestRunning();
  bool clockRunning = false;
  try {
    ClearProgressThreadRows(P->m_nId);
    RecordFoundSolution(nullptr, nullptr, P->m_nId);
    SetProblemResultText(P->m_nId, std::string());
    P->m_pfnProgress = &OnSolveFoundMove;
    P->m_pfnFoundMove = &OnSolveFoundMove;
    host.SetStatusText(InitialCheckStatusText());
    host.SetBusyIndicator(1);
    host.StartClock(P->m_nId);
    clockRunning = true;

    static const char kInteractive = 0;  // any non-null window: an interactive solve
    uint64_t elapsed = 0;
    uint64_t waitMs = 0;
    uint8_t timeLimitHit = 0;
    // A stop that came before the engine started ends the solve here.
    TMoveSequence solutions;
    if (!WasStoppedByUser(P))
      solutions = SolveProblemBatch(P, const_cast<char*>(&kInteractive), &elapsed, request.useStoredSolution ? 1 : 0,
                          &outcome.storedInfo, &waitMs, 0, outcome.regressionTest ? 1 : 0, &ResetSolvingClock,
                          &timeLimitHit);
    if (timeLimitHit != 0) LogSolvingTimeLimitHit();  // written only while a regression test runs
    clockRunning = false;
    host.StopClock(P->m_nId);
    host.SetBusyIndicator(0);
    outcome.solutions = solutions.m_vMoves;
    outcome.elapsedMs = elapsed;
    outcome.timeLimitHit = timeLimitHit != 0;
    outcome.stopped = WasStoppedByUser(P);
    TChessboard* start = P->StartPosition();
    // The threats after the key, found while the engine's position is still this thread's.
    if (!outcome.solutions.empty() && P->m_nKind == PROBLEM_DIRECT_MATE && !outcome.regressionTest) {
      try {
        TThreatsMap threats;
        if (FindThreatsAfterKeyMove(start, outcome.solutions[0], threats)) outcome.threatText = ThreatsSuffix(threats);
      } catch (...) {
        LogCaughtError("Threats after the key");
      }
    }
    outcome.plies = start != nullptr ? start->m_shLinePlies : P->m_shPlies.load();
    if (start != nullptr && start->m_pSearchContext != nullptr) {
      outcome.relaxationOff = start->m_pSearchContext->m_State.p.m_bLetRelaxHeuristics == 0;
      outcome.passWithoutHeuristicsSkipped = start->m_pSearchContext->m_State.p.m_bFinalPass == 0;
    }
  } catch (...) {
    outcome.failed = true;
    outcome.error = CaughtErrorText();
    outcome.stopped = WasStoppedByUser(P);
    if (clockRunning) {
      host.StopClock(P->m_nId);
      host.SetBusyIndicator(0);
    }
  }
  P->m_pfnProgress = nullptr;
  P->m_pfnFoundMove = nullptr;
  // The problem leaves the running solves before the window hears of the end,
  // so a stop that waits for it and the next start see the solve over.
  RegisterSolvingThread(false, P->m_nId);
  try {
    host.SolveFinished(outcome);
  } catch (...) {
    LogCaughtError("Solve result");
  }
}

bool StartSolvingThread(std::function<void()> body, size_t stackBytes, int32_t priority, std::string* error) {
  std::lock_guard<std::mutex> guard(g_threadsLock);
  ReapEndedThreadsLocked();
  std::optional<platform::Thread> thread = platform::Thread::Start(
      [body = std::move(body)] {
        try {
          body();
        } catch (...) {
          LogCaughtError("Solving thread");
        }
      },
      stackBytes, PriorityOf(priority), error);
  if (!thread) return false;
  g_threads.push_back(std::move(*thread));
  return true;
}

size_t SolvingThreadCount() {
  std::lock_guard<std::mutex> guard(g_threadsLock);
  return g_threads.size();
}

size_t RunningSolvingThreadCount() {
  std::lock_guard<std::mutex> guard(g_threadsLock);
  return static_cast<size_t>(
      std::count_if(g_threads.begin(), g_threads.end(), [](const platform::Thread& t) { return !t.HasEnded(); }));
}

void JoinSolvingThreads() {
  std::vector<platform::Thread> threads;
  {
    std::lock_guard<std::mutex> guard(g_threadsLock);
    threads.swap(g_threads);
  }
  for (platform::Thread& thread : threads) thread.Join();
}

size_t SolvingThreadStackBytes(uint32_t plies) {
  return std::max<size_t>(size_t{1} << 20, static_cast<size_t>(plies) * 2048);
}
