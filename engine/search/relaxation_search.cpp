#include "engine/search/relaxation_search.h"

#include "engine/position/make_move.h"
#include "engine/position/search_context.h"
#include "engine/position/white_moves.h"
#include "engine/search/black_defences.h"
#include "engine/search/solve_state.h"

namespace {

// The moves of the man on `square` alone (its evasions when White is in check).
void CollectMovesOfMan(TChessboard* position, Square square, TMoveList& moves) {
  moves.Clear();
  if (!position->IsWhiteInCheck()) {
    GenerateWhiteFigureMoves(position, square, moves);
    return;
  }
  TMoveList all;
  BuildWhiteMoves(position, all);
  for (const TChessMove& move : all)
    if (move.From == square) moves.Append(move);
}

}  // namespace

bool FindMateHelperForRelaxation(TChessboard* position, Square square, uint8_t /*flag*/) {
  if (square >= 64 || !IsWhite(position->m_aBoard[square]) || position->m_shPliesLeft == 0) return false;
  TMoveList moves;
  CollectMovesOfMan(position, square, moves);
  for (TChessMove move : moves) {
    if (IsSolveBreakOrStopFor(position)) return false;
    TChessboard* child = CopyToNextPly(position);
    if (MakeWhiteMove(child, move) != MOVE_MADE) continue;
    if (SearchBlackDefences(child) == RESULT_MATE) return true;
  }
  return false;
}
