#include "app/core/text_utils.h"

#include <limits>
#include <vector>

#include "app/core/text_conversions.h"
#include "platform/text.h"
#include "problems/fen.h"

bool IsNameLetter(wchar_t c) {
  const uint32_t u = static_cast<uint32_t>(c);
  if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) return true;
  if (u >= 0xC0 && u <= 0x24F) return u != 0xD7 && u != 0xF7;           // Latin
  if (u >= 0x386 && u <= 0x3FF) return u != 0x387 && u != 0x3F6;       // Greek
  if (u >= 0x400 && u <= 0x52F) return u < 0x482 || u > 0x489;         // Cyrillic
  return false;
}

bool IsUpperCaseNameLetter(wchar_t c) {
  const uint32_t u = static_cast<uint32_t>(c);
  if (u >= 'A' && u <= 'Z') return true;
  if (u >= 0xC0 && u <= 0xDE) return u != 0xD7;
  if (u >= 0x100 && u <= 0x137) return u % 2 == 0;
  if (u >= 0x139 && u <= 0x148) return u % 2 == 1;
  if (u >= 0x14A && u <= 0x177) return u % 2 == 0;
  if (u == 0x178) return true;
  if (u >= 0x179 && u <= 0x17E) return u % 2 == 1;
  if (u == 0x386 || (u >= 0x388 && u <= 0x38F) || (u >= 0x391 && u <= 0x3AB)) return u != 0x38B && u != 0x38D;
  if (u >= 0x400 && u <= 0x42F) return true;
  if (u >= 0x460 && u <= 0x481) return u % 2 == 0;
  if (u >= 0x48A && u <= 0x4BF) return u % 2 == 0;
  if (u == 0x4C0) return true;
  if (u >= 0x4C1 && u <= 0x4CE) return u % 2 == 1;
  if (u >= 0x4D0 && u <= 0x52F) return u % 2 == 0;
  return false;
}

int32_t ParseTrimmedInt(const std::wstring& text, int32_t defaultValue) {
  const std::wstring trimmed = TrimCharW(text, L' ');
  if (trimmed.empty()) return defaultValue;
  size_t i = 0;
  bool negative = false;
  if (trimmed[0] == L'+' || trimmed[0] == L'-') {
    negative = trimmed[0] == L'-';
    ++i;
  }
  int64_t value = 0;
  constexpr int64_t kLimit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
  for (; i < trimmed.size() && trimmed[i] >= L'0' && trimmed[i] <= L'9'; ++i) {
    value = value * 10 + (trimmed[i] - L'0');
    if (value > kLimit) value = kLimit;  // held within range, the rest only read
  }
  if (negative) return static_cast<int32_t>(-value);
  return static_cast<int32_t>(value >= kLimit ? kLimit - 1 : value);
}

void TrimSearchTextIfFEN(std::wstring& searchText) {
  if (searchText.empty() || (searchText.front() != L' ' && searchText.back() != L' ')) return;
  const std::wstring trimmed = TrimCharW(searchText, L' ');
  if (IsValidFEN(platform::WideToUtf8(trimmed))) searchText = trimmed;
}

namespace {

std::vector<std::wstring> SplitWide(const std::wstring& text, wchar_t separator) {
  std::vector<std::wstring> pieces;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    if (end == std::wstring::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// Letters with at most one inner hyphen, beginning with a capital.
bool IsSurname(const std::wstring& word) {
  if (word.empty() || !IsUpperCaseNameLetter(word.front()) || word.back() == L'-') return false;
  int hyphens = 0;
  for (wchar_t c : word) {
    if (c == L'-') {
      if (++hyphens > 1) return false;
    } else if (!IsNameLetter(c)) {
      return false;
    }
  }
  return true;
}

// More than two characters, all letters, the first a capital.
bool IsGivenName(const std::wstring& word) {
  if (word.size() <= 2 || !IsUpperCaseNameLetter(word.front())) return false;
  for (wchar_t c : word)
    if (!IsNameLetter(c)) return false;
  return true;
}

void AppendBlankIfNeeded(std::wstring& text) {
  if (text.empty() || text.back() != L' ') text.push_back(L' ');
}

}  // namespace

std::wstring AbbreviateGivenNames(const std::wstring& text) {
  const std::vector<std::wstring> words = SplitWide(text, L' ');
  if (words.size() < 2) return text;
  size_t surname = words.size();
  for (size_t i = words.size(); i-- > 0;)
    if (IsSurname(words[i])) {
      surname = i;
      break;
    }
  if (surname == words.size() || surname == 0) return text;
  std::wstring result;
  for (size_t i = 0; i < surname; ++i) {
    if (IsGivenName(words[i])) {
      result.push_back(words[i][0]);
      result += L". ";
    } else {
      result += words[i];
    }
    if (i + 1 < surname) AppendBlankIfNeeded(result);
  }
  for (size_t i = surname; i < words.size(); ++i) {
    AppendBlankIfNeeded(result);
    result += words[i];
  }
  return result;
}

std::wstring AbbreviateNameList(const std::wstring& text) {
  const std::vector<std::wstring> parts = SplitWide(text, L',');
  std::wstring result;
  bool keepRest = false;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) result.push_back(L',');
    if (!keepRest)
      for (wchar_t c : parts[i])
        if (c >= L'0' && c <= L'9') keepRest = true;
    result += keepRest ? parts[i] : AbbreviateGivenNames(parts[i]);
  }
  return result;
}
