#include <gtest/gtest.h>

#include "tests/support/random_positions.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/make_move.h"
#include "engine/position/search_context.h"
#include "engine/position/white_moves.h"
#include "engine/search/black_defences.h"
#include "engine/search/find_mate.h"
#include "engine/search/level_launcher.h"
#include "engine/search/search_node_common.h"
#include "engine/search/solve_state.h"
#include "engine/search/worker_handover.h"
#include "platform/clock.h"
#include "problems/problem.h"
#include "storage/registers/temporary_register.h"
#include "tests/position/test_boards.h"
#include "tests/support/oracle.h"

namespace {

// A root position of a problem, ready for the search nodes.
struct TSearchFixture {
  TProblem problem{1u};
  ContextBoard board;

  TSearchFixture(const char* fen, uint16_t plies) : board(ContextBoardFromFen(fen, plies)) {
    board->m_pProblem = &problem;
    board->m_cPass = 2;  // a pass without heuristics
  }
  TChessboard* get() { return board.get(); }
};

bool EngineMates(const char* fen, int n) {
  TSearchFixture f(fen, static_cast<uint16_t>(2 * n - 1));
  return FindMate(f.get()) == RESULT_MATE;
}

// Composed positions: mates in one to three, stalemate traps, promotions,
// castling keys and near misses.
const char* const kComposed[] = {
    "6k1/5ppp/8/8/8/8/8/R5K1 w - -",       "7k/8/6K1/8/8/8/8/1Q6 w - -",
    "kbK5/pp6/1P6/8/8/8/8/R7 w - -",       "7k/5Q2/6K1/8/8/8/8/8 w - -",
    "2k5/8/2K5/8/8/8/8/3R4 w - -",         "7k/8/7K/8/8/8/8/6R1 w - -",
    "6rk/6pp/8/6N1/8/8/8/6K1 w - -",       "r5k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -",
    "8/8/8/4k3/8/4K3/8/7Q w - -",          "k7/2Q5/2K5/8/8/8/8/8 w - -",
    "7k/8/5KP1/8/8/8/8/8 w - -",           "k7/8/1K6/8/8/8/8/1Q6 w - -",   // stalemate traps
    "8/5P1k/8/6K1/8/8/8/8 w - -",          "3k4/1P6/3K4/8/8/8/8/8 w - -",  // promotions
    "6k1/8/8/8/8/8/8/R3K3 w Q -",        "4k3/8/4K3/8/8/8/8/7R w - -",
    "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -",    "5rk1/5ppp/8/8/8/8/8/4K2R w K -", // castling
    "k7/p7/8/8/8/8/8/KQ6 w - -",           "7k/7p/5K2/8/8/8/8/6R1 w - -",
};

TEST(FindMate, AgreesWithOracleOnComposedPositions) {
  for (const char* fen : kComposed) {
    const oracle::Position reference = oracle::FromFen(fen);
    for (int n = 1; n <= 3; ++n) {
      SCOPED_TRACE(std::string(fen) + " n=" + std::to_string(n));
      EXPECT_EQ(EngineMates(fen, n), oracle::WhiteMatesIn(reference, n));
    }
  }
}


// Random small-material positions (kings plus up to three men), White to move.
std::vector<std::string> RandomPositions(int wanted, unsigned seed) { return oracle::RandomSmallPositions(wanted, seed); }

TEST(FindMate, AgreesWithOracleOnRandomPositions) {
  int mates = 0;
  for (const std::string& fen : RandomPositions(240, 20240611)) {
    const oracle::Position reference = oracle::FromFen(fen);
    const int maxN = reference.board[0] == '.' ? 3 : 2;  // keep the slowest cases at two moves
    for (int n = 1; n <= maxN; ++n) {
      SCOPED_TRACE(fen + " n=" + std::to_string(n));
      const bool expected = oracle::WhiteMatesIn(reference, n);
      mates += expected;
      EXPECT_EQ(EngineMates(fen.c_str(), n), expected);
    }
  }
  EXPECT_GT(mates, 10);  // the sample holds mates at all
}

TEST(FindMate, EnPassantKeyAfterBlackDoubleStep) {
  // Black plays d7-d5; White mates at once by e5xd6 e.p. only if en passant counts.
  const char* before = "8/3p4/8/4P3/2Q5/k7/8/K7 b - -";
  TSearchFixture f(before, 4);
  TChessboard* child = CopyToNextPly(f.get());
  TChessMove doubleStep{MakeSquare(3, 6), MakeSquare(3, 4), 0, 0};
  ASSERT_EQ(MakeBlackMove(child, doubleStep, 0), MOVE_MADE);
  const oracle::Position reference = oracle::FromFen("8/8/8/3pP3/2Q5/k7/8/K7 w - d6");
  for (int n = 1; n <= 2; ++n) {
    child->m_shPliesLeft = static_cast<uint16_t>(2 * n - 1);
    child->m_shLinePlies = f.get()->m_shLinePlies;
    EXPECT_EQ(FindMate(child) == RESULT_MATE, oracle::WhiteMatesIn(reference, n)) << "n=" << n;
  }
}

// ---- Black node edge cases ----

TEST(SearchBlackDefences, NoPliesAndNoRepliesTable) {
  struct TCase {
    const char* fen;
    uint16_t plies;
    TSearchResult expected;
  } cases[] = {
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - -", 2, RESULT_MATE},     // checkmated with plies left
      {"k7/2Q5/1K6/8/8/8/8/8 b - -", 2, RESULT_NO_MATE},     // stalemated
      {"7k/8/8/8/8/8/8/K6R b - -", 2, RESULT_NO_MATE},       // in check, can escape: no mate in one
  };
  for (const TCase& c : cases) {
    TSearchFixture f(c.fen, c.plies);
    EXPECT_EQ(SearchBlackDefences(f.get()), c.expected) << c.fen;
  }
}

TEST(SearchBlackDefences, RetryOnEdgeRestoresHeuristicWords) {
  TSearchFixture f("6k1/8/6K1/8/8/8/8/5R2 b - -", 4);
  f.get()->Heur = 0;
  f.get()->HeurParams = 0;
  EXPECT_EQ(RetryBlackDefencesOnEdge(f.get()), SearchBlackDefences(f.get()));
  EXPECT_EQ(f.get()->Heur, 0u);
  EXPECT_EQ(f.get()->HeurParams, 0u);
  EXPECT_EQ(f.get()->m_pSearchContext->m_State.p.m_bStrictEdge, 0);
  EXPECT_EQ(f.get()->m_pSearchContext->m_State.p.m_nStrictEdgeRetries, 0);
}

// ---- register stores, hand-over slices ----

// Mate in two on a line deep enough for the register (line plies 13, plies 3).
struct TDeepLine : TSearchFixture {
  explicit TDeepLine(const char* fen) : TSearchFixture(fen, 3) { board->m_shLinePlies = 13; }
  uint8_t Stored() { return FindMateInfo(problem.m_pRegister, 3, get(), get()->Heur, get()->HeurParams); }
};

TEST(FindMate, StoresItsResultUnderTheStoreConditions) {
  TDeepLine mate("6k1/5ppp/8/8/8/8/8/R5K1 w - -");
  EXPECT_EQ(FindMate(mate.get()), RESULT_MATE);
  EXPECT_EQ(mate.Stored(), 1);
  TDeepLine none("4k3/8/8/8/8/8/8/4K3 w - -");
  EXPECT_EQ(FindMate(none.get()), RESULT_NO_MATE);
  EXPECT_EQ(none.Stored(), 0);
}

TEST(FindMate, HandedSliceStoresNoNoMate) {
  TDeepLine f("6k1/5ppp/8/8/8/8/8/R5K1 w - -");
  std::vector<TChessMove> slice{{0, 1, 0, 0}};  // Ra1-b1 does not mate
  auto& p = f.get()->m_pSearchContext->m_State.p;
  p.m_byUseHandedMoves = 2;
  p.m_nHandedMoves = 1;
  p.m_pHandedMoves = slice.data();
  EXPECT_EQ(FindMate(f.get()), RESULT_NO_MATE);
  EXPECT_EQ(p.m_byUseHandedMoves, 0);
  EXPECT_EQ(f.Stored(), RESULT_NO_ENTRY);
}

// ---- solve state: stop, pause (break), wait ----

TEST(FindMateSolveState, StopReturnsZeroAndStoresNothing) {
  TDeepLine f("6k1/5ppp/8/8/8/8/8/R5K1 w - -");
  f.problem.SetSolveState(SOLVE_STOP, -1);
  EXPECT_EQ(FindMate(f.get()), RESULT_NO_MATE);
  EXPECT_EQ(f.Stored(), RESULT_NO_ENTRY);
  TChessboard* child = CopyToNextPly(f.get());
  TChessMove key{0, 56, 0, 0};
  ASSERT_EQ(MakeWhiteMove(child, key), MOVE_MADE);
  EXPECT_EQ(SearchBlackDefences(child), RESULT_NO_MATE);
}

TEST(FindMateSolveState, StopOfAnotherThreadDoesNotApply) {
  TDeepLine f("6k1/5ppp/8/8/8/8/8/R5K1 w - -");
  f.problem.SetSolveState(SOLVE_STOP, 7);
  EXPECT_EQ(FindMate(f.get()), RESULT_MATE);
}

TEST(FindMateSolveState, ContextStopByteEndsTheNode) {
  TSearchFixture f("6k1/5ppp/8/8/8/8/8/R5K1 w - -", 3);
  f.get()->m_pSearchContext->m_State.p.m_bySchedulerHold = 2;
  EXPECT_EQ(FindMate(f.get()), RESULT_NO_MATE);
}

TEST(FindMateSolveState, PauseDepthTable) {
  // A break raised before the node (3 plies left) starts. Aimed above the
  // node, the node gives up with 1 right below the break depth and 0 deeper
  // and leaves the break in force for the nodes above; at or below the
  // node's depth it takes the break (the saved run comes back) and searches
  // as without it.
  const char* const mateInTwo = "k7/8/2K5/8/8/8/8/7R w - -";  // 1.Kb6 Kb8 2.Rh8#
  const char* const noMateInTwo = "8/8/8/4k3/8/4K3/8/7Q w - -";
  ASSERT_TRUE(oracle::WhiteMatesIn(oracle::FromFen(mateInTwo), 2));
  ASSERT_FALSE(oracle::WhiteMatesIn(oracle::FromFen(noMateInTwo), 2));
  struct TCase {
    const char* fen;
    uint16_t pausePlies;
    TSearchResult expected;
    uint8_t stateAfter;
  } cases[] = {
      {mateInTwo, 4, RESULT_MATE, SOLVE_BREAK},       {mateInTwo, 5, RESULT_NO_MATE, SOLVE_BREAK},
      {mateInTwo, 3, RESULT_MATE, SOLVE_RUN},         {mateInTwo, 1, RESULT_MATE, SOLVE_RUN},
      {noMateInTwo, 4, RESULT_MATE, SOLVE_BREAK},     {noMateInTwo, 6, RESULT_NO_MATE, SOLVE_BREAK},
      {noMateInTwo, 3, RESULT_NO_MATE, SOLVE_RUN},    {noMateInTwo, 2, RESULT_NO_MATE, SOLVE_RUN},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " pause plies " + std::to_string(c.pausePlies));
    TSearchFixture f(c.fen, 3);
    f.problem.SetResumeState(SOLVE_RUN, -1);
    f.problem.m_shPausePlies = c.pausePlies;
    f.problem.SetSolveState(SOLVE_BREAK, -1);
    EXPECT_EQ(FindMate(f.get()), c.expected);
    EXPECT_EQ(f.problem.m_nSolveState.load(), c.stateAfter);
  }
}

// Raises a break on its own thread each time the search asks for one; the
// search waits at its poll until the break is in force, so every break
// comes at a known point of the search.
class TBreakRaiser {
 public:
  TBreakRaiser(TProblem& problem, uint16_t pausePlies)
      : m_Problem(problem), m_nPausePlies(pausePlies), m_Thread([this] { Run(); }) {}
  ~TBreakRaiser() {
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_bQuit = true;
    }
    m_Changed.notify_all();
    m_Thread.join();
  }
  // On the searching thread: false when the break did not come in time.
  bool Raise() {
    std::unique_lock<std::mutex> lock(m_Mutex);
    ++m_nAsked;
    m_Changed.notify_all();
    return m_Changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_nRaised == m_nAsked; });
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;) {
      m_Changed.wait(lock, [this] { return m_bQuit || m_nRaised < m_nAsked; });
      if (m_bQuit) return;
      m_Problem.SetResumeState(SOLVE_RUN, -1);
      m_Problem.m_shPausePlies = m_nPausePlies;
      m_Problem.SetSolveState(SOLVE_BREAK, -1);
      ++m_nRaised;
      m_Changed.notify_all();
    }
  }

  TProblem& m_Problem;
  const uint16_t m_nPausePlies;
  std::mutex m_Mutex;
  std::condition_variable m_Changed;
  int m_nAsked = 0;
  int m_nRaised = 0;
  bool m_bQuit = false;
  std::thread m_Thread;
};

// What the candidate polls of one search saw while breaks were raised.
struct TBreakLog {
  TProblem* problem = nullptr;
  TBreakRaiser* raiser = nullptr;
  int pausePlies = 0;
  int polls = 0;       // polls of nodes at most one ply above the break depth
  int nextBreak = 1;   // the one of them that asks for the next break
  int raised = 0;
  int postponed = 0;   // a break taken after the node's first candidate: that move is searched again
  int endedBelow = 0;  // a break aimed above the node ended it
  bool late = false;
};
TBreakLog* g_breakLog = nullptr;

// Asks for a break, when none is in force, at polls of nodes at most one ply
// above the break depth, where it soon cuts a search short; spaced a little
// wider each time, so that a move searched again is not cut short for ever.
void RaiseBreaksAtPolls(const TChessboard* node, int index, TPoll poll) {
  TBreakLog& log = *g_breakLog;
  if (poll == TPoll::Resumed && index > 0) ++log.postponed;
  if (poll == TPoll::EndBelow) ++log.endedBelow;
  if (node->m_shPliesLeft > log.pausePlies + 1 || poll == TPoll::Resumed) return;
  if (++log.polls < log.nextBreak || log.problem->m_nSolveState.load() != SOLVE_RUN) return;
  log.nextBreak = log.polls + log.polls / 8 + 1;
  if (log.raiser->Raise())
    ++log.raised;
  else
    log.late = true;
}

// A second thread raises breaks aimed at one depth while the search runs;
// the nodes below end, the node at the break depth searches the interrupted
// move again, so no answer changes.
TEST(FindMateSolveState, PausesDuringTheSearchChangeNoAnswer) {
  const char* const fens[] = {"7k/8/7K/8/8/8/8/6R1 w - -", "r5k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -",
                              "8/8/8/4k3/8/4K3/8/7Q w - -", "k7/8/2K5/8/8/8/8/7R w - -"};
  int postponed = 0, endedBelow = 0;
  for (uint8_t mode = 0; mode <= 2; ++mode)
    for (uint16_t pausePlies = 2; pausePlies <= 5; ++pausePlies)
      for (const char* fen : fens) {
        SCOPED_TRACE(std::string(fen) + " pause " + std::to_string(pausePlies) + " mode " + std::to_string(mode));
        TSearchFixture f(fen, 5);
        const TSearchResult unpaused = FindMate(f.get());
        f.problem.m_cPostponeMode = mode;
        TBreakLog log;
        log.problem = &f.problem;
        log.pausePlies = pausePlies;
        TSearchResult paused;
        {
          TBreakRaiser raiser(f.problem, pausePlies);
          log.raiser = &raiser;
          g_breakLog = &log;
          SetFindMatePollObserver(&RaiseBreaksAtPolls);
          paused = FindMate(f.get());
          SetFindMatePollObserver(nullptr);
          g_breakLog = nullptr;
        }
        EXPECT_EQ(paused, unpaused);
        EXPECT_FALSE(log.late);
        EXPECT_GT(log.raised, 0);
        // The root (5 plies) takes every break still in force: all were consumed.
        EXPECT_EQ(f.problem.m_nSolveState.load(), SOLVE_RUN);
        postponed += log.postponed;
        endedBelow += log.endedBelow;
      }
  EXPECT_GT(postponed, 0);
  EXPECT_GT(endedBelow, 0);
}

// ---- workers ----

TEST(FindMateWorkers, LevelAgreesWithOracle) {
  for (const char* fen : kComposed) {
    const oracle::Position reference = oracle::FromFen(fen);
    for (int n = 1; n <= 2; ++n) {
      TSearchFixture f(fen, static_cast<uint16_t>(2 * n - 1));
      f.problem.m_nMultithreadingLevels = 2;
      f.problem.m_nThreadsPerLevel = 4;
      NodeContext(f.get()).m_nWorkerCount = 4;
      TMoveList moves;
      BuildWhiteMoves(f.get(), moves);
      const TSearchResult r = FindMateMultithreadingLevel<false, kThreadModeFindMate>(
          f.get(), static_cast<uint8_t>(moves.Size()), moves.m_aMoves);
      EXPECT_EQ(r == RESULT_MATE, oracle::WhiteMatesIn(reference, n)) << fen << " n=" << n;
    }
  }
}

TEST(FindMateWorkers, NodeTwoPliesBelowTheRootHandsItsListToALevel) {
  // Mate in one searched with 11 plies left two plies below the root: the
  // node deals its candidates over the level; the worker with Qh7# wins.
  TSearchFixture f("7k/8/6K1/8/8/8/8/7Q w - -", 11);
  f.get()->m_shLinePlies = 13;
  f.get()->m_shHeurFlags |= HF_SEARCH_0020;
  f.problem.m_nMultithreadingLevels = 2;
  f.problem.m_nThreadsPerLevel = 64;
  NodeContext(f.get()).m_nWorkerCount = 64;
  f.problem.m_nSchedulerLevels = 0;
  const uint64_t levelsBefore = LevelEvents().m_nLevelsStarted.load();
  const uint64_t workersBefore = LevelEvents().m_nWorkersSearching.load();
  EXPECT_EQ(FindMate(f.get()), RESULT_MATE);
  EXPECT_EQ(LevelEvents().m_nLevelsStarted.load(), levelsBefore + 1);  // the node's list, not the node, was searched
  EXPECT_GT(LevelEvents().m_nWorkersSearching.load(), workersBefore + 1);
}

TEST(FindMateWorkers, StopMakesTheLevelReturnZero) {
  TSearchFixture f("6k1/5ppp/8/8/8/8/8/R5K1 w - -", 3);
  f.problem.m_nMultithreadingLevels = 2;
  f.problem.m_nThreadsPerLevel = 4;
  f.problem.SetSolveState(SOLVE_STOP, -1);
  TMoveList moves;
  BuildWhiteMoves(f.get(), moves);
  const uint64_t levelsBefore = LevelEvents().m_nLevelsStarted.load();
  EXPECT_EQ((FindMateMultithreadingLevel<false, kThreadModeFindMate>(f.get(), static_cast<uint8_t>(moves.Size()),
                                                                      moves.m_aMoves)),
            RESULT_NO_MATE);
  EXPECT_EQ(LevelEvents().m_nLevelsStarted.load(), levelsBefore);  // no worker was started
}

TEST(FindMateWorkers, MultithreadingLevelsOneNeverStartsALevel) {
  TSearchFixture f("7k/8/6K1/8/8/8/8/7Q w - -", 13);
  f.get()->m_shLinePlies = 15;
  f.problem.m_nMultithreadingLevels = 1;
  EXPECT_FALSE(ShouldStartMultithreadingLevel(f.get(), 20, false, 0));
  f.problem.m_nMultithreadingLevels = 2;
  EXPECT_TRUE(ShouldStartMultithreadingLevel(f.get(), 20, false, 0));
  f.get()->m_shLinePlies = 17;  // four plies below the root: only with three levels
  EXPECT_FALSE(ShouldStartMultithreadingLevel(f.get(), 20, false, 0));
}

}  // namespace
