#include <gtest/gtest.h>

#include "problems/problem.h"
#include "tests/problems/record_test_support.h"

using record_test::BoardBytes;
using record_test::Play;
using record_test::SetStart;

namespace {

constexpr Square Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

TVariant Parse(const char* text) {
  TVariant variant;
  ParseVariant(&variant, text, false);
  return variant;
}

std::string RootBoardOf(const TProblem& problem) {
  return std::string(reinterpret_cast<const char*>(problem.m_mapRegister.m_RootBoard), 64);
}

}  // namespace

TEST(BoardDocument, SwapColoursTwiceGivesTheBoardBack) {
  TProblem problem(1);
  SetStart(&problem, "4k3/8/8/8/8/8/4P3/R3K3 w", 3);
  problem.m_sDescription = "Source";
  const std::string board = BoardBytes(problem.StartPosition());
  problem.SwapColours();
  TChessboard* start = problem.StartPosition();
  EXPECT_EQ(start->m_aBoard[Sq("e1")], WHITE_KING);  // the black king of e8, colour swapped
  EXPECT_EQ(start->m_aBoard[Sq("e8")], BLACK_KING);
  EXPECT_EQ(start->m_aBoard[Sq("a8")], BLACK_ROOK);
  EXPECT_EQ(start->m_aBoard[Sq("e7")], BLACK_PAWN);
  EXPECT_EQ(start->m_nBlackRooks, 1);  // recounted
  EXPECT_EQ(RootBoardOf(problem), BoardBytes(start));  // the map register follows
  problem.SwapColours();
  EXPECT_EQ(BoardBytes(problem.StartPosition()), board);
  EXPECT_EQ(problem.m_sDescription, "B&Wh.swapped: B&Wh.swapped: Source");
}

TEST(BoardDocument, RotatingFourTimesIsAFullTurn) {
  TProblem problem(1);
  SetStart(&problem, "r3k3/8/8/8/8/8/8/4K2R w", 3);
  problem.m_sDescription = "Award";
  const std::string board = BoardBytes(problem.StartPosition());
  problem.Rotate90();
  const TChessboard* start = problem.StartPosition();
  EXPECT_EQ(start->m_aBoard[Sq("h8")], BLACK_ROOK);   // a8 -> h8
  EXPECT_EQ(start->m_aBoard[Sq("a1")], WHITE_ROOK);   // h1 -> a1
  EXPECT_EQ(start->m_aBoard[Sq("h4")], BLACK_KING);   // e8 -> h4
  EXPECT_EQ(start->m_aBoard[Sq("a4")], WHITE_KING);   // e1 -> a4
  EXPECT_EQ(problem.m_sDescription, "Rotated 90\u00b0: Award");
  problem.Rotate90();
  EXPECT_EQ(problem.m_sDescription, "Rotated 180\u00b0: Award");
  problem.Rotate90();
  EXPECT_EQ(problem.m_sDescription, "Rotated 270\u00b0: Award");
  problem.Rotate90();
  EXPECT_EQ(problem.m_sDescription, "Award");
  EXPECT_EQ(BoardBytes(problem.StartPosition()), board);
}

TEST(BoardDocument, RotationDescriptions) {
  struct Case {
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"Rotated by hand", "Rotated 90\u00b0: Rotated by hand"},
      {"Rotated 45\u00b0: x", "Rotated 90\u00b0: Rotated 45\u00b0: x"},
      {"Rotated 90\u00b0 only", "Rotated 90\u00b0 only"},  // no ": ": unchanged
      {"Rotated x\u00b0: y", "Rotated 90\u00b0: Rotated x\u00b0: y"},
      {"", "Rotated 90\u00b0: "},
  };
  for (const Case& c : cases) {
    TProblem problem(1);
    problem.m_sDescription = c.before;
    problem.Rotate90();
    EXPECT_EQ(problem.m_sDescription, c.after) << c.before;
  }
}

TEST(BoardDocument, ShiftLosesMenThatLeaveTheBoard) {
  TProblem problem(1);
  SetStart(&problem, "4k2K/8/8/8/8/8/8/R7 w", 3);
  problem.ShiftBoard(1);  // the White king on h8 is lost; the invalid position stays
  TChessboard* start = problem.StartPosition();
  EXPECT_EQ(start->m_aBoard[Sq("h8")], 0);
  EXPECT_EQ(start->m_aBoard[Sq("f8")], BLACK_KING);
  EXPECT_EQ(start->m_aBoard[Sq("b1")], WHITE_ROOK);
  EXPECT_EQ(start->m_aBoard[Sq("a1")], 0);
  EXPECT_FALSE(start->HasWhiteKing());
  EXPECT_EQ(RootBoardOf(problem), BoardBytes(start));

  problem.ShiftBoard(-3);
  EXPECT_EQ(start->m_aBoard[Sq("c8")], BLACK_KING);
  EXPECT_EQ(start->m_aBoard[Sq("b1")], 0);  // the rook went off the a-file side
  problem.ShiftBoard(-8);
  EXPECT_EQ(start->m_aBoard[Sq("c7")], BLACK_KING);
  problem.ShiftBoard(8);
  problem.ShiftBoard(8);
  EXPECT_EQ(start->m_aBoard[Sq("c8")], 0);  // off the top
  const std::string empty = BoardBytes(start);
  for (int8_t n : {int8_t{0}, int8_t{9}, int8_t{-128}, int8_t{127}}) {
    problem.ShiftBoard(n);
    EXPECT_EQ(BoardBytes(start), empty) << int(n);
  }
}

TEST(BoardDocument, BestMatchingVariantAndMainVariantLine) {
  TProblem problem(1);
  SetStart(&problem, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", 9);
  TChessboard* start = problem.StartPosition();
  const TVariant sentinel = Parse("{s} a2-a3");
  const TVariant* out = &sentinel;
  EXPECT_EQ(problem.FindBestMatchingVariant(start, nullptr, &out), 0);
  EXPECT_EQ(out, &sentinel);  // no variants: untouched

  problem.m_mapVariants["b"] = Parse("{b} e2-e4 e7-e5 Ng1-f3");
  problem.m_mapVariants["a"] = Parse("{a} e2-e4 c7-c5");
  problem.m_mapVariants["c"] = Parse("{c} e2-e4 e7-e5 Ng1-f3");
  EXPECT_EQ(problem.FindBestMatchingVariant(start, nullptr, &out), 0);
  EXPECT_EQ(out->name, "a");  // the first of equals
  TChessboard* line = Play(start, {"e2-e4", "e7-e5", "g1-f3"});
  EXPECT_EQ(problem.FindBestMatchingVariant(line, nullptr, &out), 3);
  EXPECT_EQ(out->name, "b");
  EXPECT_EQ(problem.FindBestMatchingVariant(line, nullptr, nullptr), 3);

  EXPECT_FALSE(problem.IsPlayedLineMainVariant());  // no main variant
  problem.m_mapVariants[CurrentMainVariantName()] = Parse("{Main variant} e2-e4 e7-e5 Ng1-f3");
  EXPECT_FALSE(problem.IsPlayedLineMainVariant());  // the current position is the start
  problem.m_pCurrentPosition = line;
  EXPECT_TRUE(problem.IsPlayedLineMainVariant());
  problem.m_pCurrentPosition = line->m_pParent;
  EXPECT_FALSE(problem.IsPlayedLineMainVariant());  // too short
  problem.m_pCurrentPosition = Play(start, {"e2-e4", "e7-e5", "b1-c3"});
  EXPECT_FALSE(problem.IsPlayedLineMainVariant());
}

TEST(BoardDocument, VariantBranchesAlongThePlayedLine) {
  TProblem problem(1);
  SetStart(&problem, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", 9);
  TChessboard* start = problem.StartPosition();
  problem.m_mapVariants["a"] = Parse("{a} e2-e4 e7-e5 Ng1-f3 Nb8-c6");
  problem.m_mapVariants["b"] = Parse("{b} e2-e4 e7-e5 Bf1-c4");
  problem.m_mapVariants["c"] = Parse("{c} e2-e4");  // ends early: stays a candidate
  const TVariant& a = problem.m_mapVariants.at("a");
  const TVariant& b = problem.m_mapVariants.at("b");

  TChessboard* second = Play(start, {"e2-e4", "e7-e5"});
  TVariantSetsByPosition diverged, following;
  TVariantSetsByMove next;
  problem.CollectVariantBranches(second, &diverged, &following, &next);
  EXPECT_TRUE(diverged.empty());
  ASSERT_EQ(next.size(), 2u);
  EXPECT_EQ(next.at("Ng1-f3").at("a"), &a);
  EXPECT_EQ(next.at("Bf1-c4").at("b"), &b);

  TChessboard* third = Play(second, {"g1-f3"});
  problem.CollectVariantBranches(third, &diverged, &following, &next);
  ASSERT_EQ(diverged.size(), 1u);
  EXPECT_EQ(diverged.at(second).size(), 1u);
  EXPECT_EQ(diverged.at(second).at("b"), &b);
  EXPECT_EQ(following.at(second).size(), 3u);  // the candidates before b left
  EXPECT_TRUE(next.empty());                   // only a goes on

  TVariantSetsByPosition diverged2, following2;
  TChessboard* off = Play(start, {"d2-d4"});
  problem.CollectVariantBranches(off, &diverged2, &following2, &next);
  EXPECT_EQ(diverged2.at(start).size(), 3u);  // everyone leaves at the first ply
  EXPECT_TRUE(next.empty());
}
