#include <gtest/gtest.h>

#include "engine/forcedmate/root_entry.h"
#include "tests/forcedmate/root_support.h"

namespace {

using root_test::TRootFixture;

// The group the selectors pick from the context bytes.
TEST(RootDispatch, SelectsTheVerificationGroup) {
  struct TCase {
    uint8_t verify, initialEdgePass, cycleTwice, group;
  } const cases[] = {
      {1, 0, 0, 1},   {0, 0, 1, 1},   // "run the whole FFM cycle twice" forces group A
      {255, 1, 0, 1},                 // "Partially + initial pass with edge heur."
      {255, 0, 0, 255}, {2, 0, 0, 255}, {0, 0, 0, 0},
  };
  for (const TCase& c : cases) {
    TRootFixture f("4k3/8/4K3/8/8/8/8/R7 w - -", 3, 4);
    f.Ctx().m_byVerifyHeuristics = c.verify;
    f.Ctx().m_bInitialEdgeHeuristicsPass = c.initialEdgePass;
    f.Ctx().m_bRunFFMCycleTwice = c.cycleTwice;
    EXPECT_EQ(SelectVerificationGroup(f.root.get()), c.group) << int(c.verify);
    f.Ctx().m_FirstMove = TChessMove{0, 56, 0, 0};
    for (const bool log : {false, true}) {
      ResetRootEntryTrace();
      EXPECT_EQ(log ? SelectAndDispatchFindMateRootWithMovesLog(f.root.get()) : SelectAndDispatchFindMateRoot(f.root.get()),
                RESULT_MATE);
      const TRootEntryTrace ran = LastRootEntryOfThread();
      EXPECT_EQ(ran.verifyHeuristics, c.group);
      EXPECT_EQ(ran.logMoves, log ? 1 : 0);
      EXPECT_EQ(ran.stage, 4);
    }
  }
}

// The entry by stage and the sign of the problem's quicker-mate depth.
TEST(RootDispatch, PicksTheEntryByStageAndDepth) {
  struct TCase {
    uint8_t stage;
    int16_t lfqm;
    int16_t depth;
  } const cases[] = {
      {0, -1, 9}, {6, -1, 9}, {7, -1, 11}, {9, -1, 11}, {7, 0, 0x7fff}, {3, 5, 0x7fff}, {9, 0, 0x7fff},
  };
  for (const TCase& c : cases) {
    TRootFixture f("4k3/8/4K3/8/8/8/8/R7 w - -", 3, c.stage);
    f.problem.m_shLFQMDepth = c.lfqm;
    ResetRootEntryTrace();
    EXPECT_EQ(f.Solve(TChessMove{0, 56, 0, 0}), RESULT_MATE);
    const TRootEntryTrace ran = LastRootEntryOfThread();
    EXPECT_EQ(ran.stage, c.stage);
    EXPECT_EQ(ran.depth, c.depth) << int(c.stage) << " " << c.lfqm;
    EXPECT_EQ(ran.verifyHeuristics, 1);
  }
}

TEST(RootDispatch, StageAboveNineRunsNoEntry) {
  TRootFixture f("4k3/8/4K3/8/8/8/8/R7 w - -", 3, 10);
  f.Ctx().m_FirstMove = TChessMove{0, 56, 0, 0};
  ResetRootEntryTrace();
  EXPECT_EQ((DispatchFindMateRoot<1, 0>(f.root.get())), RESULT_NO_MATE);
  EXPECT_EQ((DispatchFindMateRoot<0, 1>(f.root.get())), RESULT_NO_MATE);
  EXPECT_EQ((DispatchFindMateRoot<255, 0>(f.root.get())), RESULT_NO_MATE);
  EXPECT_EQ(SelectAndDispatchFindMateRoot(f.root.get()), RESULT_NO_MATE);
  EXPECT_EQ(LastRootEntryOfThread().stage, 0xFF);
}

// Groups B and C take a list handed to the context instead of building one.
TEST(RootDispatch, GroupCTakesTheHandedFirstMoves) {
  TRootFixture f("4k3/8/4K3/8/8/8/8/R7 w - -", 3, 2);
  f.Ctx().m_byVerifyHeuristics = 255;
  TChessMove handed[] = {{0, 8, 0, 0}};  // Ra1-a2 only: the mate Ra8 is not in the list
  f.Ctx().m_byUseHandedMoves = 2;
  f.Ctx().m_nHandedMoves = 1;
  f.Ctx().m_pHandedMoves = handed;
  f.Ctx().m_FirstMove = TChessMove{0, 56, 0, 0};
  EXPECT_EQ(SelectAndDispatchFindMateRoot(f.root.get()), RESULT_NO_MATE);
  EXPECT_EQ(f.Ctx().m_byUseHandedMoves, 0);
  EXPECT_EQ(SelectAndDispatchFindMateRoot(f.root.get()), RESULT_MATE);  // no list handed now
}

}  // namespace
