// The choice between the edge search and the plain worker search for the
// child of a White-to-move node, measured at the node.
#include "engine/search/scheduler_worker_search.h"

#include <gtest/gtest.h>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/make_move.h"
#include "engine/position/search_context.h"
#include "engine/search/black_defences.h"
#include "tests/position/test_boards.h"

namespace {

TChessboard* Play(TChessboard* position, Square from, Square to) {
  TChessboard* next = CopyToNextPly(position);
  TChessMove move{from, to, 0, 0};
  const uint8_t made = next->IsWhiteToMove() ? MakeWhiteMove(next, move) : MakeBlackMove(next, move, 0);
  EXPECT_EQ(made, MOVE_MADE);
  return next;
}

// 1.Bf2-e3 Kb7-a8 2.Kd6-c7: the Black king stepped from an inner square to
// the edge and has no flight, bishops on squares of different colours.
struct TEdgeLine {
  ContextBoard root = ContextBoardFromFen("8/1k6/3K4/8/8/8/5B2/7b w - -", 21);
  TChessboard* child = nullptr;

  TEdgeLine() {
    root->Heur = 0;
    root->m_pSearchContext->m_State.p.m_bEdgeProbePatterns = 1;
    TChessboard* first = Play(root.get(), MakeSquare(5, 1), MakeSquare(4, 2));
    TChessboard* reply = Play(first, MakeSquare(1, 6), MakeSquare(0, 7));
    child = Play(reply, MakeSquare(3, 5), MakeSquare(2, 6));
  }
  // The node above the child has `nodePlies` plies, `played` plies below the root.
  void Place(uint16_t nodePlies, uint16_t played) {
    child->m_shPliesLeft = static_cast<uint16_t>(nodePlies - 1);
    child->m_shLinePlies = static_cast<uint16_t>(nodePlies + played);
  }
};

TEST(IsEdgeSearchDueForChild, BoundsAreMeasuredAtTheNode) {
  TEdgeLine line;
  ASSERT_TRUE(IsLastMovesPatternForPreSearch(line.child));
  ASSERT_EQ(line.child->BlackKingEdgeDistance(), 0);
  struct TCase {
    uint16_t nodePlies, played;
    bool due;
  } cases[] = {
      {17, 9, true},    // both bounds met exactly
      {16, 9, false},   // one ply short
      {17, 10, false},  // one ply too far below the root
      {25, 0, true},
  };
  for (const TCase& c : cases) {
    line.Place(c.nodePlies, c.played);
    EXPECT_EQ(IsEdgeSearchDueForChild(line.child), c.due) << "p=" << c.nodePlies << " L-p=" << c.played;
  }
}

// A scheduler worker measures the bounds at its own position, the child.
TEST(IsEdgeSearchDueForChild, WorkerMeasuresAtItsOwnPosition) {
  TEdgeLine line;
  struct TCase {
    uint16_t nodePlies, played;
    bool due;
  } cases[] = {
      {17, 9, false},  // the child has only 16 plies left
      {18, 8, true},   // child: 17 plies left, 9 played
      {18, 9, false},  // child: 10 plies played
  };
  for (const TCase& c : cases) {
    line.Place(c.nodePlies, c.played);
    EXPECT_EQ(IsEdgeSearchDueForChild(line.child, TEdgeBoundsAt::Child), c.due)
        << "p=" << c.nodePlies << " L-p=" << c.played;
  }
}

TEST(IsEdgeSearchDueForChild, NotWhileTheEdgeHeuristicHoldsTheKing) {
  TEdgeLine line;
  line.Place(17, 9);
  auto& ctx = line.child->m_pSearchContext->m_State.p;
  line.child->Heur |= SH_KEEPKINGONTHEEDGE;
  ctx.m_bDontLetKingMove = 1;
  EXPECT_FALSE(IsEdgeSearchDueForChild(line.child));
  ctx.m_bDontLetKingMove = 0;
  EXPECT_TRUE(IsEdgeSearchDueForChild(line.child));
  ctx.m_bEdgeProbePatterns = 0;  // no pattern, no edge search
  EXPECT_FALSE(IsEdgeSearchDueForChild(line.child));
}

}  // namespace
