#include "problems/cp_lexer.h"

#include <cstring>

#include "platform/solver_error.h"

namespace {

const char kEndOfFile[] = "Unexpected end of file.";
const char kCommentNotClosed[] = "Unexpected end of file before comment closed.";

bool IsAsciiAlnum(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

void SkipBlanks(TLexCursor& cursor) {
  while (!cursor.AtEnd() && IsLexBlank(*cursor.m_pPos)) ++cursor.m_pPos;
}

// Cursor on the character after the next LF, or at the end of the text.
// Returns false when no LF follows.
bool SkipPastLineFeed(TLexCursor& cursor) {
  const void* lf = std::memchr(cursor.m_pPos, '\n', cursor.Remaining());
  if (lf == nullptr) {
    cursor.m_pPos = cursor.m_pEnd;
    return false;
  }
  cursor.m_pPos = static_cast<const char*>(lf) + 1;
  return true;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    const unsigned char a = static_cast<unsigned char>(text[i]);
    const unsigned char b = static_cast<unsigned char>(prefix[i]);
    if ((a >= 'a' && a <= 'z' ? a - 32 : a) != (b >= 'a' && b <= 'z' ? b - 32 : b)) return false;
  }
  return true;
}

bool IsSpecialLineMark(char c) { return c == '!' || c == '#' || c == '@'; }

// Outcome of a comment at the cursor (which stands on its '/').
enum class TCommentResult { Skipped, SpecialLine, EndOfText };

TCommentResult SkipBlockComment(TLexCursor& cursor, bool mustExist) {
  const std::string_view rest = cursor.Rest().substr(2);
  const size_t close = rest.find("*/");
  if (close == std::string_view::npos) {
    if (mustExist) throw SolverError(kCommentNotClosed);
    return TCommentResult::EndOfText;
  }
  cursor.m_pPos += 2 + close + 2;
  return TCommentResult::Skipped;
}

// A "//" line. A special line is left for the caller with the cursor on it.
TCommentResult SkipLineComment(TLexCursor& cursor, bool mustExist, bool specialLines) {
  if (specialLines && IsSpecialLineMark(cursor.Peek(2))) {
    if (cursor.Peek(2) != '@' || StartsWithIgnoringCase(cursor.Rest(), "//@SortIndications"))
      return TCommentResult::SpecialLine;
  }
  const TLexCursor start = cursor;
  if (!SkipPastLineFeed(cursor)) {
    if (mustExist) throw SolverError(kCommentNotClosed);
    cursor = start;
    return TCommentResult::EndOfText;
  }
  return TCommentResult::Skipped;
}

std::string TakeSpecialLine(TLexCursor& cursor) {
  const char* begin = cursor.m_pPos;
  const bool hasLineFeed = SkipPastLineFeed(cursor);
  const char* end = hasLineFeed ? cursor.m_pPos - 1 : cursor.m_pEnd;
  return std::string(begin, end);
}

}  // namespace

bool IsLexBlank(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u == 9 || u == 10 || u == 13 || u == 32 || u == 0xA0;
}

bool IsIdentifierStart(char c) { return IsAsciiAlnum(c); }

bool IsIdentifierChar(char c) { return IsAsciiAlnum(c) || c == '^' || c == '_'; }

std::string NextLexem(TLexCursor& cursor, bool mustExist, bool specialLines) {
  const TLexCursor callStart = cursor;
  for (;;) {
    SkipBlanks(cursor);
    if (cursor.AtEnd()) {
      if (mustExist) throw SolverError(kEndOfFile);
      cursor = callStart;
      return std::string();
    }
    const char c = *cursor.m_pPos;
    if (IsIdentifierStart(c)) {
      const char* begin = cursor.m_pPos++;
      while (!cursor.AtEnd() && IsIdentifierChar(*cursor.m_pPos)) ++cursor.m_pPos;
      return std::string(begin, cursor.m_pPos);
    }
    if (c != '/') {
      ++cursor.m_pPos;
      return std::string(1, c);
    }
    TCommentResult result;
    if (cursor.Peek(1) == '*')
      result = SkipBlockComment(cursor, mustExist);
    else if (cursor.Peek(1) == '/')
      result = SkipLineComment(cursor, mustExist, specialLines);
    else
      throw SolverError("Unexpected lexem (slash).");
    if (result == TCommentResult::SpecialLine) return TakeSpecialLine(cursor);
    if (result == TCommentResult::EndOfText) {
      cursor = callStart;
      return std::string();
    }
  }
}

std::string NextLexemLine(TLexCursor& cursor, bool mustExist, bool specialLines) {
  std::string lexem = NextLexem(cursor, mustExist, specialLines);
  const size_t cr = lexem.find('\r');
  if (cr != std::string::npos) lexem.resize(cr);
  return lexem;
}

std::string NextIdentifier(TLexCursor& cursor) {
  std::string lexem = NextLexemLine(cursor, true, false);
  if (lexem.empty() || !IsIdentifierStart(lexem[0]))
    throw SolverError(std::string("Alphanumeric identifier expected. Found: ") + lexem);
  return lexem;
}

std::string NextPlacementWord(TLexCursor& cursor) {
  SkipBlanks(cursor);
  if (cursor.AtEnd()) throw SolverError(kEndOfFile);
  const char* begin = cursor.m_pPos;
  while (!cursor.AtEnd() && (IsAsciiAlnum(*cursor.m_pPos) || *cursor.m_pPos == '/')) ++cursor.m_pPos;
  std::string word(begin, cursor.m_pPos);
  SkipBlanks(cursor);
  if (cursor.AtEnd()) throw SolverError(kEndOfFile);
  return word;
}

std::string NextFENWord(TLexCursor& cursor) {
  while (!cursor.AtEnd() && (*cursor.m_pPos == ' ' || *cursor.m_pPos == '\t')) ++cursor.m_pPos;
  const char* begin = cursor.m_pPos;
  while (!cursor.AtEnd()) {
    const char c = *cursor.m_pPos;
    if (c == '\t' || c == '\n' || c == '\r' || c == ' ') break;
    ++cursor.m_pPos;
  }
  return std::string(begin, cursor.m_pPos);
}

bool IsCloseBraceNext(const TLexCursor& cursor) {
  const char* p = cursor.m_pPos;
  while (p < cursor.m_pEnd && (*p == '\t' || *p == '\n' || *p == '\r' || *p == ' ')) ++p;
  return p < cursor.m_pEnd && *p == '}';
}

std::string ToUpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return upper;
}
