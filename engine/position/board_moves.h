// Move makers outside the search's own: the light White move and the
// mate-by-move tests of the mate-in-one test, the window's move makers, and
// the move makers of the register code that work on position copies.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// --- light White move and mate-by-move tests ---

// MakeWhiteMove without the heuristic bookkeeping of a searched line
// (legality, counts, lists, captures, checker of the Black king, plies).
// 1 made, 0 refused (record garbage).
uint8_t MakeWhiteMoveLight(TChessboard* record, TChessMove& move);

// Copy tests: the move is made on the next-ply record; 1 when it mates.
uint8_t IsMateAfterMoveBySquares(TChessboard* position, int8_t fromFile, int8_t fromRank, int8_t toFile,
                                 int8_t toRank);
uint8_t IsMateAfterMoveBySquarePair(TChessboard* position, Square from, Square to);
uint8_t IsMateAfterMoveWithPromotion(TChessboard* position, Square from, Square to, uint8_t promotion);
// Castling e1 -> kingTarget (g1 or c1).
uint8_t IsMateAfterCastling(TChessboard* position, Square kingTarget);

// Checks by a White rook, bishop or knight: a capture is a copy test, a quiet
// move to an empty square (which the caller knows to give direct check) is
// tried in place on the position and undone.
uint8_t IsMateAfterRookCheck(TChessboard* position, int8_t fromFile, int8_t fromRank, int8_t toFile, int8_t toRank);
uint8_t IsMateAfterBishopCheck(TChessboard* position, int8_t fromFile, int8_t fromRank, int8_t toFile,
                               int8_t toRank);
uint8_t IsMateAfterKnightCheck(TChessboard* position, int8_t fromFile, int8_t fromRank, int8_t toFile,
                               int8_t toRank);

// The same tests that, on a mate, leave the mating move in the context's
// mating-move slot (m_MatingMove).
uint8_t IsMateAfterMoveBySquaresStoringMove(TChessboard* position, int8_t fromFile, int8_t fromRank, int8_t toFile,
                                            int8_t toRank);
uint8_t IsMateAfterRookCheckStoringMove(TChessboard* position, int8_t fromFile, int8_t fromRank, int8_t toFile,
                                        int8_t toRank);
uint8_t IsMateAfterBishopCheckStoringMove(TChessboard* position, int8_t fromFile, int8_t fromRank, int8_t toFile,
                                          int8_t toRank);
uint8_t IsMateAfterKnightCheckStoringMove(TChessboard* position, int8_t fromFile, int8_t fromRank, int8_t toFile,
                                          int8_t toRank);

// IsMateInOne that stores the first mating move found in the context's
// mating-move slot; the slot is untouched when it answers 0.
uint8_t IsMateInOneStoringMove(TChessboard* position);

// --- moves on the displayed board ---

// MakeWhiteMove / MakeBlackMove without the refusals that only serve the
// search, so every legal move is accepted. Black: 0, 1 or 255. The flag is
// not read.
uint8_t MakeWhiteMoveOnGuiBoard(TChessboard* position, TChessMove& move);
uint8_t MakeBlackMoveOnGuiBoard(TChessboard* position, TChessMove& move, uint8_t flag = 0);
// MakeBlackMoveOnGuiBoard without the material bookkeeping after captures and
// promotions; 0 or 1.
uint8_t MakeBlackMoveForVariantReplay(TChessboard* position, TChessMove& move, uint8_t flag = 0);

// Plays a user's move (low three bytes: From, To, Promotion) on the next-ply
// record when it is among the generated moves of the man on From and the
// move maker accepts it. 1 made, 0 not.
uint8_t MakeMoveIfLegal(TChessboard* position, uint32_t move);

// A White move whose win within `plies` (0: the position's plies) the
// registers confirm; the empty move (From == To == 0) when none.
TChessMove* FindWhiteMoveConfirmedByRegisters(TChessboard* position, TChessMove* out, int unused1, int unused2,
                                              uint16_t plies);

// Cap on the scheduler levels of a root position.
int16_t GetMovesLeftForLineLimit(const TChessboard* position, int16_t cap);

// --- moves on position copies (register code) ---

// White's move on a fresh copy whose parent is the position before it.
// 1 made, 0 illegal or refused by the material verdict.
uint8_t MakeWhiteMoveOnPosition(TChessboard* position, TChessMove& move);
// Black's move or pass (From == To). 0 illegal, 1 made, 255 made but White
// can no longer force mate. The flag is not read.
uint8_t MakeBlackMoveOnPosition(TChessboard* position, TChessMove& move, uint8_t flag = 0);
