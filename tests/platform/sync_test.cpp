#include "platform/sync.h"

#include <atomic>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/thread.h"

namespace platform {
namespace {

std::vector<Thread> StartAll(int count, const std::function<void()>& body) {
  std::vector<Thread> threads;
  for (int i = 0; i < count; ++i) {
    auto t = Thread::Start(body);
    if (t) threads.push_back(std::move(*t));
  }
  return threads;
}

TEST(SpinFlagTest, KeepsCountersExactUnderContention) {
  SpinFlag flag;
  long counter = 0;  // deliberately not atomic
  constexpr int kThreads = 8;
  constexpr int kRounds = 20000;
  auto threads = StartAll(kThreads, [&] {
    for (int i = 0; i < kRounds; ++i) {
      SpinGuard guard(flag);
      ++counter;
    }
  });
  ASSERT_EQ(threads.size(), size_t{kThreads});
  for (Thread& t : threads) t.Join();
  EXPECT_EQ(counter, long{kThreads} * kRounds);
  EXPECT_FALSE(flag.IsLocked());
}

TEST(SpinFlagTest, TryLockFailsWhileHeld) {
  SpinFlag flag;
  EXPECT_TRUE(flag.TryLock());
  EXPECT_FALSE(flag.TryLock());
  flag.Unlock();
  EXPECT_TRUE(flag.TryLock());
  flag.Unlock();
}

TEST(RecursiveCriticalSectionTest, OwnerReentersOthersWaitUntilFullyLeft) {
  RecursiveCriticalSection section;
  auto other_can_enter = [&] {
    bool entered = false;
    auto t = Thread::Start([&] {
      entered = section.TryEnter();
      if (entered) section.Leave();
    });
    t->Join();
    return entered;
  };
  {
    CriticalSectionGuard outer(section);
    CriticalSectionGuard inner(section);
    EXPECT_TRUE(section.TryEnter());
    section.Leave();
    EXPECT_FALSE(other_can_enter());
  }
  EXPECT_TRUE(other_can_enter());
}

TEST(EventTest, ManualResetStaysSetUntilReset) {
  Event event(Event::Mode::ManualReset);
  EXPECT_FALSE(event.Wait(10));
  event.Set();
  EXPECT_TRUE(event.Wait(0));
  EXPECT_TRUE(event.Wait(0));
  event.Reset();
  EXPECT_FALSE(event.Wait(10));
  Event already(Event::Mode::ManualReset, true);
  EXPECT_TRUE(already.Wait(0));
}

TEST(EventTest, AutoResetReleasesOneWaiter) {
  Event event(Event::Mode::AutoReset);
  event.Set();
  EXPECT_TRUE(event.Wait(0));
  EXPECT_FALSE(event.Wait(10));

  std::atomic<int> released{0};
  auto waiters = StartAll(2, [&] { released += event.Wait(300) ? 1 : 0; });
  ASSERT_EQ(waiters.size(), 2u);
  event.Set();
  for (Thread& t : waiters) t.Join();
  EXPECT_EQ(released.load(), 1);
}

TEST(EventTest, WaitHonoursTimeoutAndWakesOnSet) {
  Event event;
  uint64_t start = TickCountMs();
  EXPECT_FALSE(event.Wait(50));
  EXPECT_GE(TickCountMs() - start, 49u);

  auto setter = Thread::Start([&] { SleepMs(20); event.Set(); });
  ASSERT_TRUE(setter.has_value());
  EXPECT_TRUE(event.Wait());
}

}  // namespace
}  // namespace platform
