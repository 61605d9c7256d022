// The text of one problem in the ".cp" notation, as a user copies it out of a
// collection or the problem-entry text writes it:
//
//   #2
//   //#TAGS            (tags, variants and sort indications are optional)
//   //#Theme
//   { Description: a few words
//     FEN: k7/8/8/8/8/8/8/7K }          or   { W: Kd1, Qh5 B: ke8 }
#pragma once

#include <string>
#include <string_view>

#include "engine/position/chessboard.h"

// Reads the text into the position (board and both ply counters) and, when
// the position belongs to a problem, into the problem's tags, variants, sort
// indications, depth and map-register binding. Returns the description
// (UTF-8, empty when the text has none). Free texts must be UTF-8.
//
// All or nothing: on any error the position and the problem are restored and
// the SolverError is rethrown as it came: the texts of this reader and the
// lexer, "Invalid chessboard definition" (in the interface language, UTF-8)
// and the position's validation.
std::string ParseChessboardDefinition(TChessboard* position, std::string_view text);

// Largest number of moves a definition may ask for: the line must fit the
// search context's ply stack.
constexpr int kMaxDefinitionMoves = 300;
