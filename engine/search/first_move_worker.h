// The per-first-move search of a first-move worker: take the open first move
// tried the fewest times, relax the worker's heuristics to that try's level,
// search the move once and write the outcome back into the shared table.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/position/chessboard.h"
#include "engine/position/search_context.h"
#include "problems/problem.h"

// Status of a first move in the shared table.
constexpr uint8_t FIRST_MOVE_OPEN_NEW = 0xFE;       // open, never tried
constexpr uint8_t FIRST_MOVE_OPEN_DOUBTFUL = 0xFF;  // open after a doubtful try
constexpr uint8_t FIRST_MOVE_MATES = 1;
constexpr uint8_t FIRST_MOVE_REFUTED = 0;
constexpr bool IsFirstMoveOpen(uint8_t status) { return (status & 0x80) != 0; }

struct TFirstMoveEntry {
  TChessMove m_Move;
  uint8_t m_nStatus = FIRST_MOVE_OPEN_NEW;
  uint8_t m_nTries = 0;    // tries started; try n runs with the heuristics relaxed n times
  uint8_t m_nWorkers = 0;  // workers on the move now
};

// The first-move table shared by the workers of one solve (guarded by m_mtx).
struct TFirstMoveTable {
  std::mutex m_mtx;
  std::vector<TFirstMoveEntry> m_vMoves;
  bool m_bShareMoves = false;  // LetAnalyzeTheSameMoveInTwoThreads
};

// One worker: its own copy of the start position (White to move, with its own
// search context), the shared table, its index, result and solutions.
struct TFirstMoveWorker {
  TChessboard* m_pPosition = nullptr;
  TContextBoard m_pOwnedPosition;  // the copy made by CreateSearchBoardCopy (m_pPosition names it)
  TFirstMoveTable* m_pTable = nullptr;
  int16_t m_nIndex = 0;
  int32_t m_nResult = 0;  // 1 found a mate (or stopped on a first solution), 2 did not
  TMoveSequence m_vSolutions;
};

// Under the table's lock: over the open moves in order with v = 255, a move
// whose try count is below v makes v its try count less its worker count.
uint8_t GetLowestActiveSlotValue(TFirstMoveTable* table);

// The worker loop; 1 when this worker found a mating first move, else 0.
uint8_t SolveFirstMove(TFirstMoveWorker* worker);
uint8_t SolveFirstMoveWithMovesLog(TFirstMoveWorker* worker);
