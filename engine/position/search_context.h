// Per-thread search context: the ply stack, spare records and search state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/position/chessboard.h"
#include "platform/solver_error.h"
#include "platform/sync.h"

constexpr int kPlyStackSize = 600;
constexpr int kSpareRecords = 13;
constexpr uint16_t kNoSpareIndex = 0xFFFF;

// Records of the sea-snake analysis; the first byte is a White king square.
struct TSeaSnakeItem {
  uint8_t m_aBytes[25];
};

// Heuristic parameters carried per thread (the members of THeuristicParams
// named by the heuristics model; engine/heuristics/heuristic_set.h packs
// them into HeurParams). Defaults are those of the automatic choice.
struct THeuristicParams {
  int16_t m_shBlockBlackPawnsPly = -1;  // SH_USEBLOCKBLACKPAWNSLEVEL: ply at which black pawns are blocked
  int8_t m_sqTriangle[2] = {-1, -1};    // SH_ZUGZWANGTRIANGLES: the two triangle bytes
  // ---- SH_DONTLETFIGUREUNBLOCK (DLFU) ----
  uint8_t m_bDLFUEff = 0;               // "EFF"
  uint8_t m_nDLFU = 0;                  // entries in use, 0..8
  Square m_sqDLFU[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  Square m_sqDLFUOrigin[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  uint8_t m_bCanApplyDLFUDynamically = 1;
  uint8_t m_bDLFUInclPawns = 0;         // black pawns (and former black pawns) may be listed
  uint8_t m_bDLFUSetAtRoot = 0;         // the listed squares are root squares
  uint16_t m_nDLFUStartPlies = 0;       // plies left where DLFU was switched on below the root
  uint8_t m_nBlackQueensToBlock = 0, m_nBlackRooksToBlock = 0, m_nBlackBishopsToBlock = 0,
          m_nBlackKnightsToBlock = 0;
  // ---- edge heuristics ----
  uint8_t m_bEdgeStrict = 1;            // SH_KEEPKINGONTHEEDGE: the black king may not move
  uint8_t m_bEdgeAlmostStrict = 0;      // strict with exceptions
  uint8_t m_bExtEdgeStrict = 0;         // SH_KEEPKINGWITHINEXTEDGE strict
  uint8_t m_bAssertSurroundedStrict = 0;
  int8_t m_nCornerMax = 0;              // SH_KEEPKINGNEARCORNER: > 0 squares, <= 0 moves away (negated)
  uint8_t m_nRelaxOnCaptures = 0;       // relax the edge heuristics after this many captures; 0 off
  uint8_t m_bRelaxCapturesInclPawns = 0;
  uint8_t m_bRelaxExtEdgeOnly = 0;
  uint8_t m_bRelaxOnAdvancedPawn = 0;
  uint16_t m_nRelaxDeferCheckMoves = 0; // the edge check is deferred by this many moves
  uint16_t m_nRelaxDeferCheckMark = 0;  // remaining-plies mark of the deferred check
  uint8_t m_bEdgeInclCorner = 0;        // b2, b7, g2, g7 count as edge squares
  // ---- key squares and figures ----
  Square m_sqKeySquare = 0xFF;
  Square m_sqKeyWhiteFigure = 0xFF;     // packed as a signed byte
  uint8_t m_bKeyWhiteFigureIsRook = 0;
  Square m_sqMainDiagonal = 0xFF;       // SH_DONTLEAVEMAINDIAGONAL: the black man, 255 none
  // ---- small parameters ----
  uint8_t m_bSaveQueenRookParam = 1;
  uint8_t m_nDontLoseInclPawns = 0;     // 0 figures only, 1 pawns too, 2+ pawns before promotion
  uint8_t m_bCaptureKnightParam = 0;
  uint8_t m_nSingleQueenMateParam = 0;  // 0..3
  uint8_t m_bPromotedMoveStrict = 0;    // strict form of the promoted-queen/figure heuristics
  // ---- SH_FINDFORCEDMATE ----
  uint8_t FFMStage = 0;                 // 0..9
  uint8_t m_nFFMStageBase = 0;
  uint8_t m_nFFMStageLimit = 0;
  uint8_t m_nFFMMode = 0;
  int8_t m_nFFMOffset = -1;             // -1 unset
  uint8_t m_bFFMCustom = 0;             // "-Custom"
  uint8_t m_nFFMCustomLimit = 0;
  uint8_t m_bFFMPreliminary = 0;        // "-Preliminary"
  uint32_t m_uSavedHeur = 0;            // Heur saved before a preliminary pass
  uint32_t m_uPassHeur = 0;             // Heur at the start of the solving pass
  // ---- carried by heuristic snapshots (set by the automatic choice, the dialog, the cut evaluation) ----
  uint16_t m_nSaveQueenRookPlies = 0;   // SH_SAVEQUEEN/ROOK plies mark
  uint8_t m_bSaveQueenRookIsRook = 0;   // the white figure to be saved is a rook
  uint8_t m_bSkipDeferCheckIfNoBalanceChange = 0;
  uint8_t m_bAutoRelaxEdge = 0;         // the edge heuristics may be relaxed dynamically
  uint8_t m_nDontLoseAllowance = 0;     // allowance of the SH_DONTLOSEANYFIGURES test
  uint8_t m_bKeepMovesLogOpen = 0;      // the moves log stays open between searches
  uint8_t m_bPreSearchPatterns = 0;     // the pre-search move-pattern test is enabled
  uint8_t m_bRunPassWithoutHeuristics = 0;  // the final pass without heuristics may run
  uint8_t m_nUnmarkedBlackPieces = 0;   // black pieces not marked by the blockade analysis
  Square m_sqKeyWhiteFigureSecond = 0xFF;  // second square recorded with the key white figure
  // ---- relaxation between passes ----
  uint8_t m_bHeurFallback = 0;            // "Enable heur.fallback"
  uint8_t m_bHeurFallbackRequested = 0;   // DLFU was dropped while the fallback is enabled
  uint8_t m_nRelaxCount = 0;              // relaxation calls on White-to-move positions
  uint8_t m_bDLFUSuspended = 0;           // DLFU switched off for one pass
  uint8_t m_bKeyFigureDLFUSwap = 0;       // alternate DLFU and SH_KEYWHITEFIGURE at the next call
  uint8_t m_bDLFUArmed = 0;               // DLFU may be switched on during the search
  uint8_t m_bDLFUForceEvaluation = 0;     // the DLFU list may be shortened dynamically
  TSquareList m_DLFUReleaseList{};        // DLFU squares to drop at the next relaxation
  uint8_t m_nDLFUCountBeforeRelax = 0;    // m_nDLFU before a relaxation first shortened it
  uint8_t m_nDLFURebuildCount = 0;
  uint8_t m_nMarkedSeen = 0;              // black figures the blockade analysis marked
  uint8_t m_bEdgeKingHasFlight = 0;       // strict edge chosen while the black king had a flight
  uint8_t m_bBlackQueenCheckLimited = 0;  // SH_DONTLETBLACKQUEENCHECKTWICE may go early
  uint8_t m_bPromotedQueenMateProbe = 0;  // SH_DONTLETPROMOTEDQUEENMOVE may go early
  uint8_t m_nBlackMobileFigures = 0;      // black figures with a legal move at the start
  uint8_t m_bNoSafeModeOnSnakeRelax = 0;  // 0: dropping SH_SEASNAKE turns the safe mode on
};

// Settings of the sea-snake walk (SH_SEASNAKE): the two pendulum squares of
// the swinging black man, the White king's approach square and the
// turn-back square found by the route builders.
struct TSeaSnakeParams {
  Square m_sqPendulum2 = NO_SQUARE;
  Square m_sqPendulum1 = NO_SQUARE;  // "(approachable)"
  Square m_sqApproach = NO_SQUARE;
  Square m_sqTurnBack = NO_SQUARE;
  FigureCode m_cPendulumFigure = 0;
  uint8_t m_bAnalysed = 0;    // set by the sea-snake analysis
  uint8_t m_bCandidates = 0;  // m_Candidates names the pendulum figure's possible squares
  TSquareList m_Candidates{};
};

// Everything a search thread keeps besides its ply stack.
// The zugzwang-triangle record of the late-search queen probe (74 bytes).
struct TZugzwangTriangleRecord {
  Square m_aSquares[7];         // byte 3: the queen's square, byte 0: its reflection beyond (0xFF none)
  uint8_t m_nPlies;             // plies of the pattern
  uint8_t m_aBoard[64];         // board compared by the triangle-pattern test
  uint8_t m_bRootSearchRunning; // nonzero while the probe runs the root-move search
  uint8_t m_bPatternValid;
};
static_assert(sizeof(TZugzwangTriangleRecord) == 74);

struct TSearchState {
  // Members handled one by one by the copy.
  std::vector<TChessMove> m_vCollectedMoves;
  uint8_t m_bCollectedMovesFlag = 0;
  std::map<uint16_t, void*> m_mapLevels;
  // Guards m_mapLevels; each state has its own, never copied.
  const std::unique_ptr<platform::RecursiveCriticalSection> m_csLevels =
      std::make_unique<platform::RecursiveCriticalSection>();
  std::vector<TSeaSnakeItem> m_vSeaSnakeItems;

  // From here on a block of plain values copied byte for byte, except the
  // two bytes other threads write (see CopySearchState).
  struct Plain {
    TChessboard* m_pOwnerPosition;
    TChessboard* m_pLineStartPosition;
    uint16_t m_shSpareIndex;  // below kSpareRecords; moves made with plies at or below it use the spare records
    int32_t m_nThreadId;
    THeuristicParams m_HeurParams;
    uint8_t m_aMoveIndexA[kPlyStackSize];
    uint8_t m_aMoveIndexB[kPlyStackSize];
    uint8_t m_aMoveCount[kPlyStackSize];
    TMoveList* m_aMoveList[kPlyStackSize];
    std::vector<TChessMove>* m_pFirstMoves1;
    std::vector<TChessMove>* m_pFirstMoves2;
    std::vector<TChessMove>* m_pFirstMoves3;
    uint8_t m_aPresetFE[64];
    uint16_t m_aPlyValue[kPlyStackSize];
    int16_t m_shWorkerNumber;
    uint8_t m_cSchedulerState;
    // Square lists of the move makers.
    TSquareList64 m_ForbiddenWhiteKingSquares;  // SH_SINGLEQUEENMATE: old White king squares
    TSquareList64 m_BlackMakerSquares;
    TSquareList m_OneColourForbiddenA;
    TSquareList64 m_OneColourForbiddenB;
    // Capture records of the current line, indexed by the line-state counters.
    Square m_aWhiteCapturedSquares[4];
    Square m_aBlackCapturedSquares[4];
    FigureCode m_aWhiteCapturedCodes[4];
    FigureCode m_aBlackCapturedCodes[4];
    uint8_t m_bLogging;
    std::FILE* m_pMovesLog;
    int32_t m_nMovesLogId;
    // --- fields of the move makers (added by their code) ---
    uint8_t m_nQuickerMateLevel;          // nesting depth of the quicker-mate probes (0 outside any probe)
    uint8_t m_bEdgeRelaxation;            // a capture of a black piece may relax the edge heuristics
    uint8_t m_bEdgeRelaxed;               // the edge heuristics have been relaxed on this search
    uint8_t m_bEdgeRelaxGate1;            // first gate of the edge relaxation
    uint8_t m_bEdgeRelaxGate2;            // second gate: more than a bare rook/queen needed
    uint8_t m_bQueenPromotionBlock;       // the queen-promotion rule keeps the edge heuristics
    uint8_t m_bBlackPromotionPending;     // cleared by every Black promotion
    uint8_t m_bKeyWhiteFigureLineMode;    // SH_KEYWHITEFIGURE: key square tested by file/rank (else diagonal)
    uint8_t m_bKeyWhiteFigureGuard;       // re-entrancy guard of the key-white-figure test
    uint8_t m_bSingleQueenMateBlock;      // no single-queen-mate recognition while set
    int16_t m_shSaveQueenRookSelector;    // SH_SAVEQUEEN/ROOK: nonzero marks 0x0020, zero 0x0040
    int16_t m_shEdgeBreakBase;            // edge-break depth: base (full moves)
    int16_t m_shEdgeBreakDepth;           // edge-break depth: set when the black king breaks the edge zone
    TChessMove m_MatingMove;              // the mating move left by IsMateInOneStoringMove
    // --- fields of the position predicates (added by their code) ---
    TSquareList m_SeaSnakeRootSquares;    // root squares of the sea-snake men (up to 23)
    Square m_aBlackKingFlightSquares[8];  // filled from the first entry by ListBlackKingFlightSquares
    uint32_t m_uiSingleQueenTargets;      // SH_SINGLEQUEENMATE: up to four target squares, one per byte
    uint8_t m_cSingleQueenTargetIndex;    // the selected target byte (0..3)
    uint8_t m_bSingleQueenMateFlag;       // set while the targets are not fixed and black pawns may move
    int16_t m_shAdditionalMoves;          // quicker-mate probes: moves a register mate may exceed the depth
    uint8_t m_bMateWithAdditionalMoves;   // a mate was accepted thanks to m_shAdditionalMoves
    uint8_t m_bNoRegisterStore;           // blocks temporary-register stores
    uint8_t m_bWhiteFilterPawnFlag;       // set and cleared by the White candidate filter
    uint64_t m_ullLastProgressTick;       // tick count of the last progress report
    // --- fields of the single-queen recognition (m_uiSingleQueenTargets holds its packed squares) ---
    uint8_t m_nSingleQueenMode;              // 0 set-up test, 1 lock test, 255 neither recognised the position
    TSquareList64 m_SingleQueenFixedMen;     // SH_SINGLEQUEENMATE: men that stay in place while the queen mates
    TSquareList64 m_SingleQueenSparePawns;   // black pawns of that list whose loss does not matter
    // --- fields of the quicker-mate and queen probes ---
    int16_t m_shQuickerMateSavedMoves;    // full moves between the probed depth and the outermost probe's plies
    uint16_t m_shProbeStartLinePlies;     // plies left of the position the outermost probe started on
    TChessboard* m_pQuickerMateProbeRoot; // that position
    uint8_t m_nCutEvalNesting;            // nesting of the heuristic cut evaluation (no late queen probe inside)
    uint8_t m_nIterativeDeepeningLevel;   // nesting of the plain iterative deepening (no probe inside)
    uint16_t m_shRootEvalQuickerMateLimit;  // depth limit the root-move evaluators set for the probes
    uint8_t m_aBlockadeCounts[4];         // black queens, rooks, bishops, knights outside the blockade
    TZugzwangTriangleRecord m_ZugzwangRecord;
    int8_t m_cQueenProbeMark;             // square marked by the queen probe, negative none
    uint16_t m_shQueenProbeMarkPlies;
    TChessMove m_FoundRootMove;           // mating move left by the root-move search
    uint32_t m_uSavedHeur;                // Heur saved by the solve of a position
    TChessMove m_FirstMove;               // first move of the line under search
    // --- fields of the search nodes (defaults set by ResetSearchNodeFields) ---
    TChessMove m_ZugzwangTriangleMove;     // mating move found under SH_ZUGZWANGTRIANGLES
    uint8_t m_bPromotionRefuted;           // the mate answered Black's promotion on its square
    uint8_t m_bRaisedStop;                 // this thread raised a stop for its own first move
    uint8_t m_bySchedulerHold;             // 0 run, 1 held, 2 stop; other threads write it: std::atomic_ref
    uint8_t m_byStopRequests;              // pending stop requests; std::atomic_ref
    uint8_t m_bySchedulerSuppression;      // no scheduler while set
    uint8_t m_byUseHandedMoves;            // 2: the next node entered searches the handed list
    uint8_t m_nHandedMoves;
    TChessMove* m_pHandedMoves;
    TChessMove m_LastFirstMove;            // the first move last made by a worker
    uint8_t m_nWorkerCount;                // threads per level / first-move workers
    uint8_t m_nWhiteFilterNesting;         // raised while ApplySpecialHeuristicsToWhiteMoves runs
    uint8_t m_bBlackFilterRunning;         // set while a Black-reply filter runs
    uint8_t m_byEdgeProbeDepth;            // raised while an edge probe runs
    int16_t m_shProbeDepthMarker;          // -1 none
    uint8_t m_bDontLetKingMove;            // "Don't let bl.king move (unless immed.mate)"
    uint8_t m_bRunFFMCycleTwice;           // "run the whole FFM cycle twice ..."
    uint8_t m_bInitialEdgeHeuristicsPass;
    uint8_t m_byVerifyHeuristics;          // 255, 0 or 1
    uint8_t m_bLetRelaxHeuristics;         // "Let relax heuristics"
    uint8_t m_bFinalPass;                  // "Let program run pass 2 (without heuristics)"
    int32_t m_iDoubtfulReason;             // SH_ bit, 0/-1 temporary register, -32..-2 internal codes
    uint8_t m_nRootBlockedSquares;         // blocked squares recorded at the root (SH_DONTLETFIGUREUNBLOCK)
    Square m_aRootBlockedSquares[8];
    uint8_t m_bZugzwangTrianglesOn;        // the zugzwang-triangle record (m_ZugzwangRecord) is enabled
    uint8_t m_aSingleQueenSlots[4];        // 0xFF empty
    uint8_t m_nSingleQueenSlot;
    uint8_t m_bSingleQueenSlotsDone;
    // --- fields of FindMate and the Black-reply node ---
    uint8_t m_bStrictEdge;                 // STRICT form of SH_KEEPKINGONTHEEDGE
    uint8_t m_bAlmostStrictEdge;           // ALMOST_STRICT form of SH_KEEPKINGONTHEEDGE
    uint8_t m_bEdgeProbePatterns;          // enables the edge-step patterns of the nodes
    uint8_t m_nStrictEdgeRetries;          // nesting of the strict-edge retries
    uint8_t m_bForcedMateHeuristicOn;      // disables the SH_ASSERTBLACKKINGSURROUNDED cut under SH_FINDFORCEDMATE
    uint8_t m_bDLFUActive;                 // switch of the SH_DONTLETFIGUREUNBLOCK cut
    uint8_t m_bDLFUFirstTry;               // replies deep in long lines first searched with SH_DONTLETFIGUREUNBLOCK
    int8_t m_cKeySquare;                   // queen square of the queen-against-rook pattern; negative none
    uint8_t m_nCheckProbeLevel;            // nesting of the look-ahead probes of the position predicates
    // --- fields of the sea-snake king routes (defaults set by ResetSeaSnakeFields) ---
    TSeaSnakeParams m_SeaSnake;
    int8_t m_cKingRouteKind;                // 0, 1, 2+: C, B, A variants of the route builders
    TSquareList m_SeaSnakeStopSquares;      // a black reply from one of them ends the reply tests
    TSquareList64 m_SeaSnakeIgnoredSquares; // black men the sea-snake routines leave aside
    uint32_t m_uOutMove;                    // move word written by IsContinuousCheckAcceptable
  } p;

  TSearchState();
  ~TSearchState();
  TSearchState(const TSearchState&) = delete;
  TSearchState& operator=(const TSearchState&) = delete;
};

static_assert(std::is_trivially_copyable_v<TSearchState::Plain>, "the plain block is copied byte for byte");
static_assert(std::is_standard_layout_v<TSearchState::Plain>);
static_assert(offsetof(TSearchState::Plain, m_byStopRequests) == offsetof(TSearchState::Plain, m_bySchedulerHold) + 1,
              "the two bytes written by other threads are adjacent");

struct TSearchContext {
  TChessboard* m_pPlyStack = nullptr;  // kPlyStackSize records, indexed by plies left
  TSearchState m_State;
  TChessboard* m_pSpareRecords = nullptr;  // kSpareRecords records
};

// Creates a context for a root position; throws CannotAllocateMemory.
TSearchContext* NewSearchContext(TChessboard* root);
// A new context with a copy of this one's ply stack and state, rooted at newRoot.
TSearchContext* CloneSearchContext(const TSearchContext* source, TChessboard* newRoot);
// Frees the position's context (if any) and clears the pointer.
void FreeSearchContext(TChessboard* position);
// Copies the state; the destination must be a state no other thread uses.
// The scheduler-hold and stop-request bytes of the source are read through
// std::atomic_ref, since the scheduler of an enclosing level may write them
// while the source's thread copies its own state.
void CopySearchState(TSearchState& destination, const TSearchState& source);
void ResetSearchArrays(TSearchState& state);
// Defaults of the search-node fields: marks 0, probe marker -1, slots 0xFF, one worker.
void ResetSearchNodeFields(TSearchState& state);
// Defaults of the sea-snake fields: squares unset, lists empty, route kind 0.
void ResetSeaSnakeFields(TSearchState& state);
// Resets the state before a solve; without bKeepRoots both root pointers are cleared too.
void ResetSearchContext(TSearchState& state, bool bKeepRoots);
void* FindSearchStateEntry(TSearchState& state, uint16_t plies);

// The record that receives the position after a move made in `position`.
TChessboard* NextPlyRecord(const TChessboard* position);
// Copies `position` into its next-ply record and points the copy at its parent.
TChessboard* CopyToNextPly(TChessboard* position);

// A search context (or another large block of the search) could not be allocated.
class CannotAllocateMemory : public SolverError {
 public:
  CannotAllocateMemory() : SolverError("Cannot allocate memory") {}
};

// Frees a heap record together with its search context.
struct TContextBoardDeleter {
  void operator()(TChessboard* board) const noexcept;
};
// A heap position record that owns its search context: the context lives as
// long as the record and is freed with it. The record never moves, so the
// context's root pointers stay valid.
using TContextBoard = std::unique_ptr<TChessboard, TContextBoardDeleter>;
// A blank record with a new context whose root pointers name it; throws
// CannotAllocateMemory.
TContextBoard NewContextBoard();
// A copy of `source` (all 144 bytes) with its own clone of the source's
// context, rooted at the copy; without a source context the copy has none.
// Throws CannotAllocateMemory.
TContextBoard CopyContextBoard(const TChessboard& source);
// A detached copy of a start position with a fresh context of its own, for
// replaying `moveCount` moves (a line or a stored variant) without touching
// the caller's ply stack: no parent, no problem, an odd number of plies big
// enough for the moves. Throws CannotAllocateMemory.
TContextBoard NewReplayBoard(const TChessboard& start, size_t moveCount);
