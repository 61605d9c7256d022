#include "problems/links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Piece {
  std::wstring text;
  std::string address;  // empty: plain text
};

std::vector<Piece> Split(const std::wstring& text) {
  std::vector<TLinkSegment> segments;
  const bool any = SplitTextIntoProblemLinks(text, segments);
  EXPECT_EQ(any, !segments.empty());
  std::vector<Piece> pieces;
  std::wstring joined;
  for (const TLinkSegment& s : segments) {
    pieces.push_back({s.m_sText, s.m_sAddress});
    joined += s.m_sText;
  }
  if (!segments.empty()) {
    EXPECT_EQ(joined, text);
  }
  return pieces;
}

const std::string kPdb = "https://pdb.dieschwalbe.de/search.jsp?expression=PROBID='P";

TEST(ProblemLinks, SplitsIdsOfEveryDatabase) {
  const std::vector<Piece> pieces = Split(L"John Smith, 1999, P1234567, A123");
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[0].text, L"John Smith, 1999, ");
  EXPECT_TRUE(pieces[0].address.empty());
  EXPECT_EQ(pieces[1].text, L"P1234567");
  EXPECT_EQ(pieces[1].address, kPdb + "1234567'");
  EXPECT_EQ(pieces[2].text, L", ");
  EXPECT_EQ(pieces[3].address, "http://www.dieschwalbe.de/albrecht/search5.php?spalten=ProblemNr&search=123");

  const struct {
    std::wstring text;
    std::string address;
  } singles[] = {
      {L"Y123", "http://www.yacpdb.org/?id=123"},
      {L"yacpdb=77", "http://www.yacpdb.org/?id=77"},
      {L"M42", "http://www.bstephen.me.uk/meson/pidsearch.pl?pid=42&type=search"},
      {L"G9", "https://gameknot.com/comment.pl?t=2&k=9"},
      {L"S5", "https://www.chessstar.com/en/competitions/standard/annual/annual.php?ELEMENT_ID=5"},
      {L"HTTPS://example.org/a?b=1", "HTTPS://example.org/a?b=1"},
  };
  for (const auto& single : singles) {
    const std::vector<Piece> one = Split(single.text);
    ASSERT_EQ(one.size(), 1u) << std::string(single.address);
    EXPECT_EQ(one[0].address, single.address);
  }
}

TEST(ProblemLinks, WordStartsCaseAndTokenEnds) {
  EXPECT_TRUE(Split(L"p1234567").empty());
  EXPECT_TRUE(Split(L"XP12").empty());
  EXPECT_TRUE(Split(L"P").empty());
  EXPECT_TRUE(Split(L"http:/x.org").empty());
  EXPECT_TRUE(Split(L"łP12").empty());  // a letter outside ASCII still joins the word

  std::vector<Piece> pieces = Split(L"P12x");
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].text, L"P12");
  EXPECT_EQ(pieces[1].text, L"x");
  EXPECT_TRUE(pieces[1].address.empty());

  pieces = Split(L"P12A34");
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[1].text, L"A34");
  EXPECT_FALSE(pieces[1].address.empty());

  pieces = Split(L"see Y123");
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces.back().text, L"Y123");

  pieces = Split(L"at http://a.org/x?y=1, or not");
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[1].address, "http://a.org/x?y=1");
  EXPECT_EQ(pieces[2].text, L", or not");
}

TEST(ProblemLinks, HugeIdKeepsDigitsAndFlagsValue) {
  const std::wstring digits(40, L'9');
  const std::wstring text = L"P" + digits;
  const TProblemLinkToken token = ParseProblemLinkToken(text, text, 0);
  EXPECT_EQ(token.m_nValue, -1);
  EXPECT_EQ(token.m_sDigits.size(), 40u);
  EXPECT_EQ(token.m_nEnd, text.size());
}

TEST(ProblemLinks, FallbackSplitsAtFirstAddress) {
  std::vector<TLinkSegment> segments;
  EXPECT_FALSE(SplitTextAtFirstUrl(L"nothing here", segments));
  EXPECT_TRUE(segments.empty());

  ASSERT_TRUE(SplitTextAtFirstUrl(L"xhttps://a.org/1 then http://b.org/2 end", segments));
  ASSERT_EQ(segments.size(), 3u);  // the plain "http://" wins over an earlier "https://"
  EXPECT_EQ(segments[1].m_sAddress, "http://b.org/2");
  EXPECT_EQ(segments[2].m_sText, L" end");
}

TEST(SafeUrl, RefusesOrEncodesHostileAddresses) {
  const struct {
    const char* address;
    const char* url;  // nullptr: refused
  } cases[] = {
      {"http://www.yacpdb.org/?id=123", "http://www.yacpdb.org/?id=123"},
      {"HTTPS://Example.org", "https://Example.org"},
      {"https://pdb.dieschwalbe.de/search.jsp?expression=PROBID='P12'",
       "https://pdb.dieschwalbe.de/search.jsp?expression=PROBID=%27P12%27"},
      {"http://a.org/x y", "http://a.org/x%20y"},
      {"http://a.org/\"q\"", "http://a.org/%22q%22"},
      {"http://a.org/$(rm -rf ~);`id`|cat", "http://a.org/%24%28rm%20-rf%20~%29%3B%60id%60%7Ccat"},
      {"http://a.org/a%20b%zz", "http://a.org/a%20b%25zz"},
      {"http://a.org/\xC5\x82", "http://a.org/%C5%82"},
      {"http://a.org:8080/p", "http://a.org:8080/p"},
      {"javascript:alert(1)", nullptr},
      {"file:///etc/passwd", nullptr},
      {"ftp://a.org/", nullptr},
      {"http://", nullptr},
      {"http://a.org/\nx", nullptr},
      {"http://a.org/\x7f", nullptr},
      {"http://user@evil.org/", nullptr},
      {"http://a.org;rm/", nullptr},
      {"http://a b.org/", nullptr},
      {"http://-a.org/", nullptr},
      {"http://a.org:99999999/", nullptr},
      {" http://a.org/", nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> url = MakeSafeUrl(c.address);
    if (c.url == nullptr) {
      EXPECT_FALSE(url.has_value()) << c.address;
    } else {
      ASSERT_TRUE(url.has_value()) << c.address;
      EXPECT_EQ(*url, c.url);
    }
  }
  EXPECT_FALSE(MakeSafeUrl("http://a.org/" + std::string(kMaxUrlLength, 'x')).has_value());
}

TEST(SafeUrl, OpenHandsOnlyCheckedUrlsToTheHandler) {
  std::vector<std::string> opened;
  EXPECT_FALSE(OpenLinkAddress("http://a.org/"));  // no handler yet
  SetOpenUrlCallback([&opened](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  EXPECT_TRUE(OpenLinkAddress("http://a.org/x y"));
  EXPECT_FALSE(OpenLinkAddress("javascript:alert(1)"));
  EXPECT_FALSE(OpenLinkAddress("file:///etc/passwd"));
  SetOpenUrlCallback(nullptr);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "http://a.org/x%20y");
}

TEST(SafeUrl, LinksFromHostileDescriptionsNeverOpenOtherSchemes) {
  std::vector<TLinkSegment> segments;
  SplitTextIntoProblemLinks(L"javascript:alert(1) file:///etc/passwd http://a.org/'$(id)' P1", segments);
  for (const TLinkSegment& s : segments) {
    if (!s.IsLink()) continue;
    const std::optional<std::string> url = MakeSafeUrl(s.m_sAddress);
    ASSERT_TRUE(url.has_value()) << s.m_sAddress;
    EXPECT_TRUE(url->starts_with("http://") || url->starts_with("https://"));
    EXPECT_EQ(url->find_first_of(" '\"$()`;|<>\\"), std::string::npos) << *url;
  }
}

}  // namespace
