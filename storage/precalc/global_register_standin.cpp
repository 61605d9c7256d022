#include "storage/precalc/global_register_standin.h"

#include <atomic>

namespace {

std::atomic<TStandinMateSource> g_MateSource{nullptr};

TGlobalRegister* SourceRegister() {
  static TGlobalRegister reg{1, nullptr, nullptr, 0, 0};
  return &reg;
}

// The shared register when the installed source holds the position's material.
TGlobalRegister* RegisterFromSource(const TChessboard* position) {
  const TStandinMateSource source = g_MateSource.load();
  int16_t plies = 0;
  return source != nullptr && source(position, &plies) ? SourceRegister() : nullptr;
}

}  // namespace

TStandinMateSource SetStandinMateSource(TStandinMateSource source) { return g_MateSource.exchange(source); }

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

TGlobalRegister* GetGlobalRegister(const TChessboard* position) { return RegisterFromSource(position); }

TGlobalRegister* GetGlobalRegisterForSearch(TGlobalRegisterSet*, const TChessboard* position) {
  return RegisterFromSource(position);
}

TGlobalRegister* GetGlobalRegisterIfLoaded(const TChessboard* position) { return RegisterFromSource(position); }

uint8_t ClassifyMaterialForRegister(const TChessboard* position) {
  if (position->WhitePieceCount() + position->m_nWhitePawns == 0) return 0;
  return GetMaterialCode(position) != 0 ? 255 : 1;
}

void ReleaseGlobalRegister(TGlobalRegisterSet*, TGlobalRegister*) {}

void MarkSubregisterUsed(TGlobalRegisterSet*, TGlobalRegister*, uint8_t) {}

int16_t IsMateByIndex(TGlobalRegister* reg, const TChessboard* position) {
  const TStandinMateSource source = g_MateSource.load();
  int16_t plies = -1;
  if (reg == nullptr || source == nullptr || !source(position, &plies)) return -1;
  return plies;
}
