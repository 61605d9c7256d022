#include "platform/clock.h"

#include <chrono>
#include <thread>
#include <vector>

#include <sched.h>

namespace platform {

uint64_t TickCountMs() {
  auto since_start = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since_start).count());
}

void SleepMs(uint32_t ms) {
  if (ms == 0) {
    Yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void Yield() { sched_yield(); }

std::string FormatLocalTime(std::time_t moment, const std::string& format) {
  if (format.empty()) return {};
  std::tm parts{};
  if (localtime_r(&moment, &parts) == nullptr) return {};
  // strftime gives 0 both for a short buffer and for an empty result, so
  // grow the buffer a few times before settling for empty text.
  for (size_t size = 64; size <= 64 * 1024; size *= 4) {
    std::vector<char> buffer(size);
    size_t written = std::strftime(buffer.data(), buffer.size(), format.c_str(), &parts);
    if (written > 0) return std::string(buffer.data(), written);
  }
  return {};
}

std::string LocalTimeText(const std::string& format) {
  return FormatLocalTime(std::time(nullptr), format);
}

}  // namespace platform
