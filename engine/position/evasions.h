// Check evasions, whole-side move lists, legality filters and the mate test.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// ---- evasions (call only while that side is in check) ----

// King steps, then (single check) captures of the checker in attacker-list
// order, blocks from the king toward the checker, en passant of a checking
// pawn (left capturer first). Pseudo-legal; appends to `moves`.
int GenerateWhiteKingMovesAndCheckEvasions(TChessboard* position, TMoveList& moves);
int GenerateBlackKingMovesAndCheckEvasions(TChessboard* position, TMoveList& moves);

// ---- whole-side lists ----

// White's moves one man at a time. In check: appends the evasions and
// returns 0 (cursor unused). Otherwise scans from `cursor` (0 = a1) for the
// next White man with moves, replaces the list with his moves, sets the cursor
// to the square after him and returns 1; returns 0 past h8, list and cursor
// left alone.
uint8_t GenerateNextWhiteFigureMoves(TChessboard* position, TMoveList& moves, int& cursor);

// Black's legal moves (the list is replaced): every Black man in square order
// and the pass in one-colour mode, or the evasions in check; then filtered.
int GenerateBlackMovesAll(TChessboard* position, TMoveList& moves);

// Keep only the legal moves of the list, in their order; returns the new count.
int FilterLegalWhiteMoves(TChessboard* position, TMoveList& moves);
int FilterLegalBlackMoves(TChessboard* position, TMoveList& moves);

// `sq` lies strictly between `from` and `to` on one rank, file or diagonal.
uint8_t IsSquareBetween(Square sq, Square from, Square to);

// Black, in check, has a legal reply (stops at the first one).
uint8_t HasBlackLegalMove(TChessboard* position);

// The side to move is checkmated: 0 no, 1 yes; with `grade` and Black mated
// 1 plain, 2 model, 3 ideal mate. White's replies are tried on the next-ply
// record of the position's search context.
uint8_t IsCheckmated(TChessboard* position, bool grade);
