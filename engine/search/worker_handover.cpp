#include "engine/search/worker_handover.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/search_context.h"
#include "engine/search/find_mate.h"
#include "engine/search/search_node_common.h"
#include "engine/search/solve_state.h"
#include "platform/thread.h"
#include "problems/problem.h"

namespace {

int DepthBelowRoot(const TChessboard* position) { return position->m_shLinePlies - position->m_shPliesLeft; }

// One level worker: its context, its position copy, its slice and its answer.
struct TLevelWorker {
  TChessboard board{};
  TSearchContext* context = nullptr;
  std::vector<TChessMove> slice;
  std::atomic<uint8_t> result{RESULT_NO_MATE};
  std::atomic<uint16_t> reach{0};
  std::optional<platform::Thread> thread;

  ~TLevelWorker() {
    if (thread) thread->Join();
    if (context != nullptr) {
      board.m_pSearchContext = context;
      FreeSearchContext(&board);
    }
  }
};

int WorkerCount(const TChessboard* position, int count) {
  const auto& ctx = NodeContext(position);
  const TProblem* problem = position->m_pProblem;
  int threads = std::max<int>(ctx.m_nWorkerCount, problem->m_nThreadsPerLevel);
  if (problem->m_nThreadsOverride > 1) threads = std::min<int>(threads, problem->m_nThreadsOverride);
  return std::max(1, std::min({count, threads, 64}));
}

size_t StackBytes(const TChessboard* position) {
  return position->m_shLinePlies >= 512 ? static_cast<size_t>(position->m_shLinePlies) * 2048 : 1u << 20;
}

platform::ThreadPriority WorkerPriority(const TProblem* problem) {
  return problem->m_nThreadPriority < 0 ? platform::ThreadPriority::BelowNormal : platform::ThreadPriority::Normal;
}

// A clone of the node's context for a worker: same thread id, the line start
// of the node's line, no schedulers of the node's thread, handed slice.
bool PrepareWorker(TChessboard* position, TLevelWorker& worker) {
  TSearchContext* source = position->m_pSearchContext;
  worker.board = *position;  // keeps the parent chain of the node's line (not changed while the node waits)
  worker.context = CloneSearchContext(source, &worker.board);
  worker.board.m_pSearchContext = worker.context;
  auto& p = worker.context->m_State.p;
  p.m_pLineStartPosition = source->m_State.p.m_pLineStartPosition;
  worker.context->m_State.m_mapLevels.clear();
  p.m_bySchedulerHold = 0;
  p.m_byUseHandedMoves = 2;
  p.m_nHandedMoves = static_cast<uint8_t>(worker.slice.size());
  p.m_pHandedMoves = worker.slice.data();
  p.m_pMovesLog = nullptr;
  p.m_shWorkerNumber = 1;
  return true;
}

template <bool kLog>
void RunWorker(TLevelWorker* worker) {
  try {
    const TSearchResult r = kLog ? FindMateWithMovesLog(&worker->board) : FindMate(&worker->board);
    worker->reach.store(worker->context->m_State.p.m_aPlyValue[worker->board.m_shPliesLeft]);
    worker->result.store(r);
  } catch (...) {
    worker->result.store(RESULT_NO_MATE);
  }
}

void StopWorkers(std::vector<std::unique_ptr<TLevelWorker>>& workers) {
  for (auto& w : workers)
    if (w->context != nullptr) SetContextHold(w->context, 2);
}

template <bool kLog>
TSearchResult RunLevel(TChessboard* position, int count, const TChessMove* moves) {
  if (count <= 0 || IsSolveStoppedFor(position) || ContextHold(position) >= 2) return RESULT_NO_MATE;
  const int threads = WorkerCount(position, count);
  std::vector<std::unique_ptr<TLevelWorker>> workers;
  try {
    for (int t = 0; t < threads; ++t) workers.push_back(std::make_unique<TLevelWorker>());
    for (int i = 0; i < count; ++i) workers[i % threads]->slice.push_back(moves[i]);
    for (auto& w : workers) PrepareWorker(position, *w);
  } catch (const std::bad_alloc&) {
    return RESULT_NO_THREADS;
  }
  int started = 0;
  for (auto& w : workers) {
    TLevelWorker* raw = w.get();
    w->thread = platform::Thread::Start([raw] { RunWorker<kLog>(raw); }, StackBytes(position),
                                        WorkerPriority(position->m_pProblem));
    if (w->thread) ++started;
  }
  if (started < threads) {
    StopWorkers(workers);
    workers.clear();  // joins the ones that started
    return RESULT_NO_THREADS;
  }
  std::vector<platform::Thread*> pending;
  for (auto& w : workers) pending.push_back(&*w->thread);
  std::vector<TLevelWorker*> owners;
  for (auto& w : workers) owners.push_back(w.get());
  int8_t smallest = 127;
  uint16_t reach = 0;
  bool stopped = false;
  while (!pending.empty()) {
    const int k = platform::WaitAny(pending, 50);
    if (k < 0) {
      if (!stopped && (IsSolveStoppedFor(position) || ContextHold(position) >= 2)) {
        stopped = true;
        StopWorkers(workers);
      }
      continue;
    }
    TLevelWorker* done = owners[k];
    pending.erase(pending.begin() + k);
    owners.erase(owners.begin() + k);
    const TSearchResult r = done->result.load();
    if (r >= 1 && r <= 127) {
      StopWorkers(workers);
      return RESULT_MATE;  // the destructors join the others
    }
    smallest = std::min<int8_t>(smallest, static_cast<int8_t>(r));
    if (r == RESULT_REPETITION) reach = std::max(reach, done->reach.load());
  }
  if (stopped || IsSolveStoppedFor(position) || ContextHold(position) >= 2) return RESULT_NO_MATE;
  const TSearchResult result = static_cast<TSearchResult>(smallest == 127 ? 0 : smallest);
  if (result == RESULT_REPETITION) {
    uint16_t& v = NodeContext(position).m_aPlyValue[position->m_shPliesLeft - 1];
    v = std::max(v, reach);
  }
  return result;
}

}  // namespace

TSearchResult StartMode0Threads(TChessboard* position, int count, const TChessMove* moves) {
  return RunLevel<false>(position, count, moves);
}

TSearchResult StartMode0ThreadsWithMovesLog(TChessboard* position, int count, const TChessMove* moves) {
  return RunLevel<true>(position, count, moves);
}

bool ShouldStartMultithreadingLevel(const TChessboard* position, int count, bool batches, uint8_t handOverOnEntry) {
  const TProblem* problem = position->m_pProblem;
  if (problem == nullptr || problem->m_nMultithreadingLevels <= 1) return false;
  const auto& ctx = NodeContext(position);
  const int depth = DepthBelowRoot(position);
  const uint16_t plies = position->m_shPliesLeft;
  return depth / 2 <= problem->m_nMultithreadingLevels - 1 && ctx.m_nQuickerMateLevel == 0 &&
         ctx.m_byEdgeProbeDepth == 0 && !position->IsLineRoot() && handOverOnEntry == 0 && count > 1 && !batches &&
         ctx.m_HeurParams.m_shBlockBlackPawnsPly == -1 && (position->Heur & SH_ZUGZWANGTRIANGLES) == 0 &&
         ctx.m_nWhiteFilterNesting == 0 && ctx.m_bBlackFilterRunning == 0 &&
         problem->m_bBestDefenceAnalysis.load() == 0 && problem->m_bSolvingFromCurrentPosition.load() == 0 &&
         (plies > 12 || (plies > 10 && (position->m_shHeurFlags & HF_SEARCH_0020)));
}

bool ShouldStartScheduler(const TChessboard* position, uint8_t markedCount) {
  const TProblem* problem = position->m_pProblem;
  if (problem == nullptr || problem->m_nSchedulerLevels == 0) return false;
  const auto& ctx = NodeContext(position);
  const int depth = DepthBelowRoot(position);
  const int levels = problem->m_nMultithreadingLevels;
  const uint16_t plies = position->m_shPliesLeft;
  const bool deepEnough = plies > 16 || (plies > 14 && (position->m_shHeurFlags & HF_FILTER_MARK) == 0);
  const bool inRange = depth <= 2 * (levels + problem->m_nSchedulerLevels) - 2 ||
                       (problem->m_bCustomScheduler && markedCount > 1);
  return deepEnough && 2 * levels - 2 < depth && inRange && ctx.m_nQuickerMateLevel == 0 &&
         problem->m_bNoMoreSchedulers.load() == 0 && ctx.m_bySchedulerSuppression == 0 && ctx.m_cKeySquare < 0 &&
         (!(position->Heur & SH_SINGLEQUEENMATE) || position->m_cPass >= 2 || problem->m_bThoroughMode);
}
