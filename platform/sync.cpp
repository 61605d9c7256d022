#include "platform/sync.h"

#include <chrono>
#include <thread>

namespace platform {

bool SpinFlag::TryLock() {
  return flag_.exchange(1, std::memory_order_acquire) == 0;
}

void SpinFlag::Lock() {
  while (!TryLock()) {
    while (flag_.load(std::memory_order_relaxed) != 0) std::this_thread::yield();
  }
}

void SpinFlag::Unlock() { flag_.store(0, std::memory_order_release); }

bool SpinFlag::IsLocked() const {
  return flag_.load(std::memory_order_relaxed) != 0;
}

void RecursiveCriticalSection::Enter() { mutex_.lock(); }

void RecursiveCriticalSection::Leave() { mutex_.unlock(); }

bool RecursiveCriticalSection::TryEnter() { return mutex_.try_lock(); }

Event::Event(Mode mode, bool initially_set) : mode_(mode), set_(initially_set) {}

void Event::Set() {
  {
    std::lock_guard lock(mutex_);
    set_ = true;
  }
  if (mode_ == Mode::AutoReset)
    signal_.notify_one();
  else
    signal_.notify_all();
}

void Event::Reset() {
  std::lock_guard lock(mutex_);
  set_ = false;
}

bool Event::IsSet() const {
  std::lock_guard lock(mutex_);
  return set_;
}

bool Event::Wait(uint32_t timeout_ms) {
  std::unique_lock lock(mutex_);
  auto is_set = [this] { return set_; };
  if (timeout_ms == kWaitInfinite) {
    signal_.wait(lock, is_set);
  } else if (!signal_.wait_for(lock, std::chrono::milliseconds(timeout_ms), is_set)) {
    return false;
  }
  if (mode_ == Mode::AutoReset) set_ = false;
  return true;
}

}  // namespace platform
