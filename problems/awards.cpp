#include "problems/awards.h"

#include <regex>
#include <vector>

#include "engine/position/chessboard.h"
#include "platform/text.h"
#include "problems/fen.h"
#include "problems/problem.h"

namespace {

struct TAwardTexts {
  std::vector<std::wstring_view> beginsWith;
  std::vector<std::wstring_view> contains;
};

const TAwardTexts kAwardTexts[3] = {
    {{L"1st Prize", L"1st Place", L"1st-2nd Place", L"1st-2nd Prize", L"1st-3rd Prize", L"1.-2. Preis"},
     {L"1. Preis", L"1. Platz"}},
    {{L"2nd Prize", L"2nd Place", L"2nd-3rd Place", L"2nd-3rd Prize", L"2nd-4th Prize", L"2.-3. Preis"},
     {L"2. Preis", L"2. Platz"}},
    {{L"3rd Prize", L"3rd Place", L"3rd-4th Place", L"3rd-4th Prize", L"3rd-5th Prize", L"3.-4. Preis"},
     {L"3. Preis", L"3. Platz"}},
};

const char* const kPrizeTags[3] = {"1st prize", "2nd prize", "3rd prize"};

bool IsDigitW(wchar_t c) { return c >= L'0' && c <= L'9'; }

std::wstring TrimCharW(std::wstring_view text, wchar_t c) {
  const size_t first = text.find_first_not_of(c);
  if (first == std::wstring_view::npos) return {};
  return std::wstring(text.substr(first, text.find_last_not_of(c) - first + 1));
}

// Pieces between separators; a separator at the very end adds no empty piece.
std::vector<std::wstring> SplitWideString(std::wstring_view text, wchar_t separator) {
  std::vector<std::wstring> pieces;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find(separator, begin);
    if (end == std::wstring_view::npos) end = text.size();
    pieces.emplace_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return pieces;
}

std::wstring StripLine(std::wstring_view line) {
  std::wstring out(line);
  for (wchar_t c : {L'\r', L' ', L'\t', L'>'}) out = TrimCharW(out, c);
  return out;
}

// The decimal value that starts at `index`; beyond 99999 the digits stop counting.
int DecimalAt(std::wstring_view text, size_t index) {
  int value = 0;
  for (size_t i = index; i < text.size() && IsDigitW(text[i]) && value <= 99999; ++i) value = value * 10 + (text[i] - L'0');
  return value;
}

bool IsYearValue(int value) { return value >= 1000 && value <= 2999; }

// Whether the text before `index`, blanks and tabs skipped backwards, ends in ".".
bool FollowsFullStop(std::wstring_view line, size_t index) {
  while (index > 0 && (line[index - 1] == L' ' || line[index - 1] == L'\t')) --index;
  return index > 0 && line[index - 1] == L'.';
}

// "#n" at the start of the line: n when it is a usable move count, else 0.
int MovesOfLine(std::wstring_view line) {
  if (line.empty() || line.front() != L'#') return 0;
  size_t i = 1;
  while (i < line.size() && (line[i] == L' ' || line[i] == L'\t')) ++i;
  if (i < line.size() && line[i] == L'+') ++i;
  const int moves = DecimalAt(line, i);
  return moves >= 1 && moves <= kMaxDescriptionMoves ? moves : 0;
}

bool HasDigit(std::wstring_view line) {
  for (wchar_t c : line)
    if (IsDigitW(c)) return true;
  return false;
}

void AppendJoined(std::wstring& list, std::wstring_view item) {
  if (!list.empty()) list += L", ";
  list += item;
}

// "Smith, John" -> "John Smith"; empty when the line is no such pair.
std::wstring AuthorFromCommaPair(std::wstring_view line) {
  if (line.find(L", ") == std::wstring_view::npos) return {};
  std::vector<std::wstring> parts = SplitWideString(line, L',');
  if (parts.size() != 2) return {};
  for (std::wstring& part : parts) {
    part = TrimCharW(part, L' ');
    if (part.empty() || IsDigitW(part.front())) return {};
  }
  return parts[1] + L" " + parts[0];
}

struct TParseState {
  TDescriptionInfo info;
  bool pdbFlag = false;
};

void ReadAuthors(TParseState& state, std::wstring_view line) {
  std::wstring author;
  if (state.pdbFlag) {
    if (line.find(L' ') != std::wstring_view::npos && !HasDigit(line)) author = line;
  } else {
    author = AuthorFromCommaPair(line);
  }
  if (author.empty()) return;
  AppendJoined(state.info.m_sAuthors, author);
  state.info.m_bAnythingFound = true;
}

// Steps after the award, for one stripped line.
void ReadLine(TParseState& state, std::wstring_view line, bool firstLine) {
  TDescriptionInfo& info = state.info;
  if (firstLine) {
    if (std::wstring id = GetProblemIdFromFirstLine(line); !id.empty()) {
      info.m_sDatabaseIds = id;
      state.pdbFlag = id.front() == L'P';
      info.m_bAnythingFound = true;
      return;
    }
  }
  if (const int moves = MovesOfLine(line); moves != 0) {
    info.m_nMoves = moves;
    info.m_bAnythingFound = true;
    return;
  }
  if (std::wstring id; !info.m_sDatabaseIds.empty() && ParseSourceTagLine(line, id)) AppendJoined(info.m_sDatabaseIds, id);
  if (IsFENPlacementLine(line)) {
    info.m_sFEN = platform::WideToUtf8(line);
    info.m_bAnythingFound = true;
    return;
  }
  if (info.m_nYear == 0) {
    if (const int year = FindYearInLine(line); year != 0) {
      info.m_nYear = year;
      info.m_bAnythingFound = true;
      return;
    }
  }
  ReadAuthors(state, line);
}

std::wstring DescriptionOf(const TDescriptionInfo& info) {
  std::wstring text = info.m_sAuthors;
  const auto appendPart = [&text](const std::wstring& part) {
    if (part.empty()) return;
    if (!text.empty()) text += L", ";
    text += part;
  };
  if (info.m_nYear != 0) appendPart(std::to_wstring(info.m_nYear));
  appendPart(info.m_sDatabaseIds);
  return text;
}

}  // namespace

int16_t FindPrizePlace(std::wstring_view line) {
  for (int place = 0; place < 3; ++place) {
    for (std::wstring_view text : kAwardTexts[place].beginsWith)
      if (line.starts_with(text)) return static_cast<int16_t>(place + 1);
    for (std::wstring_view text : kAwardTexts[place].contains)
      if (line.find(text) != std::wstring_view::npos) return static_cast<int16_t>(place + 1);
  }
  return 0;
}

std::wstring GetWordAfterColon(std::wstring_view line) {
  const size_t colon = line.find(L':');
  size_t begin = colon == std::wstring_view::npos ? 0 : colon + 1;
  while (begin < line.size() && line[begin] == L' ') ++begin;
  size_t end = line.find(L' ', begin);
  if (end == std::wstring_view::npos) end = line.size();
  return std::wstring(line.substr(begin, end - begin));
}

std::wstring GetProblemIdFromFirstLine(std::wstring_view line) {
  const size_t lastBlank = line.rfind(L' ');
  const std::wstring_view word = lastBlank == std::wstring_view::npos ? line : line.substr(lastBlank + 1);
  const auto allDigits = [](std::wstring_view s) {
    return !s.empty() && s.find_first_not_of(L"0123456789") == std::wstring_view::npos;
  };
  if (word.size() > 1 && word.front() == L'P' && allDigits(word.substr(1))) return std::wstring(word);
  if (allDigits(word)) return L"Y" + std::wstring(word);
  const size_t open = line.find(L'(');
  if (open == std::wstring_view::npos || line.find(L')', open + 1) == std::wstring_view::npos) return {};
  if (!IsValidFEN(platform::WideToUtf8(line.substr(open + 1)))) return {};
  return L"M" + GetWordAfterColon(line);
}

bool ParseSourceTagLine(std::wstring_view line, std::wstring& id) {
  struct TTag {
    std::wstring_view tag;
    std::wstring_view prefix;
  };
  static constexpr TTag kTags[] = {{L"Albrecht: ", L"A"}, {L"PDB: ", L""}, {L"Meson: ", L"M"}};
  for (const TTag& tag : kTags) {
    if (!line.starts_with(tag.tag)) continue;
    const std::wstring_view rest = line.substr(tag.tag.size());
    if (rest.empty()) return false;
    id = std::wstring(tag.prefix) + std::wstring(rest);
    return true;
  }
  return false;
}

bool IsFENPlacementLine(std::wstring_view line) {
  int slashes = 0, whiteKings = 0, blackKings = 0, squares = 0;
  for (wchar_t c : line) {
    if (c == L'/') {
      ++slashes;
    } else if (c >= L'1' && c <= L'9') {
      squares += c - L'0';
    } else if ((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z')) {
      ++squares;
      whiteKings += c == L'K';
      blackKings += c == L'k';
    } else {
      break;
    }
    if (squares > 64) return false;
  }
  return slashes == 7 && whiteKings == 1 && blackKings == 1 && squares == 64;
}

int FindYearInText(std::wstring_view line, size_t start) {
  static const std::wregex kYearPattern(L"[\\s|\\t|\\(\\/][1|2][0-9][0-9][0-9]", std::regex::ECMAScript);
  line = line.substr(0, kMaxYearSearchLength);
  if (start >= line.size()) return -1;
  std::match_results<std::wstring_view::const_iterator> match;
  if (!std::regex_search(line.begin() + start, line.end(), match, kYearPattern)) return -1;
  return static_cast<int>(start + match.position(0));
}

int FindYearInLine(std::wstring_view line) {
  if (line.size() == 4 && (line[0] == L'1' || line[0] == L'2')) return IsYearValue(DecimalAt(line, 0)) ? DecimalAt(line, 0) : 0;
  for (int match = FindYearInText(line, 0); match >= 0; match = FindYearInText(line, match + 1)) {
    const size_t candidate = static_cast<size_t>(match) + 1;
    const int first = DecimalAt(line, candidate);
    if (!IsYearValue(first)) continue;
    const int second = FindYearInText(line, candidate);
    if (second >= 0 && IsYearValue(DecimalAt(line, second + 1)) && FollowsFullStop(line, match))
      return DecimalAt(line, second + 1);
    return first;
  }
  return 0;
}

TDescriptionInfo ParseDescriptionText(const TChessboard* /*position*/, const std::wstring& text) {
  TParseState state;
  const std::wstring_view bounded = std::wstring_view(text).substr(0, kMaxDescriptionTextLength);
  const std::vector<std::wstring> lines = SplitWideString(bounded, L'\n');
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::wstring line = StripLine(lines[i]);
    if (const int16_t place = FindPrizePlace(line); place != 0) {
      state.info.m_shPrizePlace = place;
      state.info.m_bAnythingFound = true;
    }
    ReadLine(state, line, i == 0);
  }
  return state.info;
}

TDescriptionInfo ParseDescriptionText(const TChessboard* position, std::string_view utf8Text) {
  return ParseDescriptionText(position, platform::Utf8ToWide(utf8Text.substr(0, 4 * kMaxDescriptionTextLength)));
}

bool ApplyDescriptionInfo(TChessboard* position, const TDescriptionInfo& info) {
  if (position == nullptr || position->m_pProblem == nullptr) return false;
  TProblem* problem = position->m_pProblem;
  if (info.m_nMoves >= 1 && info.m_nMoves <= kMaxDescriptionMoves) {
    const uint16_t plies = static_cast<uint16_t>(2 * info.m_nMoves - 1);
    problem->m_shPlies = problem->m_shSearchPlies = plies;
    position->m_shPliesLeft = position->m_shLinePlies = plies;
  }
  if (const std::wstring description = DescriptionOf(info); !description.empty())
    problem->m_sDescription = platform::WideToUtf8(description);
  if (info.m_shPrizePlace >= 1 && info.m_shPrizePlace <= 3) problem->m_setTags.insert(kPrizeTags[info.m_shPrizePlace - 1]);
  // A board the validation would refuse is never put into the position.
  if (!info.m_sFEN.empty() && IsValidFEN(info.m_sFEN)) {
    bool castlingRestricted = false, enPassantGiven = false;
    SetPositionFromFEN(position, info.m_sFEN.c_str(), &castlingRestricted, &enPassantGiven);
  }
  return true;
}
