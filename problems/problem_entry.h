// Problem-entry texts: a problem put on the clipboard in the one-problem
// ".cp" notation that ParseChessboardDefinition reads back. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>

#include "engine/position/chessboard.h"

// Longest description an entry carries, in characters (prefix included).
constexpr size_t kEntryDescriptionMaxChars = 512;

// The entry text of a position of a problem (position->m_pProblem must be
// set). Inside the played line the description gets a move prefix
// "After N[*] move(s): " that also carries on an earlier prefix. Variants and
// sort indications are written only at the start of the line.
std::string FormatProblemEntryText(const TChessboard* position, bool withVariants, int8_t variantNameMode,
                                   bool withTags);

// The entry text of the board shown after pliesPlayed plies of the current
// problem's line, as a new problem with `remaining` plies. Never throws: any
// failure gives an empty text.
std::string FormatPlayedLineText(const FigureCode shownBoard[64], uint16_t pliesPlayed, uint16_t remaining,
                                 const std::string& description);

// The description of an entry made `played` plies into the line (exposed for
// tests): the move prefix of the text above, without the length cut.
std::string DescriptionWithMovePrefix(const std::string& description, int played);
