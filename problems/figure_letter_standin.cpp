#include "problems/figure_letter_standin.h"

#include <string>

uint8_t FigureLetterToPieceCode(char letter) {
  switch (letter) {
    case 'K': case 'k': return 1;
    case 'P': case 'p': return 2;
    case 'B': case 'b': case 'G': case 'g': return 4;
    case 'R': case 'r': case 'W': case 'w': return 8;
    case 'Q': case 'q': case 'H': case 'h': return 12;
    case 'N': case 'n': case 'S': case 's': return 16;
    default: throw std::string("Unknown figure letter: ") + letter;
  }
}
