#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/search/solve_state.h"
#include "problems/problem.h"
#include "tests/position/test_boards.h"

namespace {

struct TStateCase {
  const char* name;
  uint8_t state;  // before
  int32_t level;
  uint8_t newState;  // asked for
  int32_t newLevel;
  bool stored;
};

void Preset(TProblem& problem, uint8_t state, int32_t level) {
  problem.m_nSolveState = state;
  problem.m_nSolveStateThreadId = level;
}

void ExpectState(const TProblem& problem, uint8_t state, int32_t level) {
  EXPECT_EQ(problem.m_nSolveState.load(), state);
  EXPECT_EQ(problem.m_nSolveStateThreadId.load(), level);
}

TEST(SolveState, TrySetRefusesOnlyOverAStop) {
  const TStateCase cases[] = {
      {"stop of all", SOLVE_STOP, -1, SOLVE_RUN, -1, false},
      {"stop of one thread", SOLVE_STOP, 4, SOLVE_PAUSE, 4, false},
      {"break given back", SOLVE_BREAK, 2, SOLVE_PAUSE, -1, true},
      {"run to stop", SOLVE_RUN, -1, SOLVE_STOP, 6, true},
  };
  for (const TStateCase& c : cases) {
    SCOPED_TRACE(c.name);
    TProblem problem(1u);
    Preset(problem, c.state, c.level);
    EXPECT_EQ(TrySetSchedulerState(&problem, c.newState, c.newLevel), c.stored);
    if (c.stored) ExpectState(problem, c.newState, c.newLevel);
    else ExpectState(problem, c.state, c.level);
    EXPECT_EQ(problem.m_bSolveStateSpin.load(), 0);
  }
}

TEST(SolveState, TryRaiseNeverOverridesAStopOfAllOrOfAnotherThread) {
  const TStateCase cases[] = {
      {"over stop of all", SOLVE_STOP, -1, SOLVE_STOP, 5, false},
      {"over own stop", SOLVE_STOP, 5, SOLVE_STOP, 5, true},
      {"over another thread's stop", SOLVE_STOP, 7, SOLVE_STOP, 5, false},
      {"over a break", SOLVE_BREAK, 7, SOLVE_STOP, 5, true},
      {"all over one thread's stop", SOLVE_STOP, 7, SOLVE_STOP, -1, true},
      {"lower state", SOLVE_BREAK, -1, SOLVE_PAUSE, -1, false},
  };
  for (const TStateCase& c : cases) {
    SCOPED_TRACE(c.name);
    TProblem problem(1u);
    Preset(problem, c.state, c.level);
    EXPECT_EQ(TryRaiseSchedulerState(&problem, c.newState, c.newLevel), c.stored);
    if (c.stored) ExpectState(problem, c.newState, c.newLevel);
    else ExpectState(problem, c.state, c.level);
  }
}

TEST(SolveState, ClearBreakTouchesOnlyABreak) {
  for (uint8_t state : {SOLVE_RUN, SOLVE_PAUSE, SOLVE_BREAK, SOLVE_STOP}) {
    TProblem problem(1u);
    Preset(problem, state, 3);
    ClearBreakState(&problem);
    ExpectState(problem, state == SOLVE_BREAK ? SOLVE_RUN : state, 3);
  }
}

TEST(SolveState, StopForAllAndTheProblemMembersShareOneImplementation) {
  TProblem problem(1u);
  Preset(problem, SOLVE_BREAK, 2);
  SetStopStateForAll(&problem);
  ExpectState(problem, SOLVE_STOP, -1);
  EXPECT_FALSE(problem.TrySetSolveState(SOLVE_RUN, -1));
  EXPECT_FALSE(problem.TryRaiseSolveState(SOLVE_STOP, 1));
  problem.SetSolveState(SOLVE_RUN, -1);  // the start of a pass loop
  ExpectState(problem, SOLVE_RUN, -1);
  problem.SetResumeState(SOLVE_PAUSE, 4);
  LockStateSpinFlag(&problem);
  ResumeSolveStateLocked(&problem);
  UnlockStateSpinFlag(&problem);
  ExpectState(problem, SOLVE_PAUSE, 4);
}

TEST(SolveState, ProgressPercentage) {
  TProblem problem(1u);
  problem.m_nFirstMoveCount = 20;
  problem.m_nExpectedPasses = 3;
  problem.m_nProgressCounter = 29;
  UpdateProgressPercentage(&problem);
  EXPECT_EQ(problem.m_nProgressCounter.load(), 30u);
  EXPECT_FLOAT_EQ(problem.m_fProgressPercent.load(), 50.0f);

  problem.m_bDefenceSearch = 1;  // a Black-defence search leaves both alone
  UpdateProgressPercentage(&problem);
  EXPECT_EQ(problem.m_nProgressCounter.load(), 30u);
  EXPECT_FLOAT_EQ(problem.m_fProgressPercent.load(), 50.0f);

  problem.m_bDefenceSearch = 0;
  problem.m_bSolvingFromCurrentPosition = 1;
  problem.m_bPercentFrozen = 1;
  UpdateProgressPercentage(&problem);
  EXPECT_EQ(problem.m_nProgressCounter.load(), 30u);

}

// Without a divisor (no first moves yet) the percentage the console and the
// window show is what a division by zero gave: "inf" once a first move is
// done, "-nan" for none (the counter wrapped to 0).
TEST(SolveState, ProgressPercentageWithoutDivisorShowsInfinityOrNotANumber) {
  const struct {
    uint32_t counterBefore;
    uint8_t firstMoves;
    uint64_t passes;
    const char* shown;
  } cases[] = {
      {0, 4, 1, "25.0"},          // a divisor: the plain percentage
      {29, 0, 3, "inf"},          // no first moves
      {5, 7, 0, "inf"},           // no expected passes
      {UINT32_MAX, 0, 1, "-nan"},  // nothing done and no divisor: 0 / 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    TProblem problem(1u);
    problem.m_nProgressCounter = c.counterBefore;
    problem.m_nFirstMoveCount = c.firstMoves;
    problem.m_nExpectedPasses = c.passes;
    UpdateProgressPercentage(&problem);
    char text[32];
    std::snprintf(text, sizeof(text), "%0.1f", static_cast<double>(problem.m_fProgressPercent.load()));
    EXPECT_STREQ(text, c.shown);
    // The status line shows the same value.
    ContextBoard root = ContextBoardFromFen("7k/8/8/8/8/8/8/K7 w - -", 3);
    root->m_pProblem = &problem;
    root->m_cPass = 1;
    EXPECT_EQ(FormatProgressLine(root.get()), std::string("Pass 1, ") + c.shown + "% 0             \r");
  }
}

TEST(SolveState, DepthFromMoves) {
  TProblem problem(1u);
  SetDepthFromMoves(&problem, 3);
  EXPECT_EQ(problem.m_shPlies, 5);
  EXPECT_EQ(problem.m_shSearchPlies, 5);
}

TEST(SolveState, APauseAppliesToItsThreadOnly) {
  TProblem problem(1u);
  ContextBoard boards[3] = {ContextBoardFromFen("7k/8/8/8/8/8/8/K7 w - -", 3),
                            ContextBoardFromFen("7k/8/8/8/8/8/8/K7 w - -", 3),
                            ContextBoardFromFen("7k/8/8/8/8/8/8/K7 w - -", 3)};
  for (int16_t id = 0; id < 3; ++id) {
    boards[id]->m_pProblem = &problem;
    boards[id]->m_pSearchContext->m_State.p.m_nThreadId = id;
  }
  problem.SetSolveState(SOLVE_PAUSE, 2);
  EXPECT_EQ(SolveStateFor(boards[0].get()), SOLVE_RUN);
  EXPECT_EQ(SolveStateFor(boards[1].get()), SOLVE_RUN);
  EXPECT_EQ(SolveStateFor(boards[2].get()), SOLVE_PAUSE);
  problem.SetSolveState(SOLVE_PAUSE, -1);
  for (auto& board : boards) EXPECT_EQ(SolveStateFor(board.get()), SOLVE_PAUSE);
}

}  // namespace
