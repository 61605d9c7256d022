#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/position/make_move.h"
#include "engine/position/search_context.h"
#include "engine/position/white_moves.h"
#include "engine/search/black_defences.h"
#include "engine/search/scheduler.h"
#include "engine/search/thread_slots.h"
#include "platform/clock.h"
#include "problems/problem.h"
#include "tests/position/test_boards.h"
#include "tests/support/oracle.h"

namespace {

struct TRoot {
  TProblem problem{1u};
  ContextBoard board;
  TRoot(const char* fen, uint16_t plies) : board(ContextBoardFromFen(fen, plies)) {
    board->m_pProblem = &problem;
    board->m_cPass = 2;
  }
};

// ---- level worker slots ----

void StartSlot(TThreadSlot& slot, TChessboard* root) {
  slot.m_pRootCopy = CopyContextBoard(*root);
  slot.m_pNode = slot.m_pRootCopy.get();
  slot.m_pNode->m_pSearchContext = slot.m_pRootCopy->m_pSearchContext;
  TThreadSlot* raw = &slot;
  slot.m_hThread = platform::Thread::Start([raw] { FindMateMultithreadingLevelThreadProcFFM(raw); });
  ASSERT_TRUE(slot.m_hThread.has_value());
}

void WaitDone(const TThreadSlot& slot) {
  while (slot.m_chThreadState.load() != SLOT_DONE) platform::SleepMs(1);
}

TEST(ThreadSlots, NewSlotsAndCancelBeforeRelease) {
  TRoot root("6k1/5ppp/8/8/8/8/8/R5K1 w - -", 3);
  TThreadSlotQueue queue;
  ResizeThreadSlots(queue, 3);
  ASSERT_EQ(queue.size(), 3u);
  EXPECT_EQ(queue[0].m_byResult.load(), RESULT_NO_ENTRY);
  EXPECT_EQ(queue[0].m_chThreadState.load(), SLOT_WAIT);
  StartSlot(queue[2], root.board.get());
  queue[2].m_chThreadState.exchange(SLOT_CANCEL);
  queue[2].m_hThread->Join();
  EXPECT_EQ(queue[2].m_byResult.load(), RESULT_NO_ENTRY);
  StartSlot(queue[1], root.board.get());  // never released: destroying must not hang
  DestroyThreadSlots(queue);
  EXPECT_TRUE(queue.empty());
}

// The real dispatch throws for arguments no instance has; the worker turns
// that into result 0, ends, and counts a thread error.
TEST(ThreadSlots, UnsupportedArgumentsGiveZeroAndAreRecorded) {
  TRoot root("6k1/5ppp/8/8/8/8/8/R5K1 w - -", 3);
  TChessMove move{};
  const struct { uint8_t stage, group; int16_t depth; } cases[] = {
      {10, 255, 9}, {0, 2, 9}, {0, 255, 0}, {0, 255, 3}, {0, 255, -11}, {0, 255, -32767}};
  for (const auto& c : cases) {
    TThreadSlotQueue queue;
    ResizeThreadSlots(queue, 1);
    queue[0].m_byStage = c.stage, queue[0].VerifyHeuristics = c.group, queue[0].m_shLookForQuickerMateDepth = c.depth;
    queue[0].m_byMoveCount = 1, queue[0].m_pMoves = &move;
    StartSlot(queue[0], root.board.get());
    queue[0].m_chThreadState.exchange(SLOT_RUNNING);
    WaitDone(queue[0]);
    EXPECT_EQ(queue[0].m_byResult.load(), RESULT_NO_MATE);
    DestroyThreadSlots(queue);
  }
  EXPECT_EQ(root.problem.m_nThreadErrors.load(), std::size(cases));
  EXPECT_TRUE(ReportThreadErrors(&root.problem));
  EXPECT_FALSE(ReportThreadErrors(&root.problem));
}

// ---- scheduler ----

// Runs every White move of the root through a scheduler; true when one mates.
bool SchedulerFindsMate(TRoot& root, bool compareInline) {
  TChessboard* position = root.board.get();
  TMoveList moves;
  BuildWhiteMoves(position, moves);
  auto scheduler = std::make_unique<CScheduler>(position, nullptr);
  bool mate = false;
  for (int i = 0; i < moves.Size() && i < kSchedulerSlots; ++i) {
    TChessboard* child = CopyToNextPly(position);
    TChessMove move = moves[i];
    if (MakeWhiteMove(child, move) != MOVE_MADE) continue;
    if (scheduler->StartWorker(child, static_cast<uint8_t>(i), static_cast<uint8_t>(moves.Size())) == nullptr)
      ADD_FAILURE() << "no worker";
    int8_t r;
    while ((r = scheduler->Run(static_cast<uint8_t>(i))) == -2) {
    }
    if (compareInline) {
      EXPECT_EQ(r == 1, SearchBlackDefences(child) == RESULT_MATE) << i;
    }
    mate = mate || r == 1;
  }
  return mate;
}

TEST(SchedulerThreads, AgreesWithInlineSearchAndOracle) {
  const char* const fens[] = {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", "7k/8/6K1/8/8/8/8/1Q6 w - -",
                              "2k5/8/2K5/8/8/8/8/3R4 w - -", "k7/8/1K6/8/8/8/8/1Q6 w - -",
                              "kbK5/pp6/1P6/8/8/8/8/R7 w - -"};
  for (const char* fen : fens)
    for (int n = 1; n <= 3; ++n) {
      TRoot root(fen, static_cast<uint16_t>(2 * n - 1));
      EXPECT_EQ(SchedulerFindsMate(root, n <= 2), oracle::WhiteMatesIn(oracle::FromFen(fen), n)) << fen << " n=" << n;
    }
}

TEST(SchedulerThreads, StopMidRunEndsEveryWorker) {
  TRoot root("r5k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -", 9);
  TChessboard* position = root.board.get();
  TMoveList moves;
  BuildWhiteMoves(position, moves);
  const uint64_t start = platform::TickCountMs();
  {
    CScheduler scheduler(position, nullptr);
    for (int i = 0; i < moves.Size() && i < 4; ++i) {
      TChessboard* child = CopyToNextPly(position);
      TChessMove move = moves[i];
      if (MakeWhiteMove(child, move) != MOVE_MADE) continue;
      scheduler.StartWorker(child, static_cast<uint8_t>(i), static_cast<uint8_t>(moves.Size()));
      scheduler.Run(static_cast<uint8_t>(i));
    }
    root.problem.m_nSolveState.store(3);  // a stop of every thread
    EXPECT_TRUE(scheduler.IsStopRequested());
  }  // teardown joins every worker
  EXPECT_LT(platform::TickCountMs() - start, 60000u);
  EXPECT_EQ(SchedulerWorkersRunning(), 0u);
}

}  // namespace
