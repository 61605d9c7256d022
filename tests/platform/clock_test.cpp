#include "platform/clock.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace platform {
namespace {

// Runs the test body in UTC and puts the previous zone back afterwards.
class UtcZone {
 public:
  UtcZone() {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  ~UtcZone() {
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

TEST(ClockTest, TicksAdvanceWithSleep) {
  uint64_t before = TickCountMs();
  SleepMs(50);
  uint64_t after = TickCountMs();
  EXPECT_GE(after - before, 49u);
  EXPECT_LT(after - before, 5000u);

  before = TickCountMs();
  SleepMs(0);
  Yield();
  EXPECT_LT(TickCountMs() - before, 1000u);
}

TEST(ClockTest, FormatsLocalTime) {
  UtcZone utc;
  EXPECT_EQ(FormatLocalTime(0, "%Y-%m-%d %H:%M:%S"), "1970-01-01 00:00:00");
  EXPECT_EQ(FormatLocalTime(1700000000, "%Y-%m-%d %H:%M:%S"), "2023-11-14 22:13:20");
  EXPECT_EQ(FormatLocalTime(0, ""), "");

  std::string long_format;
  for (int i = 0; i < 30; ++i) long_format += "%Y-";
  EXPECT_EQ(FormatLocalTime(0, long_format).size(), 30u * 5);

  std::string now = LocalTimeText("%Y-%m-%d %H:%M:%S");
  EXPECT_EQ(now.size(), 19u);
  EXPECT_EQ(now[4], '-');
}

}  // namespace
}  // namespace platform
