#include "platform/thread_priority.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <thread>

#include <unistd.h>

namespace {

using platform::CurrentKernelThreadId;
using platform::GetThreadAffinityMask;
using platform::SetThreadAffinityMask;
using platform::TPriorityChange;

// A thread that waits until it is told to end, and tells its kernel id.
class ParkedThread {
 public:
  ParkedThread()
      : m_thread([this] {
          m_id.store(CurrentKernelThreadId());
          while (!m_stop.load()) std::this_thread::yield();
        }) {
    while (m_id.load() == 0) std::this_thread::yield();
  }
  ~ParkedThread() {
    m_stop.store(true);
    m_thread.join();
  }
  pthread_t Handle() { return m_thread.native_handle(); }
  pid_t Id() const { return m_id.load(); }

 private:
  std::atomic<bool> m_stop{false};
  std::atomic<pid_t> m_id{0};
  std::thread m_thread;
};

uint64_t LowestBit(uint64_t mask) { return mask & (~mask + 1); }

TEST(ThreadPriority, AffinityOfOneThreadIsSetAndReadBack) {
  const uint64_t allowed = platform::CurrentThreadAffinityMask();
  ASSERT_NE(allowed, 0u);
  EXPECT_EQ(allowed & ~platform::SystemAffinityMask(), 0u);
  ParkedThread worker;
  EXPECT_EQ(GetThreadAffinityMask(worker.Handle()), allowed);  // inherited from its creator

  const uint64_t first = LowestBit(allowed);
  std::string error;
  ASSERT_TRUE(SetThreadAffinityMask(worker.Handle(), first, &error)) << error;
  EXPECT_EQ(GetThreadAffinityMask(worker.Handle()), first);
  // Only that thread changed.
  EXPECT_EQ(platform::CurrentThreadAffinityMask(), allowed);
  if (std::popcount(allowed) > 1) {
    const uint64_t second = LowestBit(allowed & ~first);
    ASSERT_TRUE(SetThreadAffinityMask(worker.Handle(), second | first, &error)) << error;
    EXPECT_EQ(GetThreadAffinityMask(worker.Handle()), second | first);
  }

  // Unchecking the last processor asks for an empty mask: refused, nothing changes.
  const uint64_t before = GetThreadAffinityMask(worker.Handle());
  error.clear();
  EXPECT_FALSE(SetThreadAffinityMask(worker.Handle(), 0, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(GetThreadAffinityMask(worker.Handle()), before);
}

TEST(ThreadPriority, ProcessAffinityReachesEveryThread) {
  EXPECT_EXIT(
      {
        const uint64_t allowed = platform::CurrentThreadAffinityMask();
        ParkedThread worker;
        const uint64_t one = LowestBit(allowed);
        bool good = platform::SetProcessAffinityMask(one);
        good = good && platform::CurrentThreadAffinityMask() == one && GetThreadAffinityMask(worker.Handle()) == one;
        // A thread started afterwards inherits the mask.
        ParkedThread later;
        good = good && GetThreadAffinityMask(later.Handle()) == one;
        std::string error;
        good = good && !platform::SetProcessAffinityMask(0, &error) && !error.empty();
        _exit(good ? 0 : 1);  // no exit handlers in the child
      },
      ::testing::ExitedWithCode(0), "");
}

// Lowering always succeeds; a raise is either taken or refused as the
// machine's privileges decide, and the report must agree with what is then
// in force.
TEST(ThreadPriority, NicenessChangeReportsWhatIsInForce) {
  ParkedThread worker;
  const int start = platform::ThreadNiceness(worker.Id());
  const int lower = start < 17 ? start + 2 : 19;
  const TPriorityChange lowered = platform::SetThreadNiceness(worker.Id(), lower);
  EXPECT_TRUE(lowered.ok) << lowered.error;
  EXPECT_EQ(lowered.requested, lower);
  EXPECT_EQ(lowered.inForce, lower);
  EXPECT_EQ(platform::ThreadNiceness(worker.Id()), lower);

  const int raised = lower - 5;
  const TPriorityChange raise = platform::SetThreadNiceness(worker.Id(), raised);
  EXPECT_EQ(raise.requested, raised);
  EXPECT_EQ(raise.inForce, platform::ThreadNiceness(worker.Id()));
  if (raise.ok) {
    EXPECT_EQ(raise.inForce, raised);
    EXPECT_TRUE(raise.error.empty());
  } else {
    EXPECT_EQ(raise.inForce, lower);  // the refused raise left the old value
    EXPECT_FALSE(raise.error.empty());
  }
}

// Run without privileges (a superuser gives them up first), so that the
// refusal is what is normally seen.
TEST(ThreadPriority, ProcessNicenessReachesEveryThreadOrReportsTheRefusal) {
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && setuid(65534) != 0) _exit(2);
        ParkedThread worker;
        const int start = platform::ThreadNiceness();
        const int lower = start < 16 ? start + 3 : 19;
        const TPriorityChange lowered = platform::SetProcessNiceness(lower);
        bool good = lowered.ok && lowered.inForce == lower && platform::ThreadNiceness(worker.Id()) == lower;
        const TPriorityChange raise = platform::SetProcessNiceness(lower - 4);
        good = good && raise.inForce == platform::ThreadNiceness();
        if (raise.ok)
          good = good && raise.inForce == lower - 4 && platform::ThreadNiceness(worker.Id()) == lower - 4;
        else
          good = good && !raise.error.empty() && raise.inForce == lower;
        _exit(good ? 0 : 1);  // no exit handlers in the child
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ThreadPriority, KernelIdsIncludeTheCallingThread) {
  const std::vector<pid_t> ids = platform::ProcessThreadIds();
  EXPECT_NE(std::find(ids.begin(), ids.end(), CurrentKernelThreadId()), ids.end());
}

}  // namespace
