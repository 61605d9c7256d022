#include "problems/links.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <utility>

#include "platform/text.h"

namespace {

constexpr std::wstring_view kYacpdbPrefix = L"YACPDB=";
constexpr std::wstring_view kLetterTokens = L"PAMYGS";

bool IsAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

// Letters of the scripts the program's users write (Latin, Greek, Cyrillic),
// fixed so that the split does not depend on the C library's locale.
bool IsNonAsciiLetter(wchar_t c) {
  if (c >= 0xC0 && c <= 0x24F) return c != 0xD7 && c != 0xF7;
  return c >= 0x370 && c <= 0x52F;
}

bool IsWordCharacter(wchar_t c) { return IsAsciiDigit(c) || IsAsciiLetter(c) || IsNonAsciiLetter(c); }

bool IsAddressCharacter(wchar_t c) {
  if (IsWordCharacter(c)) return true;
  return std::wstring_view(L"!#$%&'()*+-./=?_").find(c) != std::wstring_view::npos;
}

// Only ASCII letters change: a token is plain ASCII, and a wider mapping
// could turn other letters into token letters.
std::wstring AsciiUpper(std::wstring_view text) {
  std::wstring upper(text);
  for (wchar_t& c : upper)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  return upper;
}

bool DigitFollows(std::wstring_view text, size_t index) { return index < text.size() && IsAsciiDigit(text[index]); }

// Length of "HTTP://" or "HTTPS://" at `start` of the upper-case text, else 0.
size_t WebSchemeLength(std::wstring_view upper, size_t start) {
  const std::wstring_view rest = upper.substr(start);
  if (rest.starts_with(L"HTTP://")) return 7;
  if (rest.starts_with(L"HTTPS://")) return 8;
  return 0;
}

bool IsTokenAt(std::wstring_view upper, std::wstring_view text, size_t i) {
  if (i > 0 && IsWordCharacter(text[i - 1])) return false;
  if (upper.substr(i).starts_with(kYacpdbPrefix) && DigitFollows(upper, i + kYacpdbPrefix.size())) return true;
  if (kLetterTokens.find(text[i]) != std::wstring_view::npos && DigitFollows(text, i + 1)) return true;
  return WebSchemeLength(upper, i) != 0;
}

size_t DigitRunEnd(std::wstring_view text, size_t begin) {
  size_t end = begin;
  while (end < text.size() && IsAsciiDigit(text[end])) ++end;
  return end;
}

int64_t DigitsValue(const std::string& digits) {
  int64_t value = 0;
  for (char c : digits) {
    const int d = c - '0';
    if (value > (std::numeric_limits<int64_t>::max() - d) / 10) return -1;
    value = value * 10 + d;
  }
  return value;
}

std::string NarrowDigits(std::wstring_view digits) {
  std::string out;
  out.reserve(digits.size());
  for (wchar_t c : digits) out.push_back(static_cast<char>(c));
  return out;
}

std::string DatabaseAddress(wchar_t letter, const std::string& digits) {
  const TDatabaseLinkHosts& hosts = DatabaseLinkHosts();
  switch (letter) {
    case L'Y': return "http://" + hosts.m_sYacpdb + "/?id=" + digits;
    case L'P': return "https://" + hosts.m_sPdb + "/search.jsp?expression=PROBID='P" + digits + "'";
    case L'M': return "http://" + hosts.m_sMeson + "/meson/pidsearch.pl?pid=" + digits + "&type=search";
    case L'A': return "http://" + hosts.m_sAlbrecht + "/search5.php?spalten=ProblemNr&search=" + digits;
    case L'G': return "https://" + hosts.m_sGameknot + "/comment.pl?t=2&k=" + digits;
    case L'S':
      return "https://" + hosts.m_sChessStar + "/en/competitions/standard/annual/annual.php?ELEMENT_ID=" + digits;
    default: return {};
  }
}

void AppendPlain(std::vector<TLinkSegment>& segments, std::wstring_view text) {
  if (!text.empty()) AppendLinkSegment(segments, TLinkSegment(std::wstring(text), {}));
}

}  // namespace

TLinkSegment::TLinkSegment(std::wstring text, std::string address, std::wstring fullText)
    : m_sText(std::move(text)), m_sAddress(std::move(address)), m_sFullText(std::move(fullText)) {}

TDatabaseLinkHosts& DatabaseLinkHosts() {
  static TDatabaseLinkHosts hosts;
  return hosts;
}

size_t FindNextProblemLinkToken(std::wstring_view upper, std::wstring_view text, size_t from) {
  if (upper.size() != text.size()) return kNoLinkToken;
  for (size_t i = from; i < text.size(); ++i)
    if (IsTokenAt(upper, text, i)) return i;
  return kNoLinkToken;
}

TProblemLinkToken ParseProblemLinkToken(std::wstring_view upper, std::wstring_view text, size_t start) {
  TProblemLinkToken token;
  if (const size_t scheme = WebSchemeLength(upper, start); scheme != 0) {
    size_t end = start + scheme;
    while (end < text.size() && IsAddressCharacter(text[end])) ++end;
    token.m_nEnd = end;
    return token;
  }
  const size_t digitsBegin = upper.substr(start).starts_with(kYacpdbPrefix) ? start + kYacpdbPrefix.size() : start + 1;
  token.m_nEnd = DigitRunEnd(text, digitsBegin);
  token.m_sDigits = NarrowDigits(text.substr(digitsBegin, token.m_nEnd - digitsBegin));
  token.m_nValue = DigitsValue(token.m_sDigits);
  return token;
}

std::string ProblemLinkAddress(std::wstring_view upper, std::wstring_view text, size_t start,
                               const TProblemLinkToken& token) {
  if (WebSchemeLength(upper, start) != 0) return platform::WideToUtf8(text.substr(start, token.m_nEnd - start));
  if (token.m_sDigits.empty()) return {};
  const wchar_t letter = upper.substr(start).starts_with(kYacpdbPrefix) ? L'Y' : text[start];
  return DatabaseAddress(letter, token.m_sDigits);
}

void AppendLinkSegment(std::vector<TLinkSegment>& segments, TLinkSegment&& segment) {
  segments.push_back(std::move(segment));
}

bool SplitTextIntoProblemLinks(const std::wstring& text, std::vector<TLinkSegment>& segments) {
  std::wstring_view rest = text;
  std::wstring upper = AsciiUpper(rest);
  while (true) {
    const size_t start = FindNextProblemLinkToken(upper, rest);
    if (start == kNoLinkToken) {
      if (!segments.empty()) AppendPlain(segments, rest);
      return !segments.empty();
    }
    const TProblemLinkToken token = ParseProblemLinkToken(upper, rest, start);
    AppendPlain(segments, rest.substr(0, start));
    AppendLinkSegment(segments, TLinkSegment(std::wstring(rest.substr(start, token.m_nEnd - start)),
                                             ProblemLinkAddress(upper, rest, start, token)));
    // What follows the token is read as a text of its own.
    rest = rest.substr(token.m_nEnd);
    upper.erase(0, token.m_nEnd);
  }
}

bool SplitTextAtFirstUrl(const std::wstring& text, std::vector<TLinkSegment>& segments) {
  const std::wstring upper = AsciiUpper(text);
  size_t start = upper.find(L"HTTP://");
  if (start == std::wstring::npos) start = upper.find(L"HTTPS://");
  if (start == std::wstring::npos) return false;
  size_t end = text.find(L' ', start);
  if (end == std::wstring::npos) end = text.size();
  const std::wstring_view view = text;
  AppendPlain(segments, view.substr(0, start));
  const std::wstring address = text.substr(start, end - start);
  AppendLinkSegment(segments, TLinkSegment(address, platform::WideToUtf8(address)));
  AppendPlain(segments, view.substr(end));
  return true;
}

// ---- opening a link ----

namespace {

bool IsAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool HasControlCharacter(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// "http://" or "https://" in any case: the lower-case scheme with "://", else empty.
std::string SchemeOf(std::string_view address) {
  for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
    if (address.size() < scheme.size()) continue;
    bool same = true;
    for (size_t i = 0; i < scheme.size() && same; ++i) {
      const char c = address[i];
      same = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == scheme[i];
    }
    if (same) return std::string(scheme);
  }
  return {};
}

// Host names and IPv4 addresses, with an optional port of up to five digits.
bool IsPlainAuthority(std::string_view authority) {
  const size_t colon = authority.find(':');
  const std::string_view host = authority.substr(0, colon);
  if (host.empty() || !IsAsciiAlnum(host.front())) return false;
  for (char c : host)
    if (!IsAsciiAlnum(c) && c != '-' && c != '.') return false;
  if (colon == std::string_view::npos) return true;
  const std::string_view port = authority.substr(colon + 1);
  if (port.empty() || port.size() > 5) return false;
  for (char c : port)
    if (c < '0' || c > '9') return false;
  return true;
}

// Characters that stay as they are in a path, query or fragment.
bool KeepsInUrl(char c) {
  return IsAsciiAlnum(c) || std::string_view("-._~/?#&=+,:@").find(c) != std::string_view::npos;
}

void AppendPercentEncoded(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.push_back('%');
  out.push_back(kHex[c >> 4]);
  out.push_back(kHex[c & 15]);
}

std::string EncodePathQuery(std::string_view rest) {
  std::string out;
  for (size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    const bool validEscape = c == '%' && i + 2 < rest.size() && IsHexDigit(rest[i + 1]) && IsHexDigit(rest[i + 2]);
    if (KeepsInUrl(c) || validEscape)
      out.push_back(c);
    else
      AppendPercentEncoded(out, static_cast<unsigned char>(c));
  }
  return out;
}

std::mutex g_openUrlLock;
TOpenUrlCallback g_openUrl;

}  // namespace

std::optional<std::string> MakeSafeUrl(std::string_view address) {
  if (address.size() > kMaxUrlLength || HasControlCharacter(address)) return std::nullopt;
  const std::string scheme = SchemeOf(address);
  if (scheme.empty()) return std::nullopt;
  const std::string_view afterScheme = address.substr(scheme.size());
  const size_t authorityEnd = std::min(afterScheme.find_first_of("/?#"), afterScheme.size());
  const std::string_view authority = afterScheme.substr(0, authorityEnd);
  if (!IsPlainAuthority(authority)) return std::nullopt;
  std::string url = scheme + std::string(authority) + EncodePathQuery(afterScheme.substr(authorityEnd));
  if (url.size() > kMaxUrlLength) return std::nullopt;
  return url;
}

void SetOpenUrlCallback(TOpenUrlCallback callback) {
  std::lock_guard<std::mutex> lock(g_openUrlLock);
  g_openUrl = std::move(callback);
}

bool OpenLinkAddress(std::string_view address) {
  const std::optional<std::string> url = MakeSafeUrl(address);
  if (!url) return false;
  TOpenUrlCallback handler;
  {
    std::lock_guard<std::mutex> lock(g_openUrlLock);
    handler = g_openUrl;
  }
  return handler && handler(*url);
}
