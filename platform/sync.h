// Locks and events shared by the solver's threads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

// Timeout value that waits without limit.
inline constexpr uint32_t kWaitInfinite = 0xFFFFFFFFu;

// One-byte spin lock for short critical stretches.
class SpinFlag {
 public:
  SpinFlag() = default;
  SpinFlag(const SpinFlag&) = delete;
  SpinFlag& operator=(const SpinFlag&) = delete;

  bool TryLock();
  void Lock();  // spins, yielding the processor while the flag is held
  void Unlock();
  bool IsLocked() const;

 private:
  std::atomic<uint8_t> flag_{0};
};

class SpinGuard {
 public:
  explicit SpinGuard(SpinFlag& flag) : flag_(flag) { flag_.Lock(); }
  ~SpinGuard() { flag_.Unlock(); }
  SpinGuard(const SpinGuard&) = delete;
  SpinGuard& operator=(const SpinGuard&) = delete;

 private:
  SpinFlag& flag_;
};

// Lock that the owning thread may enter several times.
class RecursiveCriticalSection {
 public:
  RecursiveCriticalSection() = default;
  RecursiveCriticalSection(const RecursiveCriticalSection&) = delete;
  RecursiveCriticalSection& operator=(const RecursiveCriticalSection&) = delete;

  void Enter();
  void Leave();
  bool TryEnter();

 private:
  std::recursive_mutex mutex_;
};

class CriticalSectionGuard {
 public:
  explicit CriticalSectionGuard(RecursiveCriticalSection& section)
      : section_(section) {
    section_.Enter();
  }
  ~CriticalSectionGuard() { section_.Leave(); }
  CriticalSectionGuard(const CriticalSectionGuard&) = delete;
  CriticalSectionGuard& operator=(const CriticalSectionGuard&) = delete;

 private:
  RecursiveCriticalSection& section_;
};

// Signal that threads wait on. A manual-reset event stays set until Reset;
// an auto-reset event releases one waiter and clears itself.
class Event {
 public:
  enum class Mode { ManualReset, AutoReset };

  explicit Event(Mode mode = Mode::ManualReset, bool initially_set = false);
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  bool IsSet() const;
  // True when the event was (or became) set within the timeout.
  bool Wait(uint32_t timeout_ms = kWaitInfinite);

 private:
  const Mode mode_;
  mutable std::mutex mutex_;
  std::condition_variable signal_;
  bool set_;
};

}  // namespace platform
