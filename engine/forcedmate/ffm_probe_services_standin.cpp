#include "engine/forcedmate/ffm_probe_services_standin.h"

#include "engine/predicates/position_helpers_standin.h"

bool LookForQuickerMateByRookContact(TChessboard*) { return false; }

uint8_t FindLeastValuableFigureSquare(const TChessboard* position, const uint8_t* entries, uint8_t count) {
  uint8_t best = 255;
  int bestValue = 0x7fff;
  for (int i = 0; i < count; ++i) {
    if ((entries[i] & 0xC0) != 0) continue;
    const uint8_t sq = entries[i] & 0x3F;
    const int value = FigureValueTable[position->m_aBoard[sq] & KIND_MASK];
    if (value < bestValue) {
      bestValue = value;
      best = sq;
    }
  }
  return best;
}
