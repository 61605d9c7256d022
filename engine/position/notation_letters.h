// Letters and square names shared by the move texts and the short notation.
#pragma once

#include <string>

#include "engine/position/chess_types.h"

namespace notation {

// Letter of a man's kind in move texts: K B R Q N, 'E' for a pawn or anything else.
inline char FigureLetter(FigureCode code) {
  switch (code & KIND_MASK) {
    case KING: return 'K';
    case BISHOP: return 'B';
    case ROOK: return 'R';
    case QUEEN: return 'Q';
    case KNIGHT: return 'N';
    default: return 'E';
  }
}

// Letter of a promotion kind: a pawn gives a blank.
inline char PromotionLetter(uint8_t kind) {
  return kind == PAWN ? ' ' : FigureLetter(kind);
}

inline void AppendSquare(std::string& text, Square sq) {
  text += static_cast<char>('a' + FileOf(sq));
  text += static_cast<char>('1' + RankOf(sq));
}

// A copy without leading and trailing blanks (spaces, tabs, line ends).
inline std::string TrimBlanks(const std::string& text) {
  const char* blanks = " \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

}  // namespace notation
