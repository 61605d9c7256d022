#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "storage/registers/locks.h"

namespace {

using THolder = CReadWriteSpinLock::THolder;

TEST(ReadWriteSpinLock, OwnerReentersAndReleasesInSteps) {
  CReadWriteSpinLock lock;
  THolder first, second;
  CReadWriteSpinLock::LockExclusive(first, lock);
  CReadWriteSpinLock::LockExclusive(second, lock);
  EXPECT_EQ(lock.m_nRecursion.load(), 1);
  CReadWriteSpinLock::UnlockExclusive(second);
  EXPECT_EQ(lock.m_nLocked.load(), 1);
  EXPECT_EQ(lock.m_nRecursion.load(), 0);
  CReadWriteSpinLock::UnlockExclusive(first);
  EXPECT_EQ(lock.m_nLocked.load(), 0);
  EXPECT_EQ(lock.m_dwOwnerThreadId.load(), 0u);
}

TEST(ReadWriteSpinLock, OwnerMayReadInsideItsHold) {
  CReadWriteSpinLock lock;
  THolder writer, reader;
  CReadWriteSpinLock::LockExclusive(writer, lock);
  CReadWriteSpinLock::LockShared(reader, lock);
  EXPECT_EQ(lock.m_nReaders.load(), 1);
  CReadWriteSpinLock::UnlockShared(reader);
  EXPECT_EQ(lock.m_nReaders.load(), 0);
  CReadWriteSpinLock::UnlockExclusive(writer);
  EXPECT_EQ(lock.m_nLocked.load(), 0);
}

TEST(ReadWriteSpinLock, EmptyHolderReleasesNothing) {
  CReadWriteSpinLock lock;
  THolder shared;
  CReadWriteSpinLock::LockShared(shared, lock);
  THolder empty;
  CReadWriteSpinLock::UnlockShared(empty);
  CReadWriteSpinLock::UnlockExclusive(empty);
  EXPECT_EQ(lock.m_nReaders.load(), 1);
  CReadWriteSpinLock::UnlockShared(shared);
  CReadWriteSpinLock::UnlockShared(shared);  // a holder is released once
  EXPECT_EQ(lock.m_nReaders.load(), 0);
}

TEST(ReadWriteSpinLock, ReaderWaitsBehindADrainingWriter) {
  CReadWriteSpinLock lock;
  THolder firstReader;
  CReadWriteSpinLock::LockShared(firstReader, lock);
  std::atomic<bool> writerDone{false}, lateReaderSawWriterDone{false};
  std::thread writer([&] {
    THolder hold;
    CReadWriteSpinLock::LockExclusive(hold, lock);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    writerDone = true;
    CReadWriteSpinLock::UnlockExclusive(hold);
  });
  while (lock.m_nWritersDraining.load() == 0) std::this_thread::yield();
  std::thread lateReader([&] {
    THolder hold;
    CReadWriteSpinLock::LockShared(hold, lock);
    lateReaderSawWriterDone = writerDone.load();
    CReadWriteSpinLock::UnlockShared(hold);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  CReadWriteSpinLock::UnlockShared(firstReader);
  writer.join();
  lateReader.join();
  EXPECT_TRUE(lateReaderSawWriterDone.load());
}

TEST(ReadWriteSpinLock, WritersExcludeEachOtherAndReaders) {
  CReadWriteSpinLock lock;
  int64_t plain = 0;  // guarded by the lock only
  std::atomic<int> badReads{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 3000; ++i) {
        if (t % 2 == 0) {
          CExclusiveSpinHold hold(lock);
          ++plain;
          ++plain;
        } else {
          CSharedSpinHold hold(lock);
          if (plain % 2 != 0) ++badReads;
        }
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(plain, 3 * 3000 * 2);
  EXPECT_EQ(badReads.load(), 0);
}

// The try forms never wait: they fail while another thread holds what would
// conflict, succeed for the owner, and leave nothing held when they fail.
TEST(ReadWriteSpinLock, TryFormsFailOnlyOnAConflict) {
  CReadWriteSpinLock lock;
  THolder mine, again, read;
  ASSERT_TRUE(CReadWriteSpinLock::TryLockExclusive(mine, lock));
  EXPECT_TRUE(CReadWriteSpinLock::TryLockExclusive(again, lock));  // the owner re-enters
  EXPECT_TRUE(CReadWriteSpinLock::TryLockShared(read, lock));      // and may read
  CReadWriteSpinLock::UnlockShared(read);
  CReadWriteSpinLock::UnlockExclusive(again);
  bool otherRead = true, otherWrite = true;
  std::thread([&] {
    THolder h;
    otherRead = CReadWriteSpinLock::TryLockShared(h, lock);
    otherWrite = CReadWriteSpinLock::TryLockExclusive(h, lock);
    EXPECT_EQ(h.m_pLock, nullptr);
  }).join();
  EXPECT_FALSE(otherRead);
  EXPECT_FALSE(otherWrite);
  EXPECT_EQ(lock.m_nReaders.load(), 0);
  CReadWriteSpinLock::UnlockExclusive(mine);
  EXPECT_EQ(lock.m_nLocked.load(), 0);

  // A reader inside: another thread may read too but not write, and its
  // failed attempt gives the word back.
  ASSERT_TRUE(CReadWriteSpinLock::TryLockShared(read, lock));
  std::thread([&] {
    THolder h, w;
    otherRead = CReadWriteSpinLock::TryLockShared(h, lock);
    otherWrite = CReadWriteSpinLock::TryLockExclusive(w, lock);
    CReadWriteSpinLock::UnlockShared(h);
  }).join();
  EXPECT_TRUE(otherRead);
  EXPECT_FALSE(otherWrite);
  EXPECT_EQ(lock.m_nLocked.load(), 0);
  EXPECT_EQ(lock.m_dwOwnerThreadId.load(), 0u);
  CReadWriteSpinLock::UnlockShared(read);
  EXPECT_EQ(lock.m_nReaders.load(), 0);
}

TEST(ByteSpinFlag, TestAndSetAndDecrement) {
  std::atomic<uint8_t> byte{0};
  EXPECT_EQ(AtomicTestAndSetByte(byte), 0);
  EXPECT_EQ(AtomicTestAndSetByte(byte), 1);
  UnlockByteSpinFlag(byte);
  EXPECT_EQ(byte.load(), 0);
  EXPECT_EQ(AtomicDecrementByte(byte), 255);
  EXPECT_EQ(byte.load(), 255);
  EXPECT_EQ(AtomicDecrementByte(byte), 254);
}

TEST(ByteSpinFlag, GuardsAPlainCounter) {
  std::atomic<uint8_t> flag{0};
  int counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 5000; ++i) {
        CByteSpinGuard guard(flag);
        ++counter;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counter, 20000);
  EXPECT_EQ(flag.load(), 0);
}

TEST(CriticalSectionGuard, CountsItsEntries) {
  platform::RecursiveCriticalSection section;
  {
    CCriticalSectionGuard guard;
    guard.Enter(section, false);
    EXPECT_EQ(guard.Count(), 0);
    guard.LeaveIfHeld();  // nothing held: nothing left
    guard.Enter(section, true);
    EXPECT_EQ(guard.Count(), 1);
    guard.LeaveIfHeld();
    EXPECT_EQ(guard.Count(), 0);
    guard.Leave();  // not held: the section is not left twice
    EXPECT_EQ(guard.Count(), 0);
    guard.Enter(section, true);
  }  // left on scope exit
  std::thread other([&] {
    EXPECT_TRUE(section.TryEnter());
    section.Leave();
  });
  other.join();
}

}  // namespace
