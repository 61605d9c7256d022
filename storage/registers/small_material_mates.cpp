#include "storage/registers/small_material_mates.h"

#include "engine/position/board_moves.h"
#include "engine/position/evasions.h"
#include "engine/position/make_move.h"
#include "engine/position/replies.h"
#include "engine/position/search_context.h"
#include "engine/position/white_moves.h"

namespace {

constexpr Square kE1 = 4, kG1 = 6, kC1 = 2;

bool IsWhiteCastling(const TChessboard* position, const TChessMove& move) {
  return move.From == kE1 && (move.To == kG1 || move.To == kC1) && position->m_aBoard[kE1] == WHITE_KING;
}

// The move, made on the next-ply record, leaves Black checked without a legal move.
bool DoesMoveMate(TChessboard* position, TChessMove move) {
  TChessboard* next = CopyToNextPly(position);
  if (MakeWhiteMoveLight(next, move) == 0 || !next->IsBlackInCheck()) return false;
  return HasBlackLegalMove(next) == 0;
}

void RecordCastlingMate(TChessboard* position, const TChessMove& move) {
  TChessMove& slot = position->m_pSearchContext->m_State.p.m_MatingMove;
  slot.From = move.From;
  slot.To = move.To;
  slot.Promotion = 0;
}

// Every White move is tried: a full test never misses a mate.
bool FindMateInOne(TChessboard* position) {
  TMoveList moves;
  BuildWhiteMoves(position, moves);
  for (const TChessMove& move : moves) {
    if (!DoesMoveMate(position, move)) continue;
    if (IsWhiteCastling(position, move)) RecordCastlingMate(position, move);
    return true;
  }
  return false;
}

// Black to move after White's move: Black is mated, or every legal reply
// allows a mate in one.
bool AreAllRepliesMatedInOne(TChessboard* child) {
  return DoAllBlackRepliesPassOrMate(child, [](TChessboard* next) { return FindMateInOne(next); });
}

}  // namespace

bool MateInOneForSmallMaterial(TChessboard* position) {
  if (position->m_pSearchContext == nullptr || !position->IsWhiteToMove()) return false;
  return FindMateInOne(position);
}

bool MateInTwoForSmallMaterial(TChessboard* position) {
  if (position->m_pSearchContext == nullptr || !position->IsWhiteToMove()) return false;
  // Two full moves need three records below the position on the ply stack.
  if (position->m_shPliesLeft < 3) return FindMateInOne(position);
  TMoveList moves;
  BuildWhiteMoves(position, moves);
  for (TChessMove move : moves) {
    TChessboard* child = CopyToNextPly(position);
    if (MakeWhiteMove(child, move) == MOVE_REFUSED) continue;
    if (AreAllRepliesMatedInOne(child)) return true;
  }
  return false;
}
