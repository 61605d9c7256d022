// Tests of a White pawn that threatens to promote safely.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// White to move: a White pawn on the 7th rank has a safe promotion.
bool HasSafeSeventhRankPromotion(TChessboard* position);

// White to move, not in check: a White pawn on the 6th rank can force a
// safe promotion.
bool HasSixthRankPromotionThreat(TChessboard* position);

// White to move: the seventh-rank test, else (in check) a pawn about to
// promote, else the sixth-rank test.
bool HasPromotionThreat(TChessboard* position);

// Black to move: true when Black is mated, or every legal reply leaves White
// a safe seventh-rank promotion.
bool DoAllBlackRepliesAllowSafePromotion(TChessboard* position);

// Whether White has a promotion threat with the man on `sq` (not a king)
// taken off the board. The position is unchanged on return.
bool HasPromotionThreatWithoutFigure(TChessboard* position, Square sq);
