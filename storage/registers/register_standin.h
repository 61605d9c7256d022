// The temporary register as a plain in-memory store keyed by the 64 board
// bytes: a main store of mate / no-mate depths and sub-registers of positions
// without mate per heuristic set. The full register (hashing, buckets, eviction
// by age, files) replaces it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <shared_mutex>
#include <unordered_map>

#include "engine/position/chessboard.h"

// Answers of FindMateInfo.
constexpr uint8_t REGISTER_NO_MATE = 0;
constexpr uint8_t REGISTER_MATE = 1;
constexpr uint8_t REGISTER_MATE_WITHIN_EXTRA = 2;
constexpr uint8_t REGISTER_OTHER_SUBREGISTER_ANSWER = 253;
constexpr uint8_t REGISTER_NO_ENTRY = 254;
constexpr uint8_t REGISTER_NO_MATE_UNDER_HEURISTICS = 255;

using TBoardKey = std::array<uint8_t, 64>;

struct TBoardKeyHash {
  size_t operator()(const TBoardKey& key) const noexcept;
};

// What a store knows about one board: 0 means unset.
struct TChessboardRegisterItem {
  uint16_t MovesMate = 0;    // smallest depth (plies) with a known mate
  uint16_t MovesNoMate = 0;  // largest depth (plies) known to have none
};

TBoardKey BoardKeyOf(const TChessboard* position);

class TTemporaryChessboardRegister {
 public:
  explicit TTemporaryChessboardRegister(uint32_t itemLimit = 1u << 20) : m_nItemLimit(itemLimit) {}
  virtual ~TTemporaryChessboardRegister() = default;

  // Stores the result: a mate keeps the smaller MovesMate, no mate the larger MovesNoMate.
  void Insert(uint16_t depth, const TChessboard* position, bool mate);
  // The item for the board, or null.
  bool Find(const TChessboard* position, TChessboardRegisterItem* out) const;
  uint32_t ItemCount() const;
  uint32_t ItemLimit() const { return m_nItemLimit; }
  void SetItemLimit(uint32_t limit) { m_nItemLimit = limit; }
  void Clear();

  std::shared_mutex& Lock() const { return m_Lock; }

 protected:
  friend void EmptySomeDataWhenRegisterFull(TTemporaryChessboardRegister* reg, bool forced);
  mutable std::shared_mutex m_Lock;
  std::unordered_map<TBoardKey, TChessboardRegisterItem, TBoardKeyHash> m_Items;
  uint32_t m_nItemLimit;
};

// The main store of a problem with its sub-registers keyed by (HeurParams << 32) | Heur.
class TAggregatedTemporaryChessboardRegister : public TTemporaryChessboardRegister {
 public:
  using TTemporaryChessboardRegister::TTemporaryChessboardRegister;

  // The sub-register of the key, or null.
  TTemporaryChessboardRegister* FindSubRegister(uint64_t key) const;
  TTemporaryChessboardRegister* GetOrCreateSubRegister(uint64_t key);
  // The register that EmptySomeDataWhenRegisterFull is to work on: this one unless set.
  TTemporaryChessboardRegister* EvictionTarget() { return m_pEvictionTarget ? m_pEvictionTarget : this; }
  void SetEvictionTarget(TTemporaryChessboardRegister* target) { m_pEvictionTarget = target; }
  size_t SubRegisterCount() const;
  // Empties the sub-register of the key; returns the number of items removed.
  uint32_t RemoveSubRegisterItems(uint64_t key);
  void ClearAll();

 private:
  mutable std::shared_mutex m_SubLock;
  std::map<uint64_t, std::unique_ptr<TTemporaryChessboardRegister>> m_SubRegisters;
  TTemporaryChessboardRegister* m_pEvictionTarget = nullptr;
};

inline uint64_t HeuristicSetKey(uint32_t heur, uint32_t heurParams) {
  return (static_cast<uint64_t>(heurParams) << 32) | heur;
}

// 0 no mate known for that depth, 1 mate known within it, 255 no mate under
// this heuristic set, 253 another answer of the sub-register, 254 no entry.
uint8_t FindMateInfo(TAggregatedTemporaryChessboardRegister* reg, uint16_t plies, const TChessboard* position,
                     uint32_t heur, uint32_t heurParams);
// As FindMateInfo, and 2 when the stored mate is longer than plies but within pliesWithExtra.
uint8_t FindMateInfoWithLowerBound(TAggregatedTemporaryChessboardRegister* reg, uint16_t plies,
                                   uint16_t pliesWithExtra, const TChessboard* position, uint32_t heur,
                                   uint32_t heurParams);
// Stores "no mate at depth" in the sub-register of the heuristic set, freeing space first when full.
void InsertIntoSubRegister(TAggregatedTemporaryChessboardRegister* reg, uint16_t depth, const TChessboard* position,
                           uint32_t heur, uint32_t heurParams, uint8_t flag);
// Frees items so that the count falls below the register's limit.
void EmptySomeDataWhenRegisterFull(TTemporaryChessboardRegister* reg, bool forced);

// Black to move: 1 when every legal reply (the pass included where allowed)
// leads to a position that the temporary register, the global register or a
// mate in one shows lost within the plies; 255 when some reply was not
// confirmed; 0 when a reply escapes (a stored no-mate, or a reply that refutes
// the line) or Black is stalemated. Replies are made on the next-ply record.
uint8_t ConfirmBlackRepliesLostByRegisters(TChessboard* position, uint16_t plies);
