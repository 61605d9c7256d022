// The small fixed edits of a heuristic set.
#include "engine/heuristics/heuristic_edits.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristic_set.h"
#include "tests/heuristics/predefined_test_support.h"

using heuristics_test::TStartPosition;

namespace {

const char* kQueenBishopPawns = "7k/8/8/8/8/3B4/PPQ5/4K3 w - - 0 1";

TEST(SwapEdgeHeuristic, QueenAndBishopUnderStrictEdgeSwap) {
  TStartPosition start(kQueenBishopPawns);
  start.position->Heur = SH_KEEPKINGONTHEEDGE | SH_FINDFORCEDMATE;
  start.Params().m_bEdgeStrict = 1;
  start.Params().m_bAssertSurroundedStrict = 1;
  EXPECT_TRUE(SwapEdgeHeuristicForAssertSurrounded(start.position));
  EXPECT_EQ(start.position->Heur, SH_ASSERTBLACKKINGSURROUNDED | SH_FINDFORCEDMATE);
  EXPECT_EQ(start.position->HeurParams, ComputeHeurParams(start.position));
  EXPECT_EQ(start.Params().m_bAssertSurroundedStrict, 1);
}

TEST(SwapEdgeHeuristic, RefusedCases) {
  struct TCase {
    const char* fen;
    uint32_t heur;
    uint8_t edgeStrict, customLimit;
  } const cases[] = {
      {"7k/8/8/8/8/3B4/PPQ2N2/4K3 w - - 0 1", SH_KEEPKINGONTHEEDGE, 1, 0},  // a knight too
      {"7k/8/8/8/8/8/PPQ5/4K3 w - - 0 1", SH_KEEPKINGONTHEEDGE, 1, 0},      // no bishop
      {"7k/8/8/8/8/3BB3/PP6/4K3 w - - 0 1", SH_KEEPKINGONTHEEDGE, 1, 0},    // two bishops, no queen
      {kQueenBishopPawns, SH_KEEPKINGONTHEEDGE, 0, 0},                      // not strict
      {kQueenBishopPawns, SH_KEEPKINGONTHEEDGE, 1, 2},                      // custom stage limit
      {kQueenBishopPawns, SH_KEEPKINGWITHINEXTEDGE, 1, 0},                  // no edge heuristic
  };
  for (const TCase& c : cases) {
    TStartPosition start(c.fen);
    start.position->Heur = c.heur;
    start.position->HeurParams = 99;
    start.Params().m_bEdgeStrict = c.edgeStrict;
    start.Params().m_nFFMCustomLimit = c.customLimit;
    EXPECT_FALSE(SwapEdgeHeuristicForAssertSurrounded(start.position)) << c.fen;
    EXPECT_EQ(start.position->Heur, c.heur);
    EXPECT_EQ(start.position->HeurParams, 99u);
  }
}

TEST(ClearKeyWhiteFigure, ClearsBothBitsAndRecomputes) {
  TStartPosition start(kQueenBishopPawns);
  start.position->Heur = SH_KEYWHITEFIGURE | SH_FINDFORCEDMATE | SH_AREKINGSNEAR;
  start.position->HeurParams = 99;
  ClearKeyWhiteFigureAndFindForcedMate(start.position);
  EXPECT_EQ(start.position->Heur, SH_AREKINGSNEAR);
  EXPECT_EQ(start.position->HeurParams, ComputeHeurParams(start.position));
}

TEST(ClearKeyWhiteFigure, SetWithoutEitherBitKeepsItsParameterWord) {
  TStartPosition start(kQueenBishopPawns);
  start.position->Heur = SH_AREKINGSNEAR;
  start.position->HeurParams = 99;
  ClearKeyWhiteFigureAndFindForcedMate(start.position);
  EXPECT_EQ(start.position->Heur, SH_AREKINGSNEAR);
  EXPECT_EQ(start.position->HeurParams, 99u);
}

TEST(PreliminaryHeuristics, TradesEdgeAndSurroundForExtendedEdge) {
  struct TCase {
    uint32_t before, after;
  } const cases[] = {
      {0x204, 0x240},
      {0x200, 0x240},
      {0x80200, 0x240},
      {0x80244, 0x240},
  };
  for (const TCase& c : cases) {
    TStartPosition start(kQueenBishopPawns);
    start.position->Heur = c.before;
    start.Params().m_bFFMPreliminary = 1;
    EXPECT_TRUE(ApplyPreliminaryHeuristics(start.position));
    EXPECT_EQ(start.position->Heur, c.after);
    EXPECT_EQ(start.Params().m_uSavedHeur, c.before);
    EXPECT_EQ(start.position->HeurParams, ComputeHeurParams(start.position));
  }
}

TEST(PreliminaryHeuristics, NeedsTheFlagAndForcedMate) {
  TStartPosition start(kQueenBishopPawns);
  start.position->Heur = 0x204;
  start.Params().m_uSavedHeur = 7;
  EXPECT_FALSE(ApplyPreliminaryHeuristics(start.position));
  start.Params().m_bFFMPreliminary = 1;
  start.position->Heur = 0x4;
  EXPECT_FALSE(ApplyPreliminaryHeuristics(start.position));
  EXPECT_EQ(start.position->Heur, 0x4u);
  EXPECT_EQ(start.Params().m_uSavedHeur, 7u);
}

TEST(FallbackToSavedHeuristics, TradesEdgeAndSurroundOnlyInTheInitialEdgePass) {
  struct TCase {
    uint8_t initialEdgePass;
    uint32_t heur, expected;
  } cases[] = {
      {1, SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED,
       SH_FINDFORCEDMATE | SH_KEEPKINGWITHINEXTEDGE},
      {1, SH_FINDFORCEDMATE | SH_AREKINGSNEAR, SH_FINDFORCEDMATE | SH_AREKINGSNEAR | SH_KEEPKINGWITHINEXTEDGE},
      {1, SH_KEEPKINGONTHEEDGE, SH_KEEPKINGONTHEEDGE},                      // no forced mate: unchanged
      {0, SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE, SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE},  // pass over
  };
  for (const TCase& c : cases) {
    TStartPosition start(kQueenBishopPawns);
    TSearchState::Plain& state = start.position->m_pSearchContext->m_State.p;
    state.m_bInitialEdgeHeuristicsPass = c.initialEdgePass;
    state.m_uSavedHeur = 7;
    start.position->Heur = c.heur;
    start.position->HeurParams = 99;
    TryFallbackToSavedHeuristics(start.position);
    EXPECT_EQ(start.position->Heur, c.expected) << std::hex << c.heur;
    const bool changed = c.heur != c.expected;
    EXPECT_EQ(state.m_uSavedHeur, changed ? c.heur : 7u);
    EXPECT_EQ(start.position->HeurParams, changed ? ComputeHeurParams(start.position) : 99u);
  }
}

// Black king d5 boxed in by its pawns, the rook on a4, the pawn d4 and the
// bishop on b1; the second ring stays wide open.
const char* kBoxedKing = "8/8/2ppp3/3k4/R2P4/8/8/1B5K w - - 0 1";
const char* kBoxedKingThreeFigures = "7N/8/2ppp3/3k4/R2P4/8/8/1B5K w - - 0 1";

TEST(StrictAssertSurrounded, BoxedKingOffTheEdge) {
  TStartPosition two(kBoxedKing);
  DecideStrictAssertBlackKingSurrounded(two.position);
  EXPECT_EQ(two.Params().m_bAssertSurroundedStrict, 0);  // two figures, second ring free

  TStartPosition three(kBoxedKingThreeFigures);
  uint8_t board[64];
  std::memcpy(board, three.position->m_aBoard, 64);
  DecideStrictAssertBlackKingSurrounded(three.position);
  EXPECT_EQ(three.Params().m_bAssertSurroundedStrict, 1);
  EXPECT_EQ(std::memcmp(board, three.position->m_aBoard, 64), 0);
  EXPECT_EQ(three.position->BlackKingSquare(), MakeSquare(3, 4));
}

TEST(StrictAssertSurrounded, FreeKingChangesNothingAndNothingIsCleared) {
  TStartPosition free("8/8/8/3k4/8/8/8/1B5K w - - 0 1");
  DecideStrictAssertBlackKingSurrounded(free.position);
  EXPECT_EQ(free.Params().m_bAssertSurroundedStrict, 0);
  free.Params().m_bAssertSurroundedStrict = 1;
  DecideStrictAssertBlackKingSurrounded(free.position);
  EXPECT_EQ(free.Params().m_bAssertSurroundedStrict, 1);
}

}  // namespace
