// Links in problem descriptions: ids of outside problem databases (P1234567,
// Y123, YACPDB=77, M.., A.., G.., S..) and plain web addresses, split into
// segments for the description view, and the checked hand-over of a clicked
// address to the window's "open URL" handler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One piece of a split description: plain text (empty address) or a link.
struct TLinkSegment {
  std::wstring m_sText;       // the characters of the description, as written
  std::string m_sAddress;     // UTF-8 address a click opens; empty for plain text
  std::wstring m_sFullText;   // filled by the display when it shortens the segment

  TLinkSegment() = default;
  TLinkSegment(std::wstring text, std::string address, std::wstring fullText = {});
  bool IsLink() const { return !m_sAddress.empty(); }
};

// One id token read from a description.
struct TProblemLinkToken {
  std::string m_sDigits;  // the id's digits (empty for a web address)
  int64_t m_nValue = 0;   // their value; -1 when it does not fit in 63 bits
  size_t m_nEnd = 0;      // index just after the token
};

// Where each outside database lives (a setting of the program).
struct TDatabaseLinkHosts {
  std::string m_sYacpdb = "www.yacpdb.org";
  std::string m_sPdb = "pdb.dieschwalbe.de";
  std::string m_sMeson = "www.bstephen.me.uk";
  std::string m_sAlbrecht = "www.dieschwalbe.de/albrecht";
  std::string m_sGameknot = "gameknot.com";
  std::string m_sChessStar = "www.chessstar.com";
};
TDatabaseLinkHosts& DatabaseLinkHosts();

constexpr size_t kNoLinkToken = static_cast<size_t>(-1);

// Start of the earliest token at or after `from` in `text` (`upper` is its
// ASCII upper-case copy, same length); kNoLinkToken when there is none.
size_t FindNextProblemLinkToken(std::wstring_view upper, std::wstring_view text, size_t from = 0);
// Reads the token that starts at `start` (as found above).
TProblemLinkToken ParseProblemLinkToken(std::wstring_view upper, std::wstring_view text, size_t start);
// The address a token opens; empty when the token is none.
std::string ProblemLinkAddress(std::wstring_view upper, std::wstring_view text, size_t start,
                               const TProblemLinkToken& token);

void AppendLinkSegment(std::vector<TLinkSegment>& segments, TLinkSegment&& segment);

// Splits a description at its link tokens. Returns whether `segments` holds
// any segment afterwards; adds nothing when the text has no token.
bool SplitTextIntoProblemLinks(const std::wstring& text, std::vector<TLinkSegment>& segments);
// Fallback for a text without tokens: splits at its first web address only.
bool SplitTextAtFirstUrl(const std::wstring& text, std::vector<TLinkSegment>& segments);

// ---- opening a link ----

constexpr size_t kMaxUrlLength = 2048;

// The address made fit for a browser: scheme http or https (lower-cased), a
// host of letters, digits, '-' and '.', an optional numeric port, and the
// rest with every character outside a conservative set percent-encoded
// (blanks, quotes, shell metacharacters, non-ASCII bytes). Empty when the
// address is refused: other schemes, control characters, a user part or a
// strange host, or more than kMaxUrlLength bytes.
std::optional<std::string> MakeSafeUrl(std::string_view address);

// The window's handler that shows a checked URL in the browser. It gets the
// URL as one argument and must not pass it through a command shell.
using TOpenUrlCallback = std::function<bool(const std::string& url)>;
void SetOpenUrlCallback(TOpenUrlCallback callback);

// Checks the address and hands it to the handler; false when it is refused,
// when no handler is set, or when the handler fails.
bool OpenLinkAddress(std::string_view address);
