// The global register of precalculated endgame data as far as the position
// code asks it. No data is generated or loaded yet, so every request answers
// "no data". The precalculated-data subsystem replaces it.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

class TGlobalRegister {
 public:
  uint8_t m_bLoaded = 0;
  void* m_pDataFile = nullptr;
  void* m_pPackedBuffer = nullptr;
  uint8_t m_bBlocking = 0;
  uint8_t m_nStorageKind = 0;
};

class TGlobalRegisterSet {
 public:
  uint8_t m_bKeepAll = 0;
};

// The process-wide registry.
TGlobalRegisterSet* GlobalRegisterSet();

// MaxMemRatioForPrecalculatedData, IsMaterialHeldInMemory and
// IsGlobalRegisterReadFromDisk are in precalc_flag_standin.h.

// 0 when more than five men other than the kings stand on the board, else the
// ten counts packed six bits each: White Q R B N P, then Black Q R B N P (White queens highest).
uint64_t GetMaterialCode(const TChessboard* position);

// The register for the position's material, or null when there is no data (always, here).
TGlobalRegister* GetGlobalRegister(const TChessboard* position);
TGlobalRegister* GetGlobalRegisterForSearch(TGlobalRegisterSet* registry, const TChessboard* position);
// Gives back a register obtained above: its use count is lowered and its last
// use stamped under the registry lock (a null register is accepted).
void ReleaseGlobalRegister(TGlobalRegisterSet* registry, TGlobalRegister* reg);
void MarkSubregisterUsed(TGlobalRegisterSet* registry, TGlobalRegister* reg, uint8_t force);

// Plies to mate (2n - 1 for a mate in n), 0 no mate, -1 no entry.
int16_t IsMateByIndex(TGlobalRegister* reg, const TChessboard* position);

// The register of the position's material, loaded when needed; null when
// there is none (always, unless a data source is installed).
TGlobalRegister* GetGlobalRegisterIfLoaded(const TChessboard* position);

// What the material alone says before the data is asked: 0 no result (White
// has nothing but its king), 255 precalculated data needed (at most five men
// besides the kings), otherwise 1: a direct mate test decides.
uint8_t ClassifyMaterialForRegister(const TChessboard* position);

// Stored values for tools and tests while no data is generated: the source
// answers true with the stored plies to mate (as IsMateByIndex) for a position
// whose material has a register, false when there is none. While a source is
// installed the look-ups above hand out one shared register that asks it.
using TStandinMateSource = bool (*)(const TChessboard* position, int16_t* plies);
// Installs the source (null: none); returns the previous one.
TStandinMateSource SetStandinMateSource(TStandinMateSource source);
