// Break, stop and cache rules of the root-side searches: the first-move
// worker, the king-route cache and the node-count cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/search_context.h"
#include "engine/search/first_move_worker.h"
#include "engine/search/king_route_cache.h"
#include "engine/search/search_lookups.h"
#include "engine/search/solve_state.h"
#include "problems/problem.h"
#include "tests/position/test_boards.h"
#include "tests/support/oracle.h"
#include "tests/support/problem_board.h"

namespace {

// One worker on its own copy of a start position with every legal first move in its table.
struct TWorker {
  TProblem problem{1u};
  ContextBoard position;
  TFirstMoveTable table;
  TFirstMoveWorker worker;

  TWorker(const char* fen, uint16_t plies) : position(ContextBoardFromFen(fen, plies)) {
    position->m_pProblem = &problem;
    position->m_cPass = 1;
    problem.m_nSolveMode = SOLVE_MODE_ALL_SOLUTIONS;
    for (const oracle::Move& m : oracle::LegalMoves(oracle::FromFen(fen)))
      table.m_vMoves.push_back(TFirstMoveEntry{ToEngineMove(m)});
    worker.m_pPosition = position.get();
    worker.m_pTable = &table;
  }
  int32_t ThreadId() const { return position->m_pSearchContext->m_State.p.m_nThreadId; }
  // A break of this worker's thread aimed `pausePlies` deep, resuming to "run".
  void Break(uint16_t pausePlies) {
    problem.m_cResumeState.store(SOLVE_RUN);
    problem.m_nResumeThread.store(-1);
    problem.m_shPausePlies.store(pausePlies);
    problem.SetSolveState(SOLVE_BREAK, ThreadId());
  }
  size_t Solutions() const { return worker.m_vSolutions.Size(); }
};

const char* kMateInTwo = "kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1";

// A break aimed above the worker's position unwinds to the worker, which gives
// it back before its try; the try must not run (and be closed) under the break.
TEST(FirstMoveWorkerBreak, BreakAboveTheWorkerIsGivenBackBeforeTheTry) {
  TWorker w(kMateInTwo, 3);
  w.Break(10);
  EXPECT_EQ(SolveFirstMove(&w.worker), 1);
  EXPECT_EQ(w.problem.m_nSolveState.load(), SOLVE_RUN);
  EXPECT_EQ(w.Solutions(), oracle::MatingKeys(oracle::FromFen(kMateInTwo), 2).size());
  for (const TFirstMoveEntry& e : w.table.m_vMoves) EXPECT_FALSE(IsFirstMoveOpen(e.m_nStatus));
}

// A break raised while a try searches: the unwound search answers 0, which
// must not close the first move as refuted.
std::atomic<TWorker*> g_breakTarget{nullptr};
void RaiseBreakOnce(TChessboard*, const char*) {
  if (TWorker* w = g_breakTarget.exchange(nullptr)) w->Break(static_cast<uint16_t>(w->position->m_shPliesLeft + 1));
}

TEST(FirstMoveWorkerBreak, BreakDuringTheSearchDoesNotRefuteTheMove) {
  TWorker w(kMateInTwo, 11);
  const auto keys = oracle::MatingKeys(oracle::FromFen(kMateInTwo), 2);
  ASSERT_EQ(keys.size(), 1u);
  w.table.m_vMoves.assign(1, TFirstMoveEntry{ToEngineMove(keys[0])});
  // Keeps the reply-level probe out, so that the try searches its 9-ply node
  // (where progress is reported) instead of proving the short mate at once.
  w.position->m_pSearchContext->m_State.p.m_nCheckProbeLevel = 1;
  g_breakTarget.store(&w);
  SetProgressCallback(RaiseBreakOnce);
  const uint8_t found = SolveFirstMove(&w.worker);
  SetProgressCallback(nullptr);
  EXPECT_EQ(g_breakTarget.load(), nullptr) << "the search never reported progress";
  EXPECT_EQ(found, 1);
  EXPECT_EQ(w.table.m_vMoves[0].m_nStatus, FIRST_MOVE_MATES);
  EXPECT_EQ(w.problem.m_nSolveState.load(), SOLVE_RUN);
}

// Route searches cut short by a stop or a break must not reach the cache,
// where they would stay for the rest of the solve.
TKingRouteMap OpenRouteMap() {
  TKingRouteMap map;
  map.fill(1);
  return map;
}

TEST(KingRouteCacheInterrupt, RoutesBuiltUnderAStopOrBreakAreNotPublished) {
  for (uint8_t state : {SOLVE_STOP, SOLVE_BREAK}) {
    TProblem problem(1u);
    auto board = ContextBoardFromFen("7k/8/8/8/8/8/8/K7 w - - 0 1", 21);
    board->m_pProblem = &problem;
    problem.m_shPausePlies.store(40);
    problem.SetSolveState(state, -1);
    TRouteSquareMapHolder holder;
    TKingRouteCache& cache = problem.m_kingRouteCache;
    StoreKingRoutes(cache, board.get(), OpenRouteMap(), NO_SQUARE, NO_SQUARE, 9, holder);
    InsertKingRoutes(cache, board.get(), OpenRouteMap(), NO_SQUARE, NO_SQUARE, 9, holder);
    EXPECT_TRUE(cache.empty()) << int(state);
    problem.SetSolveState(SOLVE_RUN, -1);
    InsertKingRoutes(cache, board.get(), OpenRouteMap(), NO_SQUARE, NO_SQUARE, 9, holder);
    EXPECT_EQ(cache.size(), 1u);
  }
}

TEST(KingRouteCacheInterrupt, ExtensionUnderAStopIsNotPublished) {
  TProblem problem(1u);
  auto a = ContextBoardFromFen("7k/8/8/8/8/8/8/K7 w - - 0 1", 21);
  auto b = ContextBoardFromFen("7k/8/8/8/8/8/8/7K w - - 0 1", 21);
  a->m_pProblem = b->m_pProblem = &problem;
  TKingRouteMap map = OpenRouteMap();
  for (int rank = 0; rank < 8; ++rank) map[MakeSquare(3, rank)] = 0;  // a wall on the d-file
  TRouteSquareMapHolder holder;
  StoreKingRoutes(problem.m_kingRouteCache, a.get(), map, NO_SQUARE, NO_SQUARE, 9, holder);
  const TKingRouteEntryPtr first = GetKingRoutes(a.get(), NO_SQUARE, NO_SQUARE);
  ASSERT_TRUE(first);
  problem.SetSolveState(SOLVE_STOP, -1);
  GetKingRoutes(b.get(), NO_SQUARE, NO_SQUARE);  // h1 is beyond the wall: an extension
  EXPECT_EQ(GetKingRoutes(a.get(), NO_SQUARE, NO_SQUARE), first);
}

}  // namespace
