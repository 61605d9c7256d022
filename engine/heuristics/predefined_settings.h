// Additional heuristic settings of known compositions, keyed by the FEN
// piece-placement field of the start position.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/position/chess_types.h"

struct TChessboard;

// Placement -> tokens ("DLFU(h1,d5,e7)", "SafeMode", "AssertBKS(strict)",
// "ExtEdge", "DontLetKingMove", "DontLetPromotedQueenMove[ NO]",
// "LFQMDepth([#]n)"); the set keeps them in byte order.
using TPredefinedHeuristicsMap = std::map<std::string, std::set<std::string>>;

// The built-in table: built once on first use, read-only afterwards, safe to
// read from any thread.
const TPredefinedHeuristicsMap& PredefinedAdditionalHeuristics();

// Applies the tokens stored for the position's placement to its Heur, its
// search context and its problem. An unknown placement changes nothing.
// HeurParams is not recomputed: the caller does that next.
void ApplyPredefinedAdditionalHeuristics(TChessboard* position);

// Applies tokens in set order. An error is shown to the user and ends the
// walk: earlier tokens stay applied, later ones are skipped.
void ApplyPredefinedHeuristicTokens(TChessboard* position, const std::set<std::string>& tokens);

// Reads the squares of a "DLFU(...)" token body ("h1,d5 e7"): blanks, tabs
// and commas separate; duplicates are dropped, order of appearance kept.
// Throws std::string "Invalid square description at index i: s" for a bad
// rank digit, "Invalid square" for a bad file letter.
std::vector<Square> ParsePredefinedDLFUSquares(const std::string& text);

// The user-visible text of an error met while applying a token set.
std::string PredefinedHeuristicsErrorText(const std::string* thrownText);
