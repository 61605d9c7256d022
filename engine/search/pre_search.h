// Pre-search checks: the Black king's flight counts after a White candidate
// move, the combined cut of SH_ASSERTBLACKKINGSURROUNDED and the promotion
// trace of the promoted-figure heuristics. Every check leaves the position as
// it found it.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// More than n flights (neighbours without a Black man that White does not attack).
bool HasBlackKingMoreFlightsThan(TChessboard* position, uint8_t n);
// The same, all edge flights together counting as one.
bool HasBlackKingMoreFlightsThanEdgeOnce(TChessboard* position, uint8_t n);
// The effective flight count after the removal pass and the resource tests
// (mode 0, 1 or -2); a value not above n means that the move is not cut.
uint8_t CountEffectiveBlackKingFlights(TChessboard* position, uint8_t n, int8_t mode);
// As above with edge flights counting half.
uint8_t CountEffectiveBlackKingFlightsEdgeHalf(TChessboard* position, uint8_t n, int8_t mode);
// A neighbour inside c3..f6 that White does not attack (whatever stands on it).
bool HasBlackKingCentralFlight(TChessboard* position);
// A Black man next to the king, defended only by the king, that White can take.
bool CanWhiteTakeFigureBesideBlackKing(TChessboard* position);
// The Black man on the square came from a promotion that counts (traced back
// through Black's moves of the line).
bool IsPromotedBlackFigure(TChessboard* position, Square square);
// The combined test on the child after White's move: true when the move is cut.
bool CheckBlackKingSurrounded(TChessboard* child);
