#include "engine/search/first_move_drivers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristic_set.h"
#include "engine/heuristics/relaxation_services_standin.h"
#include "engine/position/flights.h"
#include "engine/position/notation.h"
#include "engine/position/search_context.h"
#include "engine/position/white_moves.h"
#include "engine/predicates/search_node_predicates_standin.h"
#include "engine/search/batch_solve.h"
#include "engine/search/first_move_drivers_standin.h"
#include "engine/search/first_move_worker.h"
#include "engine/search/progress.h"
#include "engine/search/queen_probes.h"
#include "engine/search/search_lookups.h"
#include "engine/search/solve_position.h"
#include "engine/search/solve_position_standin.h"
#include "engine/search/solve_records.h"
#include "engine/search/solve_state.h"
#include "engine/search/solving_thread.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/thread.h"
#include "storage/registers/register_options.h"

namespace {

std::mutex g_bestLineMutex;
std::atomic<uint64_t> g_logicalCores{0};
std::atomic<uint64_t> g_physicalCores{0};
std::atomic<int> g_threadStartLimit{-1};

constexpr size_t kMinWorkerStack = size_t{64} << 20;  // the whole search recursion runs on it
constexpr size_t kWorkerStackPerPly = size_t{16} << 10;

bool SameMove(const TChessMove& a, const TChessMove& b) {
  return a.From == b.From && a.To == b.To && a.PromotionKind() == b.PromotionKind();
}

bool IsFirstSolutionMode(const TProblem* P) { return (P->m_nSolveMode & SOLVE_MODE_FIRST_SOLUTION) != 0; }
// The waits of modes 2 and 6 (all solutions, with or without the multithreaded root).
bool IsAllSolutionsWait(const TProblem* P) {
  return (P->m_nSolveMode & ~SOLVE_MODE_MULTITHREADED_ROOT) == SOLVE_MODE_ALL_SOLUTIONS;
}

bool StopRuleHolds(const TProblem* P, size_t solutions) {
  return (P->HasOption(OPT_STOPONDUAL) && solutions >= 2) || (P->HasOption(OPT_STOPON3SOL) && solutions >= 3) ||
         (P->HasOption(OPT_STOPON4SOL) && solutions >= 4);
}

constexpr int kAppendRetries = 100;

// Appends a move to the solutions; an allocation failure is counted and
// retried a bounded number of times, then thrown on.
void AppendSolution(TMoveSequence* S, const TChessMove& move) {
  for (int attempt = 1;; ++attempt) {
    try {
      S->Append(move);
      return;
    } catch (const std::bad_alloc&) {
      RaiseAllocationFailureCount();
      if (attempt >= kAppendRetries) throw;
      platform::SleepMs(attempt < 10 ? 0 : 1);
    }
  }
}

// Publishes a found move in the solve's shared solution slot (the window
// reads it while the solve runs): the entry is reserved, written, then
// counted as published. Writers hold g_bestLineMutex; a full slot takes no more.
void PublishInSolutionSlot(TProblem* problem, const TChessMove& move) {
  TSolutionSlot* slot = problem->m_pSolutionSlot;
  if (slot == nullptr || slot->m_nReservation.load() >= kSolutionSlotMoves) return;
  const uint8_t entry = slot->m_nReservation.fetch_add(1);
  slot->m_aMoves[entry] = move;
  slot->m_nPublished.fetch_add(1);
}

// Appends a move unless the solutions hold it already (whatever their flag).
void AppendSolutionOnce(TMoveSequence* S, const TChessMove& move) {
  if (std::none_of(S->begin(), S->end(), [&](const TChessMove& m) { return SameMove(m, move); }))
    AppendSolution(S, move);
}

// Records a solving first move once per solve and applies the problem's
// stop-on-n-solutions options (a stop of all threads, never lowered).
void RecordFoundSolution(TProblem* problem, const TChessMove& move) {
  std::lock_guard<std::mutex> lock(g_bestLineMutex);
  if (std::any_of(problem->m_vSolutions.begin(), problem->m_vSolutions.end(),
                  [&](const TChessMove& m) { return SameMove(m, move); }))
    return;
  PublishInSolutionSlot(problem, move);
  problem->m_vSolutions.Append(move);
  if (StopRuleHolds(problem, problem->m_vSolutions.Size())) StoreSchedulerState(problem, SOLVE_STOP, kAllThreads);
}

// A stop-on-n-solutions option has stopped the solve.
bool FoundSolutionsStopTheSolve(const TProblem* problem) {
  std::lock_guard<std::mutex> lock(g_bestLineMutex);
  return StopRuleHolds(problem, problem->m_vSolutions.Size());
}

void RemoveSolutionsFromList(TMoveList& moves, const TMoveSequence& S) { RemoveMovesContainedIn(moves, S.m_vMoves); }

platform::ThreadPriority ToThreadPriority(int32_t priority) {
  if (priority >= 2) return platform::ThreadPriority::Highest;
  if (priority == 1) return platform::ThreadPriority::AboveNormal;
  if (priority == 0) return platform::ThreadPriority::Normal;
  if (priority >= -2) return platform::ThreadPriority::BelowNormal;
  return platform::ThreadPriority::Lowest;
}

TMultithreadedRootChessboard* AsMultithreadedRoot(TChessboard* root) {
  TProblem* P = root->m_pProblem;
  if (P == nullptr || !P->IsMultithreadedRoot() || P->StartPosition() != root) return nullptr;
  return static_cast<TMultithreadedRootChessboard*>(root);
}

void StoreRootWorkerCount(TChessboard* root, int workers) {
  if (TMultithreadedRootChessboard* mt = AsMultithreadedRoot(root)) mt->m_nThreads = static_cast<uint16_t>(workers);
  else if (root->m_pProblem != nullptr) root->m_pProblem->m_nRootThreads = static_cast<uint8_t>(workers);
}

// The workers of one driver run with the table they share. Destruction
// stops and joins every started thread before any worker is freed.
struct TWorkerSet {
  TProblem* P = nullptr;
  TFirstMoveTable table;
  std::vector<std::unique_ptr<TFirstMoveWorker>> workers;
  std::vector<std::unique_ptr<TMoveList>> lists;  // each worker's copy of the first moves
  std::vector<std::optional<platform::Thread>> threads;
  std::atomic<uint32_t> workersDone{0};

  ~TWorkerSet() {
    if (AnyRunning()) StoreSchedulerState(P, SOLVE_STOP, kAllThreads);
    JoinAll();
    for (auto& worker : workers) FreeSearchBoardCopy(worker.get());
  }
  bool AnyRunning() const {
    return std::any_of(threads.begin(), threads.end(), [](const auto& t) { return t && !t->HasEnded(); });
  }
  void JoinAll() {
    for (auto& t : threads)
      if (t) t->Join();
  }
  std::vector<platform::Thread*> Handles() {
    std::vector<platform::Thread*> handles;
    for (auto& t : threads) handles.push_back(t ? &*t : nullptr);
    return handles;
  }
  bool AllMovesFinished() {
    std::lock_guard<std::mutex> lock(table.m_mtx);
    return std::none_of(table.m_vMoves.begin(), table.m_vMoves.end(),
                        [](const TFirstMoveEntry& e) { return IsFirstMoveOpen(e.m_nStatus); });
  }
};

// The root context shows the driver's first moves at its plies while the
// driver runs; the entry never outlives the list.
class TPublishedFirstMoves {
 public:
  TPublishedFirstMoves(TSearchState::Plain& ctx, uint16_t plies, TMoveList& moves) : m_Ctx(ctx), m_nPlies(plies) {
    m_Ctx.m_aMoveCount[plies] = static_cast<uint8_t>(std::min(moves.Size(), 255));
    m_Ctx.m_aMoveList[plies] = &moves;
  }
  ~TPublishedFirstMoves() {
    m_Ctx.m_aMoveList[m_nPlies] = nullptr;
    m_Ctx.m_aMoveCount[m_nPlies] = 0;
  }
  TPublishedFirstMoves(const TPublishedFirstMoves&) = delete;
  TPublishedFirstMoves& operator=(const TPublishedFirstMoves&) = delete;

 private:
  TSearchState::Plain& m_Ctx;
  uint16_t m_nPlies;
};

template <bool kWindow, bool kLog>
class TFirstMoveDriver {
 public:
  TFirstMoveDriver(TChessboard* root, uint32_t plies, TMoveSequence* solutions, uint8_t mayChangeThreads)
      : R(root), P(root->m_pProblem), m_nPlies(plies), S(solutions), m_bMayChangeThreads(mayChangeThreads != 0),
        m_Ctx(root->m_pSearchContext->m_State.p) {}

  int8_t Run();

 private:
  enum class TStep { Go, Return };

  void Start();
  void PrepareFirstMoves(uint8_t* proved);
  TStep TakeProvedMoves(uint8_t proved, int8_t* result);
  bool StopConditionsHold() const { return IsFirstSolutionMode(P) || StopRuleHolds(P, S->Size()); }
  int RequestedThreads();
  void LimitLevelsForQueenAgainstRook();
  void NarrowEdgeHeuristicsForFirstPass();
  TStep RunOneColourPreSolve(int8_t* result);
  TStep RunLateQueenProbe(int8_t* result);
  void ReportSolvingMove(const TChessMove& move, const char* description);
  int8_t RunWorkers();
  void SetUpWorkers(TWorkerSet& set, int workers);
  void StartThreads(TWorkerSet& set);
  int8_t WaitFirstSolution(TWorkerSet& set);
  int8_t WaitAllSolutions(TWorkerSet& set);
  void PrintProgressLine() const;
  bool TimeLimitExceeded() const;
  bool StopWorkers();
  void ReleaseOwnStop(bool own);

  TChessboard* R;
  TProblem* P;
  uint32_t m_nPlies;
  TMoveSequence* S;
  bool m_bMayChangeThreads;
  TSearchState::Plain& m_Ctx;
  TMoveList m_Moves;
  TChessboard m_Saved{};
  uint64_t m_tStart = 0;
  bool m_bLimitOn = false;
};

// Steps 1 and 2: state, context, register, found solutions, clock.
template <bool kWindow, bool kLog>
void TFirstMoveDriver<kWindow, kLog>::Start() {
  // The reset never lowers a stop given before the start.
  P->TrySetSolveState(SOLVE_RUN, kAllThreads);
  if (R->IsLineRoot()) {
    if (P->m_bSolvingFromCurrentPosition == 0) ResetSearchContext(R->m_pSearchContext->m_State, true);
    m_Ctx.m_pLineStartPosition = R;
  }
  if (TAggregatedTemporaryChessboardRegister* reg = P->m_pRegister) {
    if (RegisterSettings().ClearRegisterOnStartSolving != 0) ClearRegister(reg, 0, false);
    SetBucketCount(reg, BucketCountForDepth(R->m_shLinePlies), true);
  }
  {
    std::lock_guard<std::mutex> lock(g_bestLineMutex);
    P->m_vSolutions.Clear();
  }
  StorePositionPerListedMove(P, R);
  m_tStart = platform::TickCountMs();
  m_bLimitOn = SolvingThreadSettings().SolveTimeLimit.load() != kNoSolveTimeLimit;
}

// Steps 3 and 4: the first moves in square order, then rated and ordered.
template <bool kWindow, bool kLog>
void TFirstMoveDriver<kWindow, kLog>::PrepareFirstMoves(uint8_t* proved) {
  BuildWhiteMoves(R, m_Moves);
  R->m_cPass = 1;
  *proved = 0;
  if (m_nPlies <= 3) return;
  if (m_nPlies > 5) BuildRootMoveList(R, m_Moves, proved);
  else RateAndSortWhiteMoves(R, m_Moves);
  *proved = static_cast<uint8_t>(std::min<int>(*proved, m_Moves.Size()));
  int steps = 0, passSteps = 0;
  CountRelaxationSteps(R, &steps, &passSteps);
  const int expected = steps - passSteps + (m_Ctx.m_bFinalPass != 0 ? 1 : 0) + (R->Heur != 0 ? 1 : 0);
  P->m_nExpectedPasses = static_cast<uint64_t>(std::max(expected, 1));
}

template <bool kWindow, bool kLog>
void TFirstMoveDriver<kWindow, kLog>::ReportSolvingMove(const TChessMove& move, const char* description) {
  if (P->m_pfnProgress == nullptr) return;
  const std::string text = MoveToText(move, R->m_aBoard[move.From], R->m_aBoard[move.To] != 0);
  P->m_pfnProgress(&move, text.c_str(), P->m_nId, description);
}

// First moves the root list proved to mate.
template <bool kWindow, bool kLog>
typename TFirstMoveDriver<kWindow, kLog>::TStep TFirstMoveDriver<kWindow, kLog>::TakeProvedMoves(uint8_t proved,
                                                                                                int8_t* result) {
  if (proved == 0) return TStep::Go;
  for (int i = 0; i < proved; ++i) AppendSolution(S, m_Moves[i]);
  if (StopConditionsHold()) {
    *result = 1;
    return TStep::Return;
  }
  if (P->m_pfnProgress != nullptr)
    for (const TChessMove& move : *S) {
      RecordFoundSolution(P, move);
      ReportSolvingMove(move, nullptr);
    }
  RemoveSolutionsFromList(m_Moves, *S);
  return TStep::Go;
}

// The inputs of the thread-count request.
template <bool kWindow, bool kLog>
int TFirstMoveDriver<kWindow, kLog>::RequestedThreads() {
  if (m_nPlies <= 13 || !m_bMayChangeThreads || P->m_bThreadsChangeRequested != 0) return 0;
  TThreadCountInputs in;
  in.workers = RootWorkerCount(R);
  in.firstMoves = m_Moves.Size();
  in.markedMoves = CountMarkedMovesWithResult(m_Moves);
  in.threateningMoves = CountMateThreateningWhiteMoves(R, m_Moves);
  in.cores = GetProcessorCount(false, true);
  in.bPawnsOnlyEnding = R->WhitePieceCount() == 0 && R->BlackPieceCount() == 0 && CountMovableWhitePawns(R) <= 1;
  TSquareList mobile{};
  if (CollectMobileBlackMen(R, &mobile) == 1 && mobile.m_nCount == 1) {
    const FigureCode man = R->m_aBoard[mobile.m_aSquares[0]];
    in.bSingleHeavyDefender = (man == BLACK_ROOK || man == BLACK_QUEEN) &&
                              HasBlackKingFlightSquare(R, R->m_cBlackKingFile, R->m_cBlackKingRank) == 0;
  }
  const int request = ComputeThreadCountRequest(in);
  if (request != 0) P->m_bThreadsChangeRequested = 1;
  return request;
}

// A lone White queen against a rook gains nothing from nested levels.
template <bool kWindow, bool kLog>
void TFirstMoveDriver<kWindow, kLog>::LimitLevelsForQueenAgainstRook() {
  if (P->m_nMultithreadingLevels <= 1 || R->m_cPass >= 2 || P->m_bSafeMode.load()) return;
  if (R->m_nWhiteQueens != 1 || R->m_nWhiteRooks + R->m_nWhiteBishops + R->m_nWhiteKnights != 0) return;
  const uint8_t* ref = m_Ctx.m_aBlockadeCounts;  // Black queens, rooks, bishops, knights
  const int referencePieces = ref[0] + ref[1] + ref[2] + ref[3];
  if (R->m_nBlackRooks == ref[1] + 1 && R->BlackPieceCount() == referencePieces + 1) P->m_nMultithreadingLevels = 1;
}

// The first pass keeps the king within the extended edge.
template <bool kWindow, bool kLog>
void TFirstMoveDriver<kWindow, kLog>::NarrowEdgeHeuristicsForFirstPass() {
  if (m_Ctx.m_bInitialEdgeHeuristicsPass == 0 || (R->Heur & SH_FINDFORCEDMATE) == 0) return;
  m_Ctx.m_uSavedHeur = R->Heur;
  R->Heur = (R->Heur & ~(SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED)) | SH_KEEPKINGWITHINEXTEDGE;
  R->HeurParams = ComputeHeurParams(R);
}

// A one-colour reduction is solved by the pass loop on the root.
template <bool kWindow, bool kLog>
typename TFirstMoveDriver<kWindow, kLog>::TStep TFirstMoveDriver<kWindow, kLog>::RunOneColourPreSolve(
    int8_t* result) {
  if (!TryOneColourPlayReduction(R, R)) return TStep::Go;
  std::vector<TChessMove> found(S->begin(), S->end());
  const uint16_t plies = static_cast<uint16_t>(m_nPlies);
  const int8_t solved = kLog ? SolvePositionWithMovesLog(R, plies, &found, false, false, true, false, true, 1)
                             : SolvePosition(R, plies, &found, false, false, true, false, true, 1);
  std::memcpy(static_cast<void*>(R), &m_Saved, sizeof(TChessboard));
  if (solved != 1) return TStep::Go;
  // The pass loop kept the moves it was given and added its own.
  for (const TChessMove& move : found) AppendSolutionOnce(S, move);
  if (StopConditionsHold()) {
    *result = 1;
    return TStep::Return;
  }
  RemoveSolutionsFromList(m_Moves, *S);
  return TStep::Go;
}

// The late queen probe may name a solving first move at once.
template <bool kWindow, bool kLog>
typename TFirstMoveDriver<kWindow, kLog>::TStep TFirstMoveDriver<kWindow, kLog>::RunLateQueenProbe(int8_t* result) {
  TChessMove move{};
  if (R->m_shPliesLeft >= 21 && EnterLateSearchQueenProbe(R, &move)) {
    AppendSolutionOnce(S, move);
    if (IsFirstSolutionMode(P)) {
      *result = 1;
      return TStep::Return;
    }
    if (P->m_bStopRelaxHeuristicsOnFirstSolution) P->m_bStopRelaxing = 1;
    ReportSolvingMove(move, P->m_sDescription.c_str());
    if (StopConditionsHold()) {
      *result = 1;
      return TStep::Return;
    }
    RemoveSolutionsFromList(m_Moves, *S);
  }
  ReportProgress(nullptr, nullptr);
  return TStep::Go;
}

template <bool kWindow, bool kLog>
int8_t TFirstMoveDriver<kWindow, kLog>::Run() {
  Start();
  uint8_t proved = 0;
  PrepareFirstMoves(&proved);
  int8_t result = 0;
  if (TakeProvedMoves(proved, &result) == TStep::Return) return result;
  if ((R->Heur & P->m_uRequiredHeuristics) != P->m_uRequiredHeuristics) return DRIVER_HEURISTIC_MISSING;
  if (const int request = RequestedThreads(); request != 0) return static_cast<int8_t>(-request);
  LimitLevelsForQueenAgainstRook();
  NarrowEdgeHeuristicsForFirstPass();
  TPublishedFirstMoves published(m_Ctx, R->m_shPliesLeft, m_Moves);
  std::memcpy(static_cast<void*>(&m_Saved), R, sizeof(TChessboard));
  if (RunOneColourPreSolve(&result) == TStep::Return) return result;
  if (RunLateQueenProbe(&result) == TStep::Return) return result;
  P->m_nProgressCounter.exchange(0);
  R->m_shHeurState |= HS_ROOT_MARK;
  ReportProgress(R, nullptr);
  m_Ctx.m_ullLastProgressTick = platform::TickCountMs();
  return RunWorkers();
}

// Steps 15 and 16 up to the threads: the shared table and one position copy
// per worker. Throws "Out of memory." when not even one worker can be made.
template <bool kWindow, bool kLog>
void TFirstMoveDriver<kWindow, kLog>::SetUpWorkers(TWorkerSet& set, int workers) {
  set.P = P;
  for (const TChessMove& move : m_Moves) {
    const bool listed = std::any_of(set.table.m_vMoves.begin(), set.table.m_vMoves.end(),
                                    [&](const TFirstMoveEntry& e) { return SameMove(e.m_Move, move); });
    if (!listed) set.table.m_vMoves.push_back(TFirstMoveEntry{move});
  }
  const uint16_t plies = R->m_shPliesLeft;
  try {
    for (int w = 0; w < workers; ++w) {
      auto worker = std::make_unique<TFirstMoveWorker>();
      auto list = std::make_unique<TMoveList>(m_Moves);
      CreateSearchBoardCopy(worker.get(), R);
      TSearchState::Plain& ctx = worker->m_pPosition->m_pSearchContext->m_State.p;
      ctx.m_nThreadId = w;
      ctx.m_nWorkerCount = static_cast<uint8_t>(workers);
      ctx.m_aMoveCount[plies] = static_cast<uint8_t>(std::min(list->Size(), 255));
      ctx.m_aMoveList[plies] = list.get();
      worker->m_pPosition->m_pProblem = P;
      worker->m_pTable = &set.table;
      worker->m_nIndex = static_cast<int16_t>(w);
      set.workers.push_back(std::move(worker));
      set.lists.push_back(std::move(list));
    }
  } catch (const CannotAllocateMemory&) {
    // The workers made so far share the whole table: they still search every move.
    if (set.workers.empty()) throw SolverError("Out of memory.");
  } catch (const std::bad_alloc&) {
    if (set.workers.empty()) throw SolverError("Out of memory.");
  }
}

// One thread per worker. A thread that cannot be created
// leaves its worker out (the others take its moves); none at all is "Out of memory.".
template <bool kWindow, bool kLog>
void TFirstMoveDriver<kWindow, kLog>::StartThreads(TWorkerSet& set) {
  const size_t stack = std::max(kMinWorkerStack, static_cast<size_t>(R->m_shLinePlies) * kWorkerStackPerPly);
  const platform::ThreadPriority priority = ToThreadPriority(P->m_nThreadPriority);
  for (size_t w = 0; w < set.workers.size(); ++w) {
    TFirstMoveWorker* worker = set.workers[w].get();
    std::atomic<uint32_t>* done = &set.workersDone;
    std::optional<platform::Thread> thread;
    const int limit = g_threadStartLimit.load();
    try {
      if (limit < 0 || static_cast<int>(w) < limit)
        thread = platform::Thread::Start([worker, done] { SolvingThreadProc(worker, done); }, stack, priority);
    } catch (const std::bad_alloc&) {
      thread.reset();
    }
    if (!thread) {
      for (size_t rest = w; rest < set.workers.size(); ++rest) FreeSearchBoardCopy(set.workers[rest].get());
      set.workers.resize(w);
      set.lists.resize(w);
      break;
    }
    set.threads.push_back(std::move(thread));
  }
  if (set.threads.empty()) throw SolverError("Out of memory.");
}

// Stops every worker; true when the stop is the driver's own (no stop of
// the whole solve was in force before).
template <bool kWindow, bool kLog>
bool TFirstMoveDriver<kWindow, kLog>::StopWorkers() {
  LockStateSpinFlag(P);
  const bool own = !(P->m_nSolveState.load() == SOLVE_STOP && P->m_nSolveStateThreadId.load() == kAllThreads);
  P->m_nSolveStateThreadId.store(kAllThreads);
  P->m_nSolveState.store(SOLVE_STOP);
  UnlockStateSpinFlag(P);
  return own;
}

// Once the workers are joined, a stop the driver gave only to end a finished
// solve is taken back, so the caller does not read the solve as stopped. A
// stop of the driver's time limit stays, and so does a user's Stop or a
// stop-on-n-solutions option, also when it came in after the driver's own stop.
template <bool kWindow, bool kLog>
void TFirstMoveDriver<kWindow, kLog>::ReleaseOwnStop(bool own) {
  if (!own || P->m_bStopRequested.load() != 0 || FoundSolutionsStopTheSolve(P)) return;
  LockStateSpinFlag(P);
  if (P->m_nSolveState.load() == SOLVE_STOP && P->m_nSolveStateThreadId.load() == kAllThreads)
    P->m_nSolveState.store(SOLVE_RUN);
  UnlockStateSpinFlag(P);
}

template <bool kWindow, bool kLog>
void TFirstMoveDriver<kWindow, kLog>::PrintProgressLine() const {
  TSolvingThreadSettings& settings = SolvingThreadSettings();
  const int32_t seconds = settings.ProgressSeconds.fetch_add(1) + 1;
  std::fprintf(stderr, "%d%s... %d sec(s)...     \r", settings.SolvingProblemId.load(), "", seconds);
}

template <bool kWindow, bool kLog>
bool TFirstMoveDriver<kWindow, kLog>::TimeLimitExceeded() const {
  if (!m_bLimitOn) return false;
  const TSolvingThreadSettings& settings = SolvingThreadSettings();
  const uint64_t limit = settings.HeuristicsPromptTime.load() + uint64_t{settings.SolveTimeLimit.load()} * 1000;
  if (platform::TickCountMs() - m_tStart <= limit) return false;
  const bool pausedForAll = P->m_nSolveState.load() == SOLVE_PAUSE && P->m_nSolveStateThreadId.load() == kAllThreads;
  return !pausedForAll;
}

// The first worker that mates ends the solve.
template <bool kWindow, bool kLog>
int8_t TFirstMoveDriver<kWindow, kLog>::WaitFirstSolution(TWorkerSet& set) {
  std::vector<platform::Thread*> working = set.Handles();
  std::vector<size_t> index(working.size());
  for (size_t i = 0; i < index.size(); ++i) index[i] = i;
  const bool polling = !kWindow || m_bLimitOn;
  bool timedOut = false;
  while (!working.empty()) {
    const int k = platform::WaitAny(working, 1000);
    if (k < 0) {
      if (polling) PrintProgressLine();
      if ((timedOut = TimeLimitExceeded())) break;
      continue;
    }
    const size_t w = index[static_cast<size_t>(k)];
    working.erase(working.begin() + k);
    index.erase(index.begin() + k);
    if (set.workers[w]->m_nResult == 1) break;
  }
  const bool own = StopWorkers();
  set.JoinAll();
  ReleaseOwnStop(own && !timedOut);
  for (const auto& worker : set.workers)
    if (worker->m_nResult == 1 && !worker->m_vSolutions.Empty()) {
      AppendSolutionOnce(S, worker->m_vSolutions[0]);
      break;
    }
  return 0;
}

// Every first move is searched; the solutions of all workers are gathered.
template <bool kWindow, bool kLog>
int8_t TFirstMoveDriver<kWindow, kLog>::WaitAllSolutions(TWorkerSet& set) {
  const std::vector<platform::Thread*> handles = set.Handles();
  const bool polling = !kWindow || m_bLimitOn;
  bool timedOut = false;
  while (!platform::WaitAll(handles, 1000)) {
    if (polling) PrintProgressLine();
    if ((timedOut = TimeLimitExceeded()) || set.AllMovesFinished()) break;
  }
  const bool own = StopWorkers();
  set.JoinAll();
  ReleaseOwnStop(own && !timedOut);
  std::set<std::tuple<uint8_t, uint8_t, uint8_t>> collected;
  bool any = false;
  for (const auto& worker : set.workers)
    for (const TChessMove& move : worker->m_vSolutions) {
      any = true;
      if (collected.insert({move.From, move.To, move.PromotionKind()}).second) AppendSolution(S, move);
    }
  return any ? 1 : 0;
}

// Steps 14 to 19.
template <bool kWindow, bool kLog>
int8_t TFirstMoveDriver<kWindow, kLog>::RunWorkers() {
  if (m_Moves.Empty() || P->m_nSolveState.load() >= SOLVE_STOP) return 0;
  int workers = std::clamp(RootWorkerCount(R), 1, kMaxFirstMoveWorkers);
  StoreRootWorkerCount(R, workers);
  if (workers <= 1) P->m_nMultithreadingLevels = 1;
  int8_t result = 0;
  P->m_nWorkersDone = 0;
  {
    TWorkerSet set;
    SetUpWorkers(set, workers);
    StartThreads(set);
    result = IsAllSolutionsWait(P) ? WaitAllSolutions(set) : WaitFirstSolution(set);
  }
  if (P->m_pfnProgress != nullptr && !m_Moves.Empty()) P->m_pfnProgress(&m_Moves[0], nullptr, P->m_nId, nullptr);
  return result;
}

template <bool kWindow, bool kLog>
int8_t RunDriver(TChessboard* root, uint32_t plies, TMoveSequence* solutions, uint8_t mayChangeThreads) {
  if (root == nullptr || root->m_pProblem == nullptr || root->m_pSearchContext == nullptr || solutions == nullptr ||
      root->m_shPliesLeft >= kPlyStackSize)
    throw SolverError("Invalid position.");
  return TFirstMoveDriver<kWindow, kLog>(root, plies, solutions, mayChangeThreads).Run();
}

}  // namespace

void SetWorkerThreadStartLimit(int threads) { g_threadStartLimit.store(threads); }

TSolvingThreadSettings& SolvingThreadSettings() {
  static TSolvingThreadSettings settings;
  return settings;
}

int8_t SolveWithThreadsPerFirstMove(TChessboard* root, uint32_t plies, TMoveSequence* solutions,
                                    uint8_t mayChangeThreads) {
  return RunDriver<false, false>(root, plies, solutions, mayChangeThreads);
}

int8_t SolveWithThreadsPerFirstMoveInteractive(TChessboard* root, uint32_t plies, TMoveSequence* solutions,
                                               uint8_t mayChangeThreads) {
  return RunDriver<true, false>(root, plies, solutions, mayChangeThreads);
}

int8_t SolveWithThreadsPerFirstMoveInteractiveWithMovesLog(TChessboard* root, uint32_t plies,
                                                           TMoveSequence* solutions, uint8_t mayChangeThreads) {
  return RunDriver<true, true>(root, plies, solutions, mayChangeThreads);
}

int8_t SolveWithThreadsPerFirstMoveWithMovesLog(TChessboard* root, uint32_t plies, TMoveSequence* solutions,
                                                uint8_t mayChangeThreads) {
  return RunDriver<false, true>(root, plies, solutions, mayChangeThreads);
}

// The forms over a plain vector: no move is appended twice.
template <int8_t (*kDriver)(TChessboard*, uint32_t, TMoveSequence*, uint8_t)>
int8_t RunOverVector(TChessboard* start, uint16_t plies, std::vector<TChessMove>* solutions, bool allowThreadsChange) {
  TMoveSequence sequence;
  sequence.m_bUnique = true;
  if (solutions != nullptr) sequence.m_vMoves = *solutions;
  const int8_t result = kDriver(start, plies, &sequence, allowThreadsChange ? 1 : 0);
  if (solutions != nullptr) *solutions = std::move(sequence.m_vMoves);
  return result;
}

int8_t SolveWithThreadsPerFirstMove(TChessboard* start, uint16_t plies, std::vector<TChessMove>* solutions,
                                    bool allowThreadsChange) {
  return RunOverVector<SolveWithThreadsPerFirstMove>(start, plies, solutions, allowThreadsChange);
}
int8_t SolveWithThreadsPerFirstMoveInteractive(TChessboard* start, uint16_t plies,
                                               std::vector<TChessMove>* solutions, bool allowThreadsChange) {
  return RunOverVector<SolveWithThreadsPerFirstMoveInteractive>(start, plies, solutions, allowThreadsChange);
}
int8_t SolveWithThreadsPerFirstMoveInteractiveWithMovesLog(TChessboard* start, uint16_t plies,
                                                           std::vector<TChessMove>* solutions,
                                                           bool allowThreadsChange) {
  return RunOverVector<SolveWithThreadsPerFirstMoveInteractiveWithMovesLog>(start, plies, solutions,
                                                                            allowThreadsChange);
}
int8_t SolveWithThreadsPerFirstMoveWithMovesLog(TChessboard* start, uint16_t plies,
                                                std::vector<TChessMove>* solutions, bool allowThreadsChange) {
  return RunOverVector<SolveWithThreadsPerFirstMoveWithMovesLog>(start, plies, solutions, allowThreadsChange);
}

int RootWorkerCount(const TChessboard* root) {
  const TProblem* P = root->m_pProblem;
  if (P == nullptr) return 1;
  int workers = P->m_nRootThreads;
  if (P->IsMultithreadedRoot() && P->StartPosition() == root)
    workers = static_cast<const TMultithreadedRootChessboard*>(root)->m_nThreads;
  return std::max(workers, 1);
}

int ComputeThreadCountRequest(const TThreadCountInputs& in) {
  const int T = std::max(in.workers, 1), n = in.firstMoves, h = in.markedMoves, g = in.threateningMoves;
  const int64_t doubleCores = static_cast<int64_t>(std::min<uint64_t>(in.cores, 1u << 20)) * 2;
  const int i = g > h ? h + (2 * (g - h)) / 3 : h;
  if (T < n && n <= 2 * T && doubleCores > T) {
    const int want = in.bPawnsOnlyEnding ? (3 * T) / 2 : 2 * T;
    return static_cast<int>(std::min<int64_t>({want, n, doubleCores, 127}));
  }
  if (i > T) {
    const int f = in.bSingleHeavyDefender ? 1 : 0;
    return std::min({i, std::min((f + 2) * T, 255), 127});
  }
  if (i == 0 && n > 8 * T) return std::min(T + T / 2, 127);
  return 0;
}

uint64_t GetProcessorCount(bool logical, bool useCache) {
  if (!useCache || g_physicalCores.load() == 0) {
    const uint64_t logicalCount = std::max<uint32_t>(platform::LogicalCoreCount(), 1);
    g_logicalCores.exchange(logicalCount);
    uint64_t physical = logicalCount > 1 ? platform::PhysicalCoreCount() : logicalCount;
    if (physical == 0) physical = logicalCount;
    g_physicalCores.exchange(physical);
  }
  return logical ? g_logicalCores.load() : g_physicalCores.load();
}

void UpdateBestLineProgress(TProblem* problem, const TChessMove& move) { RecordFoundSolution(problem, move); }
