// What the global-register flag of the move makers asks beyond the register
// stand-in: the options setting that switches precalculated data off, the
// in-memory material lookup and the disk test of a register. No data is
// loaded yet, so the lookup finds nothing. The application settings and the
// global register replace these.
#pragma once

#include <atomic>
#include <cstdint>

#include "storage/precalc/global_register_standin.h"

// options.ini MaxMemRatioForPrecalculatedData (percent of memory; 0 disables the flag).
// The settings reader writes it while solving threads read it.
inline std::atomic<uint8_t> MaxMemRatioForPrecalculatedData{20};

// Under the registry lock: a register for the material code is loaded, holds
// its data in memory (no data file) and is not blocked.
inline bool IsMaterialHeldInMemory(TGlobalRegisterSet* registry, uint64_t materialCode) {
  (void)registry;
  (void)materialCode;
  return false;
}

// The register's data is read from disk: it has a data file or a packed buffer.
inline bool IsGlobalRegisterReadFromDisk(const TGlobalRegister* reg) {
  return reg->m_pDataFile != nullptr || reg->m_pPackedBuffer != nullptr;
}
