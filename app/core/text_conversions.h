// Small text and number functions the whole window uses: moving text between
// narrow (UTF-8) and wide strings, integers as text, trimming, splitting and
// cleaning, bit patterns as short alphanumeric file-name texts, and the
// localised mate-quality fragment. None keeps state except the progress
// panel's heuristic word; none throws anything of its own.
//
// The narrow strings of the program hold UTF-8; the wide strings hold one
// code point per wchar_t. Characters that do not convert become U+FFFD.
//
// Provided by storage/registers/shell_services.h (included here), which the
// engine shares: ToAlphanum5 over a bit array and the letter-case code of a
// text, GetCaseSignature.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "problems/links.h"
#include "storage/registers/shell_services.h"

// ---- narrow and wide texts ----

std::string ToNarrowString(const std::wstring& text);
// Null gives an empty text.
std::string ToNarrowStringFromChars(const wchar_t* text);
std::wstring ToWideString(const std::string& text);
// Null gives an empty text.
std::wstring ToWideStringFromChars(const char* text);

// ---- numbers ----

std::string IntToString(int32_t value);
std::wstring IntToWString(int32_t value);
// "%d" text with '0's put in front up to `width` characters; a minus sign is
// not treated apart (-5 at width 3 gives "0-5"); width 0 or less adds none.
std::string IntToZeroPaddedString(int32_t value, int16_t width);
// '0's put in front until the text is two characters long.
std::string PadToTwoDigits(const std::string& text);

// The heuristic word of the position in the last engine progress report,
// stored by the window's progress receiver (any thread).
void SetProgressHeuristicWord(uint32_t word);
uint32_t ProgressHeuristicWord();
// That word as lower-case hexadecimal followed by 'h' ("1a2fh").
std::string GetProgressHeurHexText();

// ---- trimming, splitting, cleaning ----

// Without leading and trailing blanks (0x20 only; tabs and line breaks stay).
std::string TrimSpaces(const std::string& text);
// Without leading and trailing occurrences of `c`.
std::wstring TrimCharW(const std::wstring& text, wchar_t c);
// Appends the pieces between separators to `pieces` (not cleared first);
// empty pieces count: "a,,b," gives "a", "", "b", "". The text is read up to
// its first zero character.
void SplitString(const std::string& text, char separator, std::vector<std::string>& pieces);
// Removes every `c` from `text`.
void RemoveCharW(std::wstring& text, wchar_t c);
// A move text without its move numbers: a digit 1-9 at the start or after a
// blank starts a number, which is dropped up to and including the next '.'
// or blank. "1.e4 e5 2.Nf3" gives "e4 e5 Nf3"; castling "0-0" stays.
std::string RemoveMoveNumbers(const std::string& text);
// False only when both texts have the same length and the same characters;
// a null `other` reads as an empty text.
bool WStringDiffers(const std::wstring& text, const wchar_t* other);

// Fits a description shortened with "..." (`shortened`) onto its segments:
// the segments whose texts, joined, still agree with `shortened` stay, the
// first that does not takes the rest of `shortened`, the later ones go.
// Refuses (false, nothing changed) when a later segment is a link, unless
// `force`. True when the segments now show `shortened` (or already did).
bool TruncateDescriptionSegments(std::vector<TLinkSegment>& segments, const std::wstring& shortened, bool force);

// ---- localised fragments ----

// Behind a move: code 0 or 1 gives "", 3 " ideal mate", every other code
// " model mate", in the interface language (LanguageId) of the moment.
std::wstring GetMateQualityText(uint8_t code);
