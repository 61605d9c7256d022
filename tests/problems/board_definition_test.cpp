// The one-problem text: men lists, FEN placement, description, tags,
// variants and sort indications, its messages, and the all-or-nothing undo.
#include "problems/board_definition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/position/language.h"
#include "platform/solver_error.h"
#include "platform/text.h"
#include "problems/fen.h"
#include "problems/problem.h"
#include "problems/used_tags.h"

namespace {

Square Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

// The message of a failed parse; "" when the text was accepted.
std::string ErrorText(TChessboard* position, const std::string& text) {
  try {
    ParseChessboardDefinition(position, text);
  } catch (const SolverError& e) {
    return e.Message();
  }
  return "";
}

class BoardDefinitionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SetPositionFromFEN(Start(), "4k3/8/8/8/8/8/8/4K2R", nullptr, nullptr));
    m_Problem.m_setTags = {"Old tag"};
    TVariant variant;
    ParseVariant(&variant, "{Old} Rh1-h8", false);
    m_Problem.m_mapVariants[variant.name] = variant;
    ParseSortIndications(&m_Problem.m_sortIndications, "Rh1-h8");
  }
  TChessboard* Start() { return m_Problem.StartPosition(); }

  // The problem and its start position are as SetUp left them.
  void ExpectUnchanged(const TChessboard& before) {
    EXPECT_EQ(0, std::memcmp(&before, Start(), sizeof(TChessboard)));
    EXPECT_EQ(m_Problem.m_setTags, std::set<std::string>{"Old tag"});
    ASSERT_EQ(m_Problem.m_mapVariants.size(), 1u);
    EXPECT_EQ(m_Problem.m_mapVariants.begin()->first, "Old");
    EXPECT_EQ(m_Problem.m_sortIndications.Count(), 1u);
  }

  TProblem m_Problem{1u};
};

TEST(ParseChessboardDefinition, MenListsWithoutProblem) {
  TChessboard board(false);
  EXPECT_EQ(ParseChessboardDefinition(&board, "#2 { W: Kd1, Qh5 B: ke8 }"), "");
  EXPECT_EQ(board.m_aBoard[Sq("d1")], WHITE_KING);
  EXPECT_EQ(board.m_aBoard[Sq("h5")], WHITE_QUEEN);
  EXPECT_EQ(board.m_aBoard[Sq("e8")], BLACK_KING);
  EXPECT_EQ(board.m_nWhiteQueens, 1);
  EXPECT_EQ(board.m_shPliesLeft, 3);
  EXPECT_EQ(board.m_shLinePlies, 3);
  EXPECT_EQ(GetFENString(&board, true), "4k3/8/8/7Q/8/8/8/3K4");
}

TEST(ParseChessboardDefinition, LongIdentifiersPawnsAndPolishLetters) {
  TChessboard board(false);
  ParseChessboardDefinition(&board, "#3\r\n{ white: kd1, e2, Wa1\r\n black : Ke8, h7, sb8 }");
  EXPECT_EQ(GetFENString(&board, true), "1n2k3/7p/8/8/8/8/4P3/R2K4");
  EXPECT_EQ(board.m_shPliesLeft, 5);
}

TEST(ParseChessboardDefinition, DescriptionAndPlacement) {
  TChessboard board(false);
  EXPECT_EQ(ParseChessboardDefinition(&board, "#3\n{ DESC:   a few words \xC5\x82  \r\n FEN: k7/8/8/8/8/8/8/7K\n}"),
            "a few words \xC5\x82");
  EXPECT_EQ(GetFENString(&board, true), "k7/8/8/8/8/8/8/7K");
  EXPECT_EQ(board.m_shPliesLeft, 5);
}

TEST(ParseChessboardDefinition, TagLinesAreCommentsWithoutProblem) {
  TChessboard board(false);
  EXPECT_EQ(ParseChessboardDefinition(&board, "#2\n//#TAGS\n//#Zugzwang\n//!VARIANTS\n{ D: x\nW: Kd1 B: ke8 }"), "x");
}

TEST(ParseChessboardDefinition, LocalisedErrorForAMissingHash) {
  TChessboard board(false);
  const int language = LanguageId.load();
  for (const auto& [id, text] : {std::pair{1, L"Invalid chessboard definition"},
                                 std::pair{0, L"Niepoprawny opis szachownicy"},
                                 std::pair{2, L"Недійсне визначення шахової дошки"}}) {
    LanguageId = id;
    try {
      ParseChessboardDefinition(&board, "3 { W: Kd1 B: ke8 }");
      ADD_FAILURE();
    } catch (const SolverError& e) {
      EXPECT_EQ(e.Message(), platform::WideToUtf8(text));
    }
  }
  LanguageId = language;
}

TEST_F(BoardDefinitionTest, MessagesOfRefusedTexts) {
  const struct {
    const char* text;
    const char* error;
  } table[] = {
      {"#2 { W: Kz9 B: ke8 }", "White figure position is invalid: KZ9"},
      {"#2 { W: Xe4 B: ke8 }", "Unknown figure letter: X"},
      {"#2 { W: Kd1, e4, Qe4 B: ke8 }", "Square e4 already occupied."},
      {"#2 { W: Kd1 B: ke8, Ph9 }", "Black figure position is invalid: PH9"},
      {"#2 { W: Kd1 B: ke8, Pi7 }", "Black figure position is invalid: PI7"},
      {"#2 { W: Kd1, KQe4 B: ke8 }", "White figure specification is invalid: KQE4"},
      {"#2 { W: Kd1 B: e }", "Black figure specification is invalid: E"},
      {"#2 { W: Ke1 }", "Black figures identifier expected (B, BL or BLACK)."},
      {"#2 { X: Ke1 }", "White figures identifier expected (W, WH or WHITE)."},
      {"#2 { W Ke1 B: ke8 }", "Colon ':' expected after white figures identifier."},
      {"#2 { W: Ke1 B ke8 }", "Colon expected after black figures identifier."},
      {"#2 { W: Ke1 B: ke8 ", "Unexpected end of file."},
      {"#2 { W: Ke1 B: ke8 ]", "Closing bracket expected."},
      {"#2 W: Ke1 B: ke8 }", "Opening bracket expected."},
      {"#2 { D a\n W: Ke1 B: ke8 }", "Colon ':' expected after description identifier."},
      {"#2 { D: no line end", "Invalid data"},
      {"#2 { D: \xFF\xFE\n W: Ke1 B: ke8 }", "Invalid UTF-8 text."},
      {"#2 { FEN k7/8/8/8/8/8/8/7K }", "Colon ':' expected after FEN identifier."},
      {"#2 { FEN: k7/8/8/8/8/8/8/7K w - - 0 1 }", "Closing bracket expected."},
      {"#2 { FEN: 8/8/8/8/8/8/8/8 }", "Illegal number of kings."},
      {"#2 { FEN: k7/8/8/8/8/8/8/7K9 }", "Illegal number of kings."},
      {"#2 { W: Kd1, e1 B: ke8 }", "Pawns cannot occupy 1st nor 8th line of the chessboard."},
      {"#0 { W: Kd1 B: ke8 }", "Invalid number of moves: 0"},
      {"#x { W: Kd1 B: ke8 }", "Invalid number of moves: x"},
      {"#301 { W: Kd1 B: ke8 }", "Invalid number of moves: 301"},
      {"#99999999999999999999 { W: Kd1 B: ke8 }", "Invalid number of moves: 99999999999999999999"},
      {"#", "Unexpected end of file."},
      {"", "Unexpected end of file."},
      {"#2\n//#TAGS\n//#New\n//!VARIANTS\n//!{V} Kd1-x9\n//!ENDVARIANTS\n{ W: Kd1 B: ke8 }", nullptr},
      {"#2\n//@SortIndications: Zz9\n{ W: Kd1 B: ke8 }", nullptr},
      {"#2\n//#TAGS\n//#Bad \xC0\n{ W: Kd1 B: ke8 }", "Invalid UTF-8 text."},
  };
  TChessboard before;
  std::memcpy(static_cast<void*>(&before), Start(), sizeof(before));
  for (const auto& row : table) {
    const std::string error = ErrorText(Start(), row.text);
    if (row.error) EXPECT_EQ(error, row.error) << row.text;
    else EXPECT_NE(error, "") << row.text;
    ExpectUnchanged(before);
  }
}

TEST_F(BoardDefinitionTest, ProblemSectionsReplaceTheProblemsOwn) {
  const std::string text =
      "#2\n//#TAGS\n//#Zugzwang\n//#Miniature\n//!VARIANTS\n//!{Main variant} Qh5-f7 Ke8-d8 Qf7-d7\n"
      "//!ENDVARIANTS\n//@SortIndications: Qh5-f7\n{ Description: Source 1901\n W: Kd1, Qh5 B: ke8 }";
  EXPECT_EQ(ParseChessboardDefinition(Start(), text), "Source 1901");
  EXPECT_EQ(m_Problem.m_setTags, (std::set<std::string>{"Miniature", "Zugzwang"}));
  EXPECT_TRUE(UsedTags().Contains("Zugzwang"));
  ASSERT_EQ(m_Problem.m_mapVariants.size(), 1u);
  const TVariant& main = m_Problem.m_mapVariants.begin()->second;
  EXPECT_EQ(main.name, CurrentMainVariantName());
  EXPECT_EQ(main.moves.size(), 3u);
  EXPECT_EQ(m_Problem.m_sortIndications.Count(), 1u);
  EXPECT_EQ(m_Problem.m_shPlies, 3);
  EXPECT_EQ(m_Problem.m_shSearchPlies, 3);
  EXPECT_EQ(std::memcmp(m_Problem.m_mapRegister.m_RootBoard, Start()->m_aBoard, 64), 0);
}

TEST_F(BoardDefinitionTest, AbsentSectionsLeaveTheProblemEmpty) {
  ParseChessboardDefinition(Start(), "#4 { W: Kd1 B: ke8 }");
  EXPECT_TRUE(m_Problem.m_setTags.empty());
  EXPECT_TRUE(m_Problem.m_mapVariants.empty());
  EXPECT_TRUE(m_Problem.m_sortIndications.Empty());
  EXPECT_EQ(m_Problem.m_shPlies, 7);
  EXPECT_EQ(Start()->m_shPliesLeft, 7);
}

}  // namespace
