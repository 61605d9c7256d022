// Cross-checks of the parameter word and the texts on combinations that the
// single-bit tables leave open: the order of the packing steps and lists of
// several moved DLFU men.
#include <gtest/gtest.h>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristic_set.h"
#include "engine/heuristics/heuristic_texts.h"
#include "engine/position/chessboard.h"
#include "tests/heuristics/heuristic_set_support.h"

namespace {

using heuristic_set_test::TPositionUnderTest;

// Black: king e8, pawn d5, knight b2. Counted men without pawns: b2 (0), e8 (1).
constexpr const char* kFen = "4k3/8/8/3p4/8/8/1n6/K7 w - - 0 1";

TEST(HeurParamsReview, KeyFigureFirstThenBitsThenForcedMateThenSingleQueen) {
  TPositionUnderTest t(kFen);
  t.position->Heur = SH_KEYWHITEFIGURE | SH_KEEPKINGONTHEEDGE | SH_FINDFORCEDMATE | SH_SINGLEQUEENMATE;
  t.Params().m_sqKeyWhiteFigure = 28;
  // c = 1; key figure 1*64+28 = 92; edge 92*16+8 = 1480;
  // forced mate ((1480*8)*8 - 1)*2 - 28 = 189410; single queen *4 = 757640.
  EXPECT_EQ(ComputeHeurParams(t.position), 757640u);
}

TEST(HeurParamsReview, TwoMovedDLFUMenPackTheirSquaresInListOrder) {
  TPositionUnderTest t(kFen);
  t.position->Heur = SH_DONTLETFIGUREUNBLOCK;
  THeuristicParams& p = t.Params();
  p.m_nDLFU = 2;
  p.m_sqDLFUOrigin[0] = 9;   // knight, ordinal 0
  p.m_sqDLFU[0] = 45;
  p.m_sqDLFUOrigin[1] = 60;  // king, ordinal 1
  p.m_sqDLFU[1] = 52;
  // a = 0b11, f = 45*64+52, k = 12: a = (3 << 13) + f; c = a*2+1.
  EXPECT_EQ(ComputeHeurParams(t.position), ((3u << 13) + 45u * 64 + 52) * 2 + 1);
}

TEST(HeuristicTextsReview, StrictEdgeWithCornerAndRelaxation) {
  TPositionUnderTest t(kFen);
  t.position->m_cPass = 2;
  t.position->Heur = SH_KEEPKINGONTHEEDGE;
  t.Params().m_bEdgeInclCorner = 1;
  t.Params().m_nRelaxOnCaptures = 2;
  t.Params().m_bRelaxCapturesInclPawns = 1;
  EXPECT_EQ(GetHeuristicsText(t.position), "SH_KEEPKINGONTHEEDGE(STRICT,incl.corner,,C2)");
}

}  // namespace
