#include "engine/heuristics/heuristic_texts.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/chessboard.h"
#include "tests/heuristics/heuristic_set_support.h"

namespace {

using heuristic_set_test::TPositionUnderTest;

constexpr const char* kFen = "4k3/8/8/3p4/8/8/1n6/K7 w - - 0 1";

TEST(Square2String, UpperCaseNamesAndFallback) {
  EXPECT_EQ(Square2String(0, nullptr), "A1");
  EXPECT_EQ(Square2String(28, nullptr), "E4");
  EXPECT_EQ(Square2String(63, nullptr), "H8");
  EXPECT_EQ(Square2String(64, "none"), "none");
  EXPECT_EQ(Square2String(255, nullptr), "");
}

TEST(SplitHeuristicBits, AscendingWithTheTopBitLast) {
  std::set<uint32_t> bits{5, 6};
  SplitHeuristicBits(0x80000041u, bits);
  EXPECT_EQ(bits, (std::set<uint32_t>{0x1, 0x40, 0x80000000u}));
  SplitHeuristicBits(0, bits);
  EXPECT_TRUE(bits.empty());
}

struct TTextCase {
  const char* expected;
  uint32_t heur;
  std::function<void(TPositionUnderTest&, THeuristicParams&)> set;
};

void NoChange(TPositionUnderTest&, THeuristicParams&) {}

// Pass type 2: no " QuickMode" at the end.
const TTextCase kFinalPassCases[] = {
    {"", 0, NoChange},
    {"SH_DONTLETKINGMOVE", SH_KEEPKINGONTHEEDGE, NoChange},
    {"SH_DONTLETKINGMOVE(excptns)", SH_KEEPKINGONTHEEDGE,
     [](TPositionUnderTest&, THeuristicParams& p) { p.m_bEdgeAlmostStrict = 1; }},
    {"SH_KEEPKINGONTHEEDGE(ALMOST_STRICT,incl.corner)", SH_KEEPKINGONTHEEDGE,
     [](TPositionUnderTest&, THeuristicParams& p) {
       p.m_bEdgeAlmostStrict = 1;
       p.m_bEdgeInclCorner = 1;
     }},
    {"SH_KEEPKINGONTHEEDGE(STRICT,,C3f)", SH_KEEPKINGONTHEEDGE,
     [](TPositionUnderTest&, THeuristicParams& p) { p.m_nRelaxOnCaptures = 3; }},
    {"SH_KEEPKINGONTHEEDGE(C3,A)", SH_KEEPKINGONTHEEDGE,
     [](TPositionUnderTest&, THeuristicParams& p) {
       p.m_bEdgeStrict = 0;
       p.m_nRelaxOnCaptures = 3;
       p.m_bRelaxCapturesInclPawns = 1;
       p.m_bRelaxOnAdvancedPawn = 1;
     }},
    {"SH_DONTLETKINGMOVE", SH_KEEPKINGONTHEEDGE,
     [](TPositionUnderTest&, THeuristicParams& p) {
       p.m_nRelaxOnCaptures = 3;
       p.m_bRelaxExtEdgeOnly = 1;
     }},
    {"SH_KEEPKINGONTHEEDGE", SH_KEEPKINGONTHEEDGE,
     [](TPositionUnderTest&, THeuristicParams& p) { p.m_bEdgeStrict = 0; }},
    {"SH_KEEPKINGWITHINEXTEDGE(D2,M5,incl.corner,strict)", SH_KEEPKINGWITHINEXTEDGE,
     [](TPositionUnderTest&, THeuristicParams& p) {
       p.m_nRelaxDeferCheckMoves = 2;
       p.m_nRelaxDeferCheckMark = 5;
       p.m_bEdgeInclCorner = 1;
       p.m_bExtEdgeStrict = 1;
     }},
    {"SH_AREKINGSNEAR, SH_ZUGZWANG", SH_ZUGZWANG | SH_AREKINGSNEAR, NoChange},
    {"SH_DONTLETFIGUREUNBLOCK", SH_DONTLETFIGUREUNBLOCK, NoChange},
    {"SH_DONTLETFIGUREUNBLOCK(EFF)", SH_DONTLETFIGUREUNBLOCK,
     [](TPositionUnderTest&, THeuristicParams& p) { p.m_bDLFUEff = 1; }},
    {"SH_DONTLETFIGUREUNBLOCK(EFF,A1,D5,E7)", SH_DONTLETFIGUREUNBLOCK,
     [](TPositionUnderTest&, THeuristicParams& p) {
       p.m_bDLFUEff = 1;
       p.m_nDLFU = 3;
       p.m_sqDLFU[0] = 0;
       p.m_sqDLFU[1] = 35;
       p.m_sqDLFU[2] = 52;
     }},
    {"SH_DONTLETFIGUREUNBLOCK(A1,D5,E7)", SH_DONTLETFIGUREUNBLOCK,
     [](TPositionUnderTest&, THeuristicParams& p) {
       p.m_nDLFU = 3;
       p.m_sqDLFU[0] = 0;
       p.m_sqDLFU[1] = 35;
       p.m_sqDLFU[2] = 52;
     }},
    {"SH_DONTLETFIGUREUNBLOCK", SH_DONTLETFIGUREUNBLOCK,
     [](TPositionUnderTest&, THeuristicParams& p) {
       p.m_nDLFU = 200;
       p.m_sqDLFU[0] = 0;
     }},  // negative as a signed byte
    {"SH_KEEPKINGNEARCORNER(2M)", SH_KEEPKINGNEARCORNER,
     [](TPositionUnderTest&, THeuristicParams& p) { p.m_nCornerMax = -2; }},
    {"SH_KEEPKINGNEARCORNER(3S)", SH_KEEPKINGNEARCORNER,
     [](TPositionUnderTest&, THeuristicParams& p) { p.m_nCornerMax = 3; }},
    {"SH_KEEPKINGNEARCORNER(0M)", SH_KEEPKINGNEARCORNER, NoChange},
    {"SH_FINDFORCEDMATE(#2+-Preliminary-Custom)", SH_FINDFORCEDMATE,
     [](TPositionUnderTest&, THeuristicParams& p) {
       p.FFMStage = 6;
       p.m_bFFMPreliminary = 1;
       p.m_bFFMCustom = 1;
     }},
    {"SH_FINDFORCEDMATE(CheckOnly)", SH_FINDFORCEDMATE,
     [](TPositionUnderTest&, THeuristicParams& p) { p.FFMStage = 2; }},
    {"SH_FINDFORCEDMATE", SH_FINDFORCEDMATE, NoChange},
    {"SH_ONECOLORPLAYPOSSIBLE(BlackSquaresOnly)", SH_ONECOLORPLAYPOSSIBLE,
     [](TPositionUnderTest& t, THeuristicParams&) { t.position->m_cLineState = 2; }},
    {"SH_DONTLEAVEMAINDIAGONAL", SH_DONTLEAVEMAINDIAGONAL, NoChange},
    {"SH_DONTLEAVEMAINDIAGONAL(C3)", SH_DONTLEAVEMAINDIAGONAL,
     [](TPositionUnderTest&, THeuristicParams& p) { p.m_sqMainDiagonal = 18; }},
    {"SH_DONTLETPROMOTEDQUEENMOVE(strict), SH_DONTLETPROMOTEDFIGUREMOVE(strict)",
     SH_DONTLETPROMOTEDQUEENMOVE | SH_DONTLETPROMOTEDFIGUREMOVE,
     [](TPositionUnderTest&, THeuristicParams& p) { p.m_bPromotedMoveStrict = 1; }},
    {"SH_KEYLINE(C), SH_KEYDIAGONAL(A1-H8)", SH_KEYLINE | SH_KEYDIAGONAL,
     [](TPositionUnderTest& t, THeuristicParams&) {
       t.problem.m_nKeyLine = 2;
       t.problem.m_shKeyDiagonal = 0x3F00;
     }},
    {"SH_KEYDIAGONAL(B1-)", SH_KEYDIAGONAL,
     [](TPositionUnderTest& t, THeuristicParams&) { t.problem.m_shKeyDiagonal = 0x4001; }},
    {"SH_KEYLINE", SH_KEYLINE, NoChange},
    {"SH_DONTLOSEANYFIGURES(incl.pawns)", SH_DONTLOSEANYFIGURES,
     [](TPositionUnderTest&, THeuristicParams& p) { p.m_nDontLoseInclPawns = 1; }},
    {"SH_DONTLOSEANYFIGURES(incl.pawnsBeforePromo)", SH_DONTLOSEANYFIGURES,
     [](TPositionUnderTest&, THeuristicParams& p) { p.m_nDontLoseInclPawns = 5; }},
    {"SH_KEYSQUARE(E4), SH_ASSERTBLACKKINGSURROUNDED(strict), SH_KEYWHITEFIGURE(H1)",
     SH_KEYSQUARE | SH_ASSERTBLACKKINGSURROUNDED | SH_KEYWHITEFIGURE,
     [](TPositionUnderTest&, THeuristicParams& p) {
       p.m_sqKeySquare = 28;
       p.m_bAssertSurroundedStrict = 1;
       p.m_sqKeyWhiteFigure = 7;
     }},
    {"..., SH_SAVEQUEEN/ROOK", SH_SAVEQUEENROOK | 0x100, NoChange},
    {"SH_AREKINGSNEAR (CannotApplyDLFUDynamically)", SH_AREKINGSNEAR,
     [](TPositionUnderTest&, THeuristicParams& p) { p.m_bCanApplyDLFUDynamically = 0; }},
};

TEST(GetHeuristicsText, NamesEachHeuristicAndItsParameters) {
  for (const TTextCase& c : kFinalPassCases) {
    TPositionUnderTest t(kFen);
    t.position->m_cPass = 2;
    t.position->Heur = c.heur;
    c.set(t, t.Params());
    EXPECT_EQ(GetHeuristicsText(t.position), c.expected) << c.expected;
  }
}

TEST(GetHeuristicsText, QuickModeInTheFirstPassesWithoutSafeMode) {
  TPositionUnderTest t(kFen);
  t.problem.m_bSafeMode = false;
  t.position->m_cPass = 1;
  EXPECT_EQ(GetHeuristicsText(t.position), " QuickMode");
  t.position->Heur = SH_KEEPKINGONTHEEDGE;
  EXPECT_EQ(GetHeuristicsText(t.position), "SH_DONTLETKINGMOVE,  QuickMode");
  t.problem.m_bSafeMode = true;
  EXPECT_EQ(GetHeuristicsText(t.position), "SH_DONTLETKINGMOVE");
}

TEST(GetHeuristicParamText, NullPositionAndBitsWithoutText) {
  TPositionUnderTest t(kFen);
  EXPECT_EQ(GetHeuristicParamText(SH_KEEPKINGONTHEEDGE, nullptr), "");
  EXPECT_EQ(GetHeuristicParamText(SH_AREKINGSNEAR, t.position), "");
  EXPECT_EQ(GetHeuristicParamText(SH_ZUGZWANG, t.position), "");
  EXPECT_EQ(GetHeuristicsText(nullptr), "");
}

TEST(GetSpecialHeuristicName, NamedAndUnnamedBits) {
  EXPECT_STREQ(GetSpecialHeuristicName(SH_KEEPKINGONTHEEDGE), "SH_KEEPKINGONTHEEDGE");
  for (uint32_t value : {0x100u, 0x6u, 0u}) EXPECT_STREQ(GetSpecialHeuristicName(value), "...") << value;
}

}  // namespace
