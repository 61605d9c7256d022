// The relaxation between passes: the walk from a full set to the empty set,
// the entry rules and the time-dependent stage step with an injected clock.
#include "engine/heuristics/relaxation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/heuristics/heuristic_flags.h"
#include "tests/heuristics/relaxation_support.h"

using namespace relaxation_test;

namespace {

struct TStep {
  uint32_t heur;
  uint8_t result;
};

// Two knights far from a black king in the middle of the board: no test of
// the walk finds a reason to put a milder heuristic in place of a dropped one.
constexpr const char* kOpenKing = "8/8/8/4k3/8/8/8/NN5K w - - 0 1";

constexpr uint32_t kFullSet = SH_FINDFORCEDMATE | SH_SWEEPINGWHITEROOK | SH_ZUGZWANG | SH_SEASNAKE |
                              SH_ONECOLORPLAYPOSSIBLE | SH_KEEPKINGNEARCORNER | SH_DONTLEAVEMAINDIAGONAL |
                              SH_DONTLETBLACKQUEENCHECKTWICE | SH_DONTLETPROMOTEDQUEENMOVE | SH_SINGLEQUEENMATE |
                              SH_DONTLOSEANYFIGURES | SH_ASSERTBLACKKINGSURROUNDED | SH_SKIPWORSTWHITEMOVES |
                              SH_SAVEQUEENROOK | SH_AREKINGSNEAR | SH_3MOVESTOMATE | SH_KEEPKINGONTHEEDGE;

TEST(RelaxationWalk, FullSetWalksDownToEmptyInTheFixedOrder) {
  TNoTimeStep noTimeStep;
  TRelaxBoard board(kOpenKing);
  THeuristicParams& x = board.Params();
  x.FFMStage = 2;
  x.m_nFFMStageBase = 2;
  x.m_nFFMStageLimit = 1;
  x.m_nFFMOffset = -1;
  x.m_bEdgeStrict = 0;
  x.m_bAssertSurroundedStrict = 1;
  board.position->m_cLineState = 2;  // one-colour play
  board.SetHeur(kFullSet);

  uint32_t h = kFullSet;
  const auto without = [&h](uint32_t bits) { return h &= ~bits; };
  // Written from the order of the steps: the stage window first (one stage
  // step, then the forced-mate bit), then the bits one by one.
  const std::vector<TStep> golden = {
      {h, 1},                                          // stage 2 -> 3 within the window
      {without(SH_FINDFORCEDMATE), 1},                 // the window is used up
      {without(SH_SWEEPINGWHITEROOK), 1},
      {without(SH_ZUGZWANG), 1},
      {without(SH_SEASNAKE), 1},
      {without(SH_ONECOLORPLAYPOSSIBLE), 1},
      {without(SH_KEEPKINGNEARCORNER), 1},
      {without(SH_DONTLEAVEMAINDIAGONAL), 1},
      {without(SH_SINGLEQUEENMATE), 1},
      {without(SH_DONTLOSEANYFIGURES), 1},
      {h, 1},                                          // SH_ASSERTBLACKKINGSURROUNDED loses its strictness
      {without(SH_ASSERTBLACKKINGSURROUNDED), 1},
      {without(SH_KEEPKINGONTHEEDGE), 1},              // no milder edge heuristic for a central king
      {without(SH_DONTLETBLACKQUEENCHECKTWICE), 1},
      {without(SH_SKIPWORSTWHITEMOVES), 1},
      {without(SH_SAVEQUEENROOK), 1},
      {without(SH_AREKINGSNEAR), 1},
      {0, 0},                                          // SH_DONTLETPROMOTEDQUEENMOVE and SH_3MOVESTOMATE go at once
  };
  for (size_t i = 0; i < golden.size(); ++i) {
    SCOPED_TRACE("call " + std::to_string(i + 1));
    const uint8_t result = TryRelaxSpecialHeuristics(board.position);
    EXPECT_EQ(board.position->Heur, golden[i].heur);
    EXPECT_EQ(result, golden[i].result);
    EXPECT_EQ(board.position->HeurParams, ComputeHeurParams(board.position));
  }
  EXPECT_EQ(x.FFMStage, 3);
  EXPECT_EQ(x.m_bAssertSurroundedStrict, 0);
  EXPECT_EQ(board.position->m_cLineState & 3, 0);   // one-colour play ended with its bit
  EXPECT_TRUE(board.problem.m_bSafeMode.load());    // dropping the sea snake turned the safe mode on
  EXPECT_EQ(x.m_nRelaxCount, golden.size());
  EXPECT_EQ(TryRelaxSpecialHeuristics(board.position), 0);
}

TEST(RelaxationWalk, SingleLeftoverBitsGoInOneCall) {
  TNoTimeStep noTimeStep;
  for (uint32_t bit : {SH_3MOVESTOMATE, SH_AREKINGSNEAR}) {
    TRelaxBoard board(kOpenKing);
    board.SetHeur(bit);
    EXPECT_EQ(TryRelaxSpecialHeuristics(board.position), 0);
    EXPECT_EQ(board.position->Heur, 0u);
  }
}

TEST(RelaxationWalk, KeyFigureDropReturnsOneEvenWhenTheSetBecomesEmpty) {
  TNoTimeStep noTimeStep;
  TRelaxBoard board(kOpenKing);
  board.SetHeur(SH_KEYWHITEFIGURE);
  EXPECT_EQ(TryRelaxSpecialHeuristics(board.position), 1);
  EXPECT_EQ(board.position->Heur, 0u);
}

TEST(RelaxationEntry, WithoutRelaxingTheFirstCallEmptiesTheSet) {
  TNoTimeStep noTimeStep;
  TRelaxBoard board(kOpenKing);
  board.State().m_bLetRelaxHeuristics = 0;
  board.SetHeur(kFullSet);
  EXPECT_EQ(TryRelaxSpecialHeuristics(board.position), 0);
  EXPECT_EQ(board.position->Heur, 0u);
  EXPECT_EQ(board.position->HeurParams, 0u);
}

TEST(RelaxationEntry, BlackToMoveWithoutParentKeepsItsSet) {
  TNoTimeStep noTimeStep;
  TRelaxBoard board("8/8/8/4k3/8/8/8/NN5K b - - 0 1", 14);
  board.SetHeur(SH_AREKINGSNEAR | SH_SWEEPINGWHITEROOK);
  EXPECT_EQ(TryRelaxSpecialHeuristics(board.position), 0);
  EXPECT_EQ(board.position->Heur, SH_AREKINGSNEAR | SH_SWEEPINGWHITEROOK);
}

TEST(RelaxationEntry, BlackToMoveTakesTheParentsRelaxedSet) {
  TNoTimeStep noTimeStep;
  TRelaxBoard board(kOpenKing);
  board.SetHeur(SH_AREKINGSNEAR | SH_SWEEPINGWHITEROOK);
  TChessboard* child = CopyToNextPly(board.position);
  child->m_shPliesLeft = static_cast<uint16_t>(board.position->m_shPliesLeft - 1);
  child->m_aBoard[0] = 0;  // the child's own board differs from its parent's
  const TChessboard before = *child;
  EXPECT_EQ(TryRelaxSpecialHeuristics(child), 1);
  EXPECT_EQ(board.position->Heur, SH_AREKINGSNEAR);
  EXPECT_EQ(child->Heur, SH_AREKINGSNEAR);
  EXPECT_EQ(0, std::memcmp(child->m_aBoard, before.m_aBoard, 64));
  EXPECT_EQ(child->m_shPliesLeft, before.m_shPliesLeft);
}

TEST(RelaxationEntry, KeyFigureAndDLFUAlternateOverTwoCalls) {
  TNoTimeStep noTimeStep;
  TRelaxBoard board(kOpenKing);
  board.Params().m_bKeyFigureDLFUSwap = 1;
  board.SetHeur(SH_DONTLETFIGUREUNBLOCK | SH_SWEEPINGWHITEROOK);
  EXPECT_EQ(TryRelaxSpecialHeuristics(board.position), 1);
  EXPECT_EQ(board.position->Heur, SH_KEYWHITEFIGURE | SH_SWEEPINGWHITEROOK);
  EXPECT_EQ(TryRelaxSpecialHeuristics(board.position), 1);
  EXPECT_EQ(board.position->Heur, SH_DONTLETFIGUREUNBLOCK);  // switched back, then the relaxation went on
  EXPECT_EQ(board.Params().m_bKeyFigureDLFUSwap, 0);
}

TEST(RelaxationStage, ClosedWindowEndsTheStageRelaxation) {
  TNoTimeStep noTimeStep;
  TRelaxBoard board(kOpenKing);
  THeuristicParams& x = board.Params();
  x.FFMStage = 3;
  x.m_nFFMStageBase = 3;
  x.m_nFFMStageLimit = 0;
  board.SetHeur(SH_FINDFORCEDMATE | SH_AREKINGSNEAR);
  EXPECT_EQ(TryRelaxSpecialHeuristics(board.position), 1);
  EXPECT_EQ(x.FFMStage, 3);
  EXPECT_EQ(board.position->Heur, SH_AREKINGSNEAR);
}

TEST(RelaxationStage, PreliminaryPassGivesBackTheSavedSet) {
  TNoTimeStep noTimeStep;
  TRelaxBoard board(kOpenKing);
  board.Params().m_bFFMPreliminary = 1;
  board.Params().m_uSavedHeur = SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE;
  board.SetHeur(SH_FINDFORCEDMATE | SH_KEEPKINGWITHINEXTEDGE);
  EXPECT_EQ(TryRelaxSpecialHeuristics(board.position), 1);
  EXPECT_EQ(board.position->Heur, SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE);
  EXPECT_EQ(board.Params().m_bFFMPreliminary, 0);
}

// ---- the time-dependent stage step ----

uint64_t g_now = 0;
uint64_t FakeClock() { return g_now; }
std::vector<std::string> g_guiLines;
void CollectGuiLine(const std::string& text) { g_guiLines.push_back(text); }

// Three White pieces without a queen pass the gate of the time step.
constexpr const char* kThreePieces = "7k/8/8/8/8/8/8/RRB4K w - - 0 1";
constexpr uint64_t kStart = 50000;

struct TTimeCase {
  uint64_t t;
  uint8_t result;
  int logLines;
};

uint8_t RelaxAfter(TRelaxBoard& board, uint64_t t, uint8_t stage) {
  THeuristicParams& x = board.Params();
  x.FFMStage = stage;
  x.m_nFFMStageBase = stage;
  x.m_nFFMStageLimit = 0;
  board.SetHeur(SH_FINDFORCEDMATE | SH_AREKINGSNEAR);
  board.problem.m_tBatchStart = kStart;
  board.problem.m_tPositionSolveStart = kStart;
  g_now = kStart + t;
  return TryRelaxSpecialHeuristics(board.position);
}

TEST(RelaxationTimeStep, LimitAndLoggingWindowWithAnInjectedClock) {
  TNoTimeStep restore;
  RelaxationSettings().TimeDependentRelaxation.store(1);
  SetRelaxationClock(FakeClock);
  SetRelaxationGuiLog(CollectGuiLine);
  const TTimeCase cases[] = {{799, 255, 0}, {800, 255, 1}, {999, 255, 1}, {1000, 1, 1}, {1200, 1, 1}, {1201, 1, 0}};
  for (const TTimeCase& c : cases) {
    SCOPED_TRACE("t=" + std::to_string(c.t));
    g_guiLines.clear();
    TRelaxBoard board(kThreePieces);
    const uint8_t result = RelaxAfter(board, c.t, 2);
    EXPECT_EQ(result, c.result);
    ASSERT_EQ(static_cast<int>(g_guiLines.size()), c.logLines);
    if (c.result == 255) {
      EXPECT_EQ(board.Params().FFMStage, 4);  // 2 -> 3, and 3 becomes 4
      EXPECT_NE(board.position->Heur & SH_FINDFORCEDMATE, 0u);
    } else {
      EXPECT_EQ(board.position->Heur, SH_AREKINGSNEAR);
    }
    if (c.logLines == 1) {
      const std::string verdict = c.t < 1000 ? "(additional relaxation accepted)" : "(additional relaxation refused)";
      EXPECT_EQ(g_guiLines[0], "Time dependent relaxation near the limit: calcTime=" + std::to_string(c.t) +
                                   " msec.; limit=1000 msec. " + verdict);
    }
  }
}

TEST(RelaxationTimeStep, StageFiveBecomesSixAndQueenStageTwoNeverSteps) {
  TNoTimeStep restore;
  RelaxationSettings().TimeDependentRelaxation.store(1);
  SetRelaxationClock(FakeClock);
  SetRelaxationGuiLog(CollectGuiLine);
  TRelaxBoard rooks(kThreePieces);
  EXPECT_EQ(RelaxAfter(rooks, 10, 4), 255);
  EXPECT_EQ(rooks.Params().FFMStage, 6);
  TRelaxBoard queen("7k/8/8/8/8/8/8/QRB4K w - - 0 1");
  EXPECT_EQ(RelaxAfter(queen, 10, 2), 1);
  EXPECT_EQ(queen.position->Heur, SH_AREKINGSNEAR);
}

TEST(RelaxationTimeStep, SettingOffAndRecordedTicksAreHonoured) {
  TNoTimeStep restore;
  SetRelaxationClock(FakeClock);
  SetRelaxationGuiLog(CollectGuiLine);
  TRelaxBoard off(kThreePieces);
  EXPECT_EQ(RelaxAfter(off, 10, 2), 1);  // the setting is off
  RelaxationSettings().TimeDependentRelaxation.store(1);
  TRelaxBoard board(kThreePieces);
  EXPECT_EQ(RelaxAfter(board, 10, 2), 255);
  EXPECT_EQ(board.problem.m_tRelaxStepTicks[1], kStart + 10);
  // A later position solve of the same batch reaches the stage window again: the first
  // tick stays, measured from its own (later) start the difference wraps.
  board.Params().m_nRelaxCount = 0;
  board.SetHeur(SH_FINDFORCEDMATE | SH_AREKINGSNEAR);
  board.Params().FFMStage = 2;
  board.problem.m_tPositionSolveStart = kStart + 20;
  g_now = kStart + 25;
  EXPECT_EQ(TryRelaxSpecialHeuristics(board.position), 1);
  EXPECT_EQ(board.problem.m_tRelaxStepTicks[1], kStart + 10);
}

}  // namespace
