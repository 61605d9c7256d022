// Named lines of moves of a problem: the author's solution, tries, defences.
// Texts are UTF-8; move texts are ASCII.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/position/chessboard.h"

struct TVariantMove {
  TChessMove move;       // from, to, promotion kind; the fourth byte carries nothing
  std::string text;      // the move as written, without the trailing "+" and "x" marks
  std::string comment;   // empty when there is none
};

struct TVariant {
  std::string name;
  std::vector<TVariantMove> moves;

  // The variant as one line. nameMode < 0: no name; 0: "{name}"; > 0: "{name}"
  // with a Polish or Ukrainian main-variant name written as "Main variant".
  // With compareA or compareB given, the leading moves that match are left
  // out. With a start position the moves are replayed on a private copy of it
  // to write the check, mate and stalemate marks (and, with algebraic, the
  // algebraic texts); an illegal move ends the replay.
  std::string ToText(bool withComments, int8_t nameMode, bool numbered, const TVariant* compareA = nullptr,
                     const TVariant* compareB = nullptr, const TChessboard* startPosition = nullptr,
                     bool algebraic = false) const;
  // Puts "n. " before each White move whose text does not begin with a move number.
  void NumberWhiteMoves();
};

using TVariantMap = std::map<std::string, TVariant>;  // by name

// Main-variant names per language: 0 "Wariant główny", 1 "Main variant",
// 2 "Основний варіант". Any other id gives the English name.
const std::string& MainVariantName(int languageId);
const std::string& CurrentMainVariantName();
bool IsMainVariantName(const std::string& name);

// When no variant has the main-variant name of the language but one has the
// name of another language (Polish, English, Ukrainian tried in this order),
// that variant is filed again under the language's name.
void LocaliseMainVariantName(TVariantMap* variants, int languageId);

// Reads "{name} move[comment] move ...". Throws the move parser's errors
// (SolverError, or std::string "Unknown figure letter: X").
void ParseVariant(TVariant* variant, std::string_view text, bool localise);

// The next move word from *cursor and its bracketed comment; false at a line
// feed or at the end of the text.
bool NextVariantMove(std::string_view text, size_t* cursor, std::string* word, std::string* comment);

// "//!VARIANTS\n" + one "//!" line per variant + "//!ENDVARIANTS\n"; empty without variants.
std::string VariantsToText(const TVariantMap& variants, int8_t nameMode);

// Same from, to and promotion kind (low five bits).
bool IsSameVariantMove(const TChessMove& a, const TChessMove& b);

// Number of leading variant moves that the played line ending at `position`
// (its first record is the one without a parent), then `furtherMoves` taken
// from the last entry to the first, follow. Either may be empty or null.
uint16_t MatchLineWithVariant(const TChessboard* position, const std::vector<TChessMove>* furtherMoves,
                              const TVariant& variant);
