// Small helpers shared by the sea-snake tests.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"
#include "engine/position/make_move.h"
#include "engine/position/search_context.h"

namespace sea_snake {

// The position after a White pass, on the next ply record.
inline TChessboard* MakeWhitePassChild(TChessboard* board) {
  TChessboard* child = CopyToNextPly(board);
  MakeNullMove(child);
  return child;
}

// Black's moves: every black man's moves and a pass in the one-colour
// modes, or the king moves and check evasions when Black is in check.
void ListBlackReplies(TChessboard* board, TMoveList& moves);
// White's moves: every White man's, or the check evasions in check.
void ListWhiteMoves(TChessboard* board, TMoveList& moves);

// Kind bits of the man a move took, read on the position before it.
inline uint8_t CapturedKind(const TChessboard* before, const TChessMove& move) {
  return before->m_aBoard[move.To] & KIND_MASK;
}
inline bool CapturesPiece(const TChessboard* before, const TChessMove& move) {
  return !move.IsPass() && CapturedKind(before, move) >= BISHOP;
}

// A White man on sq that Black cannot win back: two steps or more from the
// black king or defended, and no other black man may go there.
bool IsWhiteManSafeFromRecapture(TChessboard* position, Square sq);

// A stable White man in a child: as above, or with the black king in check
// from another square, not next to the king or covered without the king.
bool IsWhiteManStable(TChessboard* child, Square sq);

// Mate in one with one ply left, else mate in two on a copy with at most 3 plies.
bool HasMateInOneOrTwo(TChessboard* position);

}  // namespace sea_snake
