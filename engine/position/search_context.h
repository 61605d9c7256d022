// Per-thread search context: the ply stack, spare records and search state.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

#include "engine/position/chessboard.h"
#include "platform/sync.h"

constexpr int kPlyStackSize = 600;
constexpr int kSpareRecords = 13;
constexpr uint16_t kNoSpareIndex = 0xFFFF;

// Records of the sea-snake analysis; the first byte is a White king square.
struct TSeaSnakeItem {
  uint8_t m_aBytes[25];
};

// Heuristic parameters carried per thread. The heuristics model fills them;
// the position code reads the few it needs.
struct THeuristicParams {
  int16_t m_shBlockBlackPawnsPly = -1;  // SH_USEBLOCKBLACKPAWNSLEVEL: ply at which black pawns are blocked
  uint8_t m_nDLFU = 0;
  Square m_sqDLFU[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  Square m_sqDLFUOrigin[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  uint8_t m_nBlackQueensToBlock = 0, m_nBlackRooksToBlock = 0, m_nBlackBishopsToBlock = 0,
          m_nBlackKnightsToBlock = 0;
  uint8_t m_bEdgeStrict = 1;
  uint8_t m_bEdgeAlmostStrict = 0;
  uint8_t m_bExtEdgeStrict = 0;
  uint8_t m_bEdgeInclCorner = 0;
  uint8_t m_bAssertSurroundedStrict = 0;
  Square m_sqKeySquare = 0xFF;
  Square m_sqKeyWhiteFigure = 0xFF;
  Square m_sqTriangle = 0xFF;  // zugzwang-triangle square
};

// Everything a search thread keeps besides its ply stack.
struct TSearchState {
  // Members handled one by one by the copy.
  std::vector<TChessMove> m_vCollectedMoves;
  uint8_t m_bCollectedMovesFlag = 0;
  std::map<uint16_t, void*> m_mapLevels;
  platform::RecursiveCriticalSection* m_csLevels = nullptr;
  std::vector<TSeaSnakeItem>* m_vSeaSnakeItems = nullptr;

  // From here on a block of plain values copied byte for byte.
  struct Plain {
    TChessboard* m_pOwnerPosition;
    TChessboard* m_pLineStartPosition;
    uint16_t m_shSpareIndex;  // below kSpareRecords; moves made with plies at or below it use the spare records
    int16_t m_shThreadId;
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
    uint8_t m_nFFMStage;
    uint32_t m_uiLoggedHeur;
    uint8_t m_bLogging;
    std::FILE* m_pMovesLog;
    int16_t m_shMovesLogId;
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
    uint8_t m_bDontLetPromotedStrict;     // "strict (less exceptions)" of the promoted-figure heuristics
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
  } p;

  TSearchState();
  ~TSearchState();
  TSearchState(const TSearchState&) = delete;
  TSearchState& operator=(const TSearchState&) = delete;
};

struct TSearchContext {
  TChessboard* m_pPlyStack = nullptr;  // kPlyStackSize records, indexed by plies left
  TSearchState m_State;
  TChessboard* m_pSpareRecords = nullptr;  // kSpareRecords records
};

// Creates a context for a root position; throws std::bad_alloc("Cannot allocate memory").
TSearchContext* NewSearchContext(TChessboard* root);
// A new context with a copy of this one's ply stack and state, rooted at newRoot.
TSearchContext* CloneSearchContext(const TSearchContext* source, TChessboard* newRoot);
// Frees the position's context (if any) and clears the pointer.
void FreeSearchContext(TChessboard* position);
void CopySearchState(TSearchState& destination, const TSearchState& source);
void CopyConstructSearchState(TSearchState& destination, const TSearchState& source);
void ResetSearchArrays(TSearchState& state);
// Resets the state before a solve; without bKeepRoots both root pointers are cleared too.
void ResetSearchContext(TSearchState& state, bool bKeepRoots);
void* FindSearchStateEntry(TSearchState& state, uint16_t plies);

// The record that receives the position after a move made in `position`.
TChessboard* NextPlyRecord(const TChessboard* position);
// Copies `position` into its next-ply record and points the copy at its parent.
TChessboard* CopyToNextPly(TChessboard* position);

class CannotAllocateMemory : public std::bad_alloc {
 public:
  const char* what() const noexcept override { return "Cannot allocate memory"; }
};
