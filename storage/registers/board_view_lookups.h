// Questions to the temporary register from outside the search proper: is the
// displayed position a registered mate, which White moves lead to positions
// whose mate is already established, and does every Black reply after such a
// move lead to one. A register key is only the board, so positions whose en
// passant or castling state differs from what the board implies are never
// looked up.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// The board alone describes the position: no en passant capture open after
// the last move and no castling right lost that the board would imply.
// A position without a parent always passes.
bool IsRegisterKeyComplete(const TChessboard* position);

// 1 when the register knows a mate from the position within its remaining plies, else 0.
uint8_t IsMateRegistered(TChessboard* position);

// White's moves after which every Black reply leads to an established mate.
// With `moves` the list is filled (replaced) and the first one returned;
// without, the first one found is returned. The zero move (From == To == 0)
// when there is none. `first` receives the returned move when given.
TChessMove FindRegisteredMatingMoves(TChessboard* position, TChessMove* first, TMoveList* moves);

// Black to move: 1 when every legal reply leads to an established mate within
// `depth` plies (0: the remaining plies - 1), 255 when some reply could not be
// decided, 0 when a reply refutes the mate or Black is stalemated.
uint8_t VerifyRegisteredMateAfterMove(TChessboard* position, uint16_t depth);
