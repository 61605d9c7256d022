// The leaf dispatch of the level workers: the slot's six values pick one
// instance; values without an instance throw the worker's texts.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/forcedmate/find_forced_mate.h"
#include "engine/search/thread_slots.h"
#include "platform/solver_error.h"
#include "problems/problem.h"
#include "tests/position/test_boards.h"

namespace {

struct TSlotFixture {
  TProblem problem{1u};
  ContextBoard board;
  TThreadSlot slot;

  TSlotFixture(const char* fen, uint16_t plies) : board(ContextBoardFromFen(fen, plies)) {
    board->m_pProblem = &problem;
    board->m_cPass = 2;
    board->Heur = 0;
    board->HeurParams = 0;
    problem.m_shRepetitionStartPlies = plies;
    slot.m_pNode = board.get();
  }
  void Set(uint8_t stage, uint8_t group, uint8_t log, uint8_t registers, uint8_t cap, int16_t depth) {
    slot.m_byStage = stage, slot.VerifyHeuristics = group, slot.bLogMoves = log;
    slot.bUseRegisters = registers, slot.bQueenMoveDepthCap = cap, slot.m_shLookForQuickerMateDepth = depth;
  }
};

std::string ThrownText(TThreadSlot& slot) {
  try {
    DispatchWorkerSlot(slot);
  } catch (const SolverError& e) {
    return e.Message();
  }
  return "nothing thrown";
}

TEST(FFMDispatch, ValuesWithoutAnInstanceThrowTheWorkerTexts) {
  const std::string prefix = "Error: no implementation in FindMateMultithreadingLevelThreadProcFFM for ";
  const struct { uint8_t stage, group; int16_t depth; const char* what; } cases[] = {
      {10, 255, 9, "bAllowExceptions"},
      {255, 1, 9, "bAllowExceptions"},
      {0, 2, 9, "VerifyHeuristics"},
      {9, 254, 11, "VerifyHeuristics"},
      {0, 255, 0, "m_shLookForQuickerMateDepth"},
      {3, 0, 3, "m_shLookForQuickerMateDepth"},
      {2, 1, -11, "m_shLookForQuickerMateDepth"},    // 0xfff5
      {2, 0, -32767, "m_shLookForQuickerMateDepth"},
      {0, 255, 10, "m_shLookForQuickerMateDepth"},
  };
  for (const auto& c : cases) {
    TSlotFixture f("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1);
    f.Set(c.stage, c.group, 0, 1, 0, c.depth);
    EXPECT_EQ(ThrownText(f.slot), prefix + c.what) << int(c.stage) << " " << int(c.group) << " " << c.depth;
  }
}

TEST(FFMDispatch, EveryAcceptedSlotRunsItsInstanceOnTheSlotNode) {
  // Back-rank mate in one: every instance finds it on the slot's node.
  for (uint8_t stage = 0; stage <= 9; ++stage)
    for (uint8_t group : {255, 0, 1})
      for (uint8_t log : {0, 1})
        for (int16_t depth : {int16_t{9}, int16_t{11}, int16_t{0x7fff}}) {
          TSlotFixture f("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1);
          f.Set(stage, group, log, 1, 0, depth);
          EXPECT_EQ(DispatchWorkerSlot(f.slot), RESULT_MATE)
              << int(stage) << " " << int(group) << " " << int(log) << " " << depth;
        }
}

TEST(FFMDispatch, AnyNonZeroFlagSelectsTheInstanceWithTheFlagOn) {
  // Stage 2, group 1, log off, registers 7, flag 0, depth 11 runs
  // FindForcedMate<2,1,0,1,0,11> on the node with the workers' bound.
  const char* fen = "k7/8/2K5/8/8/8/8/1R6 w - - 0 1";
  TSlotFixture a(fen, 3), b(fen, 3);
  a.Set(2, 1, 0, 7, 0, 11);
  EXPECT_EQ((DispatchFFMInstance<2, 1, 0>(a.slot)), (FindForcedMate<2, 1, 0, 1, 0, 11>(b.board.get(), kWorkerBound)));
  TSlotFixture c(fen, 3), d(fen, 3);
  c.Set(2, 1, 0, 0, 200, 0x7fff);
  EXPECT_EQ(DispatchWorkerSlot(c.slot), (FindForcedMate<2, 1, 0, 0, 1, 0x7fff>(d.board.get(), kWorkerBound)));
}

}  // namespace
