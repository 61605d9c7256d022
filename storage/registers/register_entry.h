// The register's key and entry, the position hash and the hashed bucket
// store. A bucket keeps its first eight entries unsorted and switches to a
// sorted array searched by bisection when a ninth arrives. The search nodes
// read buckets directly under the store's shared lock, so this layout is
// shared by the whole engine.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include <boost/container/options.hpp>
#include <boost/container/vector.hpp>

struct TChessboard;

static_assert(std::endian::native == std::endian::little, "board words are read little-endian");

// The 64 board bytes of a position (square = file + 8 * rank), compared as
// eight 64-bit words.
struct TChessboardRegisterItem {
  uint8_t m_aBoard[64];

  static TChessboardRegisterItem FromBoard(const uint8_t* board) {
    TChessboardRegisterItem item;
    std::memcpy(item.m_aBoard, board, 64);
    return item;
  }
  static TChessboardRegisterItem FromPosition(const TChessboard* position);

  // Word i holds squares 8i .. 8i+7, the lowest square in its lowest byte.
  uint64_t Word(int i) const {
    uint64_t word;
    std::memcpy(&word, m_aBoard + 8 * i, 8);
    return word;
  }
  bool operator==(const TChessboardRegisterItem& other) const {
    for (int i = 0; i < 8; ++i)
      if (Word(i) != other.Word(i)) return false;
    return true;
  }
  // Board order: the first differing word decides, compared as signed 64-bit values.
  bool operator<(const TChessboardRegisterItem& other) const {
    for (int i = 0; i < 8; ++i) {
      const uint64_t a = Word(i), b = other.Word(i);
      if (a != b) return static_cast<int64_t>(a) < static_cast<int64_t>(b);
    }
    return false;
  }
};
static_assert(sizeof(TChessboardRegisterItem) == 64);

// Board order as a comparator for ordered maps.
struct TBoardOrder {
  bool operator()(const TChessboardRegisterItem& a, const TChessboardRegisterItem& b) const { return a < b; }
};

// One stored position: the board and two depths in plies (0 = unset).
struct TChessboardRegisterEntry {
  TChessboardRegisterItem item;
  uint16_t MovesMate;
  uint16_t MovesNoMate;

  // Both depths as one word: MovesMate low, MovesNoMate high.
  uint32_t DepthWord() const { return MovesMate | static_cast<uint32_t>(MovesNoMate) << 16; }
  void SetDepthWord(uint32_t word) {
    MovesMate = static_cast<uint16_t>(word);
    MovesNoMate = static_cast<uint16_t>(word >> 16);
  }
};
static_assert(sizeof(TChessboardRegisterEntry) == 68);

// Depth word of a new entry: a mate within n plies, or no mate within n.
inline uint32_t MateDepthWord(uint16_t n) { return n; }
inline uint32_t NoMateDepthWord(uint16_t n) { return static_cast<uint32_t>(n) << 16; }

// Sum of board[s] * (s + 1)^2 over the 64 squares.
uint32_t GetPositionHash(const uint8_t* board);
uint32_t GetPositionHash(const TChessboard* position);
inline uint32_t GetPositionHash(const TChessboardRegisterItem& item) { return GetPositionHash(item.m_aBoard); }

// Containers of a bucket: up to eight entries in arrival order, then a sorted
// array growing by 60 %.
using TUnsortedBucket = std::vector<TChessboardRegisterEntry>;
using TSortedBucketOptions =
    boost::container::vector_options_t<boost::container::growth_factor<boost::container::growth_factor_60>>;
using TSortedBucket = boost::container::vector<TChessboardRegisterEntry, void, TSortedBucketOptions>;

inline constexpr int kUnsortedBucketCapacity = 8;
inline constexpr int kSortedBucketInitialCapacity = 12;

// A bucket word: bits 0-47 the container pointer (0 = empty), bit 63 set for
// the sorted form.
struct TRegisterBucket {
  static constexpr uint64_t kSortedBit = 1ull << 63;
  static constexpr uint64_t kPointerMask = (1ull << 48) - 1;

  uint64_t m_qwWord = 0;

  bool IsEmpty() const { return (m_qwWord & kPointerMask) == 0; }
  bool IsSorted() const { return (m_qwWord & kSortedBit) != 0; }
  TUnsortedBucket* Unsorted() const;
  TSortedBucket* Sorted() const;
  void SetUnsorted(TUnsortedBucket* bucket);
  void SetSorted(TSortedBucket* bucket);
  uint32_t EntryCount() const;
  // Frees the container; the word becomes 0.
  void Release();
};
static_assert(sizeof(TRegisterBucket) == 8);

// The container pointer of a bucket word (bits 0-47, sign-extended from bit 47).
void* GetTaggedPointer(uint64_t word);

// Bucket words keep container addresses in 48 bits, so the register only
// works where user-space addresses fit there. Throws a SolverError naming the
// first address that does not come back unchanged from a bucket word.
void CheckPointerTagging(std::span<const uintptr_t> addresses);
// CheckPointerTagging for heap blocks and a stack variable of this process.
// Done before the first bucket array is made; a failed check throws again at
// the next attempt.
void CheckPointerTaggingOnce();

// The entry holding the board, or bucket.data() + bucket.size() when none.
const TChessboardRegisterEntry* FindInSortedBucket(const TSortedBucket& bucket, const TChessboardRegisterItem& item);
TChessboardRegisterEntry* FindInSortedBucket(TSortedBucket& bucket, const TChessboardRegisterItem& item);

// The hashed store: a power-of-two array of bucket words. It has no lock of
// its own; its owner guards it (shared for look-ups, exclusive for changes).
class TRegisterCombinedMap {
 public:
  // Bucket count used when a store receives an entry before its owner gave
  // it a count.
  static constexpr uint32_t kDefaultBucketCount = 16384;

  TRegisterCombinedMap() = default;
  ~TRegisterCombinedMap() { Free(); }
  TRegisterCombinedMap(const TRegisterCombinedMap&) = delete;
  TRegisterCombinedMap& operator=(const TRegisterCombinedMap&) = delete;

  // A new array of n buckets (a power of two; others are rounded up, 0 frees
  // the array) unless the count is already n; with the same count the entries
  // are kept with bKeepEntries, else released. The first array of the process
  // is made only after CheckPointerTaggingOnce (which may throw its SolverError).
  void Allocate(uint32_t n, bool bKeepEntries);
  void Free();
  // Releases every bucket; the given counters fall by the released entries
  // at each repaint point (unless bNoRepaint); without bKeepArray the array
  // is freed.
  void Clear(bool bKeepArray, std::atomic<uint32_t>* counter1, std::atomic<uint32_t>* counter2, bool bNoRepaint);

  bool HasArray() const { return m_pBuckets != nullptr; }
  uint32_t BucketCount() const { return m_nBucketCount; }
  uint32_t SweepCursor() const { return m_nSweepCursor; }
  TRegisterBucket& BucketOfHash(uint32_t hash) { return m_pBuckets[hash & (m_nBucketCount - 1)]; }
  const TRegisterBucket& BucketOfHash(uint32_t hash) const { return m_pBuckets[hash & (m_nBucketCount - 1)]; }
  TRegisterBucket& BucketAt(uint32_t index) { return m_pBuckets[index]; }

  // The entry of the board in the bucket of the hash, or null (also when
  // there is no array).
  TChessboardRegisterEntry* FindEntry(uint32_t hash, const TChessboardRegisterItem& item);
  const TChessboardRegisterEntry* FindEntry(uint32_t hash, const TChessboardRegisterItem& item) const;
  // Adds a new entry (the board is not yet stored); allocates the default
  // array when there is none. Throws std::bad_alloc when memory runs out;
  // the bucket is then left empty if it was being converted.
  TChessboardRegisterEntry* AddEntry(uint32_t hash, const TChessboardRegisterItem& item, uint32_t depthWord);
  // Removes every entry with MovesMate <= a and MovesNoMate <= b; returns the number removed.
  uint32_t RemoveByDepths(uint16_t a, uint16_t b);
  // Total entries (walks every bucket).
  uint64_t CountEntries() const;
  // Calls f(entry) for every entry, bucket by bucket.
  template <typename F>
  void ForEachEntry(F&& f) const;

  // Exchanges the whole store with another.
  void SwapWith(TRegisterCombinedMap& other) noexcept;

 private:
  void ReleaseAllBuckets(std::atomic<uint32_t>* counter1, std::atomic<uint32_t>* counter2, bool bNoRepaint);

  TRegisterBucket* m_pBuckets = nullptr;
  uint32_t m_nBucketCount = 0;
  uint32_t m_nSweepCursor = 0;
};

template <typename F>
void TRegisterCombinedMap::ForEachEntry(F&& f) const {
  for (uint32_t i = 0; i < m_nBucketCount; ++i) {
    const TRegisterBucket& bucket = m_pBuckets[i];
    if (bucket.IsEmpty()) continue;
    if (bucket.IsSorted()) {
      for (const TChessboardRegisterEntry& entry : *bucket.Sorted()) f(entry);
    } else {
      for (const TChessboardRegisterEntry& entry : *bucket.Unsorted()) f(entry);
    }
  }
}
