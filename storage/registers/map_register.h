// The base of every register: the map register of interactive results keyed
// by depth and board, with the root position and its last solve result.
// Temporary registers inherit these fields and add hashed stores.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/position/chess_types.h"
#include "engine/position/chessboard_id.h"
#include "storage/registers/locks.h"
#include "storage/registers/register_entry.h"
#include "storage/registers/register_options.h"

struct TChessboard;
struct TProblem;
class TAggregatedTemporaryChessboardRegister;

// What the map register keeps for one board at one depth (12 bytes, also the
// record layout of the solved-position file).
template <typename TResult>
struct TSubproblemRegisterInfo;

template <>
struct TSubproblemRegisterInfo<bool> {
  static constexpr uint16_t kConstant = 983;
  uint16_t m_nMoves = 0;  // depth in plies
  uint16_t m_nConstant = kConstant;
  TChessMove m_Move{};  // first move of the mate, or the defending move
  uint8_t m_bResult = 0;
  uint8_t m_aPadding[3] = {0, 0, 0};
};
static_assert(sizeof(TSubproblemRegisterInfo<bool>) == 12);

// The result of the last solve of the root position (48 bytes, also the head
// of the root-result file): result A with a first move, result B with a line.
struct TRootResult {
  int16_t m_shDepth = 0;
  uint8_t m_bFirstMoveValid = 0;  // A valid
  uint8_t m_bLineValid = 0;       // B valid
  int32_t m_nDateA = 0;
  int32_t m_nTimeA = 0;
  int32_t m_nSolveMsA = 0;
  int32_t m_nConstantA = 983;
  int32_t m_bHasFirstMove = 0;
  uint8_t m_aFirstMove[3] = {0, 0, 0};  // from, to, promotion kind
  uint8_t m_cPadding = 0;
  int32_t m_nDateB = 0;
  int32_t m_nTimeB = 0;
  int32_t m_nSolveMsB = 0;
  int32_t m_nConstantB = 983;
  int32_t m_nLineMoves = 0;
};
static_assert(sizeof(TRootResult) == 48);

template <typename TResult>
class TChessboardRegister;

template <>
class TChessboardRegister<bool> {
 public:
  using TBoardMap = std::map<TChessboardRegisterItem, TSubproblemRegisterInfo<bool>, TBoardOrder>;

  TChessboardRegister() { SetMemoryLimitsFromOptions(this); }
  virtual ~TChessboardRegister() = default;
  TChessboardRegister(const TChessboardRegister&) = delete;
  TChessboardRegister& operator=(const TChessboardRegister&) = delete;

  // Counts of the register (slot 0 and 1) and the removal of doubtful
  // results whose removal is not postponed (slot 2).
  virtual uint32_t GetItemCount() const { return m_nItems.load(std::memory_order_relaxed); }
  virtual uint32_t GetDoubtfulItemCount() const { return 0; }
  virtual uint32_t RemoveDoubtfulNotPostponed() { return 0; }

  // Empties the map part: entries, both root result flags, the root line;
  // short depths are stored again. The caller holds m_Lock exclusively.
  void ClearMapPart() {
    m_mapEntries.clear();
    m_RootResult.m_bFirstMoveValid = 0;
    m_RootResult.m_bLineValid = 0;
    m_vRootLine.clear();
    m_nItems.store(0, std::memory_order_relaxed);
    m_bStoreShortDepths.store(1, std::memory_order_relaxed);
  }

  // ---- the map register of interactive results and its solved-position files ----

  // Binds the register to the position as its root: another board clears the
  // map part and reads the files of the new root (later, through the
  // problem's pending-load flag, while a ".cp" file is parsed).
  void SetRootPosition(const TChessboard* position, TProblem* problem);
  // Names both files after the root and reads them (the deferred part of
  // SetRootPosition, also called when a problem with pending files is shown).
  void LoadFilesOfRoot();
  // White to move (odd n): whether White mates within n plies, with the first
  // move. Throws a SolverError with the incoherence text when it contradicts
  // a stored result.
  void Insert(uint16_t n, const uint8_t board[64], bool bResult, const TChessMove* move, bool bSave);
  // Black to move (even n): whether Black's defence holds for n plies, with the move.
  void InsertDefence(uint16_t n, const uint8_t board[64], bool bResult, const TChessMove* move, bool bSave);
  // The ".cspdb" file of the root; false when it is missing or damaged.
  bool LoadEntries();
  // Writes the ".cspdb" file (at most 13,797 records, the old one kept as
  // ".BAK"); false when it could not be written or did not take every entry.
  bool SaveEntries();
  // The ".cpdb" file: the root result and its mating line.
  bool LoadRootResult();
  bool SaveRootResult();
  // The file names, read under the lock (the window thread sets them while
  // solving threads save).
  std::string EntriesPath() const;
  std::string RootResultPath() const;
  // Sets m_bRemoveRedundant under the lock (a load turns it off meanwhile).
  void SetRemoveRedundant(uint8_t value);

  std::map<uint16_t, TBoardMap> m_mapEntries;  // guarded by m_Lock
  uint8_t m_RootBoard[64] = {};
  uint8_t m_bRemoveRedundant = 1;
  uint8_t m_bTemporary = 0;  // temporary registers never read or write files
  std::atomic<uint8_t> m_bStoreShortDepths{1};  // results of 3 plies and less are stored
  TChessboardId m_RootId{};
  TRootResult m_RootResult;
  std::vector<TChessMove> m_vRootLine;
  uint8_t m_bRootLineFlag = 0;
  std::string m_strEntriesPath;
  std::string m_strRootResultPath;
  std::atomic<uint32_t> m_nItems{0};
  mutable CReadWriteSpinLock m_Lock;  // the register-base lock; also guards the root fields and paths
  std::atomic<uint64_t> m_qwMemoryBudget{0};
  std::atomic<uint64_t> m_qwUsableMemory{0};
  std::atomic<uint32_t> m_nMaxItems{0};  // entry capacity of the whole register; 0 disables insertion
  TAggregatedTemporaryChessboardRegister* m_pOwner = nullptr;  // set in sub-registers
};

// Results of the map register look-ups.
constexpr uint8_t MAP_REGISTER_UNKNOWN = 254;
// Records at most written to a solved-position file.
constexpr size_t kMaxSolvedPositionRecords = 13797;

// Odd depths: 1 mate within n plies known, 0 no mate within n known, 254 unknown.
uint8_t FindResultInChessboardRegister(TChessboardRegister<bool>* reg, uint16_t n, const uint8_t board[64]);
// Even depths: 1 Black's defence holds for n plies, 0 Black is mated within
// them, 254 unknown; on 0 or 1 the stored move is copied to `move` (if given).
uint8_t FindMateInChessboardRegister(TChessboardRegister<bool>* reg, uint16_t n, const uint8_t board[64],
                                     TChessMove* move);
// Whether the stored mating line (result B) is for n plies; n < 0: whether there is one.
uint8_t IsRootLineKnownForMoves(const TChessboardRegister<bool>* reg, int16_t n);
// Whether the stored first-move result (A) decides a solve of n plies; n < 0: whether there is one.
uint8_t IsRootResultKnownForMoves(const TChessboardRegister<bool>* reg, int16_t n);
TRootResult* GetRootResult(TChessboardRegister<bool>* reg);
// "1. e2-e4 2. ..." (with bNewLines one move a line), into `text` when given,
// else to the standard output. `board`: the position before the first move.
void PrintMoveLine(const std::vector<TChessMove>& line, std::string* text, bool bNewLines, const uint8_t board[64]);
