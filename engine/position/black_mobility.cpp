#include "engine/position/black_mobility.h"

#include "engine/position/replies.h"

uint8_t CountBlackMovesNotLosing(TChessboard* position) {
  if (position->m_shPliesLeft == 0) return 0;
  return DoAllBlackRepliesAllowMateInOne(position) ? 1 : 0;
}
