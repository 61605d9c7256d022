// Lines of play and move sequences of known compositions, keyed like the
// predefined heuristic settings by the FEN piece-placement field.
#pragma once

#include <map>
#include <set>
#include <string>

// Placement -> lines in long algebraic notation ("1. Bc1-a3 Kg1-h2 2. ..."),
// or, when a line holds a comma, White's moves as sort indications.
using TPredefinedVariantsMap = std::map<std::string, std::set<std::string>>;
// Start placement -> (placement of a position of the solution -> White's move).
using TPredefinedMoveSequence = std::map<std::string, std::string>;
using TPredefinedMoveSequencesMap = std::map<std::string, TPredefinedMoveSequence>;

// Built-in tables, built once on first use in the order settings, variants,
// move sequences (destroyed in reverse), read-only afterwards, thread-safe.
const TPredefinedVariantsMap& PredefinedVariants();
const TPredefinedMoveSequencesMap& PredefinedMoveSequences();
// Builds all three built-in tables now (at program start).
void BuildPredefinedTables();

// The lines stored for a start placement; null when there are none.
const std::set<std::string>* FindPredefinedVariantLines(const std::string& placement);
// A line that lists White's moves separated by commas is a sort indication.
bool IsPredefinedSortIndicationLine(const std::string& line);
// The move sequence of a start placement; null when there is none.
const TPredefinedMoveSequence* FindPredefinedMoveSequence(const std::string& startPlacement);
// White's move for a position of the solution of the composition that starts
// from startPlacement; empty when either placement is not listed.
std::string FindPredefinedMove(const std::string& startPlacement, const std::string& placement);

// Whether the placement has an entry in any of the three built-in tables.
bool HasPredefinedEntry(const std::string& placement);
