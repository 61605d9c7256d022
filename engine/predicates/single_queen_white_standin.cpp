#include "engine/predicates/single_queen_white_standin.h"

#include "engine/position/white_moves.h"
#include "engine/position/evasions.h"
#include "engine/position/make_move.h"
#include "engine/position/movegen.h"
#include "engine/position/search_context.h"
#include "engine/position/single_queen.h"
#include "engine/search/mate_in_one.h"

namespace {

Square SelectedTarget(const TChessboard* position) {
  const TSearchState& state = position->m_pSearchContext->m_State;
  return static_cast<Square>(state.p.m_uiSingleQueenTargets >> (8 * (state.p.m_cSingleQueenTargetIndex & 3)));
}

}  // namespace

int8_t FindSingleQueenMateWhite(TChessboard* position, int argument) {
  if (position->m_shPliesLeft <= 1) return IsMateInOne(position) ? 1 : 0;
  TMoveList moves;
  BuildWhiteMoves(position, moves);
  const uint8_t count = static_cast<uint8_t>(moves.Size() > 255 ? 255 : moves.Size());
  if (ScoreMovesForSingleQueenMate(position, count, moves.begin(), SelectedTarget(position))) return 1;
  bool doubtful = false;
  for (int i = 0; i < count; ++i) {
    TChessMove move = moves[i];
    TChessboard* child = CopyToNextPly(position);
    if (MakeWhiteMove(child, move) != MOVE_MADE) continue;
    const uint8_t result = DoAllBlackRepliesAllowSingleQueenMate(child, argument);
    if (result == 1) return 1;
    if (result == RESULT_DOUBTFUL) doubtful = true;
  }
  return doubtful ? -1 : 0;
}
