#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/text_conversions.h"
#include "engine/position/language.h"
#include "storage/registers/shell_services.h"
#include "tests/app/language_guard.h"

namespace {

TEST(TextConversions, NarrowAndWideRoundTrip) {
  EXPECT_EQ(ToNarrowString(L""), "");
  EXPECT_EQ(ToWideString(""), L"");
  EXPECT_EQ(ToNarrowStringFromChars(nullptr), "");
  EXPECT_EQ(ToWideStringFromChars(nullptr), L"");
  const std::wstring polish = L"Za\u017c\u00f3\u0142\u0107 \u0433\u0451\u0436";
  EXPECT_EQ(ToWideString(ToNarrowString(polish)), polish);
  EXPECT_EQ(ToNarrowStringFromChars(L"\u0141"), "\xC5\x81");
  EXPECT_EQ(ToWideStringFromChars("\xC5\x81x"), L"\u0141x");
  // An embedded zero is converted with the rest of the text.
  EXPECT_EQ(ToNarrowString(std::wstring(L"a\0b", 3)), std::string("a\0b", 3));
  // A malformed byte becomes the replacement character, never an error.
  EXPECT_EQ(ToWideString("a\xFF"), L"a\uFFFD");
}

TEST(TextConversions, Numbers) {
  struct Row {
    int32_t value;
    int16_t width;
    const char* expected;
  };
  const Row rows[] = {{7, 3, "007"}, {1234, 3, "1234"}, {7, 0, "7"},   {7, -4, "7"},
                      {-5, 3, "0-5"}, {0, 1, "0"},      {42, 2, "42"}, {INT32_MIN, 12, "0-2147483648"}};
  for (const Row& row : rows) EXPECT_EQ(IntToZeroPaddedString(row.value, row.width), row.expected) << row.value;
  EXPECT_EQ(IntToString(-17), "-17");
  EXPECT_EQ(IntToWString(INT32_MAX), L"2147483647");
  EXPECT_EQ(PadToTwoDigits(""), "00");
  EXPECT_EQ(PadToTwoDigits("7"), "07");
  EXPECT_EQ(PadToTwoDigits("12"), "12");
  EXPECT_EQ(PadToTwoDigits("123"), "123");
}

TEST(TextConversions, ProgressHeuristicWordAsHex) {
  SetProgressHeuristicWord(0x1A2F);
  EXPECT_EQ(GetProgressHeurHexText(), "1a2fh");
  SetProgressHeuristicWord(0xFFFFFFFFu);
  EXPECT_EQ(GetProgressHeurHexText(), "ffffffffh");
  SetProgressHeuristicWord(0);
  EXPECT_EQ(GetProgressHeurHexText(), "0h");
}

TEST(TextConversions, TrimmingAndCleaning) {
  EXPECT_EQ(TrimSpaces("  a b  "), "a b");
  EXPECT_EQ(TrimSpaces("\tx "), "\tx");
  EXPECT_EQ(TrimSpaces("   "), "");
  EXPECT_EQ(TrimSpaces(""), "");
  EXPECT_EQ(TrimCharW(L"--a-b--", L'-'), L"a-b");
  EXPECT_EQ(TrimCharW(L"---", L'-'), L"");
  std::wstring braces = L"{a}]b{";
  RemoveCharW(braces, L'{');
  RemoveCharW(braces, L'}');
  RemoveCharW(braces, L']');
  EXPECT_EQ(braces, L"ab");
  EXPECT_FALSE(WStringDiffers(L"abc", L"abc"));
  EXPECT_TRUE(WStringDiffers(L"abc", L"abd"));
  EXPECT_TRUE(WStringDiffers(L"abc", L"ab"));
  EXPECT_TRUE(WStringDiffers(std::wstring(L"ab\0", 3), L"ab"));
  EXPECT_FALSE(WStringDiffers(L"", nullptr));
}

TEST(TextConversions, SplitStringKeepsEmptyPiecesAndAppends) {
  struct Row {
    std::string text;
    char separator;
    std::vector<std::string> pieces;
  };
  const Row rows[] = {
      {"a,,b,", ',', {"a", "", "b", ""}},
      {"a;b", ',', {"a;b"}},
      {"", ',', {""}},
      {std::string("x,y\0,z", 6), ',', {"x", "y"}},  // read up to the zero
  };
  for (const Row& row : rows) {
    std::vector<std::string> pieces;
    SplitString(row.text, row.separator, pieces);
    EXPECT_EQ(pieces, row.pieces) << row.text;
  }
  std::vector<std::string> pieces = {"kept"};
  SplitString("1 2", ' ', pieces);
  EXPECT_EQ(pieces, (std::vector<std::string>{"kept", "1", "2"}));
}

TEST(TextConversions, RemoveMoveNumbers) {
  const std::pair<const char*, const char*> rows[] = {
      {"1.e4 e5 2.Nf3", "e4 e5 Nf3"},
      {"1 e4", "e4"},
      {"1.0-0 Kh8 2.Rf8#", "0-0 Kh8 Rf8#"},
      {"0-0-0", "0-0-0"},
      {"12...Kd5", "..Kd5"},
      {"Ka2 15", "Ka2 "},          // a number at the end goes to the end
      {"e4 Bc5", "e4 Bc5"},        // digits inside a move stay
      {"", ""},
  };
  for (const auto& [text, expected] : rows) EXPECT_EQ(RemoveMoveNumbers(text), expected) << text;
}

TEST(TextConversions, TruncateDescriptionSegments) {
  const auto make = [] {
    return std::vector<TLinkSegment>{{L"Source ", ""}, {L"Title ", ""}, {L"P0001", "https://example.org/P0001"}};
  };
  std::vector<TLinkSegment> segments = make();
  EXPECT_FALSE(TruncateDescriptionSegments(segments, L"Source Ti...", false));
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_EQ(segments[1].m_sText, L"Title ");

  EXPECT_TRUE(TruncateDescriptionSegments(segments, L"Source Ti...", true));
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[0].m_sText, L"Source ");
  EXPECT_EQ(segments[1].m_sText, L"Ti...");

  // Everything fits: unchanged.
  segments = make();
  EXPECT_TRUE(TruncateDescriptionSegments(segments, L"Source Title P0001", false));
  EXPECT_EQ(segments.size(), 3u);
  EXPECT_EQ(segments[2].m_sText, L"P0001");

  // The cut lies in the last segment, so no link is lost: no force needed.
  segments = make();
  EXPECT_TRUE(TruncateDescriptionSegments(segments, L"Source Title P0...", false));
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_EQ(segments[2].m_sText, L"P0...");
  EXPECT_EQ(segments[2].m_sAddress, "https://example.org/P0001");

  // A cut in the first segment.
  segments = make();
  EXPECT_TRUE(TruncateDescriptionSegments(segments, L"So...", true));
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(segments[0].m_sText, L"So...");

  std::vector<TLinkSegment> none;
  EXPECT_TRUE(TruncateDescriptionSegments(none, L"x", false));
  EXPECT_TRUE(none.empty());
}

TEST(TextConversions, ToAlphanum5OfBitArrays) {
  // Bits 1,0,0,0,0, 0,0,0,0,1: byte 0 = 0x01, bit 9 = byte 1 bit 1.
  const uint8_t tenBits[] = {0x01, 0x02};
  EXPECT_EQ(ToAlphanum5(tenBits, sizeof(tenBits), 10), "1g");
  // A group across a byte boundary: bits 5..9 = byte 0 bits 5-7, byte 1 bits 0-1.
  const uint8_t across[] = {0xE0, 0x03};
  EXPECT_EQ(ToAlphanum5(across, sizeof(across), 10), "0v");
  // Bits past the count in the last group are read as they stand.
  const uint8_t spare[] = {0x1F};
  EXPECT_EQ(ToAlphanum5(spare, sizeof(spare), 1), "v");
  EXPECT_EQ(ToAlphanum5(spare, sizeof(spare), 0), "");
  EXPECT_EQ(ToAlphanum5(spare, sizeof(spare), -3), "");
  EXPECT_EQ(ToAlphanum5(nullptr, 0, 5), "");
  // Never read past the array: the missing bytes count as zero.
  EXPECT_EQ(ToAlphanum5(spare, sizeof(spare), 20), "v000");
  // At most 255 groups.
  const std::vector<uint8_t> many(400, 0xFF);
  EXPECT_EQ(ToAlphanum5(many.data(), many.size(), INT16_MAX).size(), 255u);
}

TEST(TextConversions, LetterCaseCode) {
  EXPECT_EQ(GetCaseSignature("Ab"), "1");
  EXPECT_EQ(GetCaseSignature("12/34//5"), "");
  EXPECT_EQ(GetCaseSignature("aB1cD"), "a");  // bits 0,1,0,1 -> 10
  EXPECT_NE(GetCaseSignature("kQ"), GetCaseSignature("Kq"));
}

TEST(TextConversions, MateQualityTextByLanguage) {
  struct Row {
    int language;
    uint8_t code;
    const wchar_t* expected;
  };
  const Row rows[] = {
      {1, 0, L""},
      {1, 1, L""},
      {1, 2, L" model mate"},
      {1, 3, L" ideal mate"},
      {1, 4, L" model mate"},
      {1, 255, L" model mate"},
      {0, 3, L" mat idealny"},
      {0, 2, L" mat wzorowy"},
      {2, 3, L" \u0456\u0434\u0435\u0430\u043b\u044c\u043d\u0438\u0439 \u043c\u0430\u0442"},
      {2, 4, L" \u0437\u0440\u0430\u0437\u043a\u043e\u0432\u0438\u0439 \u043c\u0430\u0442"},
      {7, 3, L" ideal mate"},
  };
  for (const Row& row : rows) {
    LanguageGuard language(row.language);
    EXPECT_EQ(GetMateQualityText(row.code), row.expected) << row.language << " " << int(row.code);
  }
}

}  // namespace
