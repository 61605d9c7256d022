// The light White move and the tests "does this White move mate?" of the
// mate-in-one test.
#include <cstdlib>

#include "engine/position/attacks.h"
#include "engine/position/board_moves.h"
#include "engine/position/evasions.h"
#include "engine/position/make_move.h"
#include "engine/position/movegen.h"
#include "engine/position/search_context.h"
#include "engine/search/mate_in_one.h"

uint8_t MakeWhiteMoveLight(TChessboard* record, TChessMove& move) {
  return MakeWhiteMoveWithRules(record, move, TWhiteMoveRules::Light);
}

namespace {

TChessMove* MatingMoveSlot(TChessboard* position) {
  return position->m_pSearchContext ? &position->m_pSearchContext->m_State.p.m_MatingMove : nullptr;
}

void StoreMatingMove(TChessboard* position, const TChessMove& move, bool withFlag) {
  TChessMove* slot = MatingMoveSlot(position);
  if (slot == nullptr) return;
  slot->From = move.From;
  slot->To = move.To;
  slot->Promotion = move.Promotion;
  if (withFlag) slot->Flag = move.Flag;
}

// The move is made on the next-ply record; a mate is a legal move after
// which Black is in check and has no legal reply.
uint8_t CopyTest(TChessboard* position, Square from, Square to, uint8_t promotion, bool store) {
  TChessMove move{from, to, promotion, 0};
  TChessboard* next = CopyToNextPly(position);
  if (MakeWhiteMoveLight(next, move) == 0 || next->m_cBlackKingChecker == NO_CHECKER) return 0;
  if (HasBlackLegalMove(next)) return 0;
  if (store) StoreMatingMove(position, move, true);
  return 1;
}

int Sign(int v) { return (v > 0) - (v < 0); }

// The man on `from` shares a line with the White king that counts for a pin:
// a man on the edge only along that edge.
bool SharesPinLineWithWhiteKing(const TChessboard* p, int file, int rank) {
  const int kf = p->m_cWhiteKingFile, kr = p->m_cWhiteKingRank;
  const int df = file - kf, dr = rank - kr;
  if (df != 0 && dr != 0 && std::abs(df) != std::abs(dr)) return false;
  const bool edgeFile = file == 0 || file == 7, edgeRank = rank == 0 || rank == 7;
  if (!edgeFile && !edgeRank) return true;
  return (edgeFile && kf == file) || (edgeRank && kr == rank);
}

bool LeavesKingLine(const TChessboard* p, int ff, int fr, int tf, int tr) {
  const int lineF = ff - p->m_cWhiteKingFile, lineR = fr - p->m_cWhiteKingRank;
  return (tf - ff) * lineR != (tr - fr) * lineF;
}

Square* ListSlotOf(TChessboard* p, FigureCode man) {
  switch (man & KIND_MASK) {
    case ROOK: return p->m_aWhiteRookSquares;
    case BISHOP: return p->m_aWhiteBishopSquares;
    default: return p->m_aWhiteKnightSquares;
  }
}

// After `from` was vacated: a White slider of a kind the moved man is not
// now attacks the Black king through it.
bool UncoversSecondLine(const TChessboard* p, Square from, bool diagonals, bool lines) {
  const int kf = p->m_cBlackKingFile, kr = p->m_cBlackKingRank;
  const int df = FileOf(from) - kf, dr = RankOf(from) - kr;
  const bool diagonal = df != 0 && std::abs(df) == std::abs(dr);
  const bool straight = (df == 0) != (dr == 0);
  if (!(diagonal && diagonals) && !(straight && lines)) return false;
  const int sf = Sign(df), sr = Sign(dr);
  for (int f = kf + sf, r = kr + sr; IsOnBoard(f, r); f += sf, r += sr) {
    const FigureCode code = p->m_aBoard[MakeSquare(f, r)];
    if (code == 0) continue;
    return diagonal ? IsWhiteBishopOrQueen(code) : IsWhiteRookOrQueen(code);
  }
  return false;
}

uint8_t QuietCheckTest(TChessboard* p, int ff, int fr, int tf, int tr, FigureCode man, bool store) {
  const Square from = MakeSquare(ff, fr), to = MakeSquare(tf, tr);
  if (p->m_aBoard[to] != 0) return CopyTest(p, from, to, 0, store);
  if (SharesPinLineWithWhiteKing(p, ff, fr) && LeavesKingLine(p, ff, fr, tf, tr) && IsWhiteFigurePinned(p, ff, fr))
    return 0;
  Square* slots = ListSlotOf(p, man);
  const Square savedSlots[2] = {slots[0], slots[1]};
  const FigureCode original = p->m_aBoard[from];  // put back as it was, whatever man it is
  p->m_aBoard[from] = 0;
  p->m_aBoard[to] = man;
  if (slots[0] == from)
    slots[0] = to;
  else
    slots[1] = to;
  const bool rookLike = (man & KIND_MASK) == ROOK, bishopLike = (man & KIND_MASK) == BISHOP;
  const bool doubleCheck = UncoversSecondLine(p, from, !bishopLike, !rookLike);
  p->m_cBlackKingChecker = doubleCheck ? MULTIPLE_CHECKERS : to;
  const bool blackCanMove = HasBlackLegalMove(p) != 0;
  p->m_cBlackKingChecker = NO_CHECKER;
  p->m_aBoard[from] = original;
  p->m_aBoard[to] = 0;
  slots[0] = savedSlots[0];
  slots[1] = savedSlots[1];
  if (blackCanMove) return 0;
  if (store) StoreMatingMove(p, TChessMove{from, to, 0, 0}, false);
  return 1;
}

}  // namespace

uint8_t IsMateAfterMoveBySquares(TChessboard* position, int8_t ff, int8_t fr, int8_t tf, int8_t tr) {
  return CopyTest(position, MakeSquare(ff, fr), MakeSquare(tf, tr), 0, false);
}

uint8_t IsMateAfterMoveBySquarePair(TChessboard* position, Square from, Square to) {
  return CopyTest(position, from, to, 0, false);
}

uint8_t IsMateAfterMoveWithPromotion(TChessboard* position, Square from, Square to, uint8_t promotion) {
  return CopyTest(position, from, to, promotion, false);
}

uint8_t IsMateAfterCastling(TChessboard* position, Square kingTarget) {
  return CopyTest(position, 4, kingTarget, 0, false);  // from e1
}

uint8_t IsMateAfterRookCheck(TChessboard* position, int8_t ff, int8_t fr, int8_t tf, int8_t tr) {
  return QuietCheckTest(position, ff, fr, tf, tr, WHITE_ROOK, false);
}

uint8_t IsMateAfterBishopCheck(TChessboard* position, int8_t ff, int8_t fr, int8_t tf, int8_t tr) {
  return QuietCheckTest(position, ff, fr, tf, tr, WHITE_BISHOP, false);
}

uint8_t IsMateAfterKnightCheck(TChessboard* position, int8_t ff, int8_t fr, int8_t tf, int8_t tr) {
  return QuietCheckTest(position, ff, fr, tf, tr, WHITE_KNIGHT, false);
}

uint8_t IsMateAfterMoveBySquaresStoringMove(TChessboard* position, int8_t ff, int8_t fr, int8_t tf, int8_t tr) {
  return CopyTest(position, MakeSquare(ff, fr), MakeSquare(tf, tr), 0, true);
}

uint8_t IsMateAfterRookCheckStoringMove(TChessboard* position, int8_t ff, int8_t fr, int8_t tf, int8_t tr) {
  return QuietCheckTest(position, ff, fr, tf, tr, WHITE_ROOK, true);
}

uint8_t IsMateAfterBishopCheckStoringMove(TChessboard* position, int8_t ff, int8_t fr, int8_t tf, int8_t tr) {
  return QuietCheckTest(position, ff, fr, tf, tr, WHITE_BISHOP, true);
}

uint8_t IsMateAfterKnightCheckStoringMove(TChessboard* position, int8_t ff, int8_t fr, int8_t tf, int8_t tr) {
  return QuietCheckTest(position, ff, fr, tf, tr, WHITE_KNIGHT, true);
}

// The mate-in-one scan itself, with the storing tests.
uint8_t IsMateInOneStoringMove(TChessboard* position) { return ScanMateInOne<true>(position); }
