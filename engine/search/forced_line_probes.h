// Forced-line probes of the Black-move analysis: does White have a forcing
// answer to a Black move? A check leaving a single reply that does not lose
// quickly, the reply filter behind it, and a budgeted mate search that
// follows one black man through the line.
//
// The probes leave the position they were asked about unchanged; children
// are made on the context's next ply records.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// White to move: true when a White check mates at once, or when the first
// checking move that leaves Black a single reply not losing quickly goes
// from fromSquare to toSquare. A stalemating check is passed over.
bool HasCheckWithSingleEscape(TChessboard* position, Square fromSquare, Square toSquare);

// Black to move: drops every reply that is illegal, refutes White's line or
// is answered by a quick mate (mate in one or two, or within three moves);
// the list is compacted in place, order kept. Returns the new count.
int RemoveBlackRepliesLosingQuickly(TChessboard* position, TChessMove* replies, int count);

// White to move: a mate search with a budget of `budget` plies (a full move
// costs 2; less when the piece just moved hangs, more after a safe queen
// promotion). The black man on trackedSquare (negative: none) is followed
// through the line; a reply that brings it onto targetSquare (negative:
// none) counts as answered.
bool FindMateWithTrackedFigure(TChessboard* position, uint16_t budget, int8_t trackedSquare, int8_t targetSquare);
