// Board-only rules of thumb for endings: drawn pawn endings and promotion races.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// True when White's single pawn is held by the Black king.
bool IsLonePawnStoppedByBlackKing(const TChessboard* position);

// True when White's rook pawn with a bishop of the wrong colour cannot be forced through.
bool IsRookPawnWithWrongBishopDrawn(const TChessboard* position);

// True when no White pawn can promote or reach the Black king within White's moves left.
bool AreWhitePawnsOutOfPlay(const TChessboard* position);

// True when Black has a pawn on `file` on ranks 2 to 7.
bool HasBlackPawnOnFile(const TChessboard* position, int8_t file);

// For a Black pawn on the 2nd rank: true when White can stop neither it nor the new piece.
bool CanBlackPawnPromoteUnstopped(TChessboard* position, Square pawnSquare);

// The first Black 2nd-rank pawn that promotes unstopped, else 255.
Square FindPromotingBlackPawn(TChessboard* position);

// Lifts White's only bishop or knight unless that uncovers a check on the Black king.
// Returns its code (0x44 or 0x50) and writes its square, or 0 when nothing was lifted.
// Counts are lowered, White's piece lists are left alone; put it back with PutFigure.
FigureCode LiftLoneWhiteMinorPiece(TChessboard* position, Square* outSquare);
