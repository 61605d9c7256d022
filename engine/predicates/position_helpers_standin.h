// Position helpers of the predicate groups that the position code calls.
// These are plain, straightforward versions; the predicate groups replace
// them with their own.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// Value of a man by the low five bits of its code: king 10, pawn 1,
// bishop 3, rook 5, queen 9, knight 3, everything else 0.
extern const uint8_t FigureValueTable[32];

// 1 and the square of the first White man other than the king that can
// legally capture on (or move to) the square, pinned men skipped; else 0.
uint8_t FindWhiteFigureCapturingOnSquare(TChessboard* position, int8_t file, int8_t rank, Square* out);

// 1 when a White man can capture on the square, the White king first when it
// stands next to it; a pinned man is written with 0x40 added; else 0.
uint8_t FindWhiteFigureCapturingOnSquareWithKingFlagPinned(TChessboard* position, int8_t file, int8_t rank,
                                                           Square* out);

// 1 and the square (+0x40 when pinned) of the first Black man other than the
// king that can capture on the square; else 0.
uint8_t FindBlackFigureCapturingOnSquareFlagPinned(TChessboard* position, int8_t file, int8_t rank, Square* out);

// Black men other than the king able to capture on the square; men behind
// another capturer on the same line come as square + 0x80; pinned men are
// skipped. `out` holds at least 64 entries.
uint8_t ListBlackFiguresCapturingOnSquareWithKingXRay(TChessboard* position, int8_t file, int8_t rank,
                                                      uint8_t* out);

// White pawn moves arriving on `target` (captures, push, double step; four
// promotions on the 8th rank: queen, knight, rook, bishop); no legality test.
uint8_t GenerateWhitePawnMovesToSquare(TChessboard* position, TMoveList* moves, Square target);
// The same contract, used while White's piece lists are valid.
uint8_t GenerateWhitePawnMovesToSquareLimited(TChessboard* position, TMoveList* moves, Square target);

// Black has a checking move after which White can take the checker neither
// with a man nor safely with the king.
bool HasBlackCheckWithUncapturableChecker(TChessboard* position);

// The Black man on the square has a legal move.
bool CanBlackPieceMoveAtAll(TChessboard* position, int8_t file, int8_t rank);

// A White man can legally capture on the square; `out` gets its square.
bool CanWhiteLegallyCaptureOnSquare(TChessboard* position, int8_t file, int8_t rank, Square* out);

// White to move: some White pawn can advance without being captured or blocked.
bool CanWhitePawnAdvanceSafely(TChessboard* position);

// White to move: a White pawn on the 7th rank can promote without losing
// the new piece at once.
bool HasWhitePawnAboutToPromote(TChessboard* position);

// Black has a legal move that checks the White king.
bool CanBlackGiveCheck(TChessboard* position);

// A Black man can legally go to the square.
bool CanBlackFigureMoveToSquare(TChessboard* position, int8_t file, int8_t rank);
