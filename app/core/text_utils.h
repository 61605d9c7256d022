// Text functions of the window's dialogs and description line: a whole
// number read from an input field, a find text that is a FEN, and the
// shortening of composers' names ("Jan Adam Kowalski" -> "J. A. Kowalski").
#pragma once

#include <cstdint>
#include <string>

// Blanks removed from both ends; an empty rest gives `defaultValue`, else its
// decimal value: an optional sign and the leading digits (0 when there are
// none), held within the 32-bit range.
int32_t ParseTrimmedInt(const std::wstring& text, int32_t defaultValue);

// When the find text begins or ends with a blank and the trimmed text is a
// valid FEN, the trimmed text replaces it; otherwise it stays as it is.
void TrimSearchTextIfFEN(std::wstring& searchText);

// The given names before the surname become initials ("Jan" -> "J. ");
// words that are no plain capitalised names stay, and a text without a
// surname after its first word comes back unchanged.
std::wstring AbbreviateGivenNames(const std::wstring& text);
// AbbreviateGivenNames of each comma-separated part; from the first part
// holding a digit (a year, a number) on, the parts stay unchanged.
std::wstring AbbreviateNameList(const std::wstring& text);

// Letters of the Latin, Greek and Cyrillic scripts (the names of the
// collections), independent of the process locale.
bool IsNameLetter(wchar_t c);
bool IsUpperCaseNameLetter(wchar_t c);
