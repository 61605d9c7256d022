// One problem of a collection: stipulation, start position, solving options,
// answer, variants, tags, sort indications, description, and the state that
// a solve shares between all its threads.
//
// Texts (description, tags, variant names) are UTF-8.
//
// Ownership: the record owns its start position (with the position's own
// search context), both registers, the variants, tags and sort indications.
// m_pCurrentPosition, m_pRegister and the callbacks only point.
//
// Threads: the solving threads, the watchdog, the online query and the window
// share one record. A field that one of them writes while another reads it is
// atomic or names the lock that guards it; the rest are set before a solve
// starts its threads.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/position/chessboard.h"
#include "engine/search/solve_records.h"
#include "platform/sync.h"
#include "problems/board_document.h"
#include "problems/sort_indications.h"
#include "problems/variants.h"
#include "storage/registers/king_route_cache_entry.h"
#include "storage/registers/temporary_register.h"

// m_nKind.
constexpr uint8_t PROBLEM_DIRECT_MATE = 1;  // header "%d #%d"
constexpr uint8_t PROBLEM_SELFMATE = 2;     // header "%d s#%d"
constexpr uint8_t PROBLEM_PLAYED_LINE = 4;  // header "%d ": no stipulation, a played line

// m_nOptionFlags; the words are those of the ".cp" option line.
constexpr uint32_t OPT_NOMIRROR = 0x1;                          // "NOMIRROR"
constexpr uint32_t OPT_ALLSOLUTIONS = 0x2;                      // "ALLSOLUTIONS", "//!default"
constexpr uint32_t OPT_ANSWER_GIVEN = 0x4;                      // a "SOLUTION", "ANSWER" or "A" section
constexpr uint32_t OPT_STOPONDUAL = 0x8;                        // "STOPONDUAL"
constexpr uint32_t OPT_STOPON3SOL = 0x10;                       // "STOPON3SOL"
constexpr uint32_t OPT_USEMAINVARIANTASSORTINDICATIONS = 0x20;  // "USEMAINVARIANTASSORTINDICATIONS"
constexpr uint32_t OPT_NOGLOBREG = 0x40;                        // "NOGLOBREG"
constexpr uint32_t OPT_SAFEMODE = 0x80;                         // "SAFEMODE"
constexpr uint32_t OPT_MIRRORONLY = 0x100;                      // "MIRRORONLY"
constexpr uint32_t OPT_EXPECTEDSORTWHITEMOVES = 0x200;          // "EXPECTEDSORTWHITEMOVES", "SWM"
constexpr uint32_t OPT_EXPECTEDSORTWHITEMOVESONLY = 0x400;      // "EXPECTEDSORTWHITEMOVESONLY" sets 0x600
constexpr uint32_t OPT_GUICHECKBESTDEFENCE = 0x800;             // "GUICHECKBESTDEFENCE"
constexpr uint32_t OPT_GUICHECK = 0x1000;                       // "GUICHECK", "GUICHECKBESTDEFENCEANDAUX"
constexpr uint32_t OPT_REQUIRESSYZYGY = 0x2000;                 // "REQUIRESSYZYGY"
constexpr uint32_t OPT_ALLSOLUTIONSREQUIRESSYZYGY = 0x4000;     // "ALLSOLUTIONSREQUIRESSYZYGY"
constexpr uint32_t OPT_STOPON4SOL = 0x8000;                     // "STOPON4SOL"
constexpr uint32_t OPT_USEPREDEFINEDSETTINGS = 0x10000;         // "USEPREDEFINEDSETTINGS"

// m_nSolveMode.
constexpr uint8_t SOLVE_MODE_FIRST_SOLUTION = 0x1;
constexpr uint8_t SOLVE_MODE_ALL_SOLUTIONS = 0x2;
constexpr uint8_t SOLVE_MODE_MULTITHREADED_ROOT = 0x4;  // m_pStartPosition is a TMultithreadedRootChessboard

constexpr int kRelaxStepSlots = 32;  // m_tRelaxStepTicks

// A vector of moves with a checked append (at most kMaxMoves). With
// m_bUnique a move already present is not appended again.
struct TMoveSequence {
  std::vector<TChessMove> m_vMoves;
  bool m_bUnique = false;

  // False when the move was already present in a unique sequence; throws
  // MoveListFull when the sequence holds kMaxMoves moves.
  bool Append(const TChessMove& move);
  void Clear() { m_vMoves.clear(); }
  size_t Size() const { return m_vMoves.size(); }
  bool Empty() const { return m_vMoves.empty(); }
  TChessMove& operator[](size_t i) { return m_vMoves[i]; }
  const TChessMove& operator[](size_t i) const { return m_vMoves[i]; }
  auto begin() { return m_vMoves.begin(); }
  auto end() { return m_vMoves.end(); }
  auto begin() const { return m_vMoves.begin(); }
  auto end() const { return m_vMoves.end(); }
};

// Start position of a multithreaded problem: a complete TChessboard followed
// by the root's own working data.
struct TMultithreadedRootChessboard : TChessboard {
  // A blank position with a search context of its own.
  TMultithreadedRootChessboard(uint16_t threads, uint16_t processors);

  uint16_t m_nProcessors;
  // The root's thread counts change while a solve runs (the driver stores the
  // workers it starts, a thread-count request raises or lowers them) and are
  // read by the workers and the level spawners meanwhile.
  std::atomic<uint16_t> m_nThreads;
  TMoveSequence m_vRootMoves;
  uint8_t m_aWork[120] = {};
  uint64_t m_qwWork = 0;
  platform::RecursiveCriticalSection m_csRoot;
  std::atomic<uint32_t> m_nWorkerCap{0};
  // --- level spawners (ffm-spawner) ---
  // Thread count in force before the engine last forced another one; 0 while
  // it never did. Written by whoever changes the root's thread count.
  std::atomic<uint32_t> m_nPreviousThreadCount{0};
};

// Closes an owned moves-log file.
struct TLogFileCloser {
  void operator()(std::FILE* file) const {
    if (file != nullptr) std::fclose(file);
  }
};
using TLogFile = std::unique_ptr<std::FILE, TLogFileCloser>;

struct TSolutionSlot;

// Frees an owned position with its search context, as the right record kind.
struct TPositionDeleter {
  bool m_bMultithreadedRoot = false;
  void operator()(TChessboard* position) const;
};
using TOwnedPosition = std::unique_ptr<TChessboard, TPositionDeleter>;

// First moves already proved to mate in the running solve: appended by the
// solving threads, read by every search node at its progress points.
class TSolvedFirstMoves {
 public:
  void Add(const TChessMove& move) {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (!ContainsLocked(move)) m_vMoves.push_back(move);
  }
  // Same from, to and promotion kind.
  bool Contains(const TChessMove& move) const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return ContainsLocked(move);
  }
  bool Empty() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_vMoves.empty();
  }
  void Clear() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_vMoves.clear();
  }

 private:
  bool ContainsLocked(const TChessMove& move) const {
    for (const TChessMove& m : m_vMoves)
      if (m.From == move.From && m.To == move.To && m.PromotionKind() == move.PromotionKind()) return true;
    return false;
  }
  mutable std::mutex m_mutex;
  std::vector<TChessMove> m_vMoves;
};

// Key-figure data of the Black-defence search, filled from a solved copy.
struct TKeyFigureRecord {
  Square m_sqFigure = NO_SQUARE;
  Square m_sqKeySquare = NO_SQUARE;
  uint8_t m_bLineMode = 0;
};

// King routes of the search, keyed by the reduced board (the search fills it).
// A published entry is never changed: it is replaced by a new one.
using TKingRouteCache = std::map<TKingRouteKey, std::shared_ptr<const TKingRouteCacheEntry>>;

// Callbacks of the solving thread.
using TSolvingProgressCallback = void (*)(const TChessMove* move, const char* moveText, int32_t problemId,
                                          const char* text);
using TProblemEventCallback = void (*)(struct TProblem* problem);

struct TProblem {
  // Construction reads the machine's physical core count; the second form
  // takes the count (tests). Throws std::bad_alloc (or CannotAllocateMemory)
  // and leaves nothing behind.
  TProblem();
  explicit TProblem(uint32_t coreCount);
  // A copy for a separate solve: plain start position with a context of its
  // own, empty description, variants and map register.
  TProblem(const TProblem& other);
  TProblem& operator=(const TProblem&) = delete;
  ~TProblem();

  // ---- stipulation and position ----
  uint8_t m_nKind = PROBLEM_DIRECT_MATE;
  int32_t m_nId = 0;
  // 2n-1 direct mate in n, 2n+1 selfmate in n, 255 played line; a depth change
  // may arrive while the solving threads read it.
  std::atomic<uint16_t> m_shPlies{3};
  TOwnedPosition m_pStartPosition;
  TChessboard* m_pCurrentPosition = nullptr;  // last position of the played line, else the start position
  // Thread counts: the driver lowers them while its workers and the window read them.
  std::atomic<uint8_t> m_nRootThreads{1};
  std::atomic<uint8_t> m_nMultithreadingLevels{1};
  std::atomic<uint8_t> m_nThreadsPerLevel{1};
  uint8_t m_bSolvingWorkFlag = 0;
  TMoveSequence m_vAnswer;
  TMoveSequence m_vExpectedSortWhiteMoves;
  std::atomic<uint8_t> m_nMirrorState[2] = {0, 0};  // nonzero while the mirrored position is solved
  std::atomic<bool> m_bRegisterFilesPending{false};  // set by a solve, read when the problem is shown

  // ---- per-problem options ----
  uint32_t m_nOptionFlags = 0;
  int8_t m_nThreadsOverride = -1;     // "THREADS n"
  int8_t m_nLevelsOverride = -1;      // "THREADS n^m"
  int16_t m_shSchedulerLevels = -1;   // "SCHEDULERLEVELS"
  int16_t m_shLichessLevels = -1;     // "LICHESSLEVELS"
  int32_t m_nGlobRegMB = -1;          // "GLOBREGMB"
  bool m_bStopRelaxHeuristicsOnFirstSolution = false;
  std::string m_sDescription;
  uint16_t m_shGuiCheckMoves = 1;     // with "GUICHECK" / "GUICHECKBESTDEFENCE"
  TMoveSequence m_vSolutions;         // first moves found in the current solve (the solve guards it)
  TLogFile m_pLogFile;                // the moves log; a copy of the problem starts without one
  std::map<int32_t, std::string> m_mapHeuristicParams;  // SH_ bit -> parameter text or "OFF"
  std::set<std::string> m_setRequires;
  std::set<std::string> m_setAllSolutionsRequires;
  std::atomic<int16_t> m_shPendingActivities{0};  // activities the window waits to drain
  std::atomic<uint8_t> m_bWatchdogFlag{0};
  std::atomic<int16_t> m_shLFQMDepth{-1};  // set by the heuristics of a running solve
  std::atomic<uint32_t> m_nProgressCounter{0};    // first moves finished in this solve
  std::atomic<float> m_fProgressPercent{0.0f};      // shown to the user; written by an atomic exchange
  std::atomic<uint8_t> m_bPercentFrozen{0};         // a solve from a reached position keeps the percentage
  platform::RecursiveCriticalSection m_csProblem;
  TVariantMap m_mapVariants;

  // ---- shared solve state (values and operations in engine/search/solve_state.h:
  // 0 run, 1 pause, 2 break, 3 stop). State, its thread id and the resume
  // pair are written only under m_bSolveStateSpin (SetSolveState and friends).
  std::atomic<uint8_t> m_bSolveStateSpin{0};
  std::atomic<uint8_t> m_nSolveState{0};
  std::atomic<int32_t> m_nSolveStateThreadId{-1};  // -1: all threads
  std::atomic<uint8_t> m_cResumeState{0};
  std::atomic<int32_t> m_nResumeThread{-1};
  std::atomic<uint16_t> m_shPausePlies{0};  // a paused node with fewer plies left ends with 0
  std::atomic<uint8_t> m_cPostponeMode{0};  // 0 none, 1 swap the candidate with the next, 2+ move it to the end
  std::atomic<uint64_t> m_nSearchNodes{0};
  std::atomic<uint64_t> m_nAnalysisNodes{0};
  std::atomic<uint8_t> m_nSolveMode{SOLVE_MODE_FIRST_SOLUTION};
  std::atomic<int8_t> m_nKeyLine{-1};        // SH_KEYLINE parameter
  std::atomic<int16_t> m_shKeyDiagonal{-1};  // SH_KEYDIAGONAL: two squares, one per byte

  // ---- registers ----
  TChessboardRegister<bool> m_mapRegister;
  std::unique_ptr<TAggregatedTemporaryChessboardRegister> m_tempRegister;
  // The temporary register the search uses: m_tempRegister unless pointed elsewhere.
  TAggregatedTemporaryChessboardRegister* m_pRegister = nullptr;

  int32_t m_nThreadPriority = -1;  // below normal

  // ---- solving settings in effect ----
  std::atomic<bool> m_bSafeMode{false};
  std::atomic<uint8_t> m_nSchedulerLevels{5};
  std::atomic<bool> m_bCustomScheduler{true};
  std::atomic<uint8_t> m_bSolvingFromCurrentPosition{0};
  uint16_t m_shRepetitionStartPlies = 3;  // repetitions with earlier positions above it are not counted
  std::atomic<uint8_t> m_bBestDefenceAnalysis{0};  // 1 while a best-defence analysis runs
  std::atomic<uint16_t> m_shSearchPlies{3};
  bool m_bUseMainVariantAsSortIndications = false;

  // ---- search data shared by the problem's threads ----
  TKingRouteCache m_kingRouteCache;
  std::map<Square, TSquareList64> m_mapKeyFigures;
  std::map<uint32_t, uint8_t> m_mapSettingsMoves;  // White move word (from | to << 8 | promotion << 16)
  std::set<std::string> m_setTags;
  std::unique_ptr<std::map<uint32_t, TChessboard>> RecordedRootPositionMap;
  TSortIndications m_sortIndications;
  TSortIndications m_sortIndicationsInUse;
  std::atomic<uint64_t> m_tBatchStart{0};
  std::atomic<uint64_t> m_tPositionSolveStart{0};
  std::array<uint64_t, kRelaxStepSlots> m_tRelaxStepTicks{};  // under the relaxation tick lock
  TSolvingProgressCallback m_pfnProgress = nullptr;
  TSolvingProgressCallback m_pfnFoundMove = nullptr;
  TSolvingProgressCallback m_pfnRefutationFound = nullptr;
  TProblemEventCallback m_pfnStartPositionRebuilt = nullptr;
  std::map<uint64_t, std::map<std::array<uint8_t, 64>, int64_t>> m_mapNodeCountCache;
  // ---- the solve of a position and the best-defence analysis ----
  std::array<std::atomic<int64_t>, 300> m_aAnalysisNodesAtEntry{};  // per White depth (plies / 2); all workers write
  std::array<std::atomic<int64_t>, 300> m_aAnalysisNodesAtCandidate{};
  uint8_t m_bFirstSolutionOnly = 1;          // the best-defence analysis looks for the first solution only
  std::atomic<uint32_t> m_uRequiredHeuristics{0};  // Heur bits a solve must keep
  std::atomic<uint64_t> m_nExpectedPasses{1};      // divisor of the progress percentage; raised by the passes
  std::atomic<uint8_t> m_nFirstMoveCount{0};  // written by every first-move worker
  std::atomic<uint8_t> m_bThreadsChangeRequested{0};  // a solve asked once for another thread count
  std::atomic<uint8_t> m_bStopRelaxing{0};  // set by the first solution with the stop-relaxing option
  // ---- settings and shared flags of the search nodes ----
  bool m_bThoroughMode = false;                  // the negation of QuickMode
  std::atomic<uint8_t> m_bNoMoreSchedulers{0};   // raised by the White candidate filter
  std::atomic<uint32_t> m_nThreadErrors{0};      // worker threads of this solve that ended by an exception
  uint8_t m_nStartBlackQueens = 0;               // Black queens of the start position
  TSolvedFirstMoves m_SolvedFirstMoves;          // first moves proved to mate in this solve
  // ---- the search nodes and the first-move workers ----
  std::atomic<uint8_t> m_bDefenceSearch{0};  // a Black-defence search runs on this problem
  std::mutex m_mtxNodeCountCache;            // guards m_mapNodeCountCache
  // Use counts of the heuristic sets tried, keyed by Heur << 32 | HeurParams.
  std::map<uint64_t, uint32_t> m_mapHeuristicSetUses;
  std::mutex m_mtxHeuristicSetUses;
  // Heuristic settings (Heur << 32 | HeurParams) whose pass is counted in
  // m_nExpectedPasses; guarded by m_csProblem.
  std::set<uint64_t> m_setTriedHeuristicKeys;
  // Moves-map predicates, heuristics snapshot and remembered mates of the solves.
  TProblemSolveRecords m_SolveRecords;
  // ---- fields of the batch solve (engine/search/batch_solve.h, solve_preparation.h) ----
  std::atomic<uint8_t> m_bStopRequested{0};        // the user's Stop of the running solve
  std::atomic<uint8_t> m_bSolveIdle{1};            // 1 while no batch solve of the problem runs
  std::atomic<uint8_t> m_nWorkersDone{0};          // first-move workers that have finished
  std::atomic<uint8_t> m_nRequestedSolveMode{0};   // 1 first, 2 all solutions as the window asks; 0 none
  std::atomic<uint8_t> m_nRequestedThreads{0};     // thread count chosen in the window; 0 none
  std::atomic<TSolutionSlot*> m_pSolutionSlot{nullptr};  // this solve's shared solution slot
  std::atomic<uint16_t> m_shOnlinePending{0};      // online queries of the start position not answered yet
  std::atomic<uint8_t> m_bHeuristicsPromptOpen{0}; // the watchdog does not stop the solve meanwhile
  std::atomic<TChessboard*> m_pAfterKeyPosition{nullptr};  // the position after the first found solution move (for the window)
  uint8_t m_nMainVariantAsIndications = 0;         // 0 no, 1 main variant, 2 all variants as sort indications
  std::atomic<uint64_t*> m_pWaitTime{nullptr};     // the caller's milliseconds spent waiting for the user
  // Of the start position (with m_nStartBlackQueens): non-pawn men (kings
  // included), pawns, White non-pawn men, White pawns, Black non-pawn men,
  // Black pawns, all men, White men, Black men.
  std::array<uint8_t, 9> m_aStartMaterial{};

  // ---- accessors ----
  TChessboard* StartPosition() const { return m_pStartPosition.get(); }
  uint32_t OptionFlags() const { return m_nOptionFlags; }
  bool HasOption(uint32_t flag) const { return (m_nOptionFlags & flag) != 0; }
  void SetOption(uint32_t flag, bool on) { m_nOptionFlags = on ? (m_nOptionFlags | flag) : (m_nOptionFlags & ~flag); }
  bool IsMultithreadedRoot() const { return (m_nSolveMode & SOLVE_MODE_MULTITHREADED_ROOT) != 0; }
  // --- level spawners (ffm-spawner) ---
  // The root's previous thread count when the solve runs more than one
  // thread and the start position is a multithreaded root, else 0.
  uint32_t GetPreviousThreadCount() const {
    if (m_nRootThreads <= 1 || !IsMultithreadedRoot() || StartPosition() == nullptr) return 0;
    return static_cast<const TMultithreadedRootChessboard*>(StartPosition())->m_nPreviousThreadCount;
  }

  // ---- solve state, each under the spin flag ----
  void SetSolveState(uint8_t state, int32_t threadId);
  // Refused (false) while a stop is set.
  bool TrySetSolveState(uint8_t state, int32_t threadId);
  // Stored only when not below the current state (an equal state only for
  // threadId -1 or the same thread).
  bool TryRaiseSolveState(uint8_t state, int32_t threadId);
  void SetResumeState(uint8_t state, int32_t threadId);
  // Run for all threads, counters zero.
  void ResetSolveState();

  // ---- variants ----
  const TVariant* GetMainVariant() const;
  uint16_t MatchMainVariant(const TChessboard* position, const std::vector<TChessMove>* furtherMoves) const;

  // ---- sort indications ----
  // Empty, or "ExpectedSortWhiteMoves failed: move n" for the first marked
  // expected move (which is unmarked again).
  std::string CheckExpectedSortWhiteMoves();

  // ---- board document ----
  void SwapColours();
  // |n| < 8: n files toward h (n > 0) or a; 8 / -8: one rank up / down.
  void ShiftBoard(int8_t n);
  void Rotate90();
  uint16_t FindBestMatchingVariant(const TChessboard* position, const std::vector<TChessMove>* furtherMoves,
                                   const TVariant** out) const;
  bool IsPlayedLineMainVariant() const;
  void CollectVariantBranches(const TChessboard* position, TVariantSetsByPosition* divergedAt,
                              TVariantSetsByPosition* followingAt, TVariantSetsByMove* nextMoves) const;

  // Settings of the window's heuristics dialog that the engine does not read
  // (app/core/heuristics_validation.h): freed with the problem; a copy
  // starts without them. Guarded by the dialog's own lock.
  mutable std::shared_ptr<void> m_pHeuristicsExtras;

 private:
  void BuildContainers();
  void FinishPositionCommand();
};

// Keeps the problem's map register and sort indications in step with a start
// position whose files were mirrored.
void OnProblemPositionMirroredFiles(TProblem* problem, TChessboard* position);

// Solves a single-threaded copy of the problem and returns the heuristic word
// of the copy's start position; fills the key-figure record when given, the
// word has SH_KEYWHITEFIGURE and the record's figure square is still unset.
// Any failure gives 0.
int32_t GetSolvingHeuristicsOfCopy(const TProblem* problem, TKeyFigureRecord* keyFigure);
