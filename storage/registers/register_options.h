// The "chess" settings of options.ini that the registers read, with their
// defaults, and the memory limits derived from them. The settings reader of
// the application shell writes these values.
#pragma once

#include <atomic>
#include <cstdint>

template <typename TResult>
class TChessboardRegister;

struct TRegisterSettings {
  std::atomic<uint32_t> MaxMemRatioForTempReg{20};  // percent of physical memory
  std::atomic<uint8_t> CheckTempRegCoherency{1};
  std::atomic<uint8_t> RegisterInfoLog{0};
  std::atomic<uint8_t> LogToFileTmpRegLoad{1};
  std::atomic<uint8_t> ClearRegisterOnStartSolving{1};
};

TRegisterSettings& RegisterSettings();

// Memory limits of a register: budget = min(physical memory, the ratio's
// share in whole MiB), usable = 73 % of it, capacity = usable / 96 entries.
struct TRegisterMemoryLimits {
  uint64_t m_qwMemoryBudget = 0;
  uint64_t m_qwUsableMemory = 0;
  uint32_t m_nMaxItems = 0;
};
TRegisterMemoryLimits ComputeRegisterMemoryLimits(uint64_t physicalBytes, uint32_t ratioPercent);

// Stores the limits of the present settings and machine in the register.
void SetMemoryLimitsFromOptions(TChessboardRegister<bool>* reg);
