// Tests that walk the chain of earlier positions of a line.
#pragma once

#include "engine/position/chessboard.h"

// Whether the man now on `square` stood on the board as a black pawn at some
// earlier position of the chain.
bool DidFigureStartAsBlackPawn(const TChessboard* position, Square square);

// Whether, after White's single capture of a black pawn on this line, the
// board equals the line-start position (or the position 2, 4 or 6 plies into
// the line) on every square but the pawn's.
bool IsLineStartPositionRepeated(const TChessboard* position);
