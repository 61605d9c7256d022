#include "storage/registers/register_entry.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "engine/position/chessboard.h"
#include "engine/search/user_prompt.h"
#include "platform/clock.h"
#include "platform/solver_error.h"

namespace {

// A long clear lets the board and progress view be drawn again every 1,024
// buckets once 600 ms have passed since the last time.
constexpr uint32_t kRepaintBucketMask = 1023;
constexpr uint64_t kRepaintIntervalMs = 600;
std::atomic<uint64_t> g_qwLastRepaintTick{0};

bool IsRepaintDue() {
  const uint64_t now = platform::TickCountMs();
  uint64_t last = g_qwLastRepaintTick.load(std::memory_order_relaxed);
  if (now < last + kRepaintIntervalMs) return false;
  return g_qwLastRepaintTick.compare_exchange_strong(last, now, std::memory_order_relaxed);
}

template <typename TEntries>
TChessboardRegisterEntry* LowerBound(TEntries& entries, const TChessboardRegisterItem& item) {
  TChessboardRegisterEntry* first = entries.data();
  size_t n = entries.size();
  while (n > 0) {
    const size_t half = n / 2;
    if (first[half].item < item) {
      first += half + 1;
      n -= half + 1;
    } else {
      n = half;
    }
  }
  return first;
}

// Inserts at the lower-bound place unless the board is present; returns the entry.
TChessboardRegisterEntry* InsertSorted(TSortedBucket& bucket, const TChessboardRegisterItem& item,
                                       uint32_t depthWord) {
  TChessboardRegisterEntry* place = LowerBound(bucket, item);
  if (place != bucket.data() + bucket.size() && place->item == item) return place;
  TChessboardRegisterEntry entry{item, 0, 0};
  auto it = bucket.insert(bucket.begin() + (place - bucket.data()), entry);
  it->SetDepthWord(depthWord);
  return &*it;
}

bool MatchesDepths(const TChessboardRegisterEntry& entry, uint16_t a, uint16_t b) {
  return entry.MovesMate <= a && entry.MovesNoMate <= b;
}

uint32_t RemoveFromUnsorted(TUnsortedBucket& bucket, uint16_t a, uint16_t b) {
  const size_t before = bucket.size();
  bucket.erase(std::remove_if(bucket.begin(), bucket.end(),
                              [a, b](const TChessboardRegisterEntry& e) { return MatchesDepths(e, a, b); }),
               bucket.end());
  return static_cast<uint32_t>(before - bucket.size());
}

// Few matches are erased in place; more rebuild a smaller array.
uint32_t RemoveFromSorted(TRegisterBucket& word, uint16_t a, uint16_t b) {
  TSortedBucket& bucket = *word.Sorted();
  const auto matches = [a, b](const TChessboardRegisterEntry& e) { return MatchesDepths(e, a, b); };
  const size_t m = static_cast<size_t>(std::count_if(bucket.begin(), bucket.end(), matches));
  if (m == 0) return 0;
  if (m <= 2) {
    bucket.erase(std::remove_if(bucket.begin(), bucket.end(), matches), bucket.end());
    return static_cast<uint32_t>(m);
  }
  const size_t capacity = std::min(bucket.capacity(), (bucket.size() - m) * 3 / 2);
  std::unique_ptr<TSortedBucket> rebuilt;
  try {
    rebuilt = std::make_unique<TSortedBucket>();
    rebuilt->reserve(capacity);
  } catch (const std::bad_alloc&) {
    // No room for a smaller array: erase in place.
    bucket.erase(std::remove_if(bucket.begin(), bucket.end(), matches), bucket.end());
    return static_cast<uint32_t>(m);
  }
  for (const TChessboardRegisterEntry& entry : bucket)
    if (!matches(entry)) rebuilt->push_back(entry);
  delete &bucket;
  word.SetSorted(rebuilt.release());
  return static_cast<uint32_t>(m);
}

// Replaces a full unsorted bucket by a sorted array of its entries. When
// memory runs out the bucket keeps its unsorted entries and the failure goes on.
void ConvertToSorted(TRegisterBucket& word) {
  TUnsortedBucket* old = word.Unsorted();
  auto sorted = std::make_unique<TSortedBucket>();
  sorted->reserve(kSortedBucketInitialCapacity);
  for (const TChessboardRegisterEntry& entry : *old) InsertSorted(*sorted, entry.item, entry.DepthWord());
  word.SetSorted(sorted.release());
  delete old;
}

std::string HexAddress(uintptr_t address) {
  char text[2 + 2 * sizeof address + 1] = "0x";
  const std::to_chars_result end = std::to_chars(text + 2, text + sizeof text - 1, address, 16);
  return std::string(text, end.ptr);
}

// Checks addresses this process really gets. Linux keeps user addresses
// below 2^47 unless a program asks for higher ones (even with five-level
// paging), which this program never does.
void CheckThisMachine() {
  // A small heap block, a large one (mapped apart from the heap, near the top
  // of user space) and a stack variable.
  const auto heapBlock = std::make_unique<TSortedBucket>();
  const std::unique_ptr<uint8_t[]> mappedBlock(new uint8_t[size_t(1) << 20]);
  int stackVariable = 0;
  const uintptr_t addresses[] = {reinterpret_cast<uintptr_t>(heapBlock.get()),
                                 reinterpret_cast<uintptr_t>(mappedBlock.get()),
                                 reinterpret_cast<uintptr_t>(&stackVariable)};
  CheckPointerTagging(addresses);
}

uint32_t RoundUpToPowerOfTwo(uint32_t n) {
  if (n > (1u << 31)) return 1u << 31;
  return std::bit_ceil(n);
}

}  // namespace

TChessboardRegisterItem TChessboardRegisterItem::FromPosition(const TChessboard* position) {
  return FromBoard(position->m_aBoard);
}

uint32_t GetPositionHash(const uint8_t* board) {
  uint32_t hash = 0;
  for (uint32_t s = 0; s < 64; ++s) hash += board[s] * (s + 1) * (s + 1);
  return hash;
}

uint32_t GetPositionHash(const TChessboard* position) { return GetPositionHash(position->m_aBoard); }

void* GetTaggedPointer(uint64_t word) {
  const int64_t extended = static_cast<int64_t>(word << 16) >> 16;
  return reinterpret_cast<void*>(static_cast<intptr_t>(extended));
}

void CheckPointerTagging(std::span<const uintptr_t> addresses) {
  for (const uintptr_t address : addresses) {
    if (reinterpret_cast<uintptr_t>(GetTaggedPointer(address & TRegisterBucket::kPointerMask)) != address)
      throw SolverError("The register keeps addresses in 48 bits, but address " + HexAddress(address) +
                        " does not fit");
  }
}

void CheckPointerTaggingOnce() {
  static std::mutex lock;
  static bool checked = false;
  std::lock_guard<std::mutex> guard(lock);
  if (checked) return;
  CheckThisMachine();
  checked = true;
}

TUnsortedBucket* TRegisterBucket::Unsorted() const { return static_cast<TUnsortedBucket*>(GetTaggedPointer(m_qwWord)); }
TSortedBucket* TRegisterBucket::Sorted() const { return static_cast<TSortedBucket*>(GetTaggedPointer(m_qwWord)); }

void TRegisterBucket::SetUnsorted(TUnsortedBucket* bucket) {
  m_qwWord = reinterpret_cast<uintptr_t>(bucket) & kPointerMask;
}

void TRegisterBucket::SetSorted(TSortedBucket* bucket) {
  m_qwWord = (reinterpret_cast<uintptr_t>(bucket) & kPointerMask) | kSortedBit;
}

uint32_t TRegisterBucket::EntryCount() const {
  if (IsEmpty()) return 0;
  return static_cast<uint32_t>(IsSorted() ? Sorted()->size() : Unsorted()->size());
}

void TRegisterBucket::Release() {
  if (!IsEmpty()) {
    if (IsSorted())
      delete Sorted();
    else
      delete Unsorted();
  }
  m_qwWord = 0;
}

const TChessboardRegisterEntry* FindInSortedBucket(const TSortedBucket& bucket, const TChessboardRegisterItem& item) {
  return FindInSortedBucket(const_cast<TSortedBucket&>(bucket), item);
}

TChessboardRegisterEntry* FindInSortedBucket(TSortedBucket& bucket, const TChessboardRegisterItem& item) {
  TChessboardRegisterEntry* end = bucket.data() + bucket.size();
  TChessboardRegisterEntry* place = LowerBound(bucket, item);
  return place != end && !(item < place->item) ? place : end;
}

void TRegisterCombinedMap::Allocate(uint32_t n, bool bKeepEntries) {
  if (n == 0) {
    Free();
    return;
  }
  n = RoundUpToPowerOfTwo(n);
  if (m_pBuckets == nullptr || m_nBucketCount != n) {
    CheckPointerTaggingOnce();
    Free();
    m_pBuckets = new TRegisterBucket[n]();
    m_nBucketCount = n;
    m_nSweepCursor = 0;
  } else if (!bKeepEntries) {
    ReleaseAllBuckets(nullptr, nullptr, false);
  }
}

void TRegisterCombinedMap::Free() {
  if (m_pBuckets == nullptr) return;
  ReleaseAllBuckets(nullptr, nullptr, false);
  delete[] m_pBuckets;
  m_pBuckets = nullptr;
  m_nBucketCount = 0;
  m_nSweepCursor = 0;
}

void TRegisterCombinedMap::Clear(bool bKeepArray, std::atomic<uint32_t>* counter1, std::atomic<uint32_t>* counter2,
                                 bool bNoRepaint) {
  ReleaseAllBuckets(counter1, counter2, bNoRepaint);
  if (bKeepArray || m_pBuckets == nullptr) return;
  delete[] m_pBuckets;
  m_pBuckets = nullptr;
  m_nBucketCount = 0;
  m_nSweepCursor = 0;
}

void TRegisterCombinedMap::ReleaseAllBuckets(std::atomic<uint32_t>* counter1, std::atomic<uint32_t>* counter2,
                                             bool bNoRepaint) {
  uint32_t released = 0;
  for (uint32_t i = 0; i < m_nBucketCount; ++i) {
    released += m_pBuckets[i].EntryCount();
    m_pBuckets[i].Release();
    if ((i & kRepaintBucketMask) != kRepaintBucketMask || bNoRepaint || !IsRepaintDue()) continue;
    // Displayed counts fall while the clear runs.
    if (counter1 != nullptr) counter1->fetch_sub(released, std::memory_order_relaxed);
    if (counter2 != nullptr) counter2->fetch_sub(released, std::memory_order_relaxed);
    released = 0;
    RequestRepaint();
  }
}

TChessboardRegisterEntry* TRegisterCombinedMap::FindEntry(uint32_t hash, const TChessboardRegisterItem& item) {
  if (m_pBuckets == nullptr) return nullptr;
  TRegisterBucket& word = BucketOfHash(hash);
  if (word.IsEmpty()) return nullptr;
  if (word.IsSorted()) {
    TSortedBucket& sorted = *word.Sorted();
    TChessboardRegisterEntry* found = FindInSortedBucket(sorted, item);
    return found == sorted.data() + sorted.size() ? nullptr : found;
  }
  for (TChessboardRegisterEntry& entry : *word.Unsorted())
    if (entry.item == item) return &entry;
  return nullptr;
}

const TChessboardRegisterEntry* TRegisterCombinedMap::FindEntry(uint32_t hash,
                                                                const TChessboardRegisterItem& item) const {
  return const_cast<TRegisterCombinedMap*>(this)->FindEntry(hash, item);
}

TChessboardRegisterEntry* TRegisterCombinedMap::AddEntry(uint32_t hash, const TChessboardRegisterItem& item,
                                                         uint32_t depthWord) {
  if (m_pBuckets == nullptr) Allocate(kDefaultBucketCount, true);
  TRegisterBucket& word = BucketOfHash(hash);
  if (!word.IsSorted()) {
    if (word.IsEmpty()) {
      auto bucket = std::make_unique<TUnsortedBucket>();
      bucket->reserve(kUnsortedBucketCapacity);
      word.SetUnsorted(bucket.release());
    }
    TUnsortedBucket& unsorted = *word.Unsorted();
    if (unsorted.size() < kUnsortedBucketCapacity) {
      unsorted.push_back(TChessboardRegisterEntry{item, 0, 0});
      unsorted.back().SetDepthWord(depthWord);
      return &unsorted.back();
    }
    ConvertToSorted(word);
  }
  return InsertSorted(*word.Sorted(), item, depthWord);
}

uint32_t TRegisterCombinedMap::RemoveByDepths(uint16_t a, uint16_t b) {
  uint32_t removed = 0;
  for (uint32_t k = 0; k < m_nBucketCount; ++k) {
    TRegisterBucket& word = m_pBuckets[(m_nSweepCursor + k) & (m_nBucketCount - 1)];
    if (word.IsEmpty()) continue;
    removed += word.IsSorted() ? RemoveFromSorted(word, a, b) : RemoveFromUnsorted(*word.Unsorted(), a, b);
  }
  return removed;
}

uint64_t TRegisterCombinedMap::CountEntries() const {
  uint64_t count = 0;
  for (uint32_t i = 0; i < m_nBucketCount; ++i) count += m_pBuckets[i].EntryCount();
  return count;
}

void TRegisterCombinedMap::SwapWith(TRegisterCombinedMap& other) noexcept {
  std::swap(m_pBuckets, other.m_pBuckets);
  std::swap(m_nBucketCount, other.m_nBucketCount);
  std::swap(m_nSweepCursor, other.m_nSweepCursor);
}
