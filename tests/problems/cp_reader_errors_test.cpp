#include <gtest/gtest.h>

#include "cp_test_support.h"
#include "problems/problem_body.h"

namespace {

using cp_test::LoadError;

struct TErrorCase {
  const char* text;
  const char* message;  // without "\nwhen loading file mem.cp"
};

const TErrorCase kErrorCases[] = {
    // file level and lexer
    {"\xEF\xBB\xBFUTF-8\n1 #2 {W: Ke1 B: Ke8}", "Alphanumeric identifier expected. Found: ď"},
    {"1 #2", "Unexpected end of file."},
    {"1 #2 {W: Ke1 B: Ke8", "Unexpected end of file."},
    {"1 #2 NoMirror/x {", "Unexpected lexem (slash)."},
    {"1 #2 /* open", "Unexpected end of file before comment closed."},
    {"//!default #3  AllSolutions\n1 #2 {W: Ke1 B: Ke8}", "Incorrect 'default' clause."},
    {"//!default 3 AllSolutions\n1 #2 {W: Ke1 B: Ke8}", "Error in 'default' clause."},
    {"//!default #0 AllSolutions\n1 #2 {W: Ke1 B: Ke8}", "Error in 'default' clause."},
    {"//!default #3 StopOnDual\n1 #3 {W: Ke1 B: Ke8}", "Unrecognizable option: StopOnDual"},
    // header and options
    {"7 S#4 {W: Ke1 B: Ke8}", "Opening bracket expected { or unrecognized option encountered: S"},
    {"1 #2 //#tags\n{W: Ke1 B: Ke8}", "Opening bracket expected { or unrecognized option encountered: //#TAGS"},
    {"1 #2 SH_KEYSQUARE ON {", "Unexpected lexem after SH_KEYSQUARE: ON (expected opening bracket or OFF)"},
    {"1 #2 //@SortIndications:x\n{", "Opening bracket expected."},
    {"1 #2 //@SortIndications: e2-e4 d2-d4\n{W: Ke1 B: Ke8}",
     "Move description too long (note that moves should be separated with a comma or semicolon)"},
    {"1 #2 //@SortIndications: Qd1-i9\n{W: Ke1 B: Ke8}", "Square outside the board in sort indications: Qd1-i9"},
    {"1 #2\n//!VARIANTS\n//!{v} e2-e9\n//!ENDVARIANTS\n{W: Ke1 B: Ke8}", "Improper full description of move"},
    // numbers out of range
    {"1 #0 {W: Ke1 B: Ke8}", "Number of moves out of range: 0 (allowed 1 to 299)"},
    {"1 #300 {W: Ke1 B: Ke8}", "Number of moves out of range: 300 (allowed 1 to 299)"},
    {"99999999999 #2 {W: Ke1 B: Ke8}", "Problem number out of range: 99999999999"},
    {"1 #2 THREADS 0 {", "Number out of range after THREADS: 0 (allowed 1 to 127)"},
    {"1 #2 THREADS 4^0 {", "Number out of range after THREADS: 4^0 (allowed 1 to 127)"},
    {"1 #2 THREADS 200 {", "Number out of range after THREADS: 200 (allowed 1 to 127)"},
    {"1 #2 SCHEDULERLEVELS 256 {", "Number out of range after SCHEDULERLEVELS: 256 (allowed 0 to 255)"},
    {"1 #2 LICHESSLEVELS 70000 {", "Number out of range after LICHESSLEVELS: 70000 (allowed 0 to 255)"},
    {"1 #2 GLOBREGMB 3000000000 {", "Number out of range after GLOBREGMB: 3000000000 (allowed 0 to 2147483647)"},
    {"1 #2 GUICHECK 70000 {", "Number out of range after GUICHECK: 70000 (allowed 1 to 65535)"},
    // body
    {"1 #2 {D Dedicated\nW: Ke1 B: Ke8}", "Colon ':' expected after description identifier."},
    {"1 #2 {X: Ke1}", "White figures identifier expected (W, WH or WHITE)."},
    {"1 #2 {W Ke1}", "Colon ':' expected after white figures identifier."},
    {"1 #2 {W: } ", "Black figures identifier expected (B, BL or BLACK)."},
    {"1 #2 {W: Ke1 B Ke8}", "Colon expected after black figures identifier."},
    {"1 #2 {W: Ke1, Ke1 B: Ke8}", "Square e1 already occupied."},
    {"1 #2 {W: Ki1 B: Ke8}", "White figure position is invalid: KI1"},
    {"1 #2 {W: Xe1 B: Ke8}", "Unknown figure letter: X"},
    {"1 #2 {W: Ke1 B: Kee8}", "Black figure specification is invalid: KEE8"},
    {"1 #2 {FEN 4k3/8/8/8/8/8/8/4K3}", "Colon ':' expected after FEN identifier."},
    {"1 #2 {FEN: 4k3/8/8/8/8/8/8/4K3X}", "Improper FEN code"},
    {"1 #2 {FEN: \n}", "Improper FEN code"},
    {"1 #2 {FEN: 8/8/8/8/8/8/8/K6k w - - 0 1}", "Closing bracket expected."},
    {"1 {W: Ke1 B: Ke8 MOVES e2-e4}", "Colon expected after Moves section start."},
    {"1 {W: Ke1 B: Ke8 MOVES: e2-e5}", "Illegal move in the played line: e2-e5"},
    {"1 {W: Ke1 B: Ke8 MOVES: e2-e4 Ke8-e6}", "Illegal move in the played line: Ke8-e6"},
    {"1 {W: Ke1 B: Ke8 MOVES: i2-e4}", "Invalid 'from' position: i2"},
    {"1 {W: Ke1 B: Ke8 MOVES: e2 e4}", "Invalid lexem encountered: e4"},
    {"1 {W: Ke1 B: Ke8 MOVES: e2-e9}", "Invalid 'to' position: e9"},
    {"1 {W: Ke1 B: Ke8 MOVES: 0 0}", "Hyphen expected."},
    {"1 {W: Ke1 B: Ke8 MOVES: 0-1}", "Incorrect castling symbol: 1"},
    {"1 {W: Ke1 B: Ke8 MOVES: 0-0-1}", "Incorrect castling symbol: 1"},
    {"1 #2 {W: Ke1, Ke2 B: Ke8 MovesFromPosition: e2-e4}", "Illegal number of kings."},
    {"1 #2 {W: Ke1 B: Ke8 Answer Qd1-d8}", "Colon expected after correct answer identifier."},
    {"1 #2 {W: Ke1 B: Ke8 Answer: 0-0 Qd1-d8 }",
     "Comma should separate various solutions of the problem, but encountered: QD1"},
    {"1 #2 {W: Ke1 B: Ke8 Answer: Qd1d8 }", "Invalid correct answer ('from' element): QD1D8"},
    {"1 #2 {W: Ke1 B: Ke8 Answer: Qi1-d8 }", "Invalid correct answer ('from' element): QI1"},
    {"1 #2 {W: Ke1 B: Ke8 Answer: X }", "Invalid correct answer ('from' element): X"},
    {"1 #2 {W: Ke1 B: Ke8 Answer: Qd1 d8 }", "Hyphen expected to separate correct answer elements"},
    {"1 #2 {W: Ke1 B: Ke8 Answer: Qd1-d8QQ }", "Invalid correct answer ('to' element): D8QQ"},
    {"1 #2 {W: Ke1 B: Ke8 Answer: Qd1-d9 }", "Invalid correct answer ('to' element): D9"},
    {"1 #2 {W: Ke1 B: Ke8 Answer: e7-e8X }", "Unknown figure letter: X"},
    {"1 #2 {W: Ke1 B: Ke8 Answer: 0-1 }", "Invalid correct answer: 1"},
    {"1 #2 {W: Ke1 B: Ke8 Answer: 0-0-1 }", "Invalid correct answer: 1"},
    {"1 #2 {W: Ke1 B: Ke8 Answer: 0 0 }", "Hyphen expected to separate correct answer elements"},
    {"1 #2 {W: Ke1 B: Ke8 X}", "Closing bracket expected."},
};

TEST(CpReaderErrors, ExactMessagesWithTheFileNamed) {
  for (const TErrorCase& c : kErrorCases)
    EXPECT_EQ(LoadError(c.text), std::string(c.message) + "\nwhen loading file mem.cp") << c.text;
}

TEST(CpReaderErrors, MissingFile) {
  TProblemCollection collection;
  try {
    LoadProblemFile("/nonexistent/x.cp", collection, false);
    FAIL();
  } catch (const ProblemFileError& e) {
    EXPECT_STREQ(e.what(), "Error opening file: /nonexistent/x.cp\nwhen loading file /nonexistent/x.cp");
  }
}

TEST(CpReaderErrors, PlayedLineLongerThanThePlyCounterIsRefused) {
  std::string moves;
  for (int i = 0; i < 64; ++i) moves += " Ng1-f3 Ng8-f6 Nf3-g1 Nf6-g8";  // 256 plies
  EXPECT_EQ(LoadError("1 {W: Ke1 B: Ke8 MOVES:" + moves + "}"),
            "Played line too long: more than 255 plies.\nwhen loading file mem.cp");
  TProblemCollection c;
  LoadProblemText("1 {W: Ke1 B: Ke8 MOVES:" + moves.substr(0, moves.size() - 7) + "}", "mem.cp", c);
  EXPECT_EQ(c.Find(1)->m_pCurrentPosition->m_shPliesLeft, 0);
}

TEST(CpReaderErrors, ProblemsBeforeTheFailureStayInTheCollection) {
  TProblemCollection c;
  EXPECT_THROW(LoadProblemText("1 #2 {W: Ke1 B: Ke8}\n2 #2 {W: Ke1 B: Ke8 X}", "mem.cp", c), ProblemFileError);
  EXPECT_EQ(c.Size(), 1u);
  EXPECT_TRUE(IsLoadIncomplete(c, "mem.cp"));
  LoadProblemText("3 #2 {W: Ke1 B: Ke8}", "mem.cp", c);
  EXPECT_FALSE(IsLoadIncomplete(c, "mem.cp"));
}

TEST(CpReaderErrors, Cp1250BytesInMessagesAreDecoded) {
  EXPECT_EQ(LoadError("1 #2 \xB9 {"),
            "Opening bracket expected { or unrecognized option encountered: ą\nwhen loading file mem.cp");
}

// Reader behaviour the format fixes (accepted inputs).
TEST(CpReader, HeaderAndSectionCases) {
  TProblemCollection c;
  LoadProblemText(
      "//!default #3 allsolutions\n"
      "1 #3 {W: Ke1 B: Ke8}\n"
      "//!default #2 AllSolutions\n"
      "2 #2 {W: Ke1 B: Ke8}\n"
      "3 s #4 threads 4^2 GUICHECK {W: Ke1 B: Ke8}\n"
      "4 s#3 THREADS 4 GUICHECK 3 {W: Ke1 B: Ke8}\n"
      "5 #2 SH_KEYSQUARE() SH_KEYLINE(a) sh_keyline(b)\n"
      "//!VARIANTS\n//!{a} e2-e4\n//!{a} d2-d4\n"
      "{W: Ke1 B: Ke8}\n"
      "1 #2 {D: Dedicated to X  \n W: Ke1, Qd1 B: Ke8 }\n"
      "6 #2 {Description:\nW: Ke1 B: Ke8 SWM: e2-e4 d2-d4 }\n"
      "/* unterminated at the end",
      "mem.cp", c);
  EXPECT_EQ(c.Find(1)->m_sDescription, "Dedicated to X");  // the later problem 1 replaced the first
  EXPECT_FALSE(c.Find(1)->HasOption(OPT_ALLSOLUTIONS));
  EXPECT_FALSE(c.Find(2)->HasOption(OPT_ALLSOLUTIONS));  // a clause after the first problem is a comment
  const TProblem& p3 = *c.Find(3);
  EXPECT_EQ(p3.m_nKind, PROBLEM_SELFMATE);
  EXPECT_EQ(p3.m_shPlies, 9);
  EXPECT_EQ(p3.m_nThreadsOverride, 4);
  EXPECT_EQ(p3.m_nLevelsOverride, 2);
  EXPECT_EQ(p3.m_shGuiCheckMoves, 1);
  EXPECT_TRUE(c.Find(4)->HasOption(OPT_ALLSOLUTIONS));
  EXPECT_EQ(c.Find(4)->m_nLevelsOverride, -1);
  EXPECT_EQ(c.Find(4)->m_shGuiCheckMoves, 3);
  const TProblem& p5 = *c.Find(5);
  EXPECT_EQ(p5.m_mapHeuristicParams.count(0x40000), 0u);
  EXPECT_EQ(p5.m_mapHeuristicParams.at(0x1000), "ab");
  ASSERT_EQ(p5.m_mapVariants.size(), 1u);  // unclosed section; the later "a" replaces the first
  EXPECT_EQ(p5.m_mapVariants.at("a").moves[0].text, "d2-d4");
  EXPECT_EQ(c.Find(6)->m_sDescription, "");
  EXPECT_EQ(c.Find(6)->m_vExpectedSortWhiteMoves.Size(), 2u);
}

TEST(CpReader, Utf8MarkerSelectsTheEncodingOfTexts) {
  TProblemCollection utf8, ansi;
  LoadProblemText("UTF-8\n1 #2\n//#TAGS\n//#Za\xC5\x82\n{W: Ke1 B: Ke8}", "mem.cp", utf8);
  LoadProblemText("1 #2\n//#TAGS\n//#Za\xC5\x82\n{W: Ke1 B: Ke8}", "mem.cp", ansi);
  EXPECT_EQ(*utf8.Find(1)->m_setTags.begin(), "Zał");
  EXPECT_EQ(*ansi.Find(1)->m_setTags.begin(), "ZaĹ‚");
}

TEST(CpReader, MovesCastleAndReplaceThePosition) {
  TProblemCollection c;
  LoadProblemText("1 #2 {FEN: 4k3/8/8/8/8/8/8/4K3 MOVES: e2-e4 e7-e5 Ng1-f3 Nb8-c6 Bf1-c4 Ng8-f6 0-0 }", "mem.cp",
                  c);
  const TProblem& p = *c.Find(1);
  EXPECT_EQ(p.m_shPlies, 255);
  EXPECT_EQ(p.StartPosition()->m_aBoard[0], WHITE_ROOK);  // the initial game array
  EXPECT_EQ(p.m_pCurrentPosition->m_aBoard[6], WHITE_KING);
  EXPECT_EQ(p.m_pCurrentPosition->m_shPliesLeft, 248);
}

}  // namespace
