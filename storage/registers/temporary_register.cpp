#include "storage/registers/temporary_register.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "engine/position/chessboard.h"
#include "engine/search/user_prompt.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "problems/fen.h"
#include "problems/problem.h"

namespace {

// Numbers in the coherence report and the log are decimal.
std::string IncoherenceReportText(const TChessboard* position, uint16_t n, bool bThereIsMate,
                                  const TChessboardRegisterEntry& entry) {
  return GetFENString(position, true) + "\n\nnMoves=" + std::to_string(n) +
         ", bThereIsMate=" + (bThereIsMate ? "1" : "0") + "\nMovesMate=" + std::to_string(entry.MovesMate) +
         ", MovesNoMate=" + std::to_string(entry.MovesNoMate);
}

bool IsSafeModeFor(const TChessboard* position, TAggregatedTemporaryChessboardRegister* owner) {
  const TProblem* problem = position != nullptr ? position->m_pProblem : nullptr;
  if (problem == nullptr && owner != nullptr) problem = owner->m_pProblem.load(std::memory_order_relaxed);
  return problem != nullptr && problem->m_bSafeMode.load(std::memory_order_relaxed);
}

// The no-mate depth is pulled below the mate depth.
uint16_t RepairedNoMateDepth(uint16_t mate) { return mate == 1 ? 0 : static_cast<uint16_t>(mate - 2); }

}  // namespace

// ---- answer tables ----

uint8_t MateInfoAnswer(uint16_t m, uint16_t n, uint16_t d) {
  if (n != 0 && d <= n) return REGISTER_NO_MATE;
  if (m != 0 && d >= m) return REGISTER_MATE;
  return REGISTER_NO_ENTRY;
}

uint8_t NoMateAnswer(uint16_t m, uint16_t n, uint16_t d) {
  return n != 0 && d <= n ? REGISTER_NO_MATE : REGISTER_NO_ENTRY;
}

uint8_t MateInfoWithLowerBoundAnswer(uint16_t m, uint16_t n, uint16_t d, uint16_t b) {
  if (n != 0 && d <= n) return REGISTER_NO_MATE;
  if (m == 0) return REGISTER_NO_ENTRY;
  if (d >= m) return REGISTER_MATE;
  if (d >= b) return REGISTER_MATE_BEYOND_DEPTH;
  return REGISTER_NO_ENTRY;
}

uint8_t MateBoundAnswer(uint16_t m, uint16_t n, uint16_t d, uint16_t b) {
  if (n != 0 && d <= n) return REGISTER_NO_MATE;
  return m != 0 && m >= b ? REGISTER_MATE : REGISTER_NO_MATE;
}

// ---- one store ----

TAggregatedTemporaryChessboardRegister* TTemporaryChessboardRegisterBase::EvictionOwner() {
  if (m_pOwner != nullptr) return m_pOwner;
  return dynamic_cast<TAggregatedTemporaryChessboardRegister*>(this);
}

bool TTemporaryChessboardRegisterBase::FindEntryCopy(const TChessboardRegisterItem& item, uint32_t hash,
                                                     TChessboardRegisterEntry* out) const {
  CSharedSpinHold hold(m_StoreLock);
  const TChessboardRegisterEntry* entry = m_Store.FindEntry(hash, item);
  if (entry == nullptr) return false;
  *out = *entry;
  return true;
}

bool TTemporaryChessboardRegisterBase::FindEntryCopy(const TChessboard* position,
                                                     TChessboardRegisterEntry* out) const {
  const TChessboardRegisterItem item = TChessboardRegisterItem::FromPosition(position);
  return FindEntryCopy(item, GetPositionHash(item), out);
}

uint8_t TTemporaryChessboardRegisterBase::FindMateInfoInStore(uint16_t d, const TChessboardRegisterItem& item,
                                                              uint32_t hash) const {
  TChessboardRegisterEntry entry;
  if (!FindEntryCopy(item, hash, &entry)) return REGISTER_NO_ENTRY;
  return MateInfoAnswer(entry.MovesMate, entry.MovesNoMate, d);
}

uint8_t TTemporaryChessboardRegisterBase::FindNoMateInStore(uint16_t d, const TChessboardRegisterItem& item,
                                                            uint32_t hash) const {
  TChessboardRegisterEntry entry;
  if (!FindEntryCopy(item, hash, &entry)) return REGISTER_NO_ENTRY;
  return NoMateAnswer(entry.MovesMate, entry.MovesNoMate, d);
}

uint8_t TTemporaryChessboardRegisterBase::FindMateInfoInStoreWithLowerBound(uint16_t d, uint16_t b,
                                                                            const TChessboardRegisterItem& item,
                                                                            uint32_t hash) const {
  TChessboardRegisterEntry entry;
  if (!FindEntryCopy(item, hash, &entry)) return REGISTER_NO_ENTRY;
  return MateInfoWithLowerBoundAnswer(entry.MovesMate, entry.MovesNoMate, d, b);
}

uint8_t TTemporaryChessboardRegisterBase::FindMateBoundInStore(uint16_t d, uint16_t b,
                                                               const TChessboardRegisterItem& item,
                                                               uint32_t hash) const {
  TChessboardRegisterEntry entry;
  if (!FindEntryCopy(item, hash, &entry)) return REGISTER_NO_ENTRY;
  return MateBoundAnswer(entry.MovesMate, entry.MovesNoMate, d, b);
}

void TTemporaryChessboardRegisterBase::Insert(uint16_t n, const TChessboard* position, bool bThereIsMate) {
  InsertEntry(n, TChessboardRegisterItem::FromPosition(position), bThereIsMate, TCoherence::Search, position);
}

void TTemporaryChessboardRegisterBase::InsertLoaded(uint16_t n, const TChessboardRegisterItem& item,
                                                    bool bThereIsMate) {
  InsertEntry(n, item, bThereIsMate, TCoherence::Loaded, nullptr);
}

void TTemporaryChessboardRegisterBase::InsertIntoSubStore(uint16_t n, const TChessboard* position,
                                                          bool bThereIsMate) {
  InsertEntry(n, TChessboardRegisterItem::FromPosition(position), bThereIsMate, TCoherence::SubStore, position);
}

bool TTemporaryChessboardRegisterBase::UpdateEntry(TChessboardRegisterEntry& entry, uint16_t n, bool bThereIsMate,
                                                   TCoherence mode, const TChessboard* position) const {
  uint16_t m = entry.MovesMate, k = entry.MovesNoMate;
  if (mode == TCoherence::SubStore) {
    if (bThereIsMate)
      m = std::max(m, n);
    else
      k = std::max(k, n);
    entry.SetDepthWord(m | static_cast<uint32_t>(k) << 16);
    return false;
  }
  if (bThereIsMate) {
    if (m == 0 || n < m) m = n;
  } else if (k < n) {
    k = n;
  }
  const bool incoherent = m != 0 && k >= m;
  bool report = false;
  if (mode == TCoherence::Loaded ||
      (position->m_cPass < 2 && !IsSafeModeFor(position, const_cast<TTemporaryChessboardRegisterBase*>(this)
                                                                 ->EvictionOwner()))) {
    if (incoherent) k = RepairedNoMateDepth(m);
  } else {
    report = incoherent && RegisterSettings().CheckTempRegCoherency.load(std::memory_order_relaxed) != 0;
  }
  entry.SetDepthWord(m | static_cast<uint32_t>(k) << 16);
  return report;
}

void TTemporaryChessboardRegisterBase::InsertEntry(uint16_t n, const TChessboardRegisterItem& item,
                                                   bool bThereIsMate, TCoherence mode,
                                                   const TChessboard* position) {
  if (n == 0) return;  // depth 0 is the unset value
  if (m_bStoreShortDepths.load(std::memory_order_relaxed) == 0 && n <= 3) return;
  const uint32_t hash = GetPositionHash(item);
  bool report = false;
  TChessboardRegisterEntry reported{};
  CExclusiveSpinHold hold(m_StoreLock);
  try {
    if (TChessboardRegisterEntry* entry = m_Store.FindEntry(hash, item)) {
      report = UpdateEntry(*entry, n, bThereIsMate, mode, position);
      reported = *entry;
    } else {
      m_Store.AddEntry(hash, item, bThereIsMate ? MateDepthWord(n) : NoMateDepthWord(n));
      m_nStoreItems.fetch_add(1, std::memory_order_relaxed);
      // Counted under the store lock, so that a concurrent removal never lowers it first.
      if (mode == TCoherence::SubStore && m_pOwner != nullptr)
        m_pOwner->m_nDoubtfulItems.fetch_add(1, std::memory_order_relaxed);
    }
  } catch (const std::bad_alloc&) {
    hold.Release();
    LogRegisterMessage(this, "Exception caught in method TChessboardRegister::Insert", 0);
    if (TAggregatedTemporaryChessboardRegister* owner = EvictionOwner()) EmptySomeDataWhenRegisterFull(owner, false);
    return;
  }
  hold.Release();
  // Shown after the store lock is released: other threads go on meanwhile.
  if (report) ShowUserMessage(TPromptKind::Error, "Error", IncoherenceReportText(position, n, bThereIsMate, reported));
}

// ---- the aggregated register ----

TAggregatedTemporaryChessboardRegister::TAggregatedTemporaryChessboardRegister()
    : m_qwLastEmptyTick(static_cast<int64_t>(platform::TickCountMs()) - 100) {}

TAggregatedTemporaryChessboardRegister::~TAggregatedTemporaryChessboardRegister() { ClearRegister(this, 0, true); }

size_t TAggregatedTemporaryChessboardRegister::SubRegisterCount() {
  CSharedSpinHold hold(m_Lock);
  return m_mapSubRegisters.size();
}

void TAggregatedTemporaryChessboardRegister::SetBucketCount(uint32_t count, bool bKeepEntries) {
  ::SetBucketCount(this, count, bKeepEntries);
}

namespace {

// Re-dimensions one store; entries that a new array drops leave the counts.
uint32_t AllocateStore(TTemporaryChessboardRegisterBase* store, uint32_t count, bool bKeepEntries) {
  CExclusiveSpinHold hold(store->m_StoreLock);
  store->m_Store.Allocate(count, bKeepEntries);
  const uint32_t before = store->m_nStoreItems.load(std::memory_order_relaxed);
  const auto now = static_cast<uint32_t>(store->m_Store.CountEntries());
  store->m_nStoreItems.store(now, std::memory_order_relaxed);
  return before > now ? before - now : 0;
}

TSubRegister* FindSubRegister(TAggregatedTemporaryChessboardRegister* reg, int64_t key) {
  auto it = reg->m_mapSubRegisters.find(key);
  return it == reg->m_mapSubRegisters.end() ? nullptr : it->second.get();
}

// Fills the sub-register of the key, creating it on first use. The caller
// holds m_csSubRegisters.
void FillSubRegister(TAggregatedTemporaryChessboardRegister* reg, int64_t key, uint16_t n,
                     const TChessboard* position, bool bThereIsMate) {
  if (TSubRegister* sub = FindSubRegister(reg, key)) {
    sub->InsertIntoSubStore(n, position, bThereIsMate);
    return;
  }
  auto sub = std::make_unique<TSubRegister>();
  sub->m_pOwner = reg;
  sub->m_Store.Allocate(reg->m_nSubBucketCount.load(std::memory_order_relaxed), false);
  sub->InsertIntoSubStore(n, position, bThereIsMate);
  CExclusiveSpinHold hold(reg->m_Lock);
  reg->m_mapSubRegisters.emplace(key, std::move(sub));
}

bool IsRegisterFull(TAggregatedTemporaryChessboardRegister* reg) {
  return reg->GetItemCount() >= reg->m_nMaxItems.load(std::memory_order_relaxed);
}

void InsertIntoSubRegisterChecked(TAggregatedTemporaryChessboardRegister* reg, uint16_t n,
                                  const TChessboard* position, uint32_t heur, uint32_t heurParams,
                                  bool bThereIsMate, bool bSkipShort) {
  if (reg == nullptr) return;
  if (IsRegisterFull(reg)) {
    if (reg->m_nMaxItems.load(std::memory_order_relaxed) == 0) return;
    EmptySomeDataWhenRegisterFull(reg, false);
    if (IsRegisterFull(reg)) return;  // the entry quota is the guard, memory may be overcommitted
  }
  if (bSkipShort && reg->m_bStoreShortDepths.load(std::memory_order_relaxed) == 0 && n == 3) return;
  CCriticalSectionGuard section(reg->m_csSubRegisters, true);
  try {
    FillSubRegister(reg, HeuristicSetKey(heur, heurParams), n, position, bThereIsMate);
  } catch (const std::bad_alloc&) {
    if (reg->m_nMaxItems.load(std::memory_order_relaxed) != 0) EmptySomeDataWhenRegisterFull(reg, false);
  }
}

}  // namespace

// ---- look-ups ----

uint8_t FindMateInfo(TAggregatedTemporaryChessboardRegister* reg, uint16_t d, const TChessboard* position,
                     uint32_t heur, uint32_t heurParams) {
  if (reg == nullptr) return REGISTER_NO_ENTRY;
  const TChessboardRegisterItem item = TChessboardRegisterItem::FromPosition(position);
  const uint32_t hash = GetPositionHash(item);
  CSharedSpinHold hold(reg->m_Lock);
  const uint8_t answer = reg->FindMateInfoInStore(d, item, hash);
  if (answer != REGISTER_NO_ENTRY) return answer;
  const TSubRegister* sub = FindSubRegister(reg, HeuristicSetKey(heur, heurParams));
  if (sub == nullptr) return REGISTER_NO_ENTRY;
  return sub->FindNoMateInStore(d, item, hash) == REGISTER_NO_MATE ? REGISTER_NO_MATE_UNDER_HEURISTICS
                                                                   : REGISTER_NO_ENTRY;
}

uint8_t FindMateInfoWithLowerBound(TAggregatedTemporaryChessboardRegister* reg, uint16_t d, uint16_t b,
                                   const TChessboard* position, uint32_t heur, uint32_t heurParams) {
  if (reg == nullptr) return REGISTER_NO_ENTRY;
  const TChessboardRegisterItem item = TChessboardRegisterItem::FromPosition(position);
  const uint32_t hash = GetPositionHash(item);
  CSharedSpinHold hold(reg->m_Lock);
  const uint8_t answer = reg->FindMateInfoInStoreWithLowerBound(d, b, item, hash);
  if (answer != REGISTER_NO_ENTRY) return answer;
  const TSubRegister* sub = FindSubRegister(reg, HeuristicSetKey(heur, heurParams));
  if (sub == nullptr) return REGISTER_NO_ENTRY;
  return sub->FindNoMateInStore(d, item, hash) == REGISTER_NO_MATE ? REGISTER_NO_MATE_UNDER_HEURISTICS
                                                                   : REGISTER_NO_ENTRY;
}

uint8_t FindSubRegisterMateBound(TAggregatedTemporaryChessboardRegister* reg, uint16_t d, uint16_t b,
                                 const TChessboard* position, uint32_t heur, uint32_t heurParams) {
  if (reg == nullptr) return REGISTER_NO_MATE_UNDER_HEURISTICS;
  const TChessboardRegisterItem item = TChessboardRegisterItem::FromPosition(position);
  CSharedSpinHold hold(reg->m_Lock);
  const TSubRegister* sub = FindSubRegister(reg, HeuristicSetKey(heur, heurParams));
  if (sub == nullptr) return REGISTER_NO_MATE_UNDER_HEURISTICS;
  const uint8_t answer = sub->FindMateBoundInStore(d, b, item, GetPositionHash(item));
  return answer == REGISTER_NO_ENTRY ? REGISTER_NO_MATE_UNDER_HEURISTICS : answer;
}

int16_t FindShortestMateDepth(TAggregatedTemporaryChessboardRegister* reg, uint16_t d, const TChessboard* position,
                              uint32_t heur, uint32_t heurParams) {
  // Steps down by two plies while the register still reports a mate.
  int16_t shortest = -2;
  for (int depth = d; depth >= 0; depth -= 2) {
    const auto answer = static_cast<int8_t>(FindMateInfo(reg, static_cast<uint16_t>(depth), position, heur, heurParams));
    if (answer <= 0) return depth == d ? answer : shortest;
    shortest = static_cast<int16_t>(depth);
    if (depth == 1) return 1;
  }
  return shortest;
}

// ---- insertion ----

void InsertRespectingCapacity(TTemporaryChessboardRegisterBase* store, uint16_t n, const TChessboard* position,
                              bool bThereIsMate) {
  if (store == nullptr) return;
  TAggregatedTemporaryChessboardRegister* owner = store->EvictionOwner();
  const auto isFull = [&] {
    const uint32_t total = owner != nullptr ? owner->GetItemCount() : store->GetItemCount();
    return total >= store->m_nMaxItems.load(std::memory_order_relaxed);
  };
  if (isFull()) {
    if (store->m_nMaxItems.load(std::memory_order_relaxed) == 0 || owner == nullptr) return;
    EmptySomeDataWhenRegisterFull(owner, false);
    if (isFull()) return;
  }
  store->Insert(n, position, bThereIsMate);
}

void InsertIntoSubRegister(TAggregatedTemporaryChessboardRegister* reg, uint16_t n, const TChessboard* position,
                           uint32_t heur, uint32_t heurParams) {
  InsertIntoSubRegisterChecked(reg, n, position, heur, heurParams, false, true);
}

void InsertIntoSubRegisterWithMateFlag(TAggregatedTemporaryChessboardRegister* reg, uint16_t n,
                                       const TChessboard* position, uint32_t heur, uint32_t heurParams,
                                       bool bNoMate) {
  InsertIntoSubRegisterChecked(reg, n, position, heur, heurParams, !bNoMate, bNoMate);
}

void SetBucketCount(TAggregatedTemporaryChessboardRegister* reg, uint32_t count, bool bKeepEntries) {
  if (reg == nullptr) return;
  reg->m_nSubBucketCount.store(count, std::memory_order_relaxed);
  AllocateStore(reg, count, bKeepEntries);
  CSharedSpinHold hold(reg->m_Lock);
  for (auto& [key, sub] : reg->m_mapSubRegisters) {
    const uint32_t dropped = AllocateStore(sub.get(), count, bKeepEntries);
    reg->m_nDoubtfulItems.fetch_sub(dropped, std::memory_order_relaxed);
  }
}

// ---- log ----

void LogRegisterInfo(TAggregatedTemporaryChessboardRegister* reg, const char* text, int p1, int p2) {
  if (reg == nullptr || RegisterSettings().RegisterInfoLog.load(std::memory_order_relaxed) == 0) return;
  platform::CriticalSectionGuard guard(reg->m_csLog);
  const std::filesystem::path path = platform::DataFolder() / "registerInfo.log";
  std::FILE* file = std::fopen(path.c_str(), "at");
  if (file == nullptr) return;
  std::fprintf(file, "%s, msg params: %d, %d\n", text, p1, p2);
  std::fprintf(file, "\t\t\tElementsIn= %d, DoubtfulElementsIn=%d\n",
               static_cast<int>(reg->m_nItems.load(std::memory_order_relaxed)),
               static_cast<int>(reg->m_nDoubtfulItems.load(std::memory_order_relaxed)));
  std::fclose(file);
}

void LogRegisterMessage(TTemporaryChessboardRegisterBase* reg, const char* text, int p1) {
  if (reg == nullptr) return;
  if (reg->m_pOwner != nullptr) {
    LogRegisterInfo(reg->m_pOwner, text, p1, 0);
    return;
  }
  if (auto* aggregated = dynamic_cast<TAggregatedTemporaryChessboardRegister*>(reg))
    LogRegisterInfo(aggregated, text, p1, 0);
}
