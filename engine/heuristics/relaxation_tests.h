// Position tests and DLFU list adjusters through which the relaxation decides
// what replaces a dropped heuristic and how the DLFU list is thinned.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// Material on the relaxation's scale: queen 9, rook 5, bishop and knight 3,
// pawn 1 (each product modulo 256).
uint16_t WhiteMaterial(const TChessboard* position);
uint16_t BlackMaterial(const TChessboard* position);
// Flight squares of the black king counted with the king lifted.
uint8_t CountLiftedBlackKingFlights(TChessboard* position);
bool IsBlackKingInCorner(const TChessboard* position);
// Black men on the squares next to the black king (the king itself not counted).
uint8_t CountBlackMenAroundBlackKing(const TChessboard* position);
// Squares next to the black king on the board: 8, 5 on an edge, 3 in a corner.
uint8_t CountSquaresAroundBlackKing(const TChessboard* position);

// Census of the 64 board bytes: men without the pawn bit (kings included),
// pawns, and the same two counts for White.
void CountMaterialByCategory(const FigureCode board[64], uint8_t* nonPawnMen, uint8_t* pawns,
                             uint8_t* whiteNonPawnMen, uint8_t* whitePawns);

bool AreBlackFiguresBlockedAgainstLoneQueen(TChessboard* position);
bool ShouldKeepKingWithinExtEdge(TChessboard* position);
bool ShouldAssertSurroundedAfterEdge(TChessboard* position);
bool IsQueenVersusPawnWallPattern(TChessboard* position);
// Drops the squares of m_DLFUReleaseList from the context's DLFU list; true
// when something was dropped and entries remain.
bool ReleaseDLFUSquares(TChessboard* position);
// Keeps only the non-minor entries when a black queen and a minor figure are
// listed; true when the list was rebuilt.
bool DropMinorFiguresFromDLFUList(TChessboard* position);
// Sets m_bEdgeInclCorner when the corner squares next to the black king's
// corner are closed by blocked black pawns; callers ignore the result.
bool CheckExtEdgeInclCorner(TChessboard* position);
