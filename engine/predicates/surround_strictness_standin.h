// Position tests behind the strict form of SH_ASSERTBLACKKINGSURROUNDED, as
// far as the heuristic edits need them. The position predicates proper
// replace this file.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// Squares of the 3 x 3 box around the black king (clipped to the board, the
// king's own square left out) that hold a black man or that White attacks.
uint8_t CountBlackKingBoxSquares(TChessboard* position);

// Squares next to (file, rank) on the board that White attacks.
uint8_t CountWhiteAttacksAroundSquare(const TChessboard* position, int file, int rank);

// With the black king lifted: empty squares at king distance 2 from it that
// White does not attack.
uint8_t CountBlackKingSecondRingFreeSquares(TChessboard* position);

// White men (king included) that attack at least one square next to the black king.
uint8_t CountWhiteCapturesNextToBlackKing(TChessboard* position);

// White's legal checking moves, written to `out`; returns their count.
// excludedTarget: a target square to leave out, 255 none.
uint8_t SearchWhiteChecksWithKingSteps(TChessboard* position, Square excludedTarget, TMoveList& out);

// White's move played on a copy, then the lifted black king's flight count;
// 8 when the move is illegal.
uint8_t CountBlackKingFlightSquaresAfterMove(TChessboard* position, const TChessMove& move);

// Black to move: 0 when two or more Black replies (other than to the
// excluded square) escape a mate in one, 1 with exactly one (written to
// reply), 2 when every reply is mated in one and Black is in check or had a reply.
uint8_t CanBlackAvoidMateOnKingMove(TChessboard* position, TChessMove* reply, Square excludedTarget);
