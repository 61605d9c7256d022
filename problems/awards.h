// Facts read from the free text that a problem database or a magazine prints
// with a problem (ids, authors, source year, award, stipulation, FEN), and
// their transfer into the current problem.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct TChessboard;

// Longest pasted text read; the rest is ignored.
constexpr size_t kMaxDescriptionTextLength = 65536;
// Longest part of a line searched for a year.
constexpr size_t kMaxYearSearchLength = 1024;
// Highest "#n" taken: 2n - 1 plies must stay below the played-line mark 255.
constexpr int kMaxDescriptionMoves = 127;

struct TDescriptionInfo {
  bool m_bAnythingFound = false;
  std::string m_sFEN;            // the line that looked like a FEN placement, whole (UTF-8)
  std::wstring m_sAuthors;       // joined by ", "
  int m_nYear = 0;               // 0 none, else 1000..2999
  int16_t m_shPrizePlace = 0;    // 0 none, 1, 2 or 3
  std::wstring m_sDatabaseIds;   // ids with their prefix letter, joined by ", "
  int m_nMoves = 0;              // the number after "#"; 0 none
};

// Reads the pasted text (lines split at LF). The position is not changed.
TDescriptionInfo ParseDescriptionText(const TChessboard* position, const std::wstring& text);
TDescriptionInfo ParseDescriptionText(const TChessboard* position, std::string_view utf8Text);

// Writes the facts into the position and its problem. False when the
// position belongs to no problem (nothing is written then).
bool ApplyDescriptionInfo(TChessboard* position, const TDescriptionInfo& info);

// ---- the steps of the reading ----

// 1, 2 or 3 for a line with an award text; 0 otherwise.
int16_t FindPrizePlace(std::wstring_view line);
// "P1234567", "Y123456" or "M<word>" from the first line; empty otherwise.
std::wstring GetProblemIdFromFirstLine(std::wstring_view line);
// The word after the first ":" (from the start when there is none).
std::wstring GetWordAfterColon(std::wstring_view line);
// "Albrecht: ", "PDB: " and "Meson: " lines: the id with its prefix letter.
bool ParseSourceTagLine(std::wstring_view line, std::wstring& id);
// Exactly 7 slashes, one "K", one "k" and 64 squares at the start of the line.
bool IsFENPlacementLine(std::wstring_view line);
// Index of the separator before a year-like number at or after `start`; -1 when none.
int FindYearInText(std::wstring_view line, size_t start);
// The year of a line (0 when it has none).
int FindYearInLine(std::wstring_view line);
