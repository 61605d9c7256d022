#include "storage/precalc/global_register_standin.h"

TGlobalRegisterSet* GlobalRegisterSet() {
  static TGlobalRegisterSet registry;
  return &registry;
}

uint64_t GetMaterialCode(const TChessboard* position) {
  const uint8_t counts[10] = {position->m_nWhiteQueens,  position->m_nWhiteRooks, position->m_nWhiteBishops,
                              position->m_nWhiteKnights, position->m_nWhitePawns, position->m_nBlackQueens,
                              position->m_nBlackRooks,   position->m_nBlackBishops, position->m_nBlackKnights,
                              position->m_nBlackPawns};
  int men = 0;
  uint64_t code = 0;
  for (uint8_t count : counts) {
    men += count;
    code = (code << 6) | (count & 0x3F);
  }
  return men > 5 ? 0 : code;
}

TGlobalRegister* GetGlobalRegister(const TChessboard*) { return nullptr; }

TGlobalRegister* GetGlobalRegisterForSearch(TGlobalRegisterSet*, const TChessboard*) { return nullptr; }

void ReleaseGlobalRegister(TGlobalRegisterSet*, TGlobalRegister*) {}

void MarkSubregisterUsed(TGlobalRegisterSet*, TGlobalRegister*, uint8_t) {}

int16_t IsMateByIndex(TGlobalRegister*, const TChessboard*) { return -1; }
