// The answers of the predicate stand-ins that the cut tests and the probes
// read: "no square" is NO_SQUARE (never a1), the pin stand-in keeps the rook
// tests of both cut evaluators from cutting, and the tried heuristic keys
// belong to one problem.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/make_move.h"
#include "engine/position/search_context.h"
#include "engine/predicates/probe_predicates_standin.h"
#include "engine/predicates/root_search_predicates_standin.h"
#include "engine/predicates/search_node_predicates_standin.h"
#include "engine/search/cut_tests.h"
#include "engine/search/first_move_cuts.h"
#include "problems/problem.h"
#include "tests/position/test_boards.h"

namespace {

Square Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

uint64_t Passes(const TProblem& problem) { return static_cast<uint64_t>(problem.m_nExpectedPasses); }

// The position after White's move, on the ply stack of a root that owns a
// context and belongs to a problem in its first (heuristic) pass.
struct TMadeMove {
  TProblem problem{1u};
  ContextBoard root;
  TChessboard* child = nullptr;
  TMadeMove(const char* fen, const char* from, const char* to, uint32_t heur)
      : root(ContextBoardFromFen(fen, 5)) {
    root->m_pProblem = &problem;
    root->m_cPass = 1;
    root->Heur = heur;
    child = CopyToNextPly(root.get());
    TChessMove move{Sq(from), Sq(to), 0, 0};
    EXPECT_EQ(MakeWhiteMove(child, move), MOVE_MADE) << fen << " " << from << to;
    child->Heur = heur;
  }
};

// Black keeps a piece (the tests leave a bare Black king alone). Each rook
// move here would be cut by the sweeping-rook test were the rank free of a
// pinned Black man: a quiet move above a Black pawn, a move onto a
// square Black can take, a pawn capture after which Black's pass leaves no
// mate in one. The pin stand-in always reports a pin, so neither evaluator
// cuts. The last row captures a bishop where Black cannot take back: no cut,
// and the heuristic is switched off on the child (the capture part still runs).
TEST(StandInPinAnswer, SweepingRookTestsOfBothEvaluatorsNeverCut) {
  struct TCase {
    const char* fen;
    const char* from;
    const char* to;
    bool heuristicCleared;
  } cases[] = {
      {"k7/8/8/4n3/8/8/p7/K6R w - - 0 1", "h1", "h3", false},  // quiet, Black pawn on a2 below
      {"k7/8/8/6n1/8/8/8/K6R w - - 0 1", "h1", "h3", false},   // Ng5 takes on h3
      {"k7/8/8/n7/8/8/p6p/K6R w - - 0 1", "h1", "h2", false},  // Rxh2, a2 pawn low, pass: no mate in one
      {"k7/8/8/n7/8/8/7b/K6R w - - 0 1", "h1", "h2", true},    // Rxh2 of a bishop, not retaken
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.fen);
    {
      TMadeMove made(c.fen, c.from, c.to, SH_SWEEPINGWHITEROOK);
      ASSERT_FALSE(made.child->IsBlackInCheck());
      EXPECT_NE(FindPinnedBlackPieceOnRank(made.child), NO_SQUARE);
      EXPECT_FALSE(IsCutAfterWhiteMove(made.child).m_bCut);
      EXPECT_EQ((made.child->Heur & SH_SWEEPINGWHITEROOK) == 0, c.heuristicCleared);
    }
    {
      TMadeMove made(c.fen, c.from, c.to, SH_SWEEPINGWHITEROOK);
      made.child->m_pSearchContext->m_State.p.m_iDoubtfulReason = 0;
      EXPECT_FALSE(CheckFirstMoveHeuristicCuts(made.child));
      EXPECT_EQ(made.child->m_pSearchContext->m_State.p.m_iDoubtfulReason, 0);
      EXPECT_EQ((made.child->Heur & SH_SWEEPINGWHITEROOK) == 0, c.heuristicCleared);
    }
  }
}

// Kings in direct opposition with a1 among the squares a queen reaches: the
// stand-in's "no square between the kings" is NO_SQUARE, so a queen move to a1
// is never taken for the check between them.
TEST(StandInSquareBetweenKings, NoneIsNoSquareNotA1) {
  ContextBoard board = ContextBoardFromFen("8/8/8/8/8/k1K5/8/4Q3 w - - 0 1", 21);
  EXPECT_EQ(GetSquareBetweenKings(board.get()), NO_SQUARE);
}

// ---- the tried heuristic keys of a problem ----

TEST(InsertKeyPairOnce, EachProblemCountsItsOwnKeysOnce) {
  TProblem first(1u), second(1u);
  InsertKeyPairOnce(&first, SH_SWEEPINGWHITEROOK, 7);
  InsertKeyPairOnce(&first, SH_SWEEPINGWHITEROOK, 7);  // the same pair again
  EXPECT_EQ(Passes(first), 2u);
  InsertKeyPairOnce(&first, SH_SWEEPINGWHITEROOK, 8);  // other parameters: another pair
  InsertKeyPairOnce(&first, SH_KEEPKINGONTHEEDGE, 7);  // other bits: another pair
  EXPECT_EQ(Passes(first), 4u);
  // The second problem has tried none of them.
  InsertKeyPairOnce(&second, SH_SWEEPINGWHITEROOK, 7);
  EXPECT_EQ(Passes(second), 2u);
  EXPECT_EQ(Passes(first), 4u);
}

TEST(InsertKeyPairOnce, ProblemBuiltAgainAtTheSameAddressStartsWithNoKeys) {
  std::optional<TProblem> slot;
  slot.emplace(1u);
  TProblem* const before = &*slot;
  InsertKeyPairOnce(before, SH_SWEEPINGWHITEROOK, 3);
  EXPECT_EQ(Passes(*slot), 2u);
  slot.reset();
  slot.emplace(1u);
  ASSERT_EQ(&*slot, before);  // the new problem stands where the old one stood
  InsertKeyPairOnce(&*slot, SH_SWEEPINGWHITEROOK, 3);
  EXPECT_EQ(Passes(*slot), 2u);
}

}  // namespace
