#include "storage/registers/register_standin.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "engine/position/flights.h"
#include "engine/position/make_move.h"
#include "engine/position/replies.h"
#include "engine/position/search_context.h"
#include "engine/search/mate_search_standin.h"
#include "problems/problem.h"
#include "storage/precalc/global_register_standin.h"

size_t TBoardKeyHash::operator()(const TBoardKey& key) const noexcept {
  uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (uint8_t byte : key) {
    hash ^= byte;
    hash *= 1099511628211ull;
  }
  return static_cast<size_t>(hash);
}

TBoardKey BoardKeyOf(const TChessboard* position) {
  TBoardKey key;
  std::memcpy(key.data(), position->m_aBoard, key.size());
  return key;
}

void TTemporaryChessboardRegister::Insert(uint16_t depth, const TChessboard* position, bool mate) {
  if (depth == 0) return;
  std::unique_lock lock(m_Lock);
  TChessboardRegisterItem& item = m_Items[BoardKeyOf(position)];
  if (mate)
    item.MovesMate = item.MovesMate == 0 ? depth : std::min(item.MovesMate, depth);
  else
    item.MovesNoMate = std::max(item.MovesNoMate, depth);
}

bool TTemporaryChessboardRegister::Find(const TChessboard* position, TChessboardRegisterItem* out) const {
  std::shared_lock lock(m_Lock);
  auto it = m_Items.find(BoardKeyOf(position));
  if (it == m_Items.end()) return false;
  *out = it->second;
  return true;
}

uint32_t TTemporaryChessboardRegister::ItemCount() const {
  std::shared_lock lock(m_Lock);
  return static_cast<uint32_t>(m_Items.size());
}

void TTemporaryChessboardRegister::Clear() {
  std::unique_lock lock(m_Lock);
  m_Items.clear();
}

TTemporaryChessboardRegister* TAggregatedTemporaryChessboardRegister::FindSubRegister(uint64_t key) const {
  std::shared_lock lock(m_SubLock);
  auto it = m_SubRegisters.find(key);
  return it == m_SubRegisters.end() ? nullptr : it->second.get();
}

TTemporaryChessboardRegister* TAggregatedTemporaryChessboardRegister::GetOrCreateSubRegister(uint64_t key) {
  std::unique_lock lock(m_SubLock);
  auto& slot = m_SubRegisters[key];
  if (!slot) slot = std::make_unique<TTemporaryChessboardRegister>(ItemLimit());
  return slot.get();
}

size_t TAggregatedTemporaryChessboardRegister::SubRegisterCount() const {
  std::shared_lock lock(m_SubLock);
  return m_SubRegisters.size();
}

uint32_t TAggregatedTemporaryChessboardRegister::RemoveSubRegisterItems(uint64_t key) {
  TTemporaryChessboardRegister* sub = FindSubRegister(key);
  if (sub == nullptr) return 0;
  const uint32_t removed = sub->ItemCount();
  sub->Clear();
  return removed;
}

void TAggregatedTemporaryChessboardRegister::ClearAll() {
  Clear();
  std::unique_lock lock(m_SubLock);
  m_SubRegisters.clear();
}

namespace {

// The answer of one store for a depth: 1 mate known within it, 0 no mate
// known for it, 2 mate within the extra plies, or 254 nothing known.
uint8_t MainStoreAnswer(const TChessboardRegisterItem& item, uint16_t plies, uint16_t pliesWithExtra) {
  if (item.MovesMate != 0 && item.MovesMate <= plies) return REGISTER_MATE;
  if (item.MovesNoMate != 0 && item.MovesNoMate >= plies) return REGISTER_NO_MATE;
  if (item.MovesMate != 0 && item.MovesMate <= pliesWithExtra) return REGISTER_MATE_WITHIN_EXTRA;
  return REGISTER_NO_ENTRY;
}

uint8_t SubRegisterAnswer(const TAggregatedTemporaryChessboardRegister* reg, uint16_t plies,
                          const TChessboard* position, uint32_t heur, uint32_t heurParams) {
  const TTemporaryChessboardRegister* sub = reg->FindSubRegister(HeuristicSetKey(heur, heurParams));
  TChessboardRegisterItem item;
  if (sub == nullptr || !sub->Find(position, &item)) return REGISTER_NO_ENTRY;
  if (item.MovesNoMate != 0 && item.MovesNoMate >= plies) return REGISTER_NO_MATE_UNDER_HEURISTICS;
  return REGISTER_OTHER_SUBREGISTER_ANSWER;
}

uint8_t LookUp(TAggregatedTemporaryChessboardRegister* reg, uint16_t plies, uint16_t pliesWithExtra,
               const TChessboard* position, uint32_t heur, uint32_t heurParams) {
  if (reg == nullptr) return REGISTER_NO_ENTRY;
  TChessboardRegisterItem item;
  if (reg->Find(position, &item)) {
    const uint8_t answer = MainStoreAnswer(item, plies, pliesWithExtra);
    if (answer != REGISTER_NO_ENTRY) return answer;
  }
  return SubRegisterAnswer(reg, plies, position, heur, heurParams);
}

}  // namespace

uint8_t FindMateInfo(TAggregatedTemporaryChessboardRegister* reg, uint16_t plies, const TChessboard* position,
                     uint32_t heur, uint32_t heurParams) {
  return LookUp(reg, plies, plies, position, heur, heurParams);
}

uint8_t FindMateInfoWithLowerBound(TAggregatedTemporaryChessboardRegister* reg, uint16_t plies,
                                   uint16_t pliesWithExtra, const TChessboard* position, uint32_t heur,
                                   uint32_t heurParams) {
  return LookUp(reg, plies, pliesWithExtra, position, heur, heurParams);
}

void InsertIntoSubRegister(TAggregatedTemporaryChessboardRegister* reg, uint16_t depth, const TChessboard* position,
                           uint32_t heur, uint32_t heurParams, uint8_t flag) {
  if (reg == nullptr) return;
  TTemporaryChessboardRegister* sub = reg->GetOrCreateSubRegister(HeuristicSetKey(heur, heurParams));
  if (sub->ItemCount() >= sub->ItemLimit()) EmptySomeDataWhenRegisterFull(sub, false);
  if (sub->ItemCount() >= sub->ItemLimit()) return;
  sub->Insert(depth, position, false);
}

void EmptySomeDataWhenRegisterFull(TTemporaryChessboardRegister* reg, bool forced) {
  if (reg == nullptr) return;
  std::unique_lock lock(reg->m_Lock);
  if (!forced && reg->m_Items.size() < reg->m_nItemLimit) return;
  // Keep at most three quarters of the limit; which items go is of no consequence here.
  const size_t keep = static_cast<size_t>(reg->m_nItemLimit) * 3 / 4;
  while (reg->m_Items.size() > keep) reg->m_Items.erase(reg->m_Items.begin());
}

namespace {

enum class TReplyVerdict { Lost, Unconfirmed, Escapes };

// The verdict of the stores for the position after a reply (White to move).
TReplyVerdict RegisterVerdict(TChessboard* child, uint16_t depth) {
  if (HasNoCastlingOrEnPassantRights(child) == 0) return TReplyVerdict::Unconfirmed;
  TAggregatedTemporaryChessboardRegister* reg = child->m_pProblem ? child->m_pProblem->m_pRegister : nullptr;
  TChessboardRegisterItem item;
  if (reg != nullptr && reg->Find(child, &item)) {
    if (item.MovesMate != 0 && item.MovesMate <= depth) return TReplyVerdict::Lost;
    if (item.MovesNoMate != 0 && item.MovesNoMate >= depth) return TReplyVerdict::Escapes;
  }
  TGlobalRegisterSet* registry = GlobalRegisterSet();
  if (TGlobalRegister* global = GetGlobalRegister(child)) {
    const int16_t length = IsMateByIndex(global, child);
    ReleaseGlobalRegister(registry, global);
    if (length == 0) return TReplyVerdict::Escapes;
    if (length > 0 && length <= depth) return TReplyVerdict::Lost;
  }
  return TReplyVerdict::Unconfirmed;
}

}  // namespace

uint8_t ConfirmBlackRepliesLostByRegisters(TChessboard* position, uint16_t plies) {
  TMoveList replies;
  BuildBlackReplies(position, &replies);
  bool anyLegal = false, allConfirmed = true;
  const uint16_t depth = plies > 0 ? static_cast<uint16_t>(plies - 1) : 0;
  for (TChessMove reply : replies) {
    TChessboard* child = CopyToNextPly(position);
    const uint8_t made = MakeBlackMove(child, reply, 0);
    if (made == MOVE_REFUTES_LINE) return 0;
    if (made != MOVE_MADE) continue;
    anyLegal = true;
    const TReplyVerdict verdict = RegisterVerdict(child, depth);
    if (verdict == TReplyVerdict::Escapes) return 0;
    if (verdict == TReplyVerdict::Lost || (depth >= 1 && IsMateInOne(child))) continue;
    allConfirmed = false;
  }
  if (!anyLegal) return position->IsBlackInCheck() ? 1 : 0;
  return allConfirmed ? 1 : 255;
}
