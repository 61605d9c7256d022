// Moves of one man on one square, in the fixed order the search tries them.
//
// Every generator appends to the caller's list (checked; MoveListFull when it
// would overflow), writes From, To and Promotion and leaves the fourth byte of
// the list's slot as it was, and returns how many moves it appended.
// Moves are pseudo-legal except castling (fully legal), the White pawn
// generator in check (answers the check, pin rule applied) and the near-king
// pawn generator (leaves out moves staying on a line through the Black king).
// Promotions come as four moves: queen, rook, bishop, knight.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// Promotion kinds in the order every generator lists them.
constexpr uint8_t kPromotionOrder[4] = {QUEEN, ROOK, BISHOP, KNIGHT};

// The (file change, rank change) orders of the generators.
inline constexpr int kKingStepOrder[8][2] = {{0, -1}, {-1, -1}, {1, -1}, {0, 1}, {-1, 1}, {1, 1}, {-1, 0}, {1, 0}};
inline constexpr int kKnightJumpOrder[8][2] = {{-1, -2}, {-1, 2}, {-2, -1}, {-2, 1},
                                               {1, -2},  {1, 2},  {2, -1},  {2, 1}};
// Rook rays toward rank 8, rank 1, file h, file a; bishop rays up-right,
// up-left, down-right, down-left.
inline constexpr int kRookRayOrder[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
inline constexpr int kBishopRayOrder[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};

// Appends one move without touching the slot's fourth byte (checked).
void AppendGeneratedMove(TMoveList& moves, Square from, Square to, uint8_t promotion = 0);
// Appends the four promotions from `from` to `to`.
void AppendPromotions(TMoveList& moves, Square from, Square to);

// ---- whole men by the code on the square ----

// The moves of the White man on `sq`; 0 when it holds none. A queen gives her
// rook moves first, then her bishop moves.
int GenerateWhiteFigureMoves(TChessboard* position, Square sq, TMoveList& moves);
// The Black twin.
int GenerateBlackFigureMoves(const TChessboard* position, Square sq, TMoveList& moves);

// ---- kings ----

// Steps (0,-1) (-1,-1) (+1,-1) (0,+1) (-1,+1) (+1,+1) (-1,0) (+1,0) onto squares
// without a man of the king's side (no attack test), then castling short
// before long when fully legal.
int GenerateWhiteKingMoves(const TChessboard* position, int file, int rank, TMoveList& moves);
int GenerateBlackKingMoves(const TChessboard* position, int file, int rank, TMoveList& moves);

// ---- pawns ----

// Push, double step, then capture and en passant to the left, then to the
// right. White hands over to GenerateWhitePawnMovesInCheck while in check.
int GenerateWhitePawnMoves(TChessboard* position, int file, int rank, TMoveList& moves);
int GenerateBlackPawnMoves(const TChessboard* position, int file, int rank, TMoveList& moves);
// The legal moves of one White pawn while White is in check: capture of the
// checker, block by a push, en passant capture of a checking pawn.
int GenerateWhitePawnMovesInCheck(TChessboard* position, int file, int rank, TMoveList& moves);
// GenerateWhitePawnMoves without pushes on the Black king's file and, off the
// king's file and rank, without captures onto a diagonal through the Black king.
int GenerateWhitePawnMovesNearBlackKing(TChessboard* position, int file, int rank, TMoveList& moves);

// ---- knights and sliders ----

// Jumps (-1,-2) (-1,+2) (-2,-1) (-2,+1) (+1,-2) (+1,+2) (+2,-1) (+2,+1).
int GenerateWhiteKnightMoves(const TChessboard* position, int file, int rank, TMoveList& moves);
int GenerateBlackKnightMoves(const TChessboard* position, int file, int rank, TMoveList& moves);
// Rays toward rank 8, rank 1, file h, file a.
int GenerateWhiteRookMoves(const TChessboard* position, Square sq, TMoveList& moves);
int GenerateBlackRookMoves(const TChessboard* position, Square sq, TMoveList& moves);
// Rays up-right, up-left, down-right, down-left.
int GenerateWhiteBishopMoves(const TChessboard* position, Square sq, TMoveList& moves);
int GenerateBlackBishopMoves(const TChessboard* position, Square sq, TMoveList& moves);

// ---- castling rights and the line ----

// The root position castling compares with: the search context's line-start
// position, or the root of the parent chain for a record without a context.
const TChessboard* CastlingRootPosition(const TChessboard* position);
// True when some move of the line (this position's last move and its
// ancestors', up to the first position without a previous one) ended on `sq`.
bool DidLineMoveEndOn(const TChessboard* position, Square sq);
// The king on `kingSquare` and the rook on `rookSquare` stand at home now and
// in the root position, and no move of the line ended on either square.
bool HasCastlingRight(const TChessboard* position, Square kingSquare, Square rookSquare);

// The en passant capture onto `file`: the last move was the double step of
// an enemy pawn on that file (White: 7th to 5th rank; Black: 2nd to 4th), and
// the position has a previous position.
bool WasLastMoveBlackDoubleStepOnFile(const TChessboard* position, int file);
bool WasLastMoveWhiteDoubleStepOnFile(const TChessboard* position, int file);
