#include "engine/heuristics/white_filter_standin.h"

uint8_t ApplySpecialHeuristicsToWhiteMoves(TChessboard*, uint8_t count, TChessMove*, uint8_t* outDecided,
                                           uint8_t* outMarkedCount, uint8_t, uint8_t* outRetry) {
  if (outDecided) *outDecided = 0;
  if (outMarkedCount) *outMarkedCount = 0;
  if (outRetry) *outRetry = 0;
  return count;
}
