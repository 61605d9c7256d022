// Probes and the analysis node under a break or stop: an interrupted search
// is never taken for a proof, and a break aimed at a node lets it search the
// interrupted candidate again.
#include <gtest/gtest.h>

#include "engine/position/search_context.h"
#include "engine/search/best_defence.h"
#include "engine/search/queen_probes.h"
#include "engine/search/quicker_mate.h"
#include "engine/search/solve_state.h"
#include "tests/search/probe_test_support.h"

using namespace probe_test_support;

namespace {

// Sets a break for every thread that unwinds the nodes below `pausePlies`
// and then resumes the run state.
void SetBreak(TProblem* problem, uint16_t pausePlies) {
  problem->m_cResumeState.store(SOLVE_RUN);
  problem->m_nResumeThread.store(-1);
  problem->m_shPausePlies.store(pausePlies);
  problem->SetSolveState(SOLVE_BREAK, -1);
}

// Restores the run state and drops the progress hook on scope exit.
struct TSolveStateReset {
  TProblem* problem;
  ~TSolveStateReset() {
    SetProgressCallback(nullptr);
    problem->SetSolveState(SOLVE_RUN, -1);
  }
};

TEST(ShortProbeReviewTest, ProbeUnderBreakFindsNoMateWhereThereIsNone) {
  // Kings alone: no mate at any depth. With a break at 4 plies the node at
  // depth 3 gives up with the answer of the node right below the break.
  TProblemBoard pb("4k3/8/8/8/8/8/8/4K3 w - - 0 1", 5);
  TSolveStateReset reset{pb.problem.get()};
  SetBreak(pb.problem.get(), 4);
  EXPECT_FALSE(LookForQuickerMateUpTo3(pb.Position()));
  EXPECT_FALSE(LookForQuickerMateUpTo5(pb.Position()));
  EXPECT_EQ(pb.Context().m_nQuickerMateLevel, 0);
}

TEST(ShortProbeReviewTest, StoppedLateQueenProbeFreesItsDepthMarker) {
  // Queen a1 on the long diagonal, Black rook g7 next to the king on h8.
  TProblemBoard pb("7k/6r1/8/8/8/8/8/Q3K3 w - - 0 1", 21);
  TSolveStateReset reset{pb.problem.get()};
  ASSERT_TRUE(IsLateQueenProbePattern(pb.Position()));
  ASSERT_EQ(pb.Context().m_shProbeDepthMarker, -1);
  const uint32_t heur = pb.Position()->Heur;
  pb.problem->SetSolveState(SOLVE_STOP, -1);
  EXPECT_FALSE(EnterLateSearchQueenProbe(pb.Position()));
  // A marker left set would keep every later late probe of the context from starting.
  EXPECT_EQ(pb.Context().m_shProbeDepthMarker, -1);
  EXPECT_EQ(pb.Position()->Heur, heur);
}

// The progress hook of the 9-ply nodes sets a break aimed at the 11-ply root once.
TProblem* g_pBreakProblem = nullptr;
int g_nProgressCalls = 0;

void BreakOnFirstNinePlyNode(TChessboard* position, const char*) {
  if (position->m_shPliesLeft != 9 || g_pBreakProblem == nullptr) return;
  if (g_nProgressCalls++ == 0) SetBreak(g_pBreakProblem, 11);
}

TEST(ShortProbeReviewTest, AnalysisNodeSearchesTheCandidateCutShortByABreakAgain) {
  // White's first candidate Ra6-a7 mates in two (Ra8 next); the second, Ra8,
  // mates at once. The break comes inside the first candidate's search; with
  // postpone mode 0 the node must still search that candidate again.
  TProblemBoard pb("7k/2K1N2p/R6P/8/8/8/8/n7 w - - 0 1", 11);
  TSolveStateReset reset{pb.problem.get()};
  pb.problem->m_cPostponeMode.store(0);
  g_pBreakProblem = pb.problem.get();
  g_nProgressCalls = 0;
  SetProgressCallback(&BreakOnFirstNinePlyNode);
  // Inside an iterative deepening the replies' quicker-mate probes stay off, so
  // the search reaches the nine-ply node where the break is raised.
  pb.Context().m_nIterativeDeepeningLevel = 1;
  const TSearchResult result = FindMateMode2(pb.Position(), 0);
  g_pBreakProblem = nullptr;
  EXPECT_EQ(result, RESULT_MATE);
  EXPECT_GE(g_nProgressCalls, 2);  // the interrupted line was searched again
  EXPECT_EQ(pb.Context().m_aMoveIndexA[11], 0);
  EXPECT_EQ(pb.problem->m_nSolveState.load(), SOLVE_RUN);
}

}  // namespace
