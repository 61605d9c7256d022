#include "storage/registers/locks.h"

#include "platform/clock.h"
#include "platform/thread.h"

namespace {

// Checks without pause before a waiter starts giving up time slices.
constexpr int kSpinChecks = 64000;

// Waits while `value` stays above 0: kSpinChecks re-reads, then a zero sleep between reads.
void WaitWhilePositive(const std::atomic<int32_t>& value) {
  for (int i = 0; i < kSpinChecks; ++i)
    if (value.load(std::memory_order_seq_cst) <= 0) return;
  while (value.load(std::memory_order_seq_cst) > 0) platform::SleepMs(0);
}

bool TryTakeWord(CReadWriteSpinLock& lock) {
  return lock.m_nLocked.load(std::memory_order_relaxed) == 0 &&
         lock.m_nLocked.exchange(1, std::memory_order_seq_cst) == 0;
}

}  // namespace

void CReadWriteSpinLock::LockExclusive(THolder& holder, CReadWriteSpinLock& lock) {
  const uint32_t self = platform::CurrentThreadId();
  holder.m_pLock = &lock;
  for (int attempt = 0;; ++attempt) {
    if (TryTakeWord(lock)) {
      lock.m_dwOwnerThreadId.store(self, std::memory_order_relaxed);
      break;
    }
    if (lock.m_dwOwnerThreadId.load(std::memory_order_relaxed) == self) {
      lock.m_nRecursion.fetch_add(1, std::memory_order_relaxed);
      break;
    }
    if (attempt >= 2 * kSpinChecks) platform::SleepMs(0);
  }
  // Writers hold the word first, then wait for the readers to leave.
  lock.m_nWritersDraining.fetch_add(1, std::memory_order_seq_cst);
  WaitWhilePositive(lock.m_nReaders);
  lock.m_nWritersDraining.fetch_sub(1, std::memory_order_seq_cst);
}

void CReadWriteSpinLock::UnlockExclusive(THolder& holder) {
  CReadWriteSpinLock* lock = holder.m_pLock;
  if (lock == nullptr) return;
  holder.m_pLock = nullptr;
  if (lock->m_nRecursion.load(std::memory_order_relaxed) != 0) {
    lock->m_nRecursion.fetch_sub(1, std::memory_order_relaxed);
    return;
  }
  lock->m_dwOwnerThreadId.store(0, std::memory_order_relaxed);
  lock->m_nLocked.exchange(0, std::memory_order_release);
}

void CReadWriteSpinLock::LockShared(THolder& holder, CReadWriteSpinLock& lock) {
  const uint32_t self = platform::CurrentThreadId();
  holder.m_pLock = &lock;
  const bool ownerReads = lock.m_nLocked.load(std::memory_order_seq_cst) != 0 &&
                          lock.m_dwOwnerThreadId.load(std::memory_order_relaxed) == self;
  if (!ownerReads) {
    WaitWhilePositive(lock.m_nWritersDraining);
    WaitWhilePositive(lock.m_nLocked);
  }
  for (;;) {
    lock.m_nReaders.fetch_add(1, std::memory_order_seq_cst);
    if (lock.m_nLocked.load(std::memory_order_seq_cst) <= 0 ||
        lock.m_dwOwnerThreadId.load(std::memory_order_relaxed) == self)
      return;
    // A writer came in between: back out until it has gone.
    lock.m_nReaders.fetch_sub(1, std::memory_order_seq_cst);
    while (lock.m_nLocked.load(std::memory_order_seq_cst) > 0) platform::SleepMs(0);
  }
}

void CReadWriteSpinLock::UnlockShared(THolder& holder) {
  CReadWriteSpinLock* lock = holder.m_pLock;
  if (lock == nullptr) return;
  holder.m_pLock = nullptr;
  lock->m_nReaders.fetch_sub(1, std::memory_order_release);
}

bool CReadWriteSpinLock::TryLockExclusive(THolder& holder, CReadWriteSpinLock& lock) {
  const uint32_t self = platform::CurrentThreadId();
  if (TryTakeWord(lock)) {
    lock.m_dwOwnerThreadId.store(self, std::memory_order_relaxed);
    // Readers inside (or backing out): give the word back rather than wait.
    if (lock.m_nReaders.load(std::memory_order_seq_cst) > 0) {
      lock.m_dwOwnerThreadId.store(0, std::memory_order_relaxed);
      lock.m_nLocked.exchange(0, std::memory_order_release);
      return false;
    }
    holder.m_pLock = &lock;
    return true;
  }
  if (lock.m_dwOwnerThreadId.load(std::memory_order_relaxed) != self) return false;
  lock.m_nRecursion.fetch_add(1, std::memory_order_relaxed);
  holder.m_pLock = &lock;
  return true;
}

bool CReadWriteSpinLock::TryLockShared(THolder& holder, CReadWriteSpinLock& lock) {
  const uint32_t self = platform::CurrentThreadId();
  const bool ownerReads = lock.m_nLocked.load(std::memory_order_seq_cst) != 0 &&
                          lock.m_dwOwnerThreadId.load(std::memory_order_relaxed) == self;
  if (!ownerReads && (lock.m_nWritersDraining.load(std::memory_order_seq_cst) > 0 ||
                      lock.m_nLocked.load(std::memory_order_seq_cst) > 0))
    return false;
  lock.m_nReaders.fetch_add(1, std::memory_order_seq_cst);
  if (lock.m_nLocked.load(std::memory_order_seq_cst) <= 0 ||
      lock.m_dwOwnerThreadId.load(std::memory_order_relaxed) == self) {
    holder.m_pLock = &lock;
    return true;
  }
  lock.m_nReaders.fetch_sub(1, std::memory_order_seq_cst);
  return false;
}

bool CReadWriteSpinLock::IsHeldExclusivelyByCaller() const {
  return m_nLocked.load(std::memory_order_acquire) != 0 &&
         m_dwOwnerThreadId.load(std::memory_order_relaxed) == platform::CurrentThreadId();
}

uint8_t AtomicTestAndSetByte(std::atomic<uint8_t>& byte) { return byte.exchange(1, std::memory_order_acquire); }

uint8_t AtomicDecrementByte(std::atomic<uint8_t>& byte) {
  return static_cast<uint8_t>(byte.fetch_sub(1, std::memory_order_acq_rel) - 1);
}

void LockByteSpinFlag(std::atomic<uint8_t>& flag) {
  while (AtomicTestAndSetByte(flag) != 0) {
  }
}

void UnlockByteSpinFlag(std::atomic<uint8_t>& flag) { flag.exchange(0, std::memory_order_release); }

void CCriticalSectionGuard::Enter(platform::RecursiveCriticalSection& section, bool bEnter) {
  m_nCount = 0;
  m_pSection = &section;
  if (!bEnter) return;
  section.Enter();
  m_nCount = 1;
}

void CCriticalSectionGuard::LeaveIfHeld() {
  if (m_nCount <= 0 || m_pSection == nullptr) return;
  --m_nCount;
  m_pSection->Leave();
}

void CCriticalSectionGuard::Leave() {
  // Leaving a section this guard does not hold would corrupt the section.
  if (m_pSection == nullptr || m_nCount <= 0) return;
  --m_nCount;
  m_pSection->Leave();
}
