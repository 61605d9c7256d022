// The "chess" settings of options.ini that a new problem starts from, with
// their defaults. The application shell's settings reader replaces this file.
#pragma once

#include <atomic>
#include <cstdint>

struct TProblemSettings {
  std::atomic<uint8_t> MultithreadingLevels{1};
  std::atomic<uint8_t> QuickMode{1};
  std::atomic<uint8_t> SchedulerLevels{5};
  std::atomic<uint8_t> CustomScheduler{1};
  std::atomic<uint8_t> UseMainVariantAsSortIndications{0};
  std::atomic<uint8_t> UsePredefinedIndications{0};
  std::atomic<uint8_t> CommentCompatibilityMode{0};
};

inline TProblemSettings& ProblemSettings() {
  static TProblemSettings settings;
  return settings;
}
