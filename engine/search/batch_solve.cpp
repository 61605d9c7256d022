#include "engine/search/batch_solve.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <vector>

#include "engine/heuristics/heuristic_set.h"
#include "engine/position/board_moves.h"
#include "engine/position/make_move.h"
#include "engine/position/search_context.h"
#include "engine/search/online_tablebase_standin.h"
#include "engine/search/progress.h"
#include "engine/search/solve_position.h"
#include "engine/search/solve_preparation.h"
#include "engine/search/solve_result.h"
#include "engine/search/solve_state.h"
#include "engine/search/thread_slots.h"
#include "engine/search/user_prompt.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "problems/fen.h"
#include "problems/options_file.h"
#include "storage/precalc/precalc_flag_standin.h"
#include "storage/registers/register_options.h"

std::atomic<uint32_t> OnlineQueriesRunning{0};
std::atomic<uint64_t> OnlineQueriesSkipped{0};

TBatchSolveSettings& BatchSolveSettings() {
  static TBatchSolveSettings settings;
  return settings;
}

namespace {

constexpr uint32_t kOnlineWaitMs = 1500;
constexpr uint16_t kRecordMinPlies = 13;
constexpr int kMaxMenForOnline = 7;
constexpr uint64_t kMiB = 1024 * 1024;

// ---------------------------------------------------------------- slots

TSolutionSlot g_SolutionSlots[kSolutionSlotCount];
std::atomic<uint64_t> g_nSolutionSlotsInUse{0};

// ---------------------------------------------------------------- online queue

std::mutex g_OnlineQueueMutex;
std::deque<TProblem*> g_OnlineWaitingProblems;

std::atomic<TOnlineQuery> g_pOnlineQueryOverride{nullptr};

// One query runs at a time: the running count goes from 0 to 1 in one step,
// so of several batches asking at once exactly one gets it.
bool TryTakeOnlineQuerySlot() {
  uint32_t expected = 0;
  return OnlineQueriesRunning.compare_exchange_strong(expected, 1);
}

// The body of the query thread: the query, then the answer callback. Nothing
// leaves it: an error is logged and the slot is given back on every way out.
void RunOnlineQuery(const std::string& key, TOnlineAnswerCallback callback) noexcept {
  try {
    if (TOnlineQuery query = g_pOnlineQueryOverride.load()) query(key);
    else QueryOnlineTablebase(key);
    if (callback != nullptr) callback(key);
  } catch (...) {
    LogCaughtError("Online tablebase query failed");
  }
  OnlineQueriesRunning.fetch_sub(1);
}

// Takes every entry of the problem out of the queue and gives back their pending counts.
void ForgetOnlineWaits(TProblem* problem) {
  std::lock_guard<std::mutex> lock(g_OnlineQueueMutex);
  const auto removed = std::count(g_OnlineWaitingProblems.begin(), g_OnlineWaitingProblems.end(), problem);
  if (removed == 0) return;
  g_OnlineWaitingProblems.erase(std::remove(g_OnlineWaitingProblems.begin(), g_OnlineWaitingProblems.end(), problem),
                                g_OnlineWaitingProblems.end());
  for (auto i = removed; i > 0 && problem->m_shOnlinePending.load() > 0; --i) problem->m_shOnlinePending.fetch_sub(1);
}

bool OnlineLookupsOn(const TProblem* problem) {
  return BatchSolveSettings().LichessLevels.load() >= 0 || problem->m_shLichessLevels > 0;
}

int MenWithKings(const TChessboard* p) {
  return 2 + p->WhitePieceCount() + p->BlackPieceCount() + p->m_nWhitePawns + p->m_nBlackPawns;
}

// A query for a short endgame that no precalculated data covers.
void AskOnlineTablebase(TProblem* problem, TChessboard* start, uint64_t* solveStart, std::jthread& queryThread) {
  if (problem->m_shPlies <= 14 || MenWithKings(start) > kMaxMenForOnline) return;
  if (DecideGlobalRegisterProbe(start)) return;
  const uint64_t noted = platform::TickCountMs();
  {
    std::lock_guard<std::mutex> lock(g_OnlineQueueMutex);
    g_OnlineWaitingProblems.push_back(problem);
  }
  const uint16_t pending = problem->m_shOnlinePending.fetch_add(1);
  if (StartOnlineTablebaseQueryThread(problem, start, OnOnlineAnswerArrived, queryThread) == 1)
    WaitForOnlineAnswer(problem, kOnlineWaitMs, pending);
  else
    ForgetOnlineWaits(problem);  // no thread will ever answer for it
  *solveStart += platform::TickCountMs() - noted;
}

// ---------------------------------------------------------------- small steps

// The solve time limit (plus the time of the heuristics prompt) has passed since start.
bool TimeLimitPassed(uint64_t start) {
  const uint64_t limitMs = uint64_t{SolvingThreadSettings().SolveTimeLimit.load()} * 1000u;
  return platform::TickCountMs() - start > SolvingThreadSettings().HeuristicsPromptTime.load() + limitMs;
}

// Restores the fields a batch changes for its duration, on every way out.
class TBatchRestorer {
 public:
  TBatchRestorer(TProblem* problem, uint32_t requiredHeuristics)
      : m_pProblem(problem), m_uHeur(problem->m_uRequiredHeuristics), m_bIdle(problem->m_bSolveIdle.load()) {
    problem->m_uRequiredHeuristics = requiredHeuristics;
  }
  ~TBatchRestorer() {
    if (m_pProblem->m_pSolutionSlot != nullptr) ReleaseSolutionSlot(m_pProblem);
    ForgetOnlineWaits(m_pProblem);
    m_pProblem->m_pWaitTime = nullptr;
    m_pProblem->m_uRequiredHeuristics = m_uHeur;
    m_pProblem->m_bSolveIdle.store(m_bIdle);
  }
  TBatchRestorer(const TBatchRestorer&) = delete;
  TBatchRestorer& operator=(const TBatchRestorer&) = delete;

 private:
  TProblem* m_pProblem;
  uint32_t m_uHeur;
  uint8_t m_bIdle;
};

// The watchdog of one driver run; joined on every way out.
class TWatchdogRun {
 public:
  TWatchdogRun(TProblem* problem, bool interactive) {
    m_Control.m_bInteractive = interactive;
    m_Thread = StartSolveWatchdog(problem, &m_Control);
  }
  ~TWatchdogRun() { Stop(); }
  void Stop() { StopSolveWatchdog(&m_Control, &m_Thread); }
  bool Stopped() const { return m_Control.m_bStopped.load() != 0; }

 private:
  TSolveWatchdogControl m_Control;
  std::thread m_Thread;
};

void ClearSolveFlags(TProblem* problem) {
  problem->m_bStopRequested = 0;
  problem->m_bThreadsChangeRequested = 0;
  problem->m_bStopRelaxing = 0;
  problem->m_bNoMoreSchedulers = 0;
}

uint64_t PrecalculatedQuotaOf(const TProblem* problem) {
  if (problem->HasOption(OPT_NOGLOBREG)) return 0;
  if (problem->m_nGlobRegMB >= 0) return static_cast<uint64_t>(problem->m_nGlobRegMB) * kMiB;
  return platform::PhysicalMemoryBytes() / 100 * MaxMemRatioForPrecalculatedData;
}

uint8_t MainVariantIndicationsMode(const TProblem* problem) {
  const uint8_t setting = ProblemSettings().UseMainVariantAsSortIndications.load();
  if (setting == 2) return 2;
  return (setting == 1 || problem->HasOption(OPT_USEMAINVARIANTASSORTINDICATIONS)) ? 1 : 0;
}

// The working sort indications of the solve.
void BuildSolveIndications(TProblem* problem) {
  const TVariant* main = problem->GetMainVariant();
  const uint8_t mode = problem->m_nMainVariantAsIndications;
  if (mode == 0 || (mode == 1 && main == nullptr)) {
    problem->m_sortIndicationsInUse = problem->m_sortIndications;
  } else {
    problem->m_sortIndicationsInUse = TSortIndications();
    if (mode == 1) problem->m_sortIndicationsInUse.AddVariant(*main);
    else
      for (const auto& [name, variant] : problem->m_mapVariants) problem->m_sortIndicationsInUse.AddVariant(variant);
    for (const auto& [number, list] : problem->m_sortIndications.patterns)
      for (const SortIndication& indication : list) problem->m_sortIndicationsInUse.Add(indication);
  }
  if (ProblemSettings().UsePredefinedIndications != 0 || problem->HasOption(OPT_USEPREDEFINEDSETTINGS))
    AddPredefinedIndications(problem);
}

TChessMove KeyMoveOfRecord(const TRootResult& r) {
  TChessMove move{};
  move.From = r.m_aFirstMove[0];
  move.To = r.m_aFirstMove[1];
  move.Promotion = r.m_aFirstMove[2];
  return move;
}

// The stored result of the depth, all-solutions half first.
bool TakeStoredResult(TProblem* problem, TMoveSequence* result, TStoredResultInfo* info) {
  TChessboardRegister<bool>* reg = &problem->m_mapRegister;
  const uint16_t plies = problem->StartPosition()->m_shLinePlies;
  const TRootResult& r = *GetRootResult(reg);
  // Each half is taken at its own depth (see solve_result.h).
  if (IsAllSolutionsResultKnown(reg, plies)) {
    if (info != nullptr) *info = TStoredResultInfo{r.m_nDateB, r.m_nTimeB, r.m_nConstantB, r.m_nSolveMsB};
    for (const TChessMove& move : reg->m_vRootLine)
      if (result->Size() < static_cast<size_t>(kMaxMoves)) result->Append(move);
    return true;
  }
  if (!IsFirstSolutionResultKnown(reg, plies)) return false;
  if (info != nullptr) *info = TStoredResultInfo{r.m_nDateA, r.m_nTimeA, r.m_nConstantA, r.m_nSolveMsA};
  if (r.m_bHasFirstMove != 0) result->Append(KeyMoveOfRecord(r));
  return true;
}

bool IsStoppedForAll(const TProblem* problem) {
  return problem->m_nSolveState.load() == SOLVE_STOP && problem->m_nSolveStateThreadId.load() == kAllThreads;
}

// ---------------------------------------------------------------- the drivers

struct TDriverRun {
  TProblem* problem;
  bool interactive;
  bool allowThreadsChange;
};

std::atomic<TSolveDriver> g_pDriverOverride{nullptr};

int8_t RunSolveDriver(const TDriverRun& run, std::vector<TChessMove>* solutions) {
  TProblem* problem = run.problem;
  if (TSolveDriver driver = g_pDriverOverride.load())
    return driver(problem, run.interactive, run.allowThreadsChange, solutions);
  TChessboard* start = problem->StartPosition();
  const uint16_t plies = problem->m_shPlies;
  const bool logMoves = SolvingThreadSettings().LogMoves != 0;
  if (problem->m_nRootThreads < 2) {
    const bool clearRegister = RegisterSettings().ClearRegisterOnStartSolving != 0;
    if (logMoves)
      return SolvePositionWithMovesLog(start, plies, solutions, false, run.allowThreadsChange, clearRegister, false,
                                       true, 1);
    return SolvePosition(start, plies, solutions, false, run.allowThreadsChange, clearRegister, false, true, 1);
  }
  TMoveSequence found;
  found.m_bUnique = true;
  const uint8_t may = run.allowThreadsChange ? 1 : 0;
  int8_t result = 0;
  if (run.interactive && logMoves) result = SolveWithThreadsPerFirstMoveInteractiveWithMovesLog(start, plies, &found, may);
  else if (run.interactive) result = SolveWithThreadsPerFirstMoveInteractive(start, plies, &found, may);
  else if (logMoves) result = SolveWithThreadsPerFirstMoveWithMovesLog(start, plies, &found, may);
  else result = SolveWithThreadsPerFirstMove(start, plies, &found, may);
  solutions->assign(found.begin(), found.end());
  return result;
}

std::string ThreadCountQuestion(int threads) {
  std::string text = LanguageText("Silnik chce wymusić inną liczbę wątków (",
                                  "Engine wants to force a different number of threads (",
                                  "Двигун хоче форсувати різну кількість потоків (");
  return text + std::to_string(threads) +
         LanguageText("). Czy akceptujesz?", "). Do you accept it?", "). Ви приймаєте? ");
}

// ---------------------------------------------------------------- the batch

class TBatchSolve {
 public:
  TBatchSolve(TProblem* problem, void* window, uint8_t regressionTest) :
      P(problem), m_bInteractive(window != nullptr), m_bRegression(regressionTest != 0) {}

  TMoveSequence Run(uint64_t* elapsedMs, bool useStored, TStoredResultInfo* storedInfo, uint64_t* waitTime,
                    TResetSolvingClock resetClock, uint8_t* timeLimitHit);

 private:
  void PrepareBatch();
  bool RunSolveLoop(bool useStored, TStoredResultInfo* storedInfo, uint64_t* waitTime);
  bool PrepareRun(bool useStored, TStoredResultInfo* storedInfo);
  bool RunDriverAndRerun(uint64_t* waitTime);
  bool AskThreadCount(int threads, uint64_t* waitTime);
  void StoreResultRecord(uint64_t elapsed);
  void SetAfterKeyPosition(bool useStored);
  void WriteResultLine(uint64_t elapsed, TResetSolvingClock resetClock);
  void MirrorBack();

  TProblem* P;
  bool m_bInteractive;
  bool m_bRegression;
  uint8_t m_nRequestedThreads = 0;
  bool m_bAllowThreadsChange = true;
  bool m_bTakenFromRegister = false;
  bool m_bUnloadRegisters = false;
  bool m_bTimedOut = false;
  bool m_bThreadFailed = false;  // a search thread ended by an error
  int8_t m_cDriverResult = 0;
  uint64_t m_tSolveStart = 0;
  std::vector<TChessMove> m_vResult;
  // The batch's online query; the last member, so it is joined first when the batch ends.
  std::jthread m_OnlineQuery;
};

void TBatchSolve::PrepareBatch() {
  ClearSolveFlags(P);
  // A stop left by an earlier solve (its watchdog, the user) belongs to that
  // solve: this one starts running. No solve of the problem runs now.
  P->SetSolveState(SOLVE_RUN, kAllThreads);
  P->SetResumeState(SOLVE_RUN, kAllThreads);
  P->m_nProgressCounter = 0;
  P->m_nExpectedPasses = 1;
  SolvingThreadSettings().HeuristicsPromptTime = 0;
  {
    std::lock_guard<std::mutex> lock(P->m_mtxNodeCountCache);
    P->m_mapNodeCountCache.clear();
  }
  P->m_nThreadErrors = 0;
  P->m_SolvedFirstMoves.Clear();
  SetBucketCount(P->m_tempRegister.get(), P->m_shPlies < 15 ? 0x4000u : 0x80000u, false);
  BatchSolveSettings().PrecalculatedDataQuota = PrecalculatedQuotaOf(P);
}

// Steps 6a-6j; false: the batch returns the empty result.
bool TBatchSolve::PrepareRun(bool useStored, TStoredResultInfo* storedInfo) {
  if (!m_bInteractive || m_nRequestedThreads != 0 || m_bRegression) {
    PrepareProblemForSolve(P, m_nRequestedThreads);
    SetProgressCallback(PrintProgressToConsole);
    if (m_bInteractive && P->m_pfnStartPositionRebuilt != nullptr) P->m_pfnStartPositionRebuilt(P);
  }
  TChessboard* start = P->StartPosition();
  SolvingThreadSettings().SolvingProblemId = P->m_nId;
  SolvingThreadSettings().ProgressSeconds = 0;
  P->m_bSolveIdle = 0;
  P->m_nWorkersDone = 0;
  if (start->m_pSearchContext != nullptr) {
    start->m_pSearchContext->m_State.p.m_pOwnerPosition = start;
    start->m_pSearchContext->m_State.p.m_pLineStartPosition = start;
  }
  PrepareStartPosition(start, P->m_shPlies, true);
  AskOnlineTablebase(P, start, &m_tSolveStart, m_OnlineQuery);
  const uint8_t settingCap = static_cast<uint8_t>(ProblemSettings().SchedulerLevels);
  const int16_t cap = P->m_shSchedulerLevels >= 0 ? P->m_shSchedulerLevels : settingCap;
  P->m_nSchedulerLevels = static_cast<uint8_t>(std::max<int16_t>(GetMovesLeftForLineLimit(start, cap), 0));
  if (P->m_nSchedulerLevels == 0) P->m_bCustomScheduler = false;
  P->m_nMainVariantAsIndications = MainVariantIndicationsMode(P);
  if (!m_bRegression && !ConfirmQueenPawnCount(P, m_bInteractive)) return false;
  BuildSolveIndications(P);
  if (useStored) {
    TMoveSequence stored;
    if (TakeStoredResult(P, &stored, storedInfo)) {
      m_vResult = stored.m_vMoves;
      m_bTakenFromRegister = true;
      return true;
    }
  }
  DecideGlobalRegisterProbe(start);
  return true;
}

// Steps 6-15: the solve loop; false when the batch returns the empty result.
bool TBatchSolve::RunSolveLoop(bool useStored, TStoredResultInfo* storedInfo, uint64_t* waitTime) {
  for (;;) {
    if (!PrepareRun(useStored, storedInfo)) return false;
    if (m_bTakenFromRegister) return true;
    if (P->m_nThreadsOverride >= 0) m_bAllowThreadsChange = false;
    // false: a single-thread run asked for threads; prepare again for them.
    if (RunDriverAndRerun(waitTime)) return true;
  }
}

// Steps 8-15 for the prepared start position. True when the run ended; false
// when the solve loop must prepare the problem again for m_nRequestedThreads.
bool TBatchSolve::RunDriverAndRerun(uint64_t* waitTime) {
  for (;;) {
    P->m_tBatchStart = P->m_tPositionSolveStart = m_tSolveStart;
    P->m_pWaitTime = waitTime;
    m_vResult.clear();
    const uint64_t driverStart = platform::TickCountMs();
    TWatchdogRun watchdog(P, m_bInteractive);
    m_cDriverResult = RunSolveDriver(TDriverRun{P, m_bInteractive, m_bAllowThreadsChange}, &m_vResult);
    watchdog.Stop();
    // The multithreaded drivers watch the same limit and may stop first.
    const bool driverTimedOut = IsStoppedForAll(P) && P->m_bStopRequested == 0 && TimeLimitPassed(driverStart);
    m_bTimedOut = m_bTimedOut || watchdog.Stopped() || driverTimedOut;
    if (m_cDriverResult >= 0 || IsStoppedForAll(P) || !m_bAllowThreadsChange) {
      if (!m_bInteractive) m_bUnloadRegisters = true;
      return true;
    }
    const int threads = std::min(-static_cast<int>(m_cDriverResult), 255);
    m_bAllowThreadsChange = false;  // the engine asks once per batch
    if (!AskThreadCount(threads, waitTime)) continue;  // No: the same driver once more
    // The re-run starts from "run"; a stop that came in meanwhile is kept.
    if (!P->TrySetSolveState(SOLVE_RUN, kAllThreads)) return true;
    m_nRequestedThreads = static_cast<uint8_t>(threads);
    if (P->m_nRootThreads < 2) return false;
    SetRootThreadCount(P, m_nRequestedThreads);
  }
}

// Steps 11-13: true when the new count is taken.
bool TBatchSolve::AskThreadCount(int threads, uint64_t* waitTime) {
  if (!m_bInteractive || m_bRegression) return true;
  const uint64_t noted = platform::TickCountMs();
  TPromptAnswer answer;
  {
    TWatchdogRun questionWatchdog(P, m_bInteractive);
    answer = AskUser(TPromptKind::Question, LanguageText("Pytanie", "Question", "Питання"),
                     ThreadCountQuestion(threads), TPromptAnswer::Yes);
  }
  if (answer != TPromptAnswer::Yes) {
    m_tSolveStart = platform::TickCountMs();
    if (waitTime != nullptr) *waitTime = 0;
    return false;
  }
  if (waitTime != nullptr) *waitTime += platform::TickCountMs() - noted;
  return true;
}

// Keeps the result of a finished search as the problem's stored record.
void TBatchSolve::StoreResultRecord(uint64_t elapsed) {
  if (m_bTakenFromRegister || P->StartPosition()->m_shLinePlies < kRecordMinPlies) return;
  const bool firstSolution = (P->m_nSolveMode & SOLVE_MODE_FIRST_SOLUTION) != 0;
  if (m_bThreadFailed) return;  // an unfinished search is no result to keep
  const bool stopped = P->m_nSolveState.load() >= SOLVE_STOP || m_bTimedOut;
  const bool multithreadedFound = firstSolution && P->m_nRootThreads >= 2 && !m_vResult.empty();
  if (stopped && !multithreadedFound) return;
  const uint16_t plies = P->StartPosition()->m_shLinePlies;
  const uint32_t ms = static_cast<uint32_t>(std::min<uint64_t>(elapsed, UINT32_MAX));
  if (firstSolution) StoreSingleSolutionResult(&P->m_mapRegister, m_vResult.empty() ? nullptr : &m_vResult[0], plies, ms);
  else StoreAllSolutionsResult(&P->m_mapRegister, m_vResult, plies, ms);
}

// The position after the first solution move, for the window.
void TBatchSolve::SetAfterKeyPosition(bool useStored) {
  TChessboard* start = P->StartPosition();
  if (start->m_pSearchContext == nullptr) return;
  if (useStored) start->HeurParams = ComputeHeurParams(start);
  TChessboard* after = CopyToNextPly(start);
  TChessMove key = m_vResult[0];
  MakeWhiteMove(after, key);
  P->m_pAfterKeyPosition = after;
}

TSolveOutcome OutcomeOf(const TProblem* problem, bool timedOut, bool threadFailed) {
  if (threadFailed) return TSolveOutcome::ThreadError;
  if (timedOut) return TSolveOutcome::TimedOut;
  if (problem->m_bStopRequested != 0 || IsStoppedForAll(problem)) return TSolveOutcome::Stopped;
  return TSolveOutcome::Finished;
}

// Writes the result line of the regression log.
void TBatchSolve::WriteResultLine(uint64_t elapsed, TResetSolvingClock resetClock) {
  TResultLineInput input;
  input.problem = P;
  input.solveMode = P->m_nSolveMode;
  input.threadCount = P->m_nThreadsPerLevel;
  input.mirrorMark = m_bRegression ? P->m_nMirrorState[0].load() : 0;
  input.result = m_vResult;
  input.elapsedMs = static_cast<int64_t>(elapsed);
  input.outcome = m_bTakenFromRegister ? TSolveOutcome::Finished : OutcomeOf(P, m_bTimedOut, m_bThreadFailed);
  if (P->HasOption(OPT_EXPECTEDSORTWHITEMOVES)) input.sortCheckText = P->CheckExpectedSortWhiteMoves();
  const std::string line = FormatResultLine(input);
  if (!m_bRegression) {
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
  } else if (resetClock == nullptr || resetClock(P->m_nId)) {
    AppendRegressionLog(line);
  }
}

// The regression test's mirrored run is turned back.
void TBatchSolve::MirrorBack() {
  if (P->m_nMirrorState[0] == 0) return;
  P->StartPosition()->MirrorBoardFiles();
  for (TChessMove& move : P->m_vAnswer) {
    move.From = static_cast<uint8_t>(MakeSquare(7 - FileOf(move.From), RankOf(move.From)));
    move.To = static_cast<uint8_t>(MakeSquare(7 - FileOf(move.To), RankOf(move.To)));
  }
  if (P->m_nMainVariantAsIndications != 0 && P->GetMainVariant() != nullptr) BuildSolveIndications(P);
  P->m_nMirrorState[0] = 0;
}

TMoveSequence TBatchSolve::Run(uint64_t* elapsedMs, bool useStored, TStoredResultInfo* storedInfo,
                               uint64_t* waitTime, TResetSolvingClock resetClock, uint8_t* timeLimitHit) {
  TMoveSequence answer;
  answer.m_bUnique = true;
  if (timeLimitHit != nullptr) *timeLimitHit = 0;
  PrepareBatch();
  P->m_bSolveIdle = 0;
  if (P->HasOption(OPT_MIRRORONLY) && !m_bRegression) return answer;
  P->m_sortIndicationsInUse = TSortIndications();
  if ((P->m_nSolveMode & SOLVE_MODE_ALL_SOLUTIONS) != 0) {
    AcquireSolutionSlot(P);
    if (P->m_pSolutionSlot == nullptr && m_bInteractive)
      ShowUserMessage(TPromptKind::Information, LanguageText("Ostrzeżenie", "Warning", "Увага"),
                      "Too many problems being solved at the same time.");
  }
  P->m_bSafeMode = ProblemSettings().QuickMode == 0 || P->HasOption(OPT_SAFEMODE);
  ClearSolveFlags(P);
  m_tSolveStart = platform::TickCountMs();
  if (!RunSolveLoop(useStored, storedInfo, waitTime)) return answer;
  uint64_t end = platform::TickCountMs();
  P->m_vSolutions.Clear();
  for (const TChessMove& move : m_vResult)
    if (P->m_vSolutions.Size() < static_cast<size_t>(kMaxMoves)) P->m_vSolutions.Append(move);
  if (waitTime != nullptr) end -= std::min(end, *waitTime);
  const uint64_t elapsed = end > m_tSolveStart ? end - m_tSolveStart : 0;
  if (timeLimitHit != nullptr) *timeLimitHit = m_bTimedOut ? 1 : 0;
  m_bThreadFailed = P->m_nThreadErrors.load() != 0;
  ReportThreadErrors(P);  // "A thread has completed with error."
  if (m_cDriverResult != SOLVE_HEURISTIC_MISSING) {
    StoreResultRecord(elapsed);
    if (!m_vResult.empty()) SetAfterKeyPosition(useStored);
    if (elapsedMs != nullptr) *elapsedMs = elapsed;
    if (!m_bInteractive || m_bRegression) {
      ClearTablebaseAnswerCache();
      WriteResultLine(elapsed, resetClock);
    }
  }
  if (m_bInteractive && !m_bRegression && m_cDriverResult != SOLVE_HEURISTIC_MISSING) {
    for (const TChessMove& move : m_vResult) answer.Append(move);
    return answer;
  }
  if (m_bUnloadRegisters) ClearRegister(P->m_tempRegister.get(), 0, false);
  MirrorBack();
  for (const TChessMove& move : m_vResult) answer.Append(move);
  return answer;
}

}  // namespace

// ---------------------------------------------------------------- public entries

TMoveSequence SolveProblemBatch(TProblem* problem, void* window, uint64_t* elapsedMs, uint8_t useStoredResult,
                                TStoredResultInfo* storedInfo, uint64_t* waitTime, uint32_t requiredHeuristics,
                                uint8_t regressionTest, TResetSolvingClock resetSolvingClock, uint8_t* timeLimitHit) {
  TBatchRestorer restorer(problem, requiredHeuristics);
  TBatchSolve batch(problem, window, regressionTest);
  return batch.Run(elapsedMs, useStoredResult != 0, storedInfo, waitTime, resetSolvingClock, timeLimitHit);
}

TSolveDriver SetSolveDriverOverride(TSolveDriver driver) { return g_pDriverOverride.exchange(driver); }

void AcquireSolutionSlot(TProblem* problem) {
  for (;;) {
    for (TSolutionSlot& slot : g_SolutionSlots) {
      if (slot.m_bInUse.exchange(1) != 0) continue;
      slot.m_nPublished = 0;
      slot.m_nReservation = 0;
      g_nSolutionSlotsInUse.fetch_add(1);
      problem->m_pSolutionSlot = &slot;
      return;
    }
    if (g_nSolutionSlotsInUse.load() >= kSolutionSlotCount) {
      problem->m_pSolutionSlot = nullptr;
      return;
    }
  }
}

void ReleaseSolutionSlot(TProblem* problem) {
  TSolutionSlot* slot = problem->m_pSolutionSlot;
  problem->m_pSolutionSlot = nullptr;
  if (slot == nullptr) return;
  slot->m_bInUse.exchange(0);
  g_nSolutionSlotsInUse.fetch_sub(1);
}

uint64_t SolutionSlotsInUse() { return g_nSolutionSlotsInUse.load(); }

bool WaitForOnlineAnswer(TProblem* problem, uint32_t ms, uint16_t value) {
  uint32_t waited = 0;
  while (problem->m_shOnlinePending.load() > value && waited < ms) {
    platform::SleepMs(100);
    waited += 100;
  }
  return problem->m_shOnlinePending.load() == 0;
}

void OnOnlineAnswerArrived(const std::string& answeredKey) {
  const std::string key = answeredKey.substr(0, answeredKey.find('_'));
  std::lock_guard<std::mutex> lock(g_OnlineQueueMutex);
  for (auto it = g_OnlineWaitingProblems.begin(); it != g_OnlineWaitingProblems.end(); ++it) {
    TProblem* problem = *it;
    if (GetFENString(problem->StartPosition(), false).rfind(key, 0) != 0) continue;
    if (problem->m_shOnlinePending.load() > 0) problem->m_shOnlinePending.fetch_sub(1);
    g_OnlineWaitingProblems.erase(it);
    return;
  }
}

bool IsProblemWaitingOnline(const TProblem* problem) {
  std::lock_guard<std::mutex> lock(g_OnlineQueueMutex);
  return std::find(g_OnlineWaitingProblems.begin(), g_OnlineWaitingProblems.end(), problem) !=
         g_OnlineWaitingProblems.end();
}

TOnlineQuery SetOnlineQueryOverride(TOnlineQuery query) { return g_pOnlineQueryOverride.exchange(query); }

uint8_t StartOnlineTablebaseQueryThread(TProblem* problem, const TChessboard* position,
                                        TOnlineAnswerCallback callback, std::jthread& owner) {
  if (!OnlineLookupsOn(problem) || MenWithKings(position) > kMaxMenForOnline) return 0;
  // A running query is waited for: yielding at first, then in 50 ms steps.
  bool taken = TryTakeOnlineQuerySlot();
  for (int i = 0; i < 4097 && !taken; ++i) {
    platform::SleepMs(0);
    taken = TryTakeOnlineQuerySlot();
  }
  for (uint32_t slept = 0; !taken; slept += 50) {
    if (slept >= kOnlineWaitMs) {
      OnlineQueriesSkipped.fetch_add(1);
      return 255;
    }
    platform::SleepMs(50);
    taken = TryTakeOnlineQuerySlot();
  }
  // The slot is this call's from here: the thread gives it back when it ends,
  // or the catch below when no thread starts.
  try {
    char buffer[kFenBufferSize];
    std::string fen = GetFEN(position, buffer, false, 64);
    std::replace(fen.begin(), fen.end(), ' ', '_');
    if (owner.joinable()) owner.join();  // the owner's earlier query
    owner = std::jthread([key = std::move(fen), callback] { RunOnlineQuery(key, callback); });
  } catch (...) {
    OnlineQueriesRunning.fetch_sub(1);
    throw;
  }
  return 1;
}

// ---------------------------------------------------------------- watchdog

namespace {

bool IsPausedForAll(const TProblem* problem) {
  return problem->m_nSolveState.load() == SOLVE_PAUSE && problem->m_nSolveStateThreadId.load() == kAllThreads;
}

void SolveWatchdogThreadProc(TProblem* problem, TSolveWatchdogControl* control) {
  control->m_bStopped = 0;
  const uint64_t start = platform::TickCountMs();
  bool lastWaitTimedOut = false;
  for (;;) {
    if (TimeLimitPassed(start) && problem->m_bHeuristicsPromptOpen == 0 && !IsPausedForAll(problem)) break;
    std::unique_lock<std::mutex> lock(control->m_mutex);
    if (control->m_bDone) break;
    lastWaitTimedOut = !control->m_cv.wait_for(lock, std::chrono::seconds(1), [&] { return control->m_bDone; });
    if (!lastWaitTimedOut) break;
    lock.unlock();
    if (!control->m_bInteractive) {
      const int32_t seconds = ++SolvingThreadSettings().ProgressSeconds;
      std::fprintf(stderr, "%d%s... %d sec(s)...     \r", SolvingThreadSettings().SolvingProblemId.load(), "",
                   seconds);
    }
  }
  if (TimeLimitPassed(start) && lastWaitTimedOut) {
    control->m_bStopped = 1;
    SetStopStateForAll(problem);  // under the spin flag; a stop stays a stop
  }
}

}  // namespace

std::thread StartSolveWatchdog(TProblem* problem, TSolveWatchdogControl* control) {
  {
    std::lock_guard<std::mutex> lock(control->m_mutex);
    control->m_bDone = false;
  }
  return std::thread(SolveWatchdogThreadProc, problem, control);
}

void StopSolveWatchdog(TSolveWatchdogControl* control, std::thread* watchdog) {
  {
    std::lock_guard<std::mutex> lock(control->m_mutex);
    control->m_bDone = true;
  }
  control->m_cv.notify_all();
  if (watchdog->joinable()) watchdog->join();
}
