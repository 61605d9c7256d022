// Synchronisation primitives of the registers and the search: a recursive
// reader/writer spin lock, a one-byte spin flag and a scoped holder of a
// critical section. Waiting spins first and then gives up time slices; only
// the critical sections block in the kernel.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/sync.h"

// Reader/writer spin lock. A writer takes m_nLocked first and then waits for
// the readers to leave; readers back out while another thread holds the
// word. The exclusive owner may enter again and may also take shared holds
// (it must release those before it re-enters exclusively).
class CReadWriteSpinLock {
 public:
  // A hold: the lock to release, null when there is nothing to release.
  struct THolder {
    CReadWriteSpinLock* m_pLock = nullptr;
  };

  CReadWriteSpinLock() = default;
  CReadWriteSpinLock(const CReadWriteSpinLock&) = delete;
  CReadWriteSpinLock& operator=(const CReadWriteSpinLock&) = delete;

  static void LockExclusive(THolder& holder, CReadWriteSpinLock& lock);
  // Releases one exclusive hold and clears the holder; nothing for an empty holder.
  static void UnlockExclusive(THolder& holder);
  static void LockShared(THolder& holder, CReadWriteSpinLock& lock);
  // Releases a shared hold and clears the holder; nothing for an empty holder.
  static void UnlockShared(THolder& holder);
  // The same holds without waiting: false (holder left empty) when another
  // thread holds the lock exclusively, or, for the exclusive hold, when
  // readers are inside or another thread holds the word.
  static bool TryLockExclusive(THolder& holder, CReadWriteSpinLock& lock);
  static bool TryLockShared(THolder& holder, CReadWriteSpinLock& lock);

  // Whether the calling thread holds the lock exclusively.
  bool IsHeldExclusivelyByCaller() const;

  std::atomic<int32_t> m_nLocked{0};           // 0 free, 1 held exclusively
  std::atomic<int32_t> m_nRecursion{0};        // extra exclusive holds of the owner
  std::atomic<int32_t> m_nWritersDraining{0};  // writers waiting for readers to leave
  std::atomic<int32_t> m_nReaders{0};          // shared holders
  std::atomic<uint32_t> m_dwOwnerThreadId{0};  // exclusive holder, 0 when free
};

// Scoped exclusive hold; Release ends it early.
class CExclusiveSpinHold {
 public:
  explicit CExclusiveSpinHold(CReadWriteSpinLock& lock) { CReadWriteSpinLock::LockExclusive(m_Holder, lock); }
  ~CExclusiveSpinHold() { Release(); }
  void Release() { CReadWriteSpinLock::UnlockExclusive(m_Holder); }
  CExclusiveSpinHold(const CExclusiveSpinHold&) = delete;
  CExclusiveSpinHold& operator=(const CExclusiveSpinHold&) = delete;

 private:
  CReadWriteSpinLock::THolder m_Holder;
};

// Scoped shared hold; Release ends it early.
class CSharedSpinHold {
 public:
  explicit CSharedSpinHold(CReadWriteSpinLock& lock) { CReadWriteSpinLock::LockShared(m_Holder, lock); }
  ~CSharedSpinHold() { Release(); }
  void Release() { CReadWriteSpinLock::UnlockShared(m_Holder); }
  CSharedSpinHold(const CSharedSpinHold&) = delete;
  CSharedSpinHold& operator=(const CSharedSpinHold&) = delete;

 private:
  CReadWriteSpinLock::THolder m_Holder;
};

// The lock seen as a Lockable (lock, try_lock, unlock) for std::scoped_lock,
// which takes several locks without deadlock: one view takes exclusive
// holds, the other shared holds. A view holds at most once at a time.
class CExclusiveSpinLockable {
 public:
  explicit CExclusiveSpinLockable(CReadWriteSpinLock& lock) : m_Lock(lock) {}
  CExclusiveSpinLockable(const CExclusiveSpinLockable&) = delete;
  CExclusiveSpinLockable& operator=(const CExclusiveSpinLockable&) = delete;
  void lock() { CReadWriteSpinLock::LockExclusive(m_Holder, m_Lock); }
  bool try_lock() { return CReadWriteSpinLock::TryLockExclusive(m_Holder, m_Lock); }
  void unlock() { CReadWriteSpinLock::UnlockExclusive(m_Holder); }

 private:
  CReadWriteSpinLock& m_Lock;
  CReadWriteSpinLock::THolder m_Holder;
};

class CSharedSpinLockable {
 public:
  explicit CSharedSpinLockable(CReadWriteSpinLock& lock) : m_Lock(lock) {}
  CSharedSpinLockable(const CSharedSpinLockable&) = delete;
  CSharedSpinLockable& operator=(const CSharedSpinLockable&) = delete;
  void lock() { CReadWriteSpinLock::LockShared(m_Holder, m_Lock); }
  bool try_lock() { return CReadWriteSpinLock::TryLockShared(m_Holder, m_Lock); }
  void unlock() { CReadWriteSpinLock::UnlockShared(m_Holder); }

 private:
  CReadWriteSpinLock& m_Lock;
  CReadWriteSpinLock::THolder m_Holder;
};

// ---- the byte spin flag: 0 free, 1 held ----

// Sets the byte to 1 and returns its previous value (acquire order).
uint8_t AtomicTestAndSetByte(std::atomic<uint8_t>& byte);
// Subtracts 1 in 8-bit arithmetic and returns the new value (0 becomes 255).
uint8_t AtomicDecrementByte(std::atomic<uint8_t>& byte);
// Spins without yielding until the flag is taken.
void LockByteSpinFlag(std::atomic<uint8_t>& flag);
// Exchanges 0 into the flag (release order).
void UnlockByteSpinFlag(std::atomic<uint8_t>& flag);

class CByteSpinGuard {
 public:
  explicit CByteSpinGuard(std::atomic<uint8_t>& flag) : m_Flag(flag) { LockByteSpinFlag(m_Flag); }
  ~CByteSpinGuard() { UnlockByteSpinFlag(m_Flag); }
  CByteSpinGuard(const CByteSpinGuard&) = delete;
  CByteSpinGuard& operator=(const CByteSpinGuard&) = delete;

 private:
  std::atomic<uint8_t>& m_Flag;
};

// Holder of a critical section that remembers how often it entered; leaves
// what it still holds when it goes out of scope.
class CCriticalSectionGuard {
 public:
  CCriticalSectionGuard() = default;
  CCriticalSectionGuard(platform::RecursiveCriticalSection& section, bool bEnter) { Enter(section, bEnter); }
  ~CCriticalSectionGuard() {
    while (m_nCount > 0) LeaveIfHeld();
  }
  CCriticalSectionGuard(const CCriticalSectionGuard&) = delete;
  CCriticalSectionGuard& operator=(const CCriticalSectionGuard&) = delete;

  // Stores the section with a count of 0; with bEnter enters it (count 1).
  void Enter(platform::RecursiveCriticalSection& section, bool bEnter);
  // Leaves once when the count is positive.
  void LeaveIfHeld();
  // Leaves unconditionally.
  void Leave();
  int32_t Count() const { return m_nCount; }

 private:
  int32_t m_nCount = 0;
  platform::RecursiveCriticalSection* m_pSection = nullptr;
};
