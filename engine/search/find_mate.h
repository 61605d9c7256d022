// The general White-to-move node of the direct-mate search: one full move per
// call (register look-ups, candidates, cut tests, repetition test, recursion
// through the Black-reply node), with its moves-log twin.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// White to move, plies >= 1, position of a search context and a problem.
// 1 mate within the plies left; 0 no mate (also on a stop); 255 doubtful
// (a heuristic cut, a reduced list or a register answer); 253 a repetition
// reaching above the node. May clear bits of Heur (and recompute HeurParams).
TSearchResult FindMate(TChessboard* position);
// The same node writing the moves log.
TSearchResult FindMateWithMovesLog(TChessboard* position);

// The one implementation of both.
template <bool kLog>
TSearchResult FindMateNode(TChessboard* position);

// Repetition test of a child just made by the node at `node`: true when the
// child repeats an earlier position of the line in a way the node counts;
// `reach` then gets the plies of that earlier position.
bool IsCountedRepetition(const TChessboard* node, const TChessboard* child, uint16_t* reach);

// An observer of the polls at the head of the candidate loop, for tests:
// called on the searching thread right after each poll, with the node, the
// index of the candidate about to be searched (the list's size after the
// last one) and what the poll gave. Null, the default, calls nothing.
enum class TPoll : uint8_t;
using TFindMatePollObserver = void (*)(const TChessboard* node, int index, TPoll poll);
void SetFindMatePollObserver(TFindMatePollObserver observer);

// The probes' form: the register flag selects nothing more in this node.
inline TSearchResult FindMate(TChessboard* position, uint8_t /*registerFlag*/) { return FindMate(position); }
