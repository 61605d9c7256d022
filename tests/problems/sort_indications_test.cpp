#include <gtest/gtest.h>

#include "engine/position/language.h"
#include "platform/solver_error.h"
#include "problems/problem.h"
#include "problems/sort_indications.h"

namespace {

SortIndication Parse(const char* text) {
  SortIndication indication;
  ParseSortIndication(&indication, text);
  return indication;
}

std::string ErrorOf(const char* text) {
  try {
    Parse(text);
  } catch (const SolverError& error) {
    return error.Message();
  }
  return "no error";
}

constexpr uint8_t Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

const std::string kTooLong =
    "Move description too long (note that moves should be separated with a comma or semicolon)";

}  // namespace

TEST(SortIndications, ParsesTheTextForms) {
  struct Case {
    const char* text;
    uint8_t figure, from, to, kind, checks, promotion;
    int16_t number;
    bool approximate;
    const char* written;
  };
  const Case cases[] = {
      {"Qd1-d8", QUEEN | WHITE, Sq("d1"), Sq("d8"), SI_EITHER, 0, 0, 0, false, "Qd1-d8"},
      {"~3.:e5+", 0, SI_ANY_SQUARE, Sq("e5"), SI_CAPTURE, 1, 0, 3, true, "~3.:e5+"},
      {"e1>g1", 0, Sq("e1"), Sq("g1"), SI_QUIET, 0, 0, 0, false, "e1>g1"},
      {"0-0", 0, Sq("e1"), Sq("g1"), SI_QUIET, 0, 0, 0, false, "e1>g1"},
      {"2. 0-0-0++", 0, Sq("e1"), Sq("c1"), SI_QUIET, 2, 0, 2, false, "2.e1>c1++"},
      {"Pe4", PAWN | WHITE, SI_ANY_SQUARE, Sq("e4"), SI_EITHER, 0, 0, 0, false, "pe4"},
      {"  E7-E8Q ", 0, Sq("e7"), Sq("e8"), SI_EITHER, 0, QUEEN, 0, false, "e7-e8Q"},
      {"g7:h8N+", 0, Sq("g7"), Sq("h8"), SI_CAPTURE, 1, KNIGHT, 0, false, "g7:h8N+"},
      {"Sf3", KNIGHT | WHITE, SI_ANY_SQUARE, Sq("f3"), SI_EITHER, 0, 0, 0, false, "Nf3"},
      {"12.Kb2", KING | WHITE, SI_ANY_SQUARE, Sq("b2"), SI_EITHER, 0, 0, 12, false, "12.Kb2"},
      {"a9-b2", 0, 64, Sq("b2"), SI_EITHER, 0, 0, 0, false, "b2"},  // off the board: written as nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const SortIndication s = Parse(c.text);
    EXPECT_EQ(s.figure, c.figure);
    EXPECT_EQ(s.from, c.from);
    EXPECT_EQ(s.to, c.to);
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(s.checks, c.checks);
    EXPECT_EQ(s.promotion, c.promotion);
    EXPECT_EQ(s.number, c.number);
    EXPECT_EQ(s.approximate, c.approximate);
    EXPECT_EQ(SortIndicationToText(s), c.written);
  }
}

TEST(SortIndications, Errors) {
  struct Case {
    const char* text;
    std::string error;
  };
  const Case cases[] = {
      {"", "Invalid description of SortIndication"},
      {"3.~:e5+", "Invalid description of SortIndication: 3.~:e5+"},  // the mark must come first
      {"0-0-", "Invalid description of SortIndication: 0-0-"},
      {"Q", "Invalid description of SortIndication: Q"},
      {"e2-", "Invalid description of SortIndication: e2-"},
      {"e2-e4 d2-d4", kTooLong},
      {"e7-e8Qx", kTooLong},
      {"Xe4", "Unknown figure letter: X"},
      {"e7-e8Z", "Unknown figure letter: Z"},
      {"99999.e4", "Invalid description of SortIndication: 99999.e4"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.text), c.error) << c.text;
  const int saved = LanguageId.load();
  LanguageId = 0;
  EXPECT_EQ(ErrorOf("e2-"), "Niepoprawny opis SortIndication: e2-");
  EXPECT_EQ(ErrorOf(""), "Niepoprawny opis SortIndication");
  LanguageId = saved;
}

TEST(SortIndications, ListsSplitAtCommaOrSemicolon) {
  TSortIndications set;
  ParseSortIndications(&set, "e1>g1, 0-0");
  EXPECT_EQ(set.Count(), 2u);
  EXPECT_EQ(SortIndicationsToText(set), "e1>g1; e1>g1");
  EXPECT_TRUE(set.hasUnnumbered);
  EXPECT_TRUE(set.patterns.at(0)[0].chained);

  ParseSortIndications(&set, "a1-b2; c3-d4");
  EXPECT_EQ(SortIndicationsToText(set), "a1-b2; c3-d4");
  // With a comma the list splits at commas only: "a1-b2; c3-d4" is one (bad) item.
  EXPECT_THROW(ParseSortIndications(&set, "a1-b2; c3-d4, e5-f6"), SolverError);
  EXPECT_EQ(SortIndicationsToText(set), "a1-b2; c3-d4");  // the previous list stays

  ParseSortIndications(&set, " 2.Qd8, 1.e4 ,f3, ");
  EXPECT_EQ(SortIndicationsToText(set), "f3; 1.e4; 2.Qd8");
}

TEST(SortIndications, BadItemLeavesTheWholeSetAndEmptyTextKeepsSummary) {
  TSortIndications set;
  ParseSortIndications(&set, "2.Qd8; e4");
  EXPECT_THROW(ParseSortIndications(&set, "Qd8; e2-e4 d2-d4"), SolverError);
  EXPECT_EQ(SortIndicationsToText(set), "e4; 2.Qd8");
  EXPECT_THROW(ParseSortIndications(&set, "e4;;d4"), SolverError);  // an empty item
  ParseSortIndications(&set, "   ");
  EXPECT_TRUE(set.Empty());
  EXPECT_TRUE(set.hasUnnumbered);
}

TEST(SortIndications, FromAVariant) {
  TVariant variant;
  ParseVariant(&variant, "{Main variant} Qd1-d8+ Ke8-e7 0-0 Ke7-e6 e7-e8Q", false);
  TSortIndications set;
  set.AddVariant(variant);
  EXPECT_EQ(SortIndicationsToText(set), "1.Qd1-d8; 2.e1>g1; 3.e7-e8Q");
  const SortIndication& first = set.patterns.at(1).front();
  EXPECT_FALSE(first.chained);
  EXPECT_EQ(first.variant, &set.variants.at("Main variant"));
  EXPECT_EQ(first.variant->size(), 5u);
  EXPECT_FALSE(set.hasUnnumbered);

  TSortIndications copy;
  copy = set;
  EXPECT_EQ(copy.patterns.at(3).front().variant, &copy.variants.at("Main variant"));
  set.patterns.clear();
  EXPECT_EQ(SortIndicationsToText(copy), "1.Qd1-d8; 2.e1>g1; 3.e7-e8Q");

  SortIndication predefined = Parse("e4");
  predefined.pattern = "8/8/8/8/8/8/8/K6k";
  copy.Add(predefined);
  EXPECT_EQ(copy.maxPatternLetters, 2);
  EXPECT_TRUE(copy.hasUnnumbered);
}

TEST(SortIndications, ExpectedSortWhiteMovesCheck) {
  TProblem problem(1);
  problem.m_vExpectedSortWhiteMoves.Append(TChessMove{Sq("d2"), Sq("d4"), 0, 0});
  problem.m_vExpectedSortWhiteMoves.Append(TChessMove{Sq("e2"), Sq("e4"), 0, 0});
  EXPECT_EQ(problem.CheckExpectedSortWhiteMoves(), "");
  problem.m_vExpectedSortWhiteMoves[1].From += 64;
  problem.m_vExpectedSortWhiteMoves[1].To += 64;
  EXPECT_EQ(problem.CheckExpectedSortWhiteMoves(), "ExpectedSortWhiteMoves failed: move 2");
  EXPECT_EQ(problem.m_vExpectedSortWhiteMoves[1].From, Sq("e2"));
  EXPECT_EQ(problem.m_vExpectedSortWhiteMoves[1].To, Sq("e4"));
  EXPECT_EQ(problem.CheckExpectedSortWhiteMoves(), "");
}
