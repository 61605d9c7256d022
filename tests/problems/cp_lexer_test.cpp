#include "problems/cp_lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/solver_error.h"

namespace {

// Every lexem of a text read without mustExist until the empty one.
std::vector<std::string> Lexems(const std::string& text, bool specialLines = false) {
  TLexCursor cursor(text);
  std::vector<std::string> out;
  for (;;) {
    std::string lexem = NextLexem(cursor, false, specialLines);
    if (lexem.empty()) return out;
    out.push_back(lexem);
  }
}

std::string ErrorOf(const std::string& text, bool mustExist, bool specialLines = false) {
  TLexCursor cursor(text);
  try {
    for (int i = 0; i < 100; ++i) NextLexem(cursor, mustExist, specialLines);
  } catch (const SolverError& e) {
    return e.Message();
  }
  return "no error";
}

using Lex = std::vector<std::string>;

TEST(CpLexer, IdentifiersCommentsAndSingleCharacters) {
  EXPECT_EQ(Lexems("NoMirror/*x*/{"), (Lex{"NoMirror", "{"}));
  EXPECT_EQ(Lexems("a_b^c"), (Lex{"a_b^c"}));
  EXPECT_EQ(Lexems("_ab"), (Lex{"_", "ab"}));
  EXPECT_EQ(Lexems("4^2 s#3"), (Lex{"4^2", "s", "#", "3"}));
  EXPECT_EQ(Lexems("a\xA0" "b"), (Lex{"a", "b"}));
  EXPECT_EQ(Lexems("x\xC3\xA4y"), (Lex{"x", "\xC3", "\xA4", "y"}));
  EXPECT_EQ(Lexems("Ke1 // note\n, Qd1"), (Lex{"Ke1", ",", "Qd1"}));
  EXPECT_EQ(Lexems("a\r\nb\r\n"), (Lex{"a", "b"}));
}

TEST(CpLexer, EndOfTextAndCommentErrors) {
  TLexCursor cursor(std::string_view("1 // comment"));
  EXPECT_EQ(NextLexem(cursor, false, false), "1");
  EXPECT_EQ(NextLexem(cursor, false, false), "");
  EXPECT_EQ(ErrorOf("1 // comment", true), "Unexpected end of file before comment closed.");
  EXPECT_EQ(ErrorOf("1 /* open", true), "Unexpected end of file before comment closed.");
  EXPECT_EQ(Lexems("1 /* open"), (Lex{"1"}));
  EXPECT_EQ(ErrorOf("1 ", true), "Unexpected end of file.");
  EXPECT_EQ(ErrorOf("a/b", false), "Unexpected lexem (slash).");
  EXPECT_EQ(ErrorOf("a/", false), "Unexpected lexem (slash).");
}

TEST(CpLexer, EmptyResultLeavesCursor) {
  const std::string text = "x  /* open";
  TLexCursor cursor(text);
  NextLexem(cursor, false, false);
  const TLexCursor before = cursor;
  EXPECT_EQ(NextLexem(cursor, false, false), "");
  EXPECT_EQ(cursor.m_pPos, before.m_pPos);
}

TEST(CpLexer, SpecialLines) {
  const std::string text = "//@sortindications: a1-b2\n//@other\n//#Theme\r\n//!VARIANTS\nX";
  const Lex special = Lexems(text, true);
  EXPECT_EQ(special, (Lex{"//@sortindications: a1-b2", "//#Theme\r", "//!VARIANTS", "X"}));
  EXPECT_EQ(Lexems(text, false), (Lex{"X"}));

  TLexCursor cursor(text);
  NextLexemLine(cursor, true, true);
  EXPECT_EQ(NextLexemLine(cursor, true, true), "//#Theme");
}

TEST(CpLexer, SpecialLineAtEndOfText) {
  const std::string text = "//#Last";
  TLexCursor cursor(text);
  EXPECT_EQ(NextLexem(cursor, true, true), "//#Last");
  EXPECT_TRUE(cursor.AtEnd());
  EXPECT_EQ(NextLexem(cursor, false, true), "");
}

TEST(CpLexer, IdentifierPlacementAndFenWords) {
  TLexCursor a(std::string_view("  Qd1 :"));
  EXPECT_EQ(NextIdentifier(a), "Qd1");
  try {
    NextIdentifier(a);
    FAIL();
  } catch (const SolverError& e) {
    EXPECT_EQ(e.Message(), "Alphanumeric identifier expected. Found: :");
  }

  TLexCursor fen(std::string_view(" \t4k3/8/8/8/8/8/8/4K3 w -\r\n}"));
  EXPECT_EQ(NextFENWord(fen), "4k3/8/8/8/8/8/8/4K3");
  EXPECT_EQ(NextFENWord(fen), "w");
  EXPECT_EQ(NextFENWord(fen), "-");
  EXPECT_EQ(NextFENWord(fen), "");

  TLexCursor placement(std::string_view(" k7/8/8/8/8/8/8/7K  x"));
  EXPECT_EQ(NextPlacementWord(placement), "k7/8/8/8/8/8/8/7K");
  EXPECT_EQ(placement.Peek(), 'x');
  for (const char* text : {"   ", "k7/8", "k7/8  "}) {
    TLexCursor c{std::string_view(text)};
    EXPECT_THROW(NextPlacementWord(c), SolverError) << text;
  }
}

TEST(CpLexer, CloseBraceLookAhead) {
  EXPECT_TRUE(IsCloseBraceNext(TLexCursor(std::string_view(" \r\n\t}"))));
  EXPECT_FALSE(IsCloseBraceNext(TLexCursor(std::string_view(" x}"))));
  EXPECT_FALSE(IsCloseBraceNext(TLexCursor(std::string_view("  "))));
}

}  // namespace
