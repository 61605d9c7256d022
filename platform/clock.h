// Time: monotonic ticks, sleeps and local time text.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace platform {

// Milliseconds from a fixed point; never goes back.
uint64_t TickCountMs();

// Sleeps for `ms` milliseconds; 0 only gives up the rest of the time slice.
void SleepMs(uint32_t ms);

void Yield();

// The given moment in local time, written with strftime conversions,
// e.g. "%Y-%m-%d %H:%M:%S".
std::string FormatLocalTime(std::time_t moment, const std::string& format);

// The present moment in local time.
std::string LocalTimeText(const std::string& format);

}  // namespace platform
