// Lexer of ".cp" problem collections and pasted one-problem texts.
//
// The cursor walks one in-memory text; every call returns one lexem and moves
// the cursor past it. Errors are thrown as SolverError (the collection reader
// adds the file name).
#pragma once

#include <string>
#include <string_view>

// A position in a text. Copy it to look ahead; assign the copy back to undo.
struct TLexCursor {
  const char* m_pPos = nullptr;
  const char* m_pEnd = nullptr;

  TLexCursor() = default;
  explicit TLexCursor(std::string_view text) : m_pPos(text.data()), m_pEnd(text.data() + text.size()) {}

  bool AtEnd() const { return m_pPos >= m_pEnd; }
  char Peek(size_t ahead = 0) const { return m_pPos + ahead < m_pEnd ? m_pPos[ahead] : '\0'; }
  size_t Remaining() const { return static_cast<size_t>(m_pEnd - m_pPos); }
  std::string_view Rest() const { return std::string_view(m_pPos, Remaining()); }
};

// Tab, LF, CR, space and the byte 0xA0.
bool IsLexBlank(char c);
// ASCII letter or digit; after the first character also '^' and '_'.
bool IsIdentifierStart(char c);
bool IsIdentifierChar(char c);

// The next identifier, single character or (with specialLines) "//!", "//#"
// or "//@SortIndications" line. At the end of the text: with mustExist throws
// "Unexpected end of file.", else returns "" and leaves the cursor.
std::string NextLexem(TLexCursor& cursor, bool mustExist, bool specialLines);
// NextLexem cut at its first carriage return.
std::string NextLexemLine(TLexCursor& cursor, bool mustExist, bool specialLines);
// A lexem that starts with a letter or digit, else throws
// "Alphanumeric identifier expected. Found: " + lexem.
std::string NextIdentifier(TLexCursor& cursor);
// Blanks, then letters, digits and '/', then blanks. Throws
// "Unexpected end of file." when the text ends before, at or after the word.
std::string NextPlacementWord(TLexCursor& cursor);
// Skips spaces and tabs, then takes everything up to a tab, LF, space or the
// end of the text (a CR too, so a CRLF text reads like an LF one).
std::string NextFENWord(TLexCursor& cursor);
// After tabs, LFs, CRs and spaces the next character is '}'. Moves nothing.
bool IsCloseBraceNext(const TLexCursor& cursor);

// The ASCII upper-case form of a lexem.
std::string ToUpperAscii(std::string_view text);
