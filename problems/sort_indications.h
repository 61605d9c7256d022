// Sort indications: patterns that tell the root-move ordering which of
// White's first moves to try first ('Qd1-d8', '~3.:e5+', 'e1>g1').
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/position/chessboard.h"
#include "problems/variants.h"

constexpr uint8_t SI_ANY_SQUARE = 255;
constexpr uint8_t SI_QUIET = 0;      // ">"
constexpr uint8_t SI_CAPTURE = 1;    // ":"
constexpr uint8_t SI_EITHER = 255;   // "-" or no separator

struct SortIndication {
  uint8_t figure = 0;              // 0 any man, else kind | WHITE
  uint8_t from = SI_ANY_SQUARE;    // 0..63, 255 any (64.. from a malformed text: matches nothing)
  uint8_t to = 0;
  uint8_t kind = SI_EITHER;
  uint8_t checks = 0;              // 1 check, 2 double check demanded
  uint8_t promotion = 0;           // promotion kind, 0 none
  int16_t number = 0;              // White's move number, 0 any
  bool approximate = false;        // "~"
  const std::vector<TVariantMove>* variant = nullptr;  // the line before the move must be this one
  bool chained = true;             // earlier move numbers must match the line too
  std::string pattern;             // FEN placement the position must match; empty otherwise
};

struct TSortIndications {
  std::map<int16_t, std::vector<SortIndication>> patterns;      // by move number
  std::map<std::string, std::vector<TVariantMove>> variants;    // lines the patterns point to, by name
  bool hasUnnumbered = false;
  uint8_t maxPatternLetters = 0;

  TSortIndications() = default;
  // Deep copies: the copy's patterns point into the copy's own variants.
  TSortIndications(const TSortIndications& other);
  TSortIndications& operator=(const TSortIndications& other);
  TSortIndications(TSortIndications&&) noexcept = default;
  TSortIndications& operator=(TSortIndications&&) noexcept = default;

  // Files one indication under its number.
  void Add(const SortIndication& indication);
  // Every White move of the variant becomes an unchained indication numbered
  // by its move, pointing to the stored copy of the variant.
  void AddVariant(const TVariant& variant);
  // Mirrors the file of every from and to square (a <-> h); 255 and values
  // above 63 stay.
  void MirrorFiles();
  size_t Count() const;
  bool Empty() const { return Count() == 0; }
};

// Throws SolverError: "Invalid description of SortIndication" (empty),
// "Invalid description of SortIndication: " + text, "Move description too long
// (note that moves should be separated with a comma or semicolon)", "Unknown
// figure letter: X" (the first two in Polish when LanguageId is 0).
void ParseSortIndication(SortIndication* indication, const std::string& text);
// Replaces the set's patterns by the list ("," separated when the text holds
// a comma, else ";"); on an error the set is left as it was and the text rethrown.
void ParseSortIndications(TSortIndications* set, const std::string& text);

std::string SortIndicationToText(const SortIndication& indication);
// Numbers ascending, separated by "; ".
std::string SortIndicationsToText(const TSortIndications& set);
