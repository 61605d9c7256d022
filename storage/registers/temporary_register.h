// The temporary register of a problem: per position the smallest depth at
// which a mate is known and the largest at which there is none, so that the
// search solves no sub-position twice. A main store holds results that are
// true under any heuristics; sub-registers keyed by the heuristic state
// (Heur, HeurParams) hold the "no mate found" results obtained under
// heuristics, which the search treats as doubtful.
//
// Lock order: the process-wide eviction section, a register's
// m_csSubRegisters, its base lock m_Lock, then a store lock m_StoreLock.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

#include "platform/sync.h"
#include "storage/registers/map_register.h"

struct TChessboard;
struct TProblem;

// Answers of the look-ups; 0, 1 and 255 coincide with the search results.
constexpr uint8_t REGISTER_NO_MATE = 0;
constexpr uint8_t REGISTER_MATE = 1;
constexpr uint8_t REGISTER_MATE_BEYOND_DEPTH = 2;  // mate known only beyond the asked depth
constexpr uint8_t REGISTER_NO_ENTRY = 254;         // unknown
constexpr uint8_t REGISTER_NO_MATE_UNDER_HEURISTICS = 255;  // doubtful

// Bucket count set before a solve, a load or a defence search: 16,384 for
// problems of fewer than 15 plies, else 524,288.
inline uint32_t BucketCountForDepth(uint16_t rootPlies) { return rootPlies < 15 ? 16384u : 524288u; }

// Key of a heuristic state: (HeurParams << 32) | Heur, ordered as signed values.
inline int64_t HeuristicSetKey(uint32_t heur, uint32_t heurParams) {
  return static_cast<int64_t>((static_cast<uint64_t>(heurParams) << 32) | heur);
}

// Answer tables of one store for an entry (m = MovesMate, n = MovesNoMate)
// and the asked depth d (bound b where given).
uint8_t MateInfoAnswer(uint16_t m, uint16_t n, uint16_t d);
uint8_t NoMateAnswer(uint16_t m, uint16_t n, uint16_t d);
uint8_t MateInfoWithLowerBoundAnswer(uint16_t m, uint16_t n, uint16_t d, uint16_t b);
uint8_t MateBoundAnswer(uint16_t m, uint16_t n, uint16_t d, uint16_t b);

// A register with one hashed store; both the main store and the sub-registers.
class TTemporaryChessboardRegisterBase : public TChessboardRegister<bool> {
 public:
  TTemporaryChessboardRegisterBase() { m_bTemporary = 1; }

  uint32_t GetItemCount() const override { return m_nStoreItems.load(std::memory_order_relaxed); }

  // Records a search result for the position at depth n (plies): a mate within
  // n, or no mate within n. The entry point of the search; callers apply the
  // capacity protocol first (InsertRespectingCapacity).
  void Insert(uint16_t n, const TChessboard* position, bool bThereIsMate);
  // The loader's variant: the coherence repair applies always, nothing is reported.
  void InsertLoaded(uint16_t n, const TChessboardRegisterItem& item, bool bThereIsMate);
  // Store operation of a sub-register: keeps the larger depth of each kind.
  void InsertIntoSubStore(uint16_t n, const TChessboard* position, bool bThereIsMate);

  // A copy of the entry of the board, under the store's shared lock.
  bool FindEntryCopy(const TChessboardRegisterItem& item, uint32_t hash, TChessboardRegisterEntry* out) const;
  bool FindEntryCopy(const TChessboard* position, TChessboardRegisterEntry* out) const;

  // The look-ups of one store (254 when the board is unknown).
  uint8_t FindMateInfoInStore(uint16_t d, const TChessboardRegisterItem& item, uint32_t hash) const;
  uint8_t FindNoMateInStore(uint16_t d, const TChessboardRegisterItem& item, uint32_t hash) const;
  uint8_t FindMateInfoInStoreWithLowerBound(uint16_t d, uint16_t b, const TChessboardRegisterItem& item,
                                            uint32_t hash) const;
  uint8_t FindMateBoundInStore(uint16_t d, uint16_t b, const TChessboardRegisterItem& item, uint32_t hash) const;

  // The register that logs and evicts for this store: the owner of a
  // sub-register, the register itself for the main store (null for a plain
  // store without owner).
  TAggregatedTemporaryChessboardRegister* EvictionOwner();

  TRegisterCombinedMap m_Store;           // guarded by m_StoreLock
  std::atomic<uint32_t> m_nStoreItems{0};  // entries in m_Store
  mutable CReadWriteSpinLock m_StoreLock;

 protected:
  enum class TCoherence { Search, Loaded, SubStore };
  void InsertEntry(uint16_t n, const TChessboardRegisterItem& item, bool bThereIsMate, TCoherence mode,
                   const TChessboard* position);
  // Applies a result to an existing entry; true when the report is due.
  bool UpdateEntry(TChessboardRegisterEntry& entry, uint16_t n, bool bThereIsMate, TCoherence mode,
                   const TChessboard* position) const;
};

// Instance 0 is the main store of an aggregated register, 1 a sub-register.
template <int kInstance>
class TTemporaryChessboardRegister : public TTemporaryChessboardRegisterBase {};

using TSubRegister = TTemporaryChessboardRegister<1>;

class TAggregatedTemporaryChessboardRegister : public TTemporaryChessboardRegister<0> {
 public:
  TAggregatedTemporaryChessboardRegister();
  ~TAggregatedTemporaryChessboardRegister() override;

  uint32_t GetItemCount() const override {
    return m_nDoubtfulItems.load(std::memory_order_relaxed) + m_nStoreItems.load(std::memory_order_relaxed) +
           m_nItems.load(std::memory_order_relaxed);
  }
  uint32_t GetDoubtfulItemCount() const override { return m_nDoubtfulItems.load(std::memory_order_relaxed); }
  uint32_t RemoveDoubtfulNotPostponed() override;

  // Number of sub-registers (under m_Lock).
  size_t SubRegisterCount();
  // See the free SetBucketCount.
  void SetBucketCount(uint32_t count, bool bKeepEntries);

  std::map<int64_t, std::unique_ptr<TSubRegister>> m_mapSubRegisters;  // changed under m_csSubRegisters and m_Lock
  std::atomic<uint32_t> m_nDoubtfulItems{0};
  std::map<int64_t, int32_t> m_mapPostponedRemovals;  // guarded by m_Lock
  platform::RecursiveCriticalSection m_csLog;
  platform::RecursiveCriticalSection m_csSubRegisters;
  std::atomic<int64_t> m_qwLastEmptyTick;  // tick (ms) of the last eviction
  std::atomic<TProblem*> m_pProblem{nullptr};
  std::atomic<uint32_t> m_nSubBucketCount{0};
};

// ---- look-ups (null register: unknown) ----

// 0 no mate within d, 1 mate within d, 255 no mate found under these
// heuristics, 254 unknown.
uint8_t FindMateInfo(TAggregatedTemporaryChessboardRegister* reg, uint16_t d, const TChessboard* position,
                     uint32_t heur, uint32_t heurParams);
// As FindMateInfo, and 2 when the known mate is longer than d but d >= b.
uint8_t FindMateInfoWithLowerBound(TAggregatedTemporaryChessboardRegister* reg, uint16_t d, uint16_t b,
                                   const TChessboard* position, uint32_t heur, uint32_t heurParams);
// The sub-register of the heuristic state alone: 0, 1, or 255 when it knows nothing.
uint8_t FindSubRegisterMateBound(TAggregatedTemporaryChessboardRegister* reg, uint16_t d, uint16_t b,
                                 const TChessboard* position, uint32_t heur, uint32_t heurParams);
// The smallest depth of d's parity at which a mate is still reported, or the
// answer of FindMateInfo read as a signed byte when it is not a mate.
int16_t FindShortestMateDepth(TAggregatedTemporaryChessboardRegister* reg, uint16_t d, const TChessboard* position,
                              uint32_t heur, uint32_t heurParams);

// ---- insertion ----

// The calling protocol of Insert: when the register is full, evict first and
// drop the result when it stays full. The whole register's entry count is
// held against the capacity.
void InsertRespectingCapacity(TTemporaryChessboardRegisterBase* store, uint16_t n, const TChessboard* position,
                              bool bThereIsMate);
// Records that no mate within n plies was found under the heuristic state.
void InsertIntoSubRegister(TAggregatedTemporaryChessboardRegister* reg, uint16_t n, const TChessboard* position,
                           uint32_t heur, uint32_t heurParams);
// bNoMate records MovesNoMate, otherwise MovesMate.
void InsertIntoSubRegisterWithMateFlag(TAggregatedTemporaryChessboardRegister* reg, uint16_t n,
                                       const TChessboard* position, uint32_t heur, uint32_t heurParams,
                                       bool bNoMate);

// Bucket count of the main store and every sub-register (also of later ones).
void SetBucketCount(TAggregatedTemporaryChessboardRegister* reg, uint32_t count, bool bKeepEntries);

// ---- log ".\registerInfo.log" (when the RegisterInfoLog setting is on) ----

void LogRegisterInfo(TAggregatedTemporaryChessboardRegister* reg, const char* text, int p1, int p2);
// Logs on the owner of a sub-register or on an aggregated register itself.
void LogRegisterMessage(TTemporaryChessboardRegisterBase* reg, const char* text, int p1);

// ---- eviction and clearing ----

// Frees entries when the register is full or memory ran out; bForWorkerStart
// when a search node could not start a worker thread.
void EmptySomeDataWhenRegisterFull(TAggregatedTemporaryChessboardRegister* reg, bool bForWorkerStart);
// Removes the results of depth N and less; returns the number removed.
uint32_t RemoveNMovers(TAggregatedTemporaryChessboardRegister* reg, uint16_t N);
// Empties the sub-register of the heuristic state unless a removal is postponed.
uint32_t RemoveDoubtful(TAggregatedTemporaryChessboardRegister* reg, uint32_t heur, uint32_t heurParams);
uint32_t RemoveDoubtful(TAggregatedTemporaryChessboardRegister* reg, int64_t key);
void PostponeRemoveDoubtful(TAggregatedTemporaryChessboardRegister* reg, uint32_t heur, uint32_t heurParams);
// mode 0: everything, bucket arrays freed; > 0: the main store (array kept)
// and the map part; < 0: the sub-registers only.
void ClearRegister(TAggregatedTemporaryChessboardRegister* reg, int8_t mode, bool bNoRepaint);

// ---- swaps (no search may use either register meanwhile) ----

// Exchanges the whole contents of two registers.
void SwapRegisters(TAggregatedTemporaryChessboardRegister* a, TAggregatedTemporaryChessboardRegister* b);
// Exchanges the two maps of the aggregated part, the main store and its counts.
void SwapRegisterStores(TAggregatedTemporaryChessboardRegister* a, TAggregatedTemporaryChessboardRegister* b);
