#include "app/core/text_conversions.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cwchar>

#include "engine/position/language.h"
#include "platform/text.h"
#include "storage/registers/shell_services.h"

// ---- narrow and wide texts ----

std::string ToNarrowString(const std::wstring& text) { return platform::WideToUtf8(text); }

std::string ToNarrowStringFromChars(const wchar_t* text) {
  return text == nullptr ? std::string() : platform::WideToUtf8(std::wstring_view(text, std::wcslen(text)));
}

std::wstring ToWideString(const std::string& text) {
  return text.empty() ? std::wstring() : platform::Utf8ToWide(text);
}

std::wstring ToWideStringFromChars(const char* text) {
  return text == nullptr ? std::wstring() : platform::Utf8ToWide(std::string_view(text));
}

// ---- numbers ----

std::string IntToString(int32_t value) { return std::to_string(value); }

std::wstring IntToWString(int32_t value) { return std::to_wstring(value); }

std::string IntToZeroPaddedString(int32_t value, int16_t width) {
  std::string text = std::to_string(value);
  if (width > 0 && static_cast<size_t>(width) > text.size()) text.insert(0, width - text.size(), '0');
  return text;
}

std::string PadToTwoDigits(const std::string& text) {
  std::string padded = text;
  while (padded.size() < 2) padded.insert(padded.begin(), '0');
  return padded;
}

namespace {
std::atomic<uint32_t> g_ProgressHeuristicWord{0};
}  // namespace

void SetProgressHeuristicWord(uint32_t word) { g_ProgressHeuristicWord.store(word, std::memory_order_relaxed); }

uint32_t ProgressHeuristicWord() { return g_ProgressHeuristicWord.load(std::memory_order_relaxed); }

std::string GetProgressHeurHexText() {
  char text[16];
  std::snprintf(text, sizeof(text), "%xh", static_cast<unsigned>(ProgressHeuristicWord()));
  return text;
}

// ---- trimming, splitting, cleaning ----

std::string TrimSpaces(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::wstring TrimCharW(const std::wstring& text, wchar_t c) {
  const size_t first = text.find_first_not_of(c);
  if (first == std::wstring::npos) return std::wstring();
  const size_t last = text.find_last_not_of(c);
  return text.substr(first, last - first + 1);
}

void SplitString(const std::string& text, char separator, std::vector<std::string>& pieces) {
  const std::string_view whole(text.c_str());  // up to the first zero
  size_t start = 0;
  while (true) {
    const size_t end = whole.find(separator, start);
    if (end == std::string_view::npos) {
      pieces.emplace_back(whole.substr(start));
      return;
    }
    pieces.emplace_back(whole.substr(start, end - start));
    start = end + 1;
  }
}

void RemoveCharW(std::wstring& text, wchar_t c) { text.erase(std::remove(text.begin(), text.end(), c), text.end()); }

std::string RemoveMoveNumbers(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    const bool startsNumber = c >= '1' && c <= '9' && (i == 0 || text[i - 1] == ' ');
    if (!startsNumber) {
      out.push_back(c);
      ++i;
      continue;
    }
    const size_t end = text.find_first_of(". ", i);
    i = end == std::string::npos ? text.size() : end + 1;
  }
  return out;
}

bool WStringDiffers(const std::wstring& text, const wchar_t* other) {
  const std::wstring_view second = other == nullptr ? std::wstring_view() : std::wstring_view(other);
  return std::wstring_view(text) != second;
}

bool TruncateDescriptionSegments(std::vector<TLinkSegment>& segments, const std::wstring& shortened, bool force) {
  std::wstring joined;
  size_t matched = 0;
  for (size_t i = 0; i < segments.size(); ++i) {
    joined += segments[i].m_sText;
    const size_t common = std::min(joined.size(), shortened.size());
    const bool agrees = joined.compare(0, common, shortened, 0, common) == 0;
    if (agrees && joined.size() <= shortened.size()) {
      matched = joined.size();
      continue;
    }
    if (!force)
      for (size_t later = i + 1; later < segments.size(); ++later)
        if (!segments[later].m_sAddress.empty()) return false;
    segments[i].m_sText = shortened.substr(matched);
    segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(i) + 1, segments.end());
    return true;
  }
  return true;
}

// ---- localised fragments ----

std::wstring GetMateQualityText(uint8_t code) {
  if (code <= 1) return std::wstring();
  if (code == 3)
    return SelectLanguageText(L" mat idealny", L" ideal mate",
                              L" \u0456\u0434\u0435\u0430\u043b\u044c\u043d\u0438\u0439 \u043c\u0430\u0442");
  return SelectLanguageText(L" mat wzorowy", L" model mate",
                            L" \u0437\u0440\u0430\u0437\u043a\u043e\u0432\u0438\u0439 \u043c\u0430\u0442");
}
