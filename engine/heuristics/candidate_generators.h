// Specialised White move generators of the forced-mate candidate lists and
// two small Black move tests. The generators append to the caller's list
// (never reordering it, never adding a move it holds) and return its count.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// Same move: equal from and to, promotion kinds equal in their low five bits.
bool MoveListHolds(const TMoveList& list, const TChessMove& move);

// Promotions (kind 12) of White pawns on the seventh rank.
int GenerateWhitePromotionMoves(TChessboard* position, TMoveList& list);
// Retreats of an attacked rear man of a battery along its line.
int GenerateBatterySliderRetreats(TChessboard* position, TMoveList& list);
// King moves that check or keep a safe promotion with check.
int GenerateWhiteKingMovesKeepingPromotion(TChessboard* position, TMoveList& list);
// Sixth-rank pawn moves that prepare a promotion with check.
int GenerateWhiteSixthRankPawnMoves(TChessboard* position, TMoveList& list);

bool HasBlackExactlyOneLegalMove(TChessboard* position);
// The White man on `square` alone stops some black pawn from promoting.
bool IsSoleGuardAgainstBlackPromotion(TChessboard* position, Square square);
