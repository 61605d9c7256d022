// Position predicates that the move makers ask, kept small until the
// predicate subsystems provide them.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// Every White pawn stands on one file and that file is the a- or h-file
// (true with no White pawn).
bool AreAllWhitePawnsOnOneRookFile(const TChessboard* position);

// Black can legally take a White queen (or, with no queen, a rook), skipping
// the man on `skipSquare` (255: none).
bool CanBlackCaptureWhiteQueenOrRook(TChessboard* position, Square skipSquare);

// A White pawn has a black man diagonally in front of it, or can take en
// passant the black pawn that has just made a double step.
bool CanWhitePawnCapture(const TChessboard* position);

// Black pawns in the 5 by 5 box centred on the black king.
uint8_t CountBlackPawnsWithinTwoOfBlackKing(const TChessboard* position);

// The single-queen set-up recogniser; this version recognises no set-up and
// answers whether SH_SINGLEQUEENMATE is set.
bool ApplySingleQueenMateHeuristic(TChessboard* position);

// The locked-figures test without the White queen; this version finds no lock.
uint8_t AreBlackFiguresLockedWithoutWhiteQueen(TChessboard* position, uint8_t bStrict);

// Key-white-figure test after a simulated Black king move; this version
// keeps the heuristic (answers true).
bool TryWhiteChecksAgainstRepliesForBoard(TChessboard* position);
