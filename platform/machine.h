// Facts about the machine and the running process.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// Processors the system runs threads on (at least 1).
uint32_t LogicalCoreCount();

// Distinct cores, hyper-threads counted once; the logical count when the
// topology is not readable.
uint32_t PhysicalCoreCount();

// Distinct (physical id, core id) pairs in /proc/cpuinfo text; 0 when the
// text names none.
uint32_t CountCoresInCpuinfo(std::string_view cpuinfo);

uint64_t PhysicalMemoryBytes();
uint64_t AvailableMemoryBytes();

// Resident set of this process.
uint64_t ProcessMemoryBytes();

uint32_t ProcessId();

}  // namespace platform
