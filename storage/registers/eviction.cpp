// Keeping a temporary register within its entry capacity, the explicit
// removals of the solving passes, clearing, swaps and the memory limits.
#include <algorithm>
#include <new>

#include "platform/clock.h"
#include "platform/machine.h"
#include "storage/registers/temporary_register.h"

namespace {

constexpr int64_t kMinEvictionIntervalMs = 16;

// Serialises the evictions of all registers.
platform::RecursiveCriticalSection& EvictionSection() {
  static platform::RecursiveCriticalSection section;
  return section;
}

uint32_t Capacity(const TAggregatedTemporaryChessboardRegister* reg) {
  return reg->m_nMaxItems.load(std::memory_order_relaxed);
}

// Free entries below the capacity; 0 when the register holds more than it.
uint32_t FreeRoom(const TAggregatedTemporaryChessboardRegister* reg) {
  const uint32_t cap = Capacity(reg), total = reg->GetItemCount();
  return total >= cap ? 0 : cap - total;
}

// Whether the allocator still hands out a small block.
bool CanAllocateSmallBlock() {
  void* block = ::operator new(1024, std::nothrow);
  if (block == nullptr) return false;
  ::operator delete(block);
  return true;
}

void StopStoringShortDepths(TAggregatedTemporaryChessboardRegister* reg) {
  reg->m_bStoreShortDepths.store(0, std::memory_order_relaxed);
  CSharedSpinHold hold(reg->m_Lock);
  for (auto& [key, sub] : reg->m_mapSubRegisters) sub->m_bStoreShortDepths.store(0, std::memory_order_relaxed);
}

// Releases every entry of a store; the counters fall at repaint points.
void ClearStore(TTemporaryChessboardRegisterBase* store, bool bKeepArray, std::atomic<uint32_t>* doubtful,
                bool bNoRepaint) {
  CExclusiveSpinHold base(store->m_Lock);
  CExclusiveSpinHold hold(store->m_StoreLock);
  store->m_Store.Clear(bKeepArray, &store->m_nStoreItems, doubtful, bNoRepaint);
  store->ClearMapPart();
  store->m_nStoreItems.store(0, std::memory_order_relaxed);
}

// Empties a sub-register and lowers the doubtful count; returns the entries it held.
uint32_t EmptySubRegister(TAggregatedTemporaryChessboardRegister* reg, TSubRegister* sub) {
  CExclusiveSpinHold base(sub->m_Lock);
  CExclusiveSpinHold hold(sub->m_StoreLock);
  const uint32_t count = sub->GetItemCount();
  reg->m_nDoubtfulItems.fetch_sub(count, std::memory_order_relaxed);
  sub->m_Store.Clear(true, &sub->m_nStoreItems, nullptr, false);
  sub->ClearMapPart();
  sub->m_nStoreItems.store(0, std::memory_order_relaxed);
  return count;
}

int LowHalf(int64_t key) { return static_cast<int>(static_cast<uint32_t>(key)); }
int HighHalf(int64_t key) { return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(key) >> 32)); }

}  // namespace

// ---- memory limits ----

TRegisterSettings& RegisterSettings() {
  static TRegisterSettings settings;
  return settings;
}

TRegisterMemoryLimits ComputeRegisterMemoryLimits(uint64_t physicalBytes, uint32_t ratioPercent) {
  TRegisterMemoryLimits limits;
  const uint64_t budgetMiB = (physicalBytes >> 20) * std::min<uint32_t>(ratioPercent, 100) / 100;
  limits.m_qwMemoryBudget = std::min(physicalBytes, budgetMiB << 20);
  limits.m_qwUsableMemory = limits.m_qwMemoryBudget * 73 / 100;
  limits.m_nMaxItems = static_cast<uint32_t>(std::min<uint64_t>(limits.m_qwUsableMemory / 96, UINT32_MAX));
  return limits;
}

void SetMemoryLimitsFromOptions(TChessboardRegister<bool>* reg) {
  if (reg == nullptr) return;
  const TRegisterMemoryLimits limits = ComputeRegisterMemoryLimits(
      platform::PhysicalMemoryBytes(), RegisterSettings().MaxMemRatioForTempReg.load(std::memory_order_relaxed));
  reg->m_qwMemoryBudget.store(limits.m_qwMemoryBudget, std::memory_order_relaxed);
  reg->m_qwUsableMemory.store(limits.m_qwUsableMemory, std::memory_order_relaxed);
  reg->m_nMaxItems.store(limits.m_nMaxItems, std::memory_order_relaxed);
}

// ---- eviction ----

void EmptySomeDataWhenRegisterFull(TAggregatedTemporaryChessboardRegister* reg, bool bForWorkerStart) {
  if (reg == nullptr) return;
  const bool f = bForWorkerStart;
  LogRegisterInfo(reg, "EmptySomeDataWhenRegisterFull started", f ? 1 : 0, 0);
  platform::CriticalSectionGuard guard(EvictionSection());
  const auto now = static_cast<int64_t>(platform::TickCountMs());
  if (now - reg->m_qwLastEmptyTick.load(std::memory_order_relaxed) <= kMinEvictionIntervalMs) return;
  if (f && FreeRoom(reg) >= Capacity(reg) / 4) return;

  uint64_t freed = reg->RemoveDoubtfulNotPostponed();
  bool enough = f ? freed > 0x40000 : freed > 4096;
  if (!enough && reg->m_bStoreShortDepths.load(std::memory_order_relaxed) != 0) {
    freed += RemoveNMovers(reg, 3);
    enough = freed > 4096;
    if (freed < Capacity(reg) / 3) StopStoringShortDepths(reg);
  }
  // The shallowest results go first, two depths per round.
  for (uint16_t i = 5; i <= 255; i += 2) {
    if (enough && CanAllocateSmallBlock()) break;
    freed += RemoveNMovers(reg, i);
    freed += RemoveNMovers(reg, static_cast<uint16_t>(i - 1));
    const uint64_t cap = Capacity(reg);
    if (f)
      enough = enough || freed > std::max<uint64_t>(cap / 12, 524288);
    else
      enough = enough || freed > std::max<uint64_t>(cap / 25, 4096);
    enough = enough || FreeRoom(reg) >= Capacity(reg) / 5;
    if (i == 255) {
      LogRegisterInfo(reg, "!!!! EmptySomeDataWhenRegisterFull failed.", 0, 0);
      break;
    }
  }
  LogRegisterInfo(reg, "EmptySomeDataWhenRegisterFull complete", 0, 0);
  reg->m_qwLastEmptyTick.store(static_cast<int64_t>(platform::TickCountMs()), std::memory_order_relaxed);
}

uint32_t RemoveNMovers(TAggregatedTemporaryChessboardRegister* reg, uint16_t N) {
  if (reg == nullptr) return 0;
  LogRegisterInfo(reg, "TAggregatedTemporaryChessboardRegister::RemoveNMovers start.", N, 0);
  LogRegisterInfo(reg, "TTemporaryChessboardRegister::RemoveNMovers start.", N, 0);
  uint32_t removed;
  {
    CExclusiveSpinHold hold(reg->m_StoreLock);
    removed = reg->m_Store.RemoveByDepths(N, N);
    reg->m_nStoreItems.fetch_sub(removed, std::memory_order_relaxed);
  }
  LogRegisterInfo(reg, "TTemporaryChessboardRegister::RemoveNMovers complete.", N, 0);
  {
    CExclusiveSpinHold base(reg->m_Lock);
    const uint16_t noMateBound = N < 2 ? 0 : static_cast<uint16_t>(N - 2);
    for (auto& [key, sub] : reg->m_mapSubRegisters) {
      LogRegisterInfo(reg, "TTemporaryChessboardRegister::RemoveNMovers start.", N, 0);
      {
        CExclusiveSpinHold hold(sub->m_StoreLock);
        const uint32_t b = sub->m_Store.RemoveByDepths(N, noMateBound);
        sub->m_nStoreItems.fetch_sub(b, std::memory_order_relaxed);
        reg->m_nDoubtfulItems.fetch_sub(b, std::memory_order_relaxed);
        removed += b;
      }
      LogRegisterInfo(reg, "TTemporaryChessboardRegister::RemoveNMovers complete.", N, 0);
    }
  }
  LogRegisterInfo(reg, "TAggregatedTemporaryChessboardRegister::RemoveNMovers complete.", N, 0);
  return removed;
}

void PostponeRemoveDoubtful(TAggregatedTemporaryChessboardRegister* reg, uint32_t heur, uint32_t heurParams) {
  if (reg == nullptr) return;
  CExclusiveSpinHold base(reg->m_Lock);
  reg->m_mapPostponedRemovals[HeuristicSetKey(heur, heurParams)] += 1;
}

uint32_t RemoveDoubtful(TAggregatedTemporaryChessboardRegister* reg, uint32_t heur, uint32_t heurParams) {
  return RemoveDoubtful(reg, HeuristicSetKey(heur, heurParams));
}

uint32_t RemoveDoubtful(TAggregatedTemporaryChessboardRegister* reg, int64_t key) {
  if (reg == nullptr) return 0;
  LogRegisterInfo(reg, "RemoveDoubtful start.", LowHalf(key), HighHalf(key));
  CExclusiveSpinHold base(reg->m_Lock);
  uint32_t dropped = 0;
  int32_t& postponed = reg->m_mapPostponedRemovals[key];
  if (postponed != 0) {
    postponed -= 1;
  } else {
    auto it = reg->m_mapSubRegisters.find(key);
    if (it != reg->m_mapSubRegisters.end()) dropped = EmptySubRegister(reg, it->second.get());
  }
  LogRegisterInfo(reg, "RemoveDoubtful complete.", LowHalf(key), HighHalf(key));
  return dropped;
}

uint32_t TAggregatedTemporaryChessboardRegister::RemoveDoubtfulNotPostponed() {
  CExclusiveSpinHold base(m_Lock);
  uint32_t dropped = 0;
  for (const auto& [key, postponed] : m_mapPostponedRemovals)
    if (postponed == 0) dropped += RemoveDoubtful(this, key);
  return dropped;
}

void ClearRegister(TAggregatedTemporaryChessboardRegister* reg, int8_t mode, bool bNoRepaint) {
  if (reg == nullptr) return;
  // The sub-register section first: no sub-register is being filled while they are destroyed.
  platform::CriticalSectionGuard section(reg->m_csSubRegisters);
  CExclusiveSpinHold base(reg->m_Lock);
  if (mode >= 0) ClearStore(reg, mode > 0, nullptr, bNoRepaint);
  if (mode > 0) return;
  for (auto& [key, sub] : reg->m_mapSubRegisters) {
    ClearStore(sub.get(), false, &reg->m_nDoubtfulItems, bNoRepaint);
  }
  reg->m_mapSubRegisters.clear();
  reg->m_nDoubtfulItems.store(0, std::memory_order_relaxed);
}

// ---- swaps ----

namespace {

template <typename T>
void SwapAtomic(std::atomic<T>& a, std::atomic<T>& b) {
  a.store(b.exchange(a.load(std::memory_order_relaxed), std::memory_order_relaxed), std::memory_order_relaxed);
}

// Holds both registers' sections and locks in address order.
class TBothRegistersHold {
 public:
  TBothRegistersHold(TAggregatedTemporaryChessboardRegister* a, TAggregatedTemporaryChessboardRegister* b)
      : m_pFirst(std::min(a, b)), m_pSecond(std::max(a, b)) {
    m_pFirst->m_csSubRegisters.Enter();
    m_pSecond->m_csSubRegisters.Enter();
    CReadWriteSpinLock::LockExclusive(m_Base1, m_pFirst->m_Lock);
    CReadWriteSpinLock::LockExclusive(m_Base2, m_pSecond->m_Lock);
    CReadWriteSpinLock::LockExclusive(m_Store1, m_pFirst->m_StoreLock);
    CReadWriteSpinLock::LockExclusive(m_Store2, m_pSecond->m_StoreLock);
  }
  ~TBothRegistersHold() {
    CReadWriteSpinLock::UnlockExclusive(m_Store2);
    CReadWriteSpinLock::UnlockExclusive(m_Store1);
    CReadWriteSpinLock::UnlockExclusive(m_Base2);
    CReadWriteSpinLock::UnlockExclusive(m_Base1);
    m_pSecond->m_csSubRegisters.Leave();
    m_pFirst->m_csSubRegisters.Leave();
  }
  TBothRegistersHold(const TBothRegistersHold&) = delete;
  TBothRegistersHold& operator=(const TBothRegistersHold&) = delete;

 private:
  TAggregatedTemporaryChessboardRegister* m_pFirst;
  TAggregatedTemporaryChessboardRegister* m_pSecond;
  CReadWriteSpinLock::THolder m_Base1, m_Base2, m_Store1, m_Store2;
};

void SwapStoresAndMaps(TAggregatedTemporaryChessboardRegister* a, TAggregatedTemporaryChessboardRegister* b) {
  a->m_mapSubRegisters.swap(b->m_mapSubRegisters);
  a->m_mapPostponedRemovals.swap(b->m_mapPostponedRemovals);
  a->m_Store.SwapWith(b->m_Store);
  SwapAtomic(a->m_nDoubtfulItems, b->m_nDoubtfulItems);
  SwapAtomic(a->m_nStoreItems, b->m_nStoreItems);
  // The sub-registers count their entries into their new owner.
  for (auto& [key, sub] : a->m_mapSubRegisters) sub->m_pOwner = a;
  for (auto& [key, sub] : b->m_mapSubRegisters) sub->m_pOwner = b;
}

}  // namespace

void SwapRegisterStores(TAggregatedTemporaryChessboardRegister* a, TAggregatedTemporaryChessboardRegister* b) {
  if (a == nullptr || b == nullptr || a == b) return;
  TBothRegistersHold hold(a, b);
  SwapStoresAndMaps(a, b);
}

void SwapRegisters(TAggregatedTemporaryChessboardRegister* a, TAggregatedTemporaryChessboardRegister* b) {
  if (a == nullptr || b == nullptr || a == b) return;
  TBothRegistersHold hold(a, b);
  SwapStoresAndMaps(a, b);
  a->m_mapEntries.swap(b->m_mapEntries);
  std::swap(a->m_RootBoard, b->m_RootBoard);
  std::swap(a->m_bRemoveRedundant, b->m_bRemoveRedundant);
  std::swap(a->m_bTemporary, b->m_bTemporary);
  SwapAtomic(a->m_bStoreShortDepths, b->m_bStoreShortDepths);
  std::swap(a->m_RootId, b->m_RootId);
  std::swap(a->m_RootResult, b->m_RootResult);
  a->m_vRootLine.swap(b->m_vRootLine);
  std::swap(a->m_bRootLineFlag, b->m_bRootLineFlag);
  a->m_strEntriesPath.swap(b->m_strEntriesPath);
  a->m_strRootResultPath.swap(b->m_strRootResultPath);
  SwapAtomic(a->m_nItems, b->m_nItems);
  SwapAtomic(a->m_qwMemoryBudget, b->m_qwMemoryBudget);
  SwapAtomic(a->m_qwUsableMemory, b->m_qwUsableMemory);
  SwapAtomic(a->m_nMaxItems, b->m_nMaxItems);
  SwapAtomic(a->m_qwLastEmptyTick, b->m_qwLastEmptyTick);
  SwapAtomic(a->m_pProblem, b->m_pProblem);
  SwapAtomic(a->m_nSubBucketCount, b->m_nSubBucketCount);
}
