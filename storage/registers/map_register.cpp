#include "storage/registers/map_register.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>

#include "engine/position/chessboard.h"
#include "engine/position/language.h"
#include "engine/search/user_prompt.h"
#include "platform/paths.h"
#include "platform/solver_error.h"
#include "problems/problem.h"
#include "storage/registers/safe_file.h"
#include "storage/registers/shell_services.h"
#include "storage/registers/temporary_register.h"

namespace {

using TMapRegister = TChessboardRegister<bool>;
constexpr size_t kEntryRecordSize = 76;  // 64 board bytes + TSubproblemRegisterInfo<bool>
constexpr size_t kRootResultSize = sizeof(TRootResult);

bool IsOdd(uint16_t depth) { return (depth & 1) != 0; }

// The entry of the board under each key of one parity, in ascending key order;
// `visit` returns true to stop.
template <typename F>
void ForEachDepthOfBoard(TMapRegister& reg, bool odd, const TChessboardRegisterItem& item, F&& visit) {
  for (auto& [key, boards] : reg.m_mapEntries) {
    if (IsOdd(key) != odd) continue;
    auto found = boards.find(item);
    if (found != boards.end() && visit(key, found->second)) return;
  }
}

// Odd keys: 1 mate within n, 0 no mate within n, 254 unknown.
uint8_t FindResultUnlocked(TMapRegister& reg, uint16_t n, const TChessboardRegisterItem& item) {
  uint8_t answer = MAP_REGISTER_UNKNOWN;
  ForEachDepthOfBoard(reg, true, item, [&](uint16_t key, const TSubproblemRegisterInfo<bool>& info) {
    if (info.m_bResult == 1 && n >= key) answer = 1;
    if (info.m_bResult == 0 && key >= n) answer = 0;
    return answer != MAP_REGISTER_UNKNOWN;
  });
  return answer;
}

// Even keys: 1 the defence holds for n, 0 Black is mated within n, 254 unknown.
uint8_t FindMateUnlocked(TMapRegister& reg, uint16_t n, const TChessboardRegisterItem& item, TChessMove* move) {
  uint8_t answer = MAP_REGISTER_UNKNOWN;
  ForEachDepthOfBoard(reg, false, item, [&](uint16_t key, const TSubproblemRegisterInfo<bool>& info) {
    if (info.m_bResult == 0 && n >= key) answer = 0;
    if (info.m_bResult == 1 && key >= n) answer = 1;
    if (answer != MAP_REGISTER_UNKNOWN && move != nullptr) *move = info.m_Move;
    return answer != MAP_REGISTER_UNKNOWN;
  });
  return answer;
}

// Erases the board's entries with the given result under the keys of one
// parity that lie above (or below) n; returns how many went.
uint32_t EraseRedundant(TMapRegister& reg, bool odd, const TChessboardRegisterItem& item, uint8_t result,
                        uint16_t n, bool above) {
  uint32_t erased = 0;
  for (auto it = reg.m_mapEntries.begin(); it != reg.m_mapEntries.end();) {
    auto& [key, boards] = *it;
    bool inRange = IsOdd(key) == odd && (above ? key > n : key < n);
    auto found = inRange ? boards.find(item) : boards.end();
    if (found != boards.end() && found->second.m_bResult == result) {
      boards.erase(found);
      ++erased;
    }
    it = boards.empty() ? reg.m_mapEntries.erase(it) : std::next(it);
  }
  return erased;
}

// The aggregated register that evicts for this one, if any.
TAggregatedTemporaryChessboardRegister* EvictionTarget(TMapRegister& reg) {
  if (reg.m_pOwner != nullptr) return reg.m_pOwner;
  return dynamic_cast<TAggregatedTemporaryChessboardRegister*>(&reg);
}

uint32_t WholeItemCount(TMapRegister& reg) {
  return reg.m_pOwner != nullptr ? reg.m_pOwner->GetItemCount() : reg.GetItemCount();
}

// The capacity rule before an insertion: evict when full; false when it stays full.
bool MakeRoom(TMapRegister& reg) {
  uint32_t cap = reg.m_nMaxItems.load(std::memory_order_relaxed);
  if (WholeItemCount(reg) < cap) return true;
  TAggregatedTemporaryChessboardRegister* target = EvictionTarget(reg);
  if (target != nullptr && cap != 0) EmptySomeDataWhenRegisterFull(target, false);
  return WholeItemCount(reg) < cap;
}

std::string IncoherenceText(bool defence) {
  const char* where = defence ? "TChessboardRegister::InsertDefence()" : "TChessboardRegister::Insert()";
  const char* lead = LanguageId.load(std::memory_order_relaxed) == 0 ? "Sprzeczna informacja w "
                                                                     : "Incoherent information in ";
  return std::string(lead) + where;
}

// Shows one message per run of failing saves of the register.
// The caller holds no lock: the message waits for the user.
void ReportSaveFailure(TMapRegister& reg, const std::string& path, bool failed) {
  static std::atomic<const TMapRegister*> lastReported{nullptr};
  if (!failed) {
    const TMapRegister* self = &reg;
    lastReported.compare_exchange_strong(self, nullptr);
    return;
  }
  if (lastReported.exchange(&reg) == &reg) return;
  ShowUserMessage(TPromptKind::Error, "Error", "Cannot write the solved-positions file " + path);
}

// The common body of Insert (White to move) and InsertDefence (Black to move).
void InsertMapResult(TMapRegister& reg, bool defence, uint16_t n, const uint8_t board[64], bool bResult,
                     const TChessMove* move, bool bSave) {
  if (reg.m_bStoreShortDepths.load(std::memory_order_relaxed) == 0 && n <= 3) return;
  if (!MakeRoom(reg)) return;
  TChessboardRegisterItem item = TChessboardRegisterItem::FromBoard(board);
  CExclusiveSpinHold hold(reg.m_Lock);
  uint8_t known = defence ? FindMateUnlocked(reg, n, item, nullptr) : FindResultUnlocked(reg, n, item);
  if (known != MAP_REGISTER_UNKNOWN) {
    if (known == uint8_t(bResult)) return;
    hold.Release();
    throw SolverError(IncoherenceText(defence));
  }
  try {
    TChessboardRegister<bool>::TBoardMap& boards = reg.m_mapEntries[n];
    if (boards.find(item) == boards.end()) {
      TSubproblemRegisterInfo<bool> info;
      info.m_nMoves = n;
      if (move != nullptr) info.m_Move = *move;
      info.m_bResult = bResult ? 1 : 0;
      boards.emplace(item, info);
      if (!defence) reg.m_nItems.fetch_add(1, std::memory_order_relaxed);
    }
    if (reg.m_bRemoveRedundant) {
      // A mate within n makes longer mates redundant, no mate within n the
      // shorter no-mates; for defences the other way round.
      bool above = defence ? !bResult : bResult;
      uint32_t erased = EraseRedundant(reg, !defence, item, bResult ? 1 : 0, n, above);
      if (!defence) reg.m_nItems.fetch_sub(erased, std::memory_order_relaxed);
    }
  } catch (const std::bad_alloc&) {
    hold.Release();
    if (TAggregatedTemporaryChessboardRegister* target = EvictionTarget(reg)) {
      LogRegisterInfo(target, "Exception caught in method TChessboardRegister::Insert", 0, 0);
      EmptySomeDataWhenRegisterFull(target, false);
    }
    return;
  }
  if (!bSave || reg.m_bTemporary || reg.m_strEntriesPath.empty()) return;
  // Saved under the exclusive hold, so that saves of this register never
  // overlap; reported after it, since the message waits for the window
  // thread, which needs the lock to paint.
  const bool saved = reg.SaveEntries();
  const std::string path = reg.m_strEntriesPath;
  hold.Release();
  ReportSaveFailure(reg, path, !saved);
}

void WriteU16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

bool IsMoveOnBoard(const TChessMove& move) { return move.From < 64 && move.To < 64; }

// One record of the entries file: the board, then the 12-byte result.
void EncodeEntryRecord(uint8_t* out, const TChessboardRegisterItem& item, uint16_t depth,
                       const TSubproblemRegisterInfo<bool>& info) {
  std::memset(out, 0, kEntryRecordSize);
  std::memcpy(out, item.m_aBoard, 64);
  WriteU16(out + 64, depth);
  WriteU16(out + 66, TSubproblemRegisterInfo<bool>::kConstant);
  std::memcpy(out + 68, &info.m_Move, 4);
  out[72] = info.m_bResult;
}

struct TFileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using TFile = std::unique_ptr<std::FILE, TFileCloser>;

TFile OpenForReading(const std::string& name) {
  if (name.empty()) return nullptr;
  return TFile(std::fopen(platform::ToLocalPath(name).c_str(), "rb"));
}

// Reads one record and files it; false for a record this system never writes.
bool LoadEntryRecord(TMapRegister& reg, const uint8_t* record) {
  uint16_t depth = ReadU16(record + 64);
  TChessMove move;
  std::memcpy(&move, record + 68, 4);
  uint8_t result = record[72];
  bool noMove = move.From == 0 && move.To == 0 && move.Promotion == 0 && move.Flag == 0;
  if (depth == 0 || result > 1 || (!noMove && !IsMoveOnBoard(move))) return false;
  try {
    if (IsOdd(depth)) {
      reg.Insert(depth, record, result != 0, &move, false);
    } else {
      reg.InsertDefence(depth, record, result != 0, &move, false);
    }
  } catch (const SolverError&) {
    return false;  // contradicts an earlier record
  }
  return true;
}

}  // namespace

void TChessboardRegister<bool>::SetRootPosition(const TChessboard* position, TProblem* problem) {
  {
    CExclusiveSpinHold hold(m_Lock);
    if (std::memcmp(position->m_aBoard, m_RootBoard, 64) == 0) return;
    // Built first: a board the identifier cannot name leaves the old root in place.
    TChessboardId id;
    BuildChessboardId(&id, position->m_aBoard);
    std::memcpy(m_RootBoard, position->m_aBoard, 64);
    m_RootId = id;
    ClearMapPart();
  }
  if (m_bTemporary) return;
  if (problem != nullptr) {
    problem->m_bRegisterFilesPending = true;  // read when the problem is shown
    return;
  }
  LoadFilesOfRoot();
}

void TChessboardRegister<bool>::LoadFilesOfRoot() {
  {
    // Solving threads read the paths when they save.
    CExclusiveSpinHold hold(m_Lock);
    m_strEntriesPath = GetEntriesFilePath(m_RootId);
    m_strRootResultPath = GetRootResultFilePath(m_RootId);
  }
  LoadEntries();
  LoadRootResult();
}

void TChessboardRegister<bool>::Insert(uint16_t n, const uint8_t board[64], bool bResult, const TChessMove* move,
                                       bool bSave) {
  InsertMapResult(*this, false, n, board, bResult, move, bSave);
}

void TChessboardRegister<bool>::InsertDefence(uint16_t n, const uint8_t board[64], bool bResult,
                                              const TChessMove* move, bool bSave) {
  InsertMapResult(*this, true, n, board, bResult, move, bSave);
}

bool TChessboardRegister<bool>::LoadEntries() {
  if (m_bTemporary) return false;
  {
    CExclusiveSpinHold hold(m_Lock);
    ClearMapPart();
  }
  TFile file = OpenForReading(EntriesPath());
  if (!file) return false;
  SetRemoveRedundant(0);
  bool intact = true;
  uint8_t record[kEntryRecordSize];
  for (size_t records = 0;; ++records) {
    size_t got = std::fread(record, 1, kEntryRecordSize, file.get());
    if (got < kEntryRecordSize) {
      if (got != 0 || std::ferror(file.get())) intact = false;  // a cut record or a read error
      break;
    }
    if (records == kMaxSolvedPositionRecords) {
      intact = false;  // longer than any file this system writes
      break;
    }
    if (!LoadEntryRecord(*this, record)) intact = false;
  }
  SetRemoveRedundant(1);
  return intact;
}

std::string TChessboardRegister<bool>::EntriesPath() const {
  CSharedSpinHold hold(m_Lock);
  return m_strEntriesPath;
}

std::string TChessboardRegister<bool>::RootResultPath() const {
  CSharedSpinHold hold(m_Lock);
  return m_strRootResultPath;
}

void TChessboardRegister<bool>::SetRemoveRedundant(uint8_t value) {
  CExclusiveSpinHold hold(m_Lock);
  m_bRemoveRedundant = value;
}

bool TChessboardRegister<bool>::SaveEntries() {
  if (m_bTemporary) return false;
  CSharedSpinHold hold(m_Lock);
  if (m_strEntriesPath.empty()) return false;
  TSafeFileWriter writer(platform::ToLocalPath(m_strEntriesPath));
  size_t records = 0;
  bool complete = true;
  uint8_t record[kEntryRecordSize];
  for (const auto& [depth, boards] : m_mapEntries) {
    for (const auto& [item, info] : boards) {
      if (records == kMaxSolvedPositionRecords) {
        complete = false;
        break;
      }
      EncodeEntryRecord(record, item, depth, info);
      writer.Write(record, kEntryRecordSize);
      ++records;
    }
    if (!complete) break;
  }
  return writer.Commit(true) && complete;
}

bool TChessboardRegister<bool>::LoadRootResult() {
  if (m_bTemporary) return false;
  TFile file = OpenForReading(RootResultPath());
  if (!file) return false;
  TRootResult result;
  if (std::fread(&result, 1, kRootResultSize, file.get()) != kRootResultSize) return false;
  result.m_aFirstMove[2] &= 0x3F;
  bool intact = true;
  if (result.m_bHasFirstMove && (result.m_aFirstMove[0] > 63 || result.m_aFirstMove[1] > 63)) {
    result.m_bFirstMoveValid = 0;  // a first move off the board
    result.m_bHasFirstMove = 0;
    intact = false;
  }
  // The line is read as far as the file goes, never sized by the count alone.
  std::vector<TChessMove> line;
  TChessMove move;
  while (intact && line.size() < size_t(std::max(result.m_nLineMoves, 0)) &&
         std::fread(&move, 1, sizeof move, file.get()) == sizeof move) {
    if (!IsMoveOnBoard(move)) intact = false;
    line.push_back(move);
  }
  if (!intact || line.size() < size_t(std::max(result.m_nLineMoves, 0))) {
    line.clear();
    result.m_bLineValid = 0;
    intact = false;
  }
  CExclusiveSpinHold hold(m_Lock);
  m_RootResult = result;
  m_vRootLine = std::move(line);
  return intact;
}

bool TChessboardRegister<bool>::SaveRootResult() {
  if (m_bTemporary) return false;
  CSharedSpinHold hold(m_Lock);
  if (m_strRootResultPath.empty()) return false;
  TRootResult head = m_RootResult;
  bool withLine = head.m_bLineValid == 1;
  if (withLine) head.m_nLineMoves = int32_t(m_vRootLine.size());
  TSafeFileWriter writer(platform::ToLocalPath(m_strRootResultPath));
  writer.Write(&head, kRootResultSize);
  if (withLine) writer.Write(m_vRootLine.data(), m_vRootLine.size() * sizeof(TChessMove));
  return writer.Commit(true);
}

uint8_t FindResultInChessboardRegister(TChessboardRegister<bool>* reg, uint16_t n, const uint8_t board[64]) {
  CSharedSpinHold hold(reg->m_Lock);
  return FindResultUnlocked(*reg, n, TChessboardRegisterItem::FromBoard(board));
}

uint8_t FindMateInChessboardRegister(TChessboardRegister<bool>* reg, uint16_t n, const uint8_t board[64],
                                     TChessMove* move) {
  CSharedSpinHold hold(reg->m_Lock);
  return FindMateUnlocked(*reg, n, TChessboardRegisterItem::FromBoard(board), move);
}

uint8_t IsRootLineKnownForMoves(const TChessboardRegister<bool>* reg, int16_t n) {
  CSharedSpinHold hold(reg->m_Lock);
  const TRootResult& r = reg->m_RootResult;
  if (n < 0) return r.m_bLineValid;
  return r.m_bLineValid != 0 && n == r.m_shDepth;
}

uint8_t IsRootResultKnownForMoves(const TChessboardRegister<bool>* reg, int16_t n) {
  CSharedSpinHold hold(reg->m_Lock);
  const TRootResult& r = reg->m_RootResult;
  if (n < 0) return r.m_bFirstMoveValid;
  if (r.m_bFirstMoveValid == 0) return 0;
  return r.m_bHasFirstMove ? n >= r.m_shDepth : n <= r.m_shDepth;
}

TRootResult* GetRootResult(TChessboardRegister<bool>* reg) { return &reg->m_RootResult; }

namespace {
// Plays the move on bare board bytes (castling moves the rook, en passant
// takes the pawn) so that the next move's text sees the right men.
void PlayOnBoard(uint8_t board[64], const TChessMove& move) {
  if (!IsMoveOnBoard(move) || move.From == move.To) return;
  uint8_t man = board[move.From];
  int fileStep = int(move.To % 8) - int(move.From % 8);
  if ((man & KIND_MASK) == KING && (fileStep == 2 || fileStep == -2)) {
    int rank = move.From / 8 * 8;
    int rookFrom = rank + (fileStep > 0 ? 7 : 0);
    int rookTo = rank + (fileStep > 0 ? 5 : 3);
    board[rookTo] = board[rookFrom];
    board[rookFrom] = 0;
  }
  if ((man & KIND_MASK) == PAWN && fileStep != 0 && board[move.To] == 0) board[move.From / 8 * 8 + move.To % 8] = 0;
  if (move.PromotionKind() != 0) man = uint8_t((man & (WHITE | BLACK)) | move.PromotionKind());
  board[move.To] = man;
  board[move.From] = 0;
}
}  // namespace

void PrintMoveLine(const std::vector<TChessMove>& line, std::string* text, bool bNewLines, const uint8_t board[64]) {
  uint8_t scratch[64] = {};
  if (board != nullptr) std::memcpy(scratch, board, 64);
  std::string out = bNewLines ? "\n" : "";
  for (size_t i = 0; i < line.size(); ++i) {
    if (!bNewLines && i != 0) out += ' ';
    out += std::to_string(i + 1) + ". " + FormatMoveLongNotation(line[i], scratch);
    if (bNewLines) out += '\n';
    PlayOnBoard(scratch, line[i]);
  }
  if (text != nullptr) {
    *text = out;
  } else {
    std::cout << out;
  }
}
