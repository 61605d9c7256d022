#include "engine/heuristics/heuristic_set.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/position/chessboard.h"
#include "tests/heuristics/heuristic_set_support.h"

namespace {

using heuristic_set_test::TPositionUnderTest;

// Black: king e8, pawn d5, knight b2. Counted men without pawns: b2 (0), e8 (1).
constexpr const char* kFen = "4k3/8/8/3p4/8/8/1n6/K7 w - - 0 1";

struct TParamsCase {
  const char* name;
  uint32_t heur;
  std::function<void(TChessboard*, THeuristicParams&)> set;
  uint32_t expected;
};

void NoChange(TChessboard*, THeuristicParams&) {}

const TParamsCase kCases[] = {
    {"empty set ignores parameters", 0,
     [](TChessboard* b, THeuristicParams& p) {
       p.m_bDLFUEff = 1;
       b->m_cLineState = 3;
     },
     0},
    {"lone bit, dynamic DLFU", SH_AREKINGSNEAR, NoChange, 1},
    {"lone bit, no dynamic DLFU", SH_AREKINGSNEAR,
     [](TChessboard*, THeuristicParams& p) { p.m_bCanApplyDLFUDynamically = 0; }, 0},
    {"skip worst moves adds a 1 bit", SH_SKIPWORSTWHITEMOVES, NoChange, 3},
    {"edge strict", SH_KEEPKINGONTHEEDGE, NoChange, 24},
    {"edge strict lifted by the sea-snake state bit", SH_KEEPKINGONTHEEDGE,
     [](TChessboard* b, THeuristicParams&) { b->m_shHeurState = 0x8000; }, 16},
    {"edge all four bits", SH_KEEPKINGONTHEEDGE,
     [](TChessboard* b, THeuristicParams& p) {
       b->m_shHeurState = 0x100;
       p.m_bEdgeAlmostStrict = 1;
       p.m_bEdgeInclCorner = 1;
     },
     31},
    {"one-colour mode 3", SH_ONECOLORPLAYPOSSIBLE, [](TChessboard* b, THeuristicParams&) { b->m_cLineState = 3; }, 7},
    {"triangle bytes signed", SH_ZUGZWANGTRIANGLES,
     [](TChessboard*, THeuristicParams& p) {
       p.m_sqTriangle[0] = 2;
       p.m_sqTriangle[1] = -1;
     },
     4223},
    {"extended edge all bits", SH_KEEPKINGWITHINEXTEDGE,
     [](TChessboard* b, THeuristicParams& p) {
       b->m_shHeurState = 0x100;
       p.m_nRelaxOnCaptures = 3;
       p.m_bEdgeInclCorner = 1;
       p.m_bExtEdgeStrict = 1;
     },
     31},
    {"save queen/rook default", SH_SAVEQUEENROOK, NoChange, 6},
    {"save queen/rook with state bit 5", SH_SAVEQUEENROOK,
     [](TChessboard* b, THeuristicParams&) { b->m_shHeurState = 0x20; }, 7},
    {"don't lose incl. pawns 1", SH_DONTLOSEANYFIGURES,
     [](TChessboard*, THeuristicParams& p) { p.m_nDontLoseInclPawns = 1; }, 5},
    {"don't lose adds the whole byte", SH_DONTLOSEANYFIGURES,
     [](TChessboard*, THeuristicParams& p) { p.m_nDontLoseInclPawns = 5; }, 9},
    {"assert surrounded strict", SH_ASSERTBLACKKINGSURROUNDED,
     [](TChessboard*, THeuristicParams& p) { p.m_bAssertSurroundedStrict = 1; }, 3},
    {"capture knight", SH_CAPTUREKNIGHT, [](TChessboard*, THeuristicParams& p) { p.m_bCaptureKnightParam = 1; }, 3},
    {"corner -2", SH_KEEPKINGNEARCORNER, [](TChessboard*, THeuristicParams& p) { p.m_nCornerMax = -2; }, 8},
    {"corner -1", SH_KEEPKINGNEARCORNER, [](TChessboard*, THeuristicParams& p) { p.m_nCornerMax = -1; }, 9},
    {"corner 0", SH_KEEPKINGNEARCORNER, NoChange, 9},
    {"corner 1", SH_KEEPKINGNEARCORNER, [](TChessboard*, THeuristicParams& p) { p.m_nCornerMax = 1; }, 10},
    {"key white figure unset is -1", SH_KEYWHITEFIGURE, NoChange, 63},
    {"key white figure e4", SH_KEYWHITEFIGURE, [](TChessboard*, THeuristicParams& p) { p.m_sqKeyWhiteFigure = 28; },
     92},
    {"forced mate stage 0 offset -1 wraps", SH_FINDFORCEDMATE,
     [](TChessboard*, THeuristicParams& p) { p.m_bCanApplyDLFUDynamically = 0; }, 4294967266u},
    {"forced mate custom preliminary", SH_FINDFORCEDMATE,
     [](TChessboard*, THeuristicParams& p) {
       p.FFMStage = 5;
       p.m_bFFMCustom = 1;
       p.m_bFFMPreliminary = 1;
     },
     191},
    {"forced mate then single queen", SH_FINDFORCEDMATE | SH_SINGLEQUEENMATE,
     [](TChessboard*, THeuristicParams& p) { p.m_nSingleQueenMateParam = 1; }, 393},
    {"bits in ascending order", SH_KEEPKINGONTHEEDGE | SH_ONECOLORPLAYPOSSIBLE,
     [](TChessboard* b, THeuristicParams&) { b->m_cLineState = 1; }, 97},
    {"DLFU empty list", SH_DONTLETFIGUREUNBLOCK, NoChange, 3},
    {"DLFU at root, knight listed", SH_DONTLETFIGUREUNBLOCK,
     [](TChessboard*, THeuristicParams& p) {
       p.m_bDLFUSetAtRoot = 1;
       p.m_nDLFU = 1;
       p.m_sqDLFU[0] = 9;
     },
     11},
    {"DLFU at root, uncounted pawn takes the ordinal above all men", SH_DONTLETFIGUREUNBLOCK,
     [](TChessboard*, THeuristicParams& p) {
       p.m_bDLFUSetAtRoot = 1;
       p.m_nDLFU = 1;
       p.m_sqDLFU[0] = 35;
     },
     9},
    {"DLFU at root, pawns counted", SH_DONTLETFIGUREUNBLOCK,
     [](TChessboard*, THeuristicParams& p) {
       p.m_bDLFUSetAtRoot = 1;
       p.m_bDLFUInclPawns = 1;
       p.m_nDLFU = 1;
       p.m_sqDLFU[0] = 35;
     },
     21},
    {"DLFU below root, man moved from its origin", SH_DONTLETFIGUREUNBLOCK,
     [](TChessboard*, THeuristicParams& p) {
       p.m_bDLFUEff = 1;
       p.m_nDLFU = 1;
       p.m_sqDLFU[0] = 45;
       p.m_sqDLFUOrigin[0] = 9;
     },
     603},
    {"DLFU below root, man on its origin", SH_DONTLETFIGUREUNBLOCK,
     [](TChessboard*, THeuristicParams& p) {
       p.m_bDLFUEff = 1;
       p.m_nDLFU = 1;
       p.m_sqDLFU[0] = 9;
       p.m_sqDLFUOrigin[0] = 9;
     },
     11},
};

TEST(ComputeHeurParams, PacksEachParameterIntoItsField) {
  for (const TParamsCase& c : kCases) {
    TPositionUnderTest t(kFen);
    t.position->Heur = c.heur;
    c.set(t.position, t.Params());
    EXPECT_EQ(ComputeHeurParams(t.position), c.expected) << c.name;
  }
}

TEST(ComputeHeurParams, ShownOnlyParametersLeaveTheWordAlone) {
  TPositionUnderTest t(kFen);
  t.position->Heur =
      SH_DONTLEAVEMAINDIAGONAL | SH_KEYSQUARE | SH_DONTLETPROMOTEDQUEENMOVE | SH_KEYLINE | SH_KEYDIAGONAL;
  const uint32_t before = ComputeHeurParams(t.position);
  t.Params().m_sqMainDiagonal = 12;
  t.Params().m_sqKeySquare = 20;
  t.Params().m_bPromotedMoveStrict = 1;
  t.problem.m_nKeyLine = 3;
  t.problem.m_shKeyDiagonal = 0x3F00;
  EXPECT_EQ(ComputeHeurParams(t.position), before);
  EXPECT_EQ(before, 1u);
}

TEST(ComputeHeurParams, DLFUOrdinalsCountOnTheLineRoot) {
  TPositionUnderTest t(kFen);
  THeuristicParams& p = t.Params();
  p.m_bDLFUSetAtRoot = 1;
  p.m_nDLFU = 1;
  p.m_sqDLFU[0] = 60;  // the black king: ordinal 1 on the root board
  TChessboard child = *t.position;
  child.m_pParent = t.position;
  child.m_shPliesLeft = t.position->m_shPliesLeft - 1;
  child.m_aBoard[9] = 0;  // the knight gone below the root changes nothing
  child.Heur = SH_DONTLETFIGUREUNBLOCK;
  t.position->Heur = SH_DONTLETFIGUREUNBLOCK;
  EXPECT_EQ(ComputeHeurParams(&child), ComputeHeurParams(t.position));
  EXPECT_EQ(ComputeHeurParams(t.position), (((1u << 2) | 2u) * 2) + 1);
}

TEST(HeuristicWriters, KeepHeurParamsInStep) {
  TPositionUnderTest t(kFen);
  AddHeurBits(t.position, SH_KEEPKINGONTHEEDGE | SH_SKIPWORSTWHITEMOVES);
  EXPECT_EQ(t.position->HeurParams, ComputeHeurParams(t.position));
  EXPECT_EQ(t.position->HeurParams, 24u * 2 + 1);
  ClearHeurBits(t.position, SH_KEEPKINGONTHEEDGE);
  EXPECT_EQ(t.position->HeurParams, 3u);
  {
    TSavedHeuristicWords saved(t.position);
    SetHeur(t.position, 0);
    EXPECT_EQ(t.position->HeurParams, 0u);
  }
  EXPECT_EQ(t.position->Heur, SH_SKIPWORSTWHITEMOVES);
  EXPECT_EQ(t.position->HeurParams, 3u);
}

TEST(HeuristicWriters, SetRoundTrips) {
  TPositionUnderTest t(kFen);
  const THeuristicSet set{SH_ZUGZWANG, 77, -3, 0x8020};
  PutHeuristicSet(t.position, set);
  const THeuristicSet back = GetHeuristicSet(t.position);
  EXPECT_EQ(back.Heur, set.Heur);
  EXPECT_EQ(back.HeurParams, set.HeurParams);
  EXPECT_EQ(back.HeurFlags, set.HeurFlags);
  EXPECT_EQ(back.HeurState, set.HeurState);
}

TEST(ComputeHeurParams, PositionWithoutContextUsesDefaults) {
  TChessboard blank(false);
  blank.Heur = SH_KEEPKINGONTHEEDGE | SH_DONTLETFIGUREUNBLOCK;
  EXPECT_EQ(ComputeHeurParams(&blank), 24u);
}

}  // namespace
