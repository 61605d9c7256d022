// Flight and material predicates of the predicate groups that the pre-search
// checks ask. Plain, straightforward versions; those groups replace them.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// Among the listed squares: a corner and either two corner-adjacent edge
// squares, or one and another (non-corner) edge square next to it.
bool HasCornerFlightPattern(const Square* squares, uint8_t count);
// A White rook or queen on the file at the Black king's rank, or the first
// man met going up or down the file from that rank; false off the board.
bool IsWhiteRookOrQueenNearestOnFile(const TChessboard* position, int file);
// The same along the rank from the Black king's file, right then left.
bool IsWhiteRookOrQueenNearestOnRank(const TChessboard* position, int rank);
// With the Black king lifted: squares next to (file, rank) without a Black
// man that White does not attack.
uint8_t CountBlackKingFlightSquaresAround(TChessboard* position, int file, int rank);
// That count less half the edge squares among them.
uint8_t RateBlackKingEscapeSquaresAround(TChessboard* position, int file, int rank);
// Squares at distance exactly 2 from the Black king, without a Black man, not attacked by White.
uint8_t CountBlackKingFlightsAtDistanceTwo(TChessboard* position);
// The same count, stopping at 3.
uint8_t CountFreeSquaresTwoStepsFromBlackKing(TChessboard* position);
// Appends (once each) the Black men other than pawns and the king that attack
// a square next to the Black king; returns the list's count.
uint8_t CollectBlackPieceDefendersOfKingZone(const TChessboard* position, TSquareList* list);
// A Black man other than a pawn or the king attacks a square next to the
// Black king that holds no Black man.
bool CanBlackPieceReachSquareNextToBlackKing(const TChessboard* position);
// A square next to (file, rank) that Black does not attack is reached by more
// than one White man, the first White queen among them.
bool IsWhiteQueenAmongReachersOfNeighbour(TChessboard* position, int file, int rank);
// A White rook or queen boxes the Black king in along a file or rank next to it.
bool CanWhiteHeavyPieceBoxBlackKing(TChessboard* position);
// The first White pawn on the 7th or 8th rank can promote (square ahead free,
// not next to the Black king and not attacked by Black men other than the
// king; or a capture square holding a Black man and not so attacked).
bool HasWhitePawnOnSecondRankBreakthrough(const TChessboard* position);
