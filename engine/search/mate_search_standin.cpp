#include "engine/search/mate_search_standin.h"

#include <algorithm>

#include "engine/position/white_moves.h"
#include "engine/position/evasions.h"
#include "engine/position/make_move.h"
#include "engine/position/movegen.h"
#include "engine/position/replies.h"
#include "engine/position/search_context.h"

namespace {


bool IsBlackCheckmatedAfterMove(TChessboard* child) {
  return child->IsBlackInCheck() && HasBlackLegalMove(child) == 0;
}

bool BlackLosesWithin(TChessboard* position, int plies);

// White to move: mate within `plies` plies (odd, at least 1).
bool WhiteMatesWithin(TChessboard* position, int plies) {
  if (plies < 1) return false;
  TMoveList moves;
  BuildWhiteMoves(position, moves);
  for (TChessMove move : moves) {
    TChessboard* child = CopyToNextPly(position);
    if (MakeWhiteMove(child, move) != MOVE_MADE) continue;
    if (plies == 1 ? IsBlackCheckmatedAfterMove(child) : BlackLosesWithin(child, plies - 1)) return true;
  }
  return false;
}

// Black to move: every legal reply is mated within `plies` plies, or Black is
// checkmated now; stalemate and a reply that refutes the line are escapes.
bool BlackLosesWithin(TChessboard* position, int plies) {
  if (plies <= 0) return position->IsBlackInCheck() && HasBlackLegalMove(position) == 0;
  TMoveList replies;
  BuildBlackReplies(position, &replies);
  bool anyLegal = false;
  for (TChessMove reply : replies) {
    TChessboard* child = CopyToNextPly(position);
    const uint8_t made = MakeBlackMove(child, reply, 0);
    if (made == MOVE_REFUTES_LINE) return false;
    if (made != MOVE_MADE) continue;
    anyLegal = true;
    if (!WhiteMatesWithin(child, plies - 1)) return false;
  }
  return anyLegal || position->IsBlackInCheck();
}

int CappedPlies(const TChessboard* position, int cap) { return std::min<int>(position->m_shPliesLeft, cap); }

}  // namespace

bool IsMateInOne(TChessboard* position) { return WhiteMatesWithin(position, 1); }

TSearchResult FindMate(TChessboard* position) {
  return WhiteMatesWithin(position, position->m_shPliesLeft) ? RESULT_MATE : RESULT_NO_MATE;
}

TSearchResult SearchBlackDefences(TChessboard* position) {
  return BlackLosesWithin(position, position->m_shPliesLeft) ? RESULT_MATE : RESULT_NO_MATE;
}

uint8_t IsWhiteMateInTwo(TChessboard* position) { return WhiteMatesWithin(position, CappedPlies(position, 3)); }

uint8_t FindMateInUpTo3Moves(TChessboard* position) { return WhiteMatesWithin(position, CappedPlies(position, 5)); }

uint8_t FindMateInUpTo4Moves(TChessboard* position) { return WhiteMatesWithin(position, CappedPlies(position, 7)); }
