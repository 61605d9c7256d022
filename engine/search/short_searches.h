// Fixed-depth plain mate searches with White to move: mate in two, the
// three- and four-move ladder, and its twins with the level-2 Black-reply
// filter. All look up and store the problem's temporary register at a fixed
// depth (3, 5 or 7 plies) when the line is deeper than 9 plies.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// 1 when White mates within three plies (mate in one included), else 0.
// Searches three plies whatever the position's plies left.
uint8_t IsWhiteMateInTwo(TChessboard* position);

// 1 when White mates within five (seven) plies, capped at the plies left by
// the ladder: 1 ply -> IsMateInOne, 2 to 4 -> IsWhiteMateInTwo, and so on.
uint8_t FindMateInUpTo3Moves(TChessboard* position);
uint8_t FindMateInUpTo4Moves(TChessboard* position);

// The same two rungs with Black's replies cut by the level-2 reply filter; a
// line the filter declares doubtful is no solution and keeps a no-mate
// result out of the register.
bool FindMateSubsearch(TChessboard* position);
bool FindMateSubsearchUpTo7Plies(TChessboard* position);

// Would White mate had Black passed at `ancestor` (a proper ancestor of
// `position`, Black to move there, fewer than 256 moves above it)? The
// ply-stack records from the ancestor to the position hold the same line on return.
bool DoesWhiteMateAfterBlackPassAt(TChessboard* position, TChessboard* ancestor);

// Thread id of the first worker that a multithreaded level started at this
// node receives.
int32_t ComputeFirstWorkerThreadId(const TChessboard* position);
// 1 when `threadId` belongs to the workers of a level started at this node.
uint8_t IsIdInNodeWorkerRange(const TChessboard* position, int32_t threadId);

// ---- register traffic of the short searches (shared with the other nodes) ----

// Answer of the main store for `depth` plies: 1 mate (1 <= MovesMate <= depth),
// 0 no mate (MovesNoMate >= depth), 254 unknown. Puts the one-colour marker
// for the look-up; no gate is applied here.
uint8_t LookUpMainStoreAtDepth(TChessboard* position, uint16_t depth);
// The store gate: line deeper than 9 plies, at least 3 plies left, no break
// or stop for this thread, context hold at most 1 and no stop request
// pending, stores not blocked, and an exact board key.
bool MayStoreShortSearchResult(const TChessboard* position);
// Stores a result at `depth` when the gate passes, relieving a full register
// once first; the one-colour marker is put for the store.
void StoreShortSearchResult(TChessboard* position, uint16_t depth, bool mate);
