// The forced-mate search: one search-node template with six compile-time
// arguments, its level spawners, the leaf dispatchers of the level workers and
// the root entries with their dispatchers. Instances are chosen by switches
// and direct calls, never through tables of functions.
//
// Template arguments, in order:
//   Stage                      forced-mate stage 0..9 (FFMStage)
//   VerifyHeuristics           255 (group C), 0 (group B), 1 (group A)
//   bLogMoves                  0/1: moves-log lines, logged filters and fallbacks
//   bUseRegisters              0/1: temporary-register lookup and stores
//   bLimitDepthAfterQueenMove  0/1: child bound lowered to 4 after a White queen move
//   LookForQuickerMateDepth    9, 11 or 0x7fff: choice of the quicker-mate probe
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

struct TThreadSlot;

// Quicker-mate depth arguments of the instances.
constexpr int16_t kFFMDepth9 = 9;
constexpr int16_t kFFMDepth11 = 11;
constexpr int16_t kFFMDepthFromProblem = 0x7fff;  // reads the problem's LFQMDepth at run time

// Move bounds the callers pass (full moves).
constexpr uint16_t kRootChildBound = 0x7ffe;  // root entries to their child searches
constexpr uint16_t kWorkerBound = 0x7fff;     // leaf dispatchers to a worker's node
constexpr uint16_t kSpawnerMinBound = 0x4000; // the spawner is used only from this bound on

// One node: White to move at `node`; mate within `n` more White moves.
// Returns RESULT_MATE or RESULT_NO_MATE.
template <uint8_t Stage, uint8_t VerifyHeuristics, uint8_t bLogMoves, uint8_t bUseRegisters,
          uint8_t bLimitDepthAfterQueenMove, int16_t LookForQuickerMateDepth>
TSearchResult FindForcedMate(TChessboard* node, uint16_t n);

// The six template values a level writes into its worker slots.
struct TFFMInstanceArgs {
  uint8_t stage;
  uint8_t verifyHeuristics;
  uint8_t logMoves;
  uint8_t useRegisters;
  uint8_t limitDepthAfterQueenMove;
  int16_t lookForQuickerMateDepth;
};

// The level spawner's one body: deals `count` candidates of `node` over
// worker threads that re-enter the instance named by `args`.
// 1 mate, 128 level not built, otherwise the combined worker result.
TSearchResult RunForcedMateLevel(TChessboard* node, uint8_t count, const TChessMove* moves, uint16_t n,
                                 const TFFMInstanceArgs& args);

// The spawner of each instance: the same body with the instance's values.
template <uint8_t Stage, uint8_t VerifyHeuristics, uint8_t bLogMoves, uint8_t bUseRegisters,
          uint8_t bLimitDepthAfterQueenMove, int16_t LookForQuickerMateDepth>
inline TSearchResult FindMateMultithreadingLevelFFM(TChessboard* node, uint8_t count, const TChessMove* moves,
                                                    uint16_t n) {
  return RunForcedMateLevel(node, count, moves, n,
                            TFFMInstanceArgs{Stage, VerifyHeuristics, bLogMoves, bUseRegisters,
                                             bLimitDepthAfterQueenMove, LookForQuickerMateDepth});
}

// Leaf dispatcher of a level worker: picks the instance of (Stage,
// VerifyHeuristics, bLogMoves) by the slot's registers flag, queen-move flag
// and quicker-mate depth and runs it on the slot's node with kWorkerBound.
// Throws std::runtime_error for a depth other than 9, 11 and 0x7fff.
template <uint8_t Stage, uint8_t VerifyHeuristics, uint8_t bLogMoves>
TSearchResult DispatchFFMInstance(TThreadSlot& slot);

// Picks the leaf dispatcher by the slot's stage, group and log flag.
// Throws std::runtime_error for a stage outside 0..9 or another group.
TSearchResult DispatchWorkerSlot(TThreadSlot& slot);

// Root entry of one forced-mate pass for the context's fixed first move.
template <uint8_t Stage, uint8_t VerifyHeuristics, uint8_t bLogMoves, int16_t LookForQuickerMateDepth>
TSearchResult FindMateRoot(TChessboard* position, uint16_t n);

// Root dispatcher of a verification group: the entry by the context's stage
// and the sign of the problem's LFQMDepth; a stage above 9 gives 0.
template <uint8_t VerifyHeuristics, uint8_t bLogMoves>
TSearchResult DispatchFindMateRoot(TChessboard* position);

// Verification group chosen from the search context: 1 (A), 255 (C) or 0 (B).
uint8_t SelectVerificationGroup(const TChessboard* position);
TSearchResult SelectAndDispatchFindMateRoot(TChessboard* position);
TSearchResult SelectAndDispatchFindMateRootWithMovesLog(TChessboard* position);

#include "engine/forcedmate/ffm_instances.h"
