// Single-thread solve of a position: first-move list, then the passes (quick
// register pass, passes with the heuristics relaxed step by step, and a pass
// without heuristics when asked for).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/position/chessboard.h"

// Results besides 1 (solved) and 0 (no solution); -n asks for n threads.
constexpr int8_t SOLVE_HEURISTIC_MISSING = 127;
constexpr int8_t SOLVE_PREPARED_ONLY = -1;  // 255 as a byte

// Per first move of the pass loop.
constexpr uint8_t FIRST_MOVE_OPEN = 0xFF;
constexpr uint8_t FIRST_MOVE_ILLEGAL = 0xFE;

struct TSolveArguments {
  uint16_t m_shPlies = 1;
  std::vector<TChessMove>* m_pSolutions = nullptr;
  bool m_bRequireEdgeHeuristics = false;  // pass 2 only with SH_KEEPKINGONTHEEDGE or SH_ASSERTBLACKKINGSURROUNDED
  bool m_bAllowThreadsChange = false;
  bool m_bClearRegister = false;
  bool m_bPrepareOnly = false;
  bool m_bReportEnd = false;
  uint8_t m_cPassType = 1;
};

// The nine-argument solve. Results: 1 at least one solving first move, 0 none,
// 127 a required heuristic bit is missing, -1 (255) with bPrepareOnly, -n a
// request to rerun with n threads.
int8_t SolvePosition(TChessboard* position, uint16_t plies, std::vector<TChessMove>* solutions,
                     bool bRequireEdgeHeuristics, bool bAllowThreadsChange, bool bClearRegister, bool bPrepareOnly,
                     bool bReportEnd, uint8_t passType);
int8_t SolvePosition(TChessboard* position, const TSolveArguments& arguments);

// The same solve with the moves log: the first moves and every search below
// them are written to the thread's moves-log file, which is closed on return.
int8_t SolvePositionWithMovesLog(TChessboard* position, uint16_t plies, std::vector<TChessMove>* solutions,
                                 bool bRequireEdgeHeuristics, bool bAllowThreadsChange, bool bClearRegister,
                                 bool bPrepareOnly, bool bReportEnd, uint8_t passType);
int8_t SolvePositionWithMovesLog(TChessboard* position, const TSolveArguments& arguments);

// The one body of both forms (instances for false and true only).
template <bool bLogMoves>
int8_t SolvePositionPasses(TChessboard* position, const TSolveArguments& arguments);
extern template int8_t SolvePositionPasses<false>(TChessboard* position, const TSolveArguments& arguments);
extern template int8_t SolvePositionPasses<true>(TChessboard* position, const TSolveArguments& arguments);

// The one-colour reduction: takes the Black bishop off and puts White on its
// bishop's colour when the conditions of one-colour play hold. True when done.
bool TryOneColourPlayReduction(TChessboard* position, const TChessboard* reference);

// The register proof of the quick pass: `child` (Black to move, after a first
// move) is proved when every legal reply is answered by the temporary
// register, a known continuation or a short search within the plies left.
bool ProveFirstMoveByRegisters(TChessboard* child);
