// Worker threads with a chosen stack size and priority, each with a done
// event, and waits over any number of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <pthread.h>

#include "platform/sync.h"

namespace platform {

enum class ThreadPriority { Lowest, BelowNormal, Normal, AboveNormal, Highest };

// Id of the calling thread: unique in the process, taken from an increasing
// counter. Threads not started through Thread get one at their first call.
uint32_t CurrentThreadId();

struct ThreadState;

// Handle of a started thread. Destroying a handle whose thread was neither
// joined nor detached joins it, so a thread never outlives what it uses
// without the owner saying so.
class Thread {
 public:
  // Starts `body` on a new thread. `stack_bytes` 0 keeps the default size;
  // other sizes are rounded up to what the system accepts. The priority is
  // a hint: a change the process may not make is silently skipped.
  // On failure returns nothing and, when `error` is given, a message.
  static std::optional<Thread> Start(std::function<void()> body,
                                     size_t stack_bytes = 0,
                                     ThreadPriority priority = ThreadPriority::Normal,
                                     std::string* error = nullptr);

  Thread() = default;
  Thread(Thread&& other) noexcept;
  Thread& operator=(Thread&& other) noexcept;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  ~Thread();

  bool IsValid() const { return state_ != nullptr; }
  uint32_t Id() const;
  // An empty handle counts as ended.
  bool HasEnded() const;
  // The body left through an exception (caught inside the thread).
  bool EndedWithError() const;
  std::string ErrorText() const;
  // Manual-reset event set when the body has returned or thrown.
  Event* DoneEvent() const;

  void Join();
  void Detach();

 private:
  std::shared_ptr<ThreadState> state_;
  pthread_t handle_{};
  bool joinable_ = false;
};

// Test seam: on the calling thread, the next `successes` calls of
// Thread::Start succeed and the one after fails as a refused creation does
// (then the seam is off again). -1 switches it off at once.
void FailThreadStartAfterForTesting(int successes);

// Index of a thread in `threads` that has ended, or -1 when none ends within
// the timeout. Null entries are skipped.
int WaitAny(std::span<Thread* const> threads, uint32_t timeout_ms = kWaitInfinite);

// True when every thread in `threads` has ended within the timeout.
bool WaitAll(std::span<Thread* const> threads, uint32_t timeout_ms = kWaitInfinite);

}  // namespace platform
