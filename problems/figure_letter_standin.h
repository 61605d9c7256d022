// Figure letters of problem files and typed moves, until the collection code
// brings its own reader.
#pragma once

#include <cstdint>

// Piece kind of a letter, either case: K 1, P 2, B/G 4, R/W 8, Q/H 12, N/S 16.
// Any other letter throws std::string "Unknown figure letter: " + letter.
uint8_t FigureLetterToPieceCode(char letter);
