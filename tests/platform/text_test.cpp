#include "platform/text.h"

#include <cerrno>
#include <string>

#include <gtest/gtest.h>
#include <iconv.h>

namespace platform {
namespace {

std::string Utf8Of(char32_t c) { return WideToUtf8(std::wstring(1, static_cast<wchar_t>(c))); }

TEST(TextTest, Cp1250SpotChecks) {
  struct Case {
    unsigned char byte;
    char32_t code_point;
  };
  const Case cases[] = {
      {0x41, U'A'},   {0x80, 0x20AC}, {0x8A, 0x0160}, {0x8C, 0x015A}, {0x8F, 0x0179},
      {0x9C, 0x015B}, {0x9F, 0x017A}, {0xA3, 0x0141}, {0xA5, 0x0104}, {0xAF, 0x017B},
      {0xB3, 0x0142}, {0xB9, 0x0105}, {0xBF, 0x017C}, {0xC6, 0x0106}, {0xCA, 0x0118},
      {0xD1, 0x0143}, {0xD3, 0x00D3}, {0xE6, 0x0107}, {0xEA, 0x0119}, {0xF1, 0x0144},
      {0xF3, 0x00F3}, {0xFF, 0x02D9}, {0x81, kReplacementChar},     {0x98, kReplacementChar},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp1250ToCodePoint(c.byte), c.code_point) << std::hex << int(c.byte);
    EXPECT_EQ(DecodeTextFile(std::string(1, char(c.byte)), false), Utf8Of(c.code_point));
  }
  EXPECT_EQ(DecodeTextFile("Za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9 ja\x9f\xf1", false),
            "Zażółć gęślą jaźń");
}

// The whole upper half of the table against the C library's converter.
TEST(TextTest, Cp1250TableMatchesIconv) {
  iconv_t cd = iconv_open("UTF-32LE", "CP1250");
  if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP1250 converter";
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    char in = static_cast<char>(byte);
    char32_t out = 0;
    char* in_ptr = &in;
    size_t in_left = 1;
    char* out_ptr = reinterpret_cast<char*>(&out);
    size_t out_left = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    size_t rc = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    char32_t expected = rc == static_cast<size_t>(-1) ? kReplacementChar : out;
    EXPECT_EQ(Cp1250ToCodePoint(static_cast<unsigned char>(byte)), expected)
        << std::hex << byte;
  }
  iconv_close(cd);
}

TEST(TextTest, Utf8IsCheckedAndRepaired) {
  const std::string kBad = "\xEF\xBF\xBD";
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"ab\xc5\x81\xe2\x82\xac\xf0\x9f\x98\x80", "ab\xc5\x81\xe2\x82\xac\xf0\x9f\x98\x80"},
      {"\xEF\xBB\xBFhello", "hello"},                 // byte-order mark dropped
      {"\xC0\xAF", kBad + kBad},                      // overlong '/'
      {"\xED\xA0\x80", kBad + kBad + kBad},           // surrogate
      {"\xF4\x90\x80\x80", kBad + kBad + kBad + kBad},  // above U+10FFFF
      {"\xE2\x82", kBad},                             // cut short at the end
      {"\xE2\x82" "A", kBad + "A"},                   // cut short mid-text
      {"\x80x", kBad + "x"},                          // stray continuation byte
      {"\xFF", kBad},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeTextFile(c.in, true), c.out);
}

TEST(TextTest, SplitsLfAndCrlfLines) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(SplitLines("a\r\nb\nc"), (Lines{"a", "b", "c"}));
  EXPECT_EQ(SplitLines("a\r\n\r\nb\r\n"), (Lines{"a", "", "b"}));
  EXPECT_EQ(SplitLines("one\rtwo"), (Lines{"one\rtwo"}));
  EXPECT_EQ(SplitLines("\n"), (Lines{""}));
  EXPECT_TRUE(SplitLines("").empty());
}

TEST(TextTest, WideConversionsRoundTripAndRepair) {
  const std::string text = "Gęś \xe2\x82\xac \xf0\x9f\x98\x80";
  std::wstring wide = Utf8ToWide(text);
  EXPECT_EQ(wide, (std::wstring{L'G', 0x119, 0x15B, L' ', 0x20AC, L' ', 0x1F600}));
  EXPECT_EQ(WideToUtf8(wide), text);
  EXPECT_EQ(Utf8ToWide("a\xC3"), (std::wstring{L'a', 0xFFFD}));
  std::wstring bad{static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000), L'z'};
  EXPECT_EQ(WideToUtf8(bad), "\xEF\xBF\xBD\xEF\xBF\xBDz");
}

}  // namespace
}  // namespace platform
