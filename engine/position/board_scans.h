// Small fixed scans of the board or of short square lists.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// Keeps, in order, the entries whose square (entry & 0x3F) holds a White rook.
void FilterSquaresHoldingWhiteRook(const TChessboard* position, uint8_t* list, uint8_t* count);

// True when one of the first n entries below 64 holds a man worth less than `value`.
bool HasListedManCheaperThan(const TChessboard* position, uint8_t n, const uint8_t* list, uint8_t value);

// True when one of the first n listed squares holds a Black rook or queen.
bool HasBlackRookOrQueenOnListedSquare(const FigureCode* board, uint8_t n, const uint8_t* list);

// Walk from (file, rank), the square itself excluded: is the first man a Black rook or queen?
bool FirstManOnRayIsBlackRookOrQueen(const FigureCode* board, int8_t file, int8_t rank, int8_t fileStep,
                                     int8_t rankStep);
// The same walk: is the first man a Black bishop or queen?
bool FirstManOnRayIsBlackBishopOrQueen(const FigureCode* board, int8_t file, int8_t rank, int8_t fileStep,
                                       int8_t rankStep);

// First Black man on a1-h8 (when s's file equals its rank) or else on h1-a8; 255 when none.
Square FindFirstBlackManOnMainDiagonal(const FigureCode* board, Square s);

// True for the squares of the diagonals a1-h8 and h1-a8.
bool IsOnMainDiagonal(Square s);

// 0 becomes 1, 7 becomes 6, others unchanged.
int8_t ClampToInnerLine(int8_t fileOrRank);

// True under SH_KEEPKINGONTHEEDGE or SH_KEEPKINGWITHINEXTEDGE, or, with `withSurrounded`,
// under SH_ASSERTBLACKKINGSURROUNDED.
bool IsBlackKingConfinementActive(const TChessboard* position, bool withSurrounded);

// True when a White pawn stands next to the Black king.
bool IsBlackKingNextToWhitePawn(const TChessboard* position);

// True when a White pawn next to the Black king (rank index 2 or more) is guarded by another White pawn.
bool IsBlackKingNextToProtectedWhitePawn(const TChessboard* position);

// True when a Black man other than the king stands within distance d + 1 of the Black king.
bool HasBlackManNearBlackKing(const TChessboard* position, int d);

// False unless a Black queen stands on `sq`; then true when she has fewer than three moves.
bool HasBlackQueenFewerThanThreeMoves(const TChessboard* position, Square sq);

// True when no Black pawn can step or take a White pawn.
bool AreAllBlackPawnsImmobile(const TChessboard* position);

// True when a White pawn stands inside the rectangle (bounds included).
bool HasWhitePawnInRectangle(const TChessboard* position, int8_t fileLo, int8_t rankLo, int8_t fileHi,
                             int8_t rankHi);

// True when a Black pawn stands on files fileLo..fileHi, ranks rankLo..7th.
bool HasBlackPawnInZone(const FigureCode* board, int8_t fileLo, int8_t rankLo, int8_t fileHi);

// With `code` put on q: is every square strictly between the two squares empty?
// q is emptied before returning.
bool IsLineClearWithFigurePlaced(TChessboard* position, int8_t fromFile, int8_t fromRank, int8_t toFile,
                                 int8_t toRank, FigureCode code, Square q);

// True when the man that just moved from the 1st rank arrived there by a Black promotion.
bool IsLastMoverBlackPromotedPiece(const TChessboard* position);

// True when a sea-snake man within one file of s can run unhindered to the 8th rank.
bool CanSeaSnakeFigureRunToLastRank(TChessboard* position, Square s);
