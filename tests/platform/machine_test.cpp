#include "platform/machine.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace platform {
namespace {

TEST(MachineTest, FactsAreSane) {
  EXPECT_GT(LogicalCoreCount(), 0u);
  EXPECT_GT(PhysicalCoreCount(), 0u);
  EXPECT_LE(PhysicalCoreCount(), LogicalCoreCount());

  uint64_t total = PhysicalMemoryBytes();
  EXPECT_GT(total, 0u);
  EXPECT_GT(AvailableMemoryBytes(), 0u);
  EXPECT_LE(AvailableMemoryBytes(), total);
  EXPECT_GT(ProcessMemoryBytes(), 0u);
  EXPECT_LT(ProcessMemoryBytes(), total);
  EXPECT_EQ(ProcessId(), static_cast<uint32_t>(getpid()));
}

TEST(MachineTest, CountsCoresOnceAcrossHyperThreads) {
  // Two packages with two cores each, every core with two hyper-threads.
  std::string cpuinfo;
  int processor = 0;
  for (int package = 0; package < 2; ++package)
    for (int thread = 0; thread < 2; ++thread)
      for (int core = 0; core < 2; ++core)
        cpuinfo += "processor\t: " + std::to_string(processor++) +
                   "\nphysical id\t: " + std::to_string(package) +
                   "\ncore id\t\t: " + std::to_string(core) + "\n\n";
  EXPECT_EQ(CountCoresInCpuinfo(cpuinfo), 4u);
  EXPECT_EQ(CountCoresInCpuinfo("processor\t: 0\nmodel name\t: x\n\nprocessor\t: 1\n"), 0u);
  EXPECT_EQ(CountCoresInCpuinfo(""), 0u);
}

}  // namespace
}  // namespace platform
