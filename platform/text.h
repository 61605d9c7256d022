// Decoding of the program's text files and wide-text conversions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Unicode code point of a Windows-1250 byte; U+FFFD for the five bytes the
// code page leaves undefined.
char32_t Cp1250ToCodePoint(unsigned char byte);

// Turns file bytes into UTF-8. With `utf8` the bytes are checked (a leading
// byte-order mark is dropped, each malformed sequence becomes U+FFFD);
// otherwise they are read as Windows-1250.
std::string DecodeTextFile(std::string_view bytes, bool utf8);

// Lines split at LF; a CR before the LF is dropped. A final line break does
// not start another line.
std::vector<std::string> SplitLines(std::string_view text);

// Malformed UTF-8 and wide values that are no Unicode scalar become U+FFFD.
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);

}  // namespace platform
