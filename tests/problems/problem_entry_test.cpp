// Problem-entry texts: lines, move prefixes inside the played line, the
// length cut, and the round trip through the chessboard-definition reader.
#include "problems/problem_entry.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/position/board_moves.h"
#include "engine/position/search_context.h"
#include "problems/board_definition.h"
#include "problems/fen.h"
#include "problems/problem.h"

namespace {

const char kPlacement[] = "4k3/8/8/7Q/8/8/8/3K4";

Square Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

TChessboard* Play(TChessboard* position, const char* from, const char* to) {
  TChessMove move{Sq(from), Sq(to), 0, 0};
  TChessboard* next = CopyToNextPly(position);
  const uint8_t made =
      position->IsWhiteToMove() ? MakeWhiteMoveOnGuiBoard(next, move) : MakeBlackMoveOnGuiBoard(next, move);
  EXPECT_NE(made, 0);
  return next;
}

class ProblemEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SetPositionFromFEN(Start(), kPlacement, nullptr, nullptr));
    Start()->m_shPliesLeft = Start()->m_shLinePlies = 3;
    m_Problem.m_sDescription = "D1";
  }
  TChessboard* Start() { return m_Problem.StartPosition(); }
  void AddSections() {
    m_Problem.m_setTags = {"Miniature", "Zugzwang"};
    TVariant variant;
    ParseVariant(&variant, "{Main variant} Qh5-h7 Ke8-d8 Qh7-d7", true);
    m_Problem.m_mapVariants[variant.name] = variant;
    ParseSortIndications(&m_Problem.m_sortIndications, "Qh5-h7");
  }

  TProblem m_Problem{1u};
};

TEST_F(ProblemEntryTest, StartOfTheLine) {
  EXPECT_EQ(FormatProblemEntryText(Start(), true, 0, true), "#2\n{  Description: D1\n  FEN: 4k3/8/8/7Q/8/8/8/3K4\n}");
}

TEST_F(ProblemEntryTest, InsideTheLineTheDescriptionCountsMoves) {
  TChessboard* one = Play(Start(), "h5", "h7");
  EXPECT_EQ(FormatProblemEntryText(one, true, 0, true),
            "#2\n{  Description: After 1* move(s): D1\n  FEN: 4k3/7Q/8/8/8/8/8/3K4\n}");
  TChessboard* two = Play(one, "e8", "d8");
  EXPECT_EQ(FormatProblemEntryText(two, true, 0, true),
            "#1\n{  Description: After 1 move(s): D1\n  FEN: 3k4/7Q/8/8/8/8/8/3K4\n}");
}

TEST(DescriptionWithMovePrefix, EarlierPrefixesCarryOn) {
  const struct {
    const char* description;
    int played;
    const char* expected;
  } table[] = {
      {"D1", 1, "After 1* move(s): D1"},
      {"D1", 2, "After 1 move(s): D1"},
      {"After 2 move(s): xyz", 2, "After 3 move(s): xyz"},
      {"After 2 move(s): xyz", 1, "After 3* move(s): xyz"},
      {"After 1* moves: xyz", 2, "After 2* move(s): xyz"},
      {"After 1* move(s): xyz", 1, "After 1 move(s): xyz"},
      {"Source. After 2 move(s): xyz", 2, "After 3 move(s): xyz"},
      {"After 2x move(s): xyz", 2, "After 1 move(s): After 2x move(s): xyz"},
      {"After  move(s): xyz", 2, "After 1 move(s): After  move(s): xyz"},
      {"After 0 move(s): xyz", 2, "After 1 move(s): After 0 move(s): xyz"},
      {" move(s): After 2", 1, "After 1* move(s):  move(s): After 2"},
      {"After 3 moves: a move(s): b", 2, "After 4 move(s): a move(s): b"},
      {"After 99999999999 move(s): x", 2, "After 1 move(s): After 99999999999 move(s): x"},
  };
  for (const auto& row : table)
    EXPECT_EQ(DescriptionWithMovePrefix(row.description, row.played), row.expected) << row.description;
}

TEST_F(ProblemEntryTest, DescriptionIsCutTo512Characters) {
  m_Problem.m_sDescription = std::string(600, 'a');
  TChessboard* one = Play(Start(), "h5", "h7");
  const std::string expected = "After 1* move(s): " + std::string(512 - 18, 'a');
  EXPECT_EQ(FormatProblemEntryText(one, false, 0, false),
            "#2\n{  Description: " + expected + "\n  FEN: 4k3/7Q/8/8/8/8/8/3K4\n}");
  std::string polish;
  for (int i = 0; i < 600; ++i) polish += "\xC5\x82";  // U+0142, two bytes
  m_Problem.m_sDescription = polish;
  const std::string text = FormatProblemEntryText(Start(), false, 0, false);
  EXPECT_NE(text.find("Description: " + polish.substr(0, 1024) + "\n"), std::string::npos);
}

TEST_F(ProblemEntryTest, SectionsOnlyWhenAskedAndVariantsOnlyAtTheStart) {
  AddSections();
  const std::string full = FormatProblemEntryText(Start(), true, 0, true);
  EXPECT_EQ(full.rfind("#2\n//#TAGS\n//#Miniature\n//#Zugzwang\n//!VARIANTS\n//!{Main variant}", 0), 0u) << full;
  EXPECT_NE(full.find("//!ENDVARIANTS\n//@SortIndications: "), std::string::npos) << full;
  const std::string bare = FormatProblemEntryText(Start(), false, 0, false);
  EXPECT_EQ(bare, "#2\n{  Description: D1\n  FEN: 4k3/8/8/7Q/8/8/8/3K4\n}");
  const std::string inside = FormatProblemEntryText(Play(Start(), "h5", "h7"), true, 0, true);
  EXPECT_EQ(inside.find("//!"), std::string::npos);
  EXPECT_EQ(inside.find("//@"), std::string::npos);
  EXPECT_NE(inside.find("//#TAGS"), std::string::npos);
}

TEST_F(ProblemEntryTest, LineBreaksInTheDescriptionStayOnOneLine) {
  m_Problem.m_sDescription = "first\r\nsecond";
  EXPECT_EQ(FormatProblemEntryText(Start(), false, 0, false),
            "#2\n{  Description: first  second\n  FEN: 4k3/8/8/7Q/8/8/8/3K4\n}");
}

TEST_F(ProblemEntryTest, RoundTripThroughTheDefinitionReader) {
  AddSections();
  m_Problem.m_sDescription = "Source 1901, 1st prize";
  const std::string text = FormatProblemEntryText(Start(), true, 0, true);
  TProblem copy(1u);
  EXPECT_EQ(ParseChessboardDefinition(copy.StartPosition(), text), m_Problem.m_sDescription);
  EXPECT_EQ(GetFENString(copy.StartPosition(), true), kPlacement);
  EXPECT_EQ(copy.m_setTags, m_Problem.m_setTags);
  ASSERT_EQ(copy.m_mapVariants.size(), 1u);
  const TVariant& original = m_Problem.m_mapVariants.begin()->second;
  const TVariant& read = copy.m_mapVariants.begin()->second;
  EXPECT_EQ(read.name, original.name);
  ASSERT_EQ(read.moves.size(), original.moves.size());
  for (size_t i = 0; i < read.moves.size(); ++i) EXPECT_TRUE(IsSameVariantMove(read.moves[i].move, original.moves[i].move));
  EXPECT_EQ(SortIndicationsToText(copy.m_sortIndications), SortIndicationsToText(m_Problem.m_sortIndications));
  EXPECT_EQ(copy.m_shPlies, 3);
  EXPECT_EQ(copy.StartPosition()->m_shPliesLeft, 3);
}

TEST(FormatPlayedLineText, ShownBoardAsANewProblem) {
  TChessboard board(false);
  ASSERT_TRUE(SetPositionFromFEN(&board, "3k4/7Q/8/8/8/8/8/3K4", nullptr, nullptr));
  EXPECT_EQ(FormatPlayedLineText(board.m_aBoard, 3, 4, "desc"),
            "#3\n{  Description: After 2* move(s): desc\n  FEN: 3k4/7Q/8/8/8/8/8/3K4\n}");
  EXPECT_EQ(FormatPlayedLineText(board.m_aBoard, 2, 5, "desc"),
            "#3\n{  Description: After 1 move(s): desc\n  FEN: 3k4/7Q/8/8/8/8/8/3K4\n}");
}

}  // namespace
