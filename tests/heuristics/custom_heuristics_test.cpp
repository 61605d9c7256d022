#include "engine/heuristics/custom_heuristics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristic_set.h"
#include "engine/position/chessboard.h"
#include "problems/collection.h"
#include "problems/cp_reader.h"
#include "tests/heuristics/heuristic_set_support.h"

namespace {

using heuristic_set_test::TPositionUnderTest;

constexpr const char* kFen = "4k1n1/pppp3b/8/8/8/8/8/K6R w - - 0 1";

std::vector<Square> Squares(const TSquareList64& list) { return {list.m_aSquares, list.m_aSquares + list.m_nCount}; }

std::string ParseError(const char* text) {
  TSquareList64 list;
  try {
    ParseSetOfSquares(list, text);
  } catch (const SolverError& error) {
    return error.Message();
  }
  return "no error";
}

TEST(ParseSetOfSquares, SquaresInOrderOfFirstAppearance) {
  const struct {
    const char* text;
    std::vector<Square> squares;
  } cases[] = {
      {"h1, d5,e7", {7, 35, 52}},   {"h1 h1", {7}},   {"a1b2", {0, 9}},
      {"A1\tb2\r\nC3", {0, 9, 18}}, {"\xA0h8", {63}}, {"", {}},
  };
  for (const auto& c : cases) {
    TSquareList64 list;
    list.Append(33);
    ParseSetOfSquares(list, c.text);
    EXPECT_EQ(Squares(list), c.squares) << c.text;
  }
}

TEST(ParseSetOfSquares, ErrorsNameTheWholeText) {
  for (const char* text : {"h1,", " ", "i1", "h9", "h", "h1;a2", "1a", "h1x", "a0"})
    EXPECT_EQ(ParseError(text), std::string("Error in ParseSetOfSquares: ") + text) << text;
}

TEST(ApplyCustomHeuristics, OffClearsInEitherCase) {
  for (const char* off : {"OFF", "off", "Off"}) {
    TPositionUnderTest t(kFen);
    SetHeur(t.position, SH_KEYSQUARE | SH_ZUGZWANG);
    t.problem.m_mapHeuristicParams[SH_KEYSQUARE] = off;
    ApplyCustomHeuristics(&t.problem, t.position);
    EXPECT_EQ(t.position->Heur, SH_ZUGZWANG) << off;
    EXPECT_EQ(t.position->HeurParams, ComputeHeurParams(t.position));
  }
}

TEST(ApplyCustomHeuristics, LastEdgeHeuristicWins) {
  TPositionUnderTest t(kFen);
  SetHeur(t.position, SH_KEEPKINGWITHINEXTEDGE);
  t.problem.m_mapHeuristicParams[SH_KEEPKINGONTHEEDGE] = "STRICT";
  t.problem.m_mapHeuristicParams[SH_ASSERTBLACKKINGSURROUNDED] = "";
  ApplyCustomHeuristics(&t.problem, t.position);
  EXPECT_EQ(t.position->Heur, SH_ASSERTBLACKKINGSURROUNDED);
}

TEST(ApplyCustomHeuristics, DLFUSquaresMirroredAndCapped) {
  TPositionUnderTest t(kFen);
  t.problem.m_nMirrorState[1] = 1;
  t.problem.m_mapHeuristicParams[SH_DONTLETFIGUREUNBLOCK] = "a1";
  ApplyCustomHeuristics(&t.problem, t.position);
  EXPECT_EQ(t.Params().m_nDLFU, 1);
  EXPECT_EQ(t.Params().m_sqDLFU[0], 7);  // h1
  EXPECT_EQ(t.position->m_aDLFUSquares[0], 7);

  TPositionUnderTest many(kFen);
  many.problem.m_mapHeuristicParams[SH_DONTLETFIGUREUNBLOCK] = "a1 b1 c1 d1 e1 f1 g1 h1 a2 b2";
  ApplyCustomHeuristics(&many.problem, many.position);
  EXPECT_EQ(many.Params().m_nDLFU, 8);
  EXPECT_EQ(many.position->m_aDLFUSquares[7], 7);
}

TEST(ApplyCustomHeuristics, FinalPassSetsTheBitButKeepsTheList) {
  TPositionUnderTest t(kFen);
  t.position->m_cPass = 2;
  t.problem.m_mapHeuristicParams[SH_DONTLETFIGUREUNBLOCK] = "g8";
  ApplyCustomHeuristics(&t.problem, t.position);
  EXPECT_TRUE(t.position->Heur & SH_DONTLETFIGUREUNBLOCK);
  EXPECT_EQ(t.Params().m_nDLFU, 0);
  EXPECT_EQ(t.position->m_aDLFUSquares[0], 0xFF);
}

TEST(ApplyCustomHeuristics, ParseErrorPassesOnAndEarlierEntriesStay) {
  TPositionUnderTest t(kFen);
  t.problem.m_mapHeuristicParams[SH_KEEPKINGONTHEEDGE] = "";
  t.problem.m_mapHeuristicParams[SH_DONTLETFIGUREUNBLOCK] = "g8,";
  EXPECT_THROW(ApplyCustomHeuristics(&t.problem, t.position), SolverError);
  EXPECT_TRUE(t.position->Heur & SH_KEEPKINGONTHEEDGE);
}

TEST(ApplyCustomHeuristics, OptionWordsOfAProblemFileReachTheStartPosition) {
  const std::string file =
      "UTF-8\n"
      "1 #3 SH_KEEPKINGONTHEEDGE(STRICT) SH_DONTLETFIGUREUNBLOCK(g8, h7) SH_ZUGZWANG OFF\n"
      "{\n\tFEN: 4k1n1/pppp3b/8/8/8/8/8/K6R\n}\n";
  TProblemCollection collection;
  LoadProblemText(file, "custom.cp", collection);
  TProblem* problem = collection.Find(1).get();
  ASSERT_NE(problem, nullptr);
  TChessboard* start = problem->StartPosition();
  SetHeur(start, SH_ZUGZWANG | SH_KEEPKINGWITHINEXTEDGE);
  ApplyCustomHeuristics(problem, start);

  EXPECT_EQ(start->Heur, SH_KEEPKINGONTHEEDGE | SH_DONTLETFIGUREUNBLOCK);
  const THeuristicParams& p = *HeuristicParamsOf(start);
  EXPECT_EQ(p.m_nDLFU, 2);
  EXPECT_EQ(p.m_sqDLFU[0], 62);
  EXPECT_EQ(p.m_sqDLFU[1], 55);
  EXPECT_EQ(start->m_aDLFUSquares[1], 55);
  EXPECT_EQ(p.m_bDLFUSetAtRoot, 1);
  EXPECT_EQ(start->HeurParams, ComputeHeurParams(start));
  // Root list of g8 and h7 among the counted men h7 (0), e8 (1), g8 (2); 3 men.
  EXPECT_EQ(start->HeurParams, (((1u << 3) | 0b101u) * 2 + 1) * 16 + 8);
}

}  // namespace
