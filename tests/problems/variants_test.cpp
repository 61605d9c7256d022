#include <gtest/gtest.h>

#include "engine/position/language.h"
#include "problems/problem.h"
#include "problems/variants.h"
#include "tests/problems/record_test_support.h"

namespace {

TVariant Parse(const char* text, bool localise = false) {
  TVariant variant;
  ParseVariant(&variant, text, localise);
  return variant;
}

class LanguageScope {
 public:
  explicit LanguageScope(int id) : m_nSaved(LanguageId.load()) { LanguageId = id; }
  ~LanguageScope() { LanguageId = m_nSaved; }

 private:
  int m_nSaved;
};

const char* const kPolishMain = "Wariant g\u0142\u00f3wny";
const char* const kUkrainianMain = "\u041e\u0441\u043d\u043e\u0432\u043d\u0438\u0439 \u0432\u0430\u0440\u0456\u0430\u043d\u0442";

}  // namespace

TEST(Variants, ReadsMovesCommentsAndMarks) {
  const TVariant v = Parse("{Main variant} Qd1-d8+[threat!] Ke8-e7 Qd8-d7x");
  EXPECT_EQ(v.name, "Main variant");
  ASSERT_EQ(v.moves.size(), 3u);
  EXPECT_EQ(v.moves[0].text, "Qd1-d8");
  EXPECT_EQ(v.moves[0].comment, "threat!");
  EXPECT_EQ(v.moves[1].text, "Ke8-e7");
  EXPECT_TRUE(v.moves[1].comment.empty());
  EXPECT_EQ(v.moves[2].text, "Qd8-d7");
  EXPECT_EQ(v.moves[0].move.From, MakeSquare(3, 0));
  EXPECT_EQ(v.moves[0].move.To, MakeSquare(3, 7));

  const TVariant castling = Parse("0-0 0-0-0 e7-e8Q");
  EXPECT_TRUE(castling.name.empty());  // no braces
  ASSERT_EQ(castling.moves.size(), 3u);
  EXPECT_EQ(castling.moves[0].move.To, MakeSquare(6, 0));   // White: g1
  EXPECT_EQ(castling.moves[1].move.To, MakeSquare(2, 7));   // Black: c8
  EXPECT_EQ(castling.moves[2].move.PromotionKind(), QUEEN);

  EXPECT_EQ(Parse("{x} e2-e4\ne7-e5").moves.size(), 1u);  // a line feed ends the moves
  EXPECT_EQ(Parse("{x} e2-e4[unclosed e7-e5").moves.size(), 1u);  // the comment runs to the end
}

TEST(Variants, BadMoveWordsThrow) {
  EXPECT_ANY_THROW(Parse("Qd1-d8 [threat]"));  // the comment's words become moves
  EXPECT_ANY_THROW(Parse("{x} e2-e4 e7-e9"));
  EXPECT_ANY_THROW(Parse("{x} e7-e8Z"));
  TVariant kept = Parse("{kept} e2-e4");
  EXPECT_ANY_THROW(ParseVariant(&kept, "{new} e2-e44", false));
  EXPECT_EQ(kept.name, "kept");  // a failed read leaves the variant as it was
}

TEST(Variants, MainVariantNamesAreLocalised) {
  LanguageScope english(1);
  const TVariant localised = Parse((std::string("{") + kPolishMain + "} e2-e4").c_str(), true);
  EXPECT_EQ(localised.name, "Main variant");
  const TVariant polish = Parse((std::string("{") + kPolishMain + "} e2-e4").c_str(), false);
  EXPECT_EQ(polish.name, kPolishMain);
  EXPECT_EQ(polish.ToText(false, 1, false), "{Main variant} e2-e4");
  EXPECT_EQ(polish.ToText(false, 0, false), std::string("{") + kPolishMain + "} e2-e4");
  EXPECT_EQ(polish.ToText(false, -1, false), "e2-e4");

  LanguageScope ukrainian(2);
  EXPECT_EQ(CurrentMainVariantName(), kUkrainianMain);
  TVariantMap variants;
  variants["Main variant"] = Parse("{Main variant} e2-e4");
  variants["Try"] = Parse("{Try} d2-d4");
  LocaliseMainVariantName(&variants, 2);
  ASSERT_EQ(variants.count(kUkrainianMain), 1u);
  EXPECT_EQ(variants.at(kUkrainianMain).name, kUkrainianMain);
  EXPECT_EQ(variants.count("Main variant"), 0u);
  EXPECT_EQ(variants.size(), 2u);

  TProblem problem(1);
  problem.m_mapVariants = variants;
  ASSERT_NE(problem.GetMainVariant(), nullptr);
  EXPECT_EQ(problem.GetMainVariant()->moves.size(), 1u);
}

TEST(Variants, NumberedTextWithComments) {
  const TVariant v = Parse("{x} e2-e4[a] e7-e5 Ng1-f3");
  EXPECT_EQ(v.ToText(true, -1, true), "1.e2-e4(a) 1. ...e7-e5 2.Ng1-f3");
  EXPECT_EQ(v.ToText(true, 0, false), "{x} e2-e4[a] e7-e5 Ng1-f3");
  EXPECT_EQ(v.ToText(false, -1, true), "1.e2-e4 e7-e5 2.Ng1-f3");
}

TEST(Variants, CompareModeWritesFromTheFirstDifference) {
  const TVariant longer = Parse("{a} e2-e4 e7-e5 Ng1-f3 Nb8-c6");
  const TVariant shorter = Parse("{b} e2-e4 e7-e5 Ng1-f3");
  const TVariant other = Parse("{c} e2-e4 d7-d5");
  EXPECT_EQ(longer.ToText(false, -1, false, &shorter), "Nb8-c6");
  EXPECT_EQ(longer.ToText(false, -1, true, &shorter), "2. ...Nb8-c6");
  EXPECT_EQ(longer.ToText(false, -1, false, &other), "e7-e5 Ng1-f3 Nb8-c6");
  EXPECT_EQ(longer.ToText(false, -1, false, &other, &shorter), "Nb8-c6");
  EXPECT_EQ(longer.ToText(false, -1, false, nullptr, &other), "");  // nothing without compareA
}

TEST(Variants, MarksFromAReplayedStartPosition) {
  struct Case {
    const char* fen;
    const char* line;
    const char* expected;
  };
  const Case cases[] = {
      {"6k1/5ppp/8/8/8/8/8/R5K1 w", "Ra1-a8", "Ra1-a8x model mate"},
      {"7k/7p/8/8/8/8/8/R5RK w", "Ra1-a8", "Ra1-a8x"},  // g8 covered twice: a plain mate
      {"4k3/8/8/8/8/8/8/R3K3 w", "Ra1-a8", "Ra1-a8+"},
      {"7k/8/6K1/8/8/8/8/5Q2 w", "Qf1-f7", "Qf1-f7="},
      {"4k3/8/8/8/8/8/8/R3K3 w", "Ke1-e3 Ke8-d8", "Ke1-e3 Ke8-d8"},  // illegal: no more marks
      {"4k3/8/8/8/8/8/8/R3K3 w", "Ra1-a7 Ke8-d8 Ra7-a8", "Ra1-a7 Ke8-d8 Ra7-a8+"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TChessboard board = BoardFromFen(c.fen, 1);
    const TVariant v = Parse(c.line);
    EXPECT_EQ(v.ToText(false, -1, false, nullptr, nullptr, &board), c.expected);
    EXPECT_EQ(board.m_pSearchContext, nullptr);  // the caller's position is not touched
  }
  TProblem problem(1);
  problem.StartPosition()->SetInitialGamePosition();
  problem.StartPosition()->RecountFiguresAndValidate(true);
  const TVariant opening = Parse("e2-e4 e7-e5 Ng1-f3");
  EXPECT_EQ(opening.ToText(false, -1, true, nullptr, nullptr, problem.StartPosition(), true), "1.e4 e5 2.Nf3");
}

TEST(Variants, NumberWhiteMovesAndSectionText) {
  TVariant v = Parse("{x} 0-0 e7-e5 d2-d4");
  v.NumberWhiteMoves();
  EXPECT_EQ(v.moves[0].text, "1. 0-0");
  EXPECT_EQ(v.moves[1].text, "e7-e5");
  EXPECT_EQ(v.moves[2].text, "2. d2-d4");
  v.NumberWhiteMoves();
  EXPECT_EQ(v.moves[2].text, "2. d2-d4");  // already numbered

  TVariantMap variants;
  EXPECT_EQ(VariantsToText(variants, 0), "");
  variants["b"] = Parse("{b} d2-d4[x]");
  variants["a"] = Parse("{a} e2-e4");
  EXPECT_EQ(VariantsToText(variants, 0), "//!VARIANTS\n//!{a} e2-e4\n//!{b} d2-d4[x]\n//!ENDVARIANTS\n");
}

TEST(Variants, MatchLineWithVariant) {
  TProblem problem(1);
  record_test::SetStart(&problem, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", 9);
  TChessboard* start = problem.StartPosition();
  const TVariant v = Parse("{v} e2-e4 e7-e5 Ng1-f3 Nb8-c6");
  EXPECT_EQ(MatchLineWithVariant(start, nullptr, v), 0);
  // An empty played line: the further moves are taken from the last entry.
  const std::vector<TChessMove> further = {record_test::Move("g1-f3"), record_test::Move("e7-e5", false),
                                           record_test::Move("e2-e4")};
  EXPECT_EQ(MatchLineWithVariant(start, &further, v), 3);
  TChessboard* two = record_test::Play(start, {"e2-e4", "e7-e5"});
  EXPECT_EQ(MatchLineWithVariant(two, nullptr, v), 2);
  const std::vector<TChessMove> next = {record_test::Move("b1-c3"), record_test::Move("g1-f3")};
  EXPECT_EQ(MatchLineWithVariant(two, &next, v), 3);
  EXPECT_EQ(problem.MatchMainVariant(two, nullptr), 0);  // no main variant
  problem.m_mapVariants[CurrentMainVariantName()] = v;
  EXPECT_EQ(problem.MatchMainVariant(two, nullptr), 2);
  TChessboard* beyond = record_test::Play(two, {"g1-f3", "b8-c6", "f1-c4"});
  EXPECT_EQ(MatchLineWithVariant(beyond, nullptr, v), 4);
  // Lines share the ply stack: this one replaces the line above.
  TChessboard* other = record_test::Play(start, {"d2-d4"});
  EXPECT_EQ(MatchLineWithVariant(other, &further, v), 0);
}
