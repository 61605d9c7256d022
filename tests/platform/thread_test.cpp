#include "platform/thread.h"

#include <atomic>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>

#include "platform/clock.h"
#include "platform/solver_error.h"

namespace platform {
namespace {

size_t StackSizeSeenInside() {
  pthread_attr_t attr;
  size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    pthread_attr_getstacksize(&attr, &size);
    pthread_attr_destroy(&attr);
  }
  return size;
}

TEST(ThreadTest, StackSizeIsApplied) {
  for (size_t requested : {size_t{256} * 1024 + 123, size_t{64} * 1024 * 1024}) {
    size_t seen = 0;
    auto thread = Thread::Start([&] { seen = StackSizeSeenInside(); }, requested);
    ASSERT_TRUE(thread.has_value());
    thread->Join();
    EXPECT_GE(seen, requested);
  }
}

TEST(ThreadTest, IdsAreUniqueAndMatchTheRunningThread) {
  uint32_t main_id = CurrentThreadId();
  EXPECT_NE(main_id, 0u);
  EXPECT_EQ(CurrentThreadId(), main_id);

  uint32_t seen_inside = 0;
  auto first = Thread::Start([&] { seen_inside = CurrentThreadId(); });
  auto second = Thread::Start([] {});
  ASSERT_TRUE(first && second);
  first->Join();
  EXPECT_EQ(seen_inside, first->Id());
  EXPECT_NE(first->Id(), main_id);
  EXPECT_LT(first->Id(), second->Id());
}

TEST(ThreadTest, WaitsTimeOutUntilThreadsEnd) {
  Event release_first;
  Event release_second;
  auto first = Thread::Start([&] { release_first.Wait(); });
  auto second = Thread::Start([&] { release_second.Wait(); });
  ASSERT_TRUE(first && second);
  Thread* both[] = {&*first, &*second};

  EXPECT_EQ(WaitAny(both, 30), -1);
  EXPECT_FALSE(WaitAll(both, 30));
  EXPECT_FALSE(first->DoneEvent()->Wait(0));

  release_second.Set();
  EXPECT_EQ(WaitAny(both, 5000), 1);
  EXPECT_TRUE(second->DoneEvent()->Wait(5000));
  EXPECT_FALSE(WaitAll(both, 30));
  EXPECT_FALSE(first->HasEnded());

  release_first.Set();
  EXPECT_TRUE(WaitAll(both, 5000));
  EXPECT_TRUE(first->DoneEvent()->IsSet());
  EXPECT_FALSE(first->EndedWithError());
}

TEST(ThreadTest, WaitAllCoversMoreThanSixtyFourThreads) {
  Event go;
  std::atomic<int> finished{0};
  std::vector<Thread> threads;
  for (int i = 0; i < 100; ++i) {
    auto t = Thread::Start([&] { go.Wait(); ++finished; }, 64 * 1024);
    ASSERT_TRUE(t.has_value());
    threads.push_back(std::move(*t));
  }
  std::vector<Thread*> handles;
  for (Thread& t : threads) handles.push_back(&t);

  EXPECT_FALSE(WaitAll(handles, 20));
  go.Set();
  EXPECT_TRUE(WaitAll(handles, 10000));
  EXPECT_EQ(finished.load(), 100);
  EXPECT_GE(WaitAny(handles, 0), 0);
}

TEST(ThreadTest, ExceptionEndsThreadWithErrorFlag) {
  auto solver_error = Thread::Start([] { throw SolverError("Cannot open file x.cp"); });
  auto std_error = Thread::Start([] { throw std::runtime_error("boom"); });
  auto other_error = Thread::Start([] { throw 42; });
  auto clean = Thread::Start([] {});
  ASSERT_TRUE(solver_error && std_error && other_error && clean);
  Thread* all[] = {&*solver_error, &*std_error, &*other_error, &*clean};
  ASSERT_TRUE(WaitAll(all, 5000));

  EXPECT_TRUE(solver_error->EndedWithError());
  EXPECT_EQ(solver_error->ErrorText(), "Cannot open file x.cp");
  EXPECT_TRUE(std_error->EndedWithError());
  EXPECT_EQ(std_error->ErrorText(), "boom");
  EXPECT_TRUE(other_error->EndedWithError());
  EXPECT_EQ(other_error->ErrorText(), "unknown exception");
  EXPECT_FALSE(clean->EndedWithError());
  EXPECT_TRUE(clean->ErrorText().empty());
  for (Thread* t : all) EXPECT_TRUE(t->DoneEvent()->IsSet());
}

TEST(ThreadTest, LowestPriorityLowersTheThreadOnly) {
  int parent_nice = getpriority(PRIO_PROCESS, 0);
  if (parent_nice >= 19) GTEST_SKIP() << "already at the lowest priority";
  int inside = parent_nice;
  auto low = Thread::Start([&] { inside = getpriority(PRIO_PROCESS, 0); }, 0,
                           ThreadPriority::Lowest);
  // Raising may be refused without privileges; the thread must still run.
  bool high_ran = false;
  auto high = Thread::Start([&] { high_ran = true; }, 0, ThreadPriority::Highest);
  ASSERT_TRUE(low && high);
  low->Join();
  high->Join();
  EXPECT_GT(inside, parent_nice);
  EXPECT_TRUE(high_ran);
  EXPECT_EQ(getpriority(PRIO_PROCESS, 0), parent_nice);
}

TEST(ThreadTest, StartFailureIsReportedNotFatal) {
  std::string error;
  EXPECT_FALSE(Thread::Start([] {}, size_t{1} << 60, ThreadPriority::Normal, &error));
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(Thread::Start([] {}, SIZE_MAX, ThreadPriority::Normal, &error));
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(Thread::Start(std::function<void()>(), 0, ThreadPriority::Normal, &error));
  EXPECT_FALSE(error.empty());
}

TEST(ThreadTest, HandleMovesAndJoinsOnDestruction) {
  std::atomic<bool> finished{false};
  {
    auto started = Thread::Start([&] { SleepMs(30); finished = true; });
    ASSERT_TRUE(started.has_value());
    Thread moved = std::move(*started);
    EXPECT_FALSE(started->IsValid());
    EXPECT_TRUE(started->HasEnded());
    EXPECT_TRUE(moved.IsValid());
  }
  EXPECT_TRUE(finished.load());
}

}  // namespace
}  // namespace platform
