#include "engine/search/repetition.h"

#include <cstring>

#include "engine/position/movegen.h"

namespace {

// En passant is pending: the side to move may take the pawn that just made
// its double step (the capturing pawn stands beside it; a check must come
// from that pawn, if any).
bool IsEnPassantPending(const TChessboard* p) {
  const Square to = p->m_LastMove.To;
  const bool white = p->IsWhiteToMove();
  const int doubleStepRank = white ? 4 : 3;
  const Square from = static_cast<Square>(white ? to + 16 : to - 16);
  if (to >= 64 || RankOf(to) != doubleStepRank || p->m_LastMove.From != from) return false;
  if (p->m_aBoard[to] != (white ? BLACK_PAWN : WHITE_PAWN)) return false;
  const uint8_t checker = white ? p->m_cWhiteKingChecker : p->m_cBlackKingChecker;
  if (checker != NO_CHECKER && checker != to) return false;
  const FigureCode capturer = white ? WHITE_PAWN : BLACK_PAWN;
  return (FileOf(to) != 0 && p->m_aBoard[to - 1] == capturer) || (FileOf(to) != 7 && p->m_aBoard[to + 1] == capturer);
}

// A move of the line: `child` was made from its parent by child->m_LastMove.
bool IsReversibleMove(const TChessboard* child) {
  const TChessboard* parent = child->m_pParent;
  const TChessMove& m = child->m_LastMove;
  if (m.From == m.To) return true;  // a pass
  if (m.From >= 64 || m.To >= 64) return false;
  return (parent->m_aBoard[m.From] & KIND_MASK) != PAWN && parent->m_aBoard[m.To] == 0;
}

bool HasBlackCastlingPattern(const TChessboard* p) {
  return p->m_aBoard[60] == BLACK_KING && (p->m_aBoard[56] == BLACK_ROOK || p->m_aBoard[63] == BLACK_ROOK);
}

bool BlackRightsAgree(const TChessboard* a, const TChessboard* b) {
  if (!HasBlackCastlingPattern(a) || !HasBlackCastlingPattern(b)) return true;
  if (CastlingRootPosition(a)->m_aBoard[60] != BLACK_KING) return true;
  return TracedCastlingRights(a, false) == TracedCastlingRights(b, false);
}

}  // namespace

uint8_t BoardCastlingPattern(const TChessboard* p, bool white) {
  const int base = white ? 0 : 56;
  const FigureCode rook = white ? WHITE_ROOK : BLACK_ROOK;
  if (p->m_aBoard[base + 4] != (white ? WHITE_KING : BLACK_KING)) return 0;
  return static_cast<uint8_t>((p->m_aBoard[base] == rook ? 2 : 0) + (p->m_aBoard[base + 7] == rook ? 1 : 0));
}

uint8_t TracedCastlingRights(const TChessboard* p, bool white) {
  const Square king = white ? 4 : 60;
  const TChessboard* root = CastlingRootPosition(p);
  if (p->m_aBoard[king] != root->m_aBoard[king] || (p->m_aBoard[king] & KIND_MASK) != KING) return 0;
  if (DidLineMoveEndOn(p, king)) return 0;
  const FigureCode rook = white ? WHITE_ROOK : BLACK_ROOK;
  uint8_t rights = 0;
  for (const Square corner : {static_cast<Square>(king - 4), static_cast<Square>(king + 3)}) {
    if (p->m_aBoard[corner] != rook || root->m_aBoard[corner] != rook || DidLineMoveEndOn(p, corner)) continue;
    rights |= corner == king - 4 ? 2 : 1;
  }
  return rights;
}

bool IsBoardKeyExact(const TChessboard* position) {
  if (position->m_pParent == nullptr) return true;
  if (IsEnPassantPending(position)) return false;
  for (const bool white : {true, false}) {
    const uint8_t pattern = BoardCastlingPattern(position, white);
    if (pattern != 0 && pattern != TracedCastlingRights(position, white)) return false;
  }
  return true;
}

const TChessboard* FindRepeatedPosition(const TChessboard* position) {
  const TChessboard* current = position;
  for (int plies = 1; current->m_pParent != nullptr; ++plies) {
    if (!IsReversibleMove(current)) return nullptr;
    current = current->m_pParent;
    if (plies >= 4 && plies % 2 == 0 && std::memcmp(current->m_aBoard, position->m_aBoard, 64) == 0 &&
        BlackRightsAgree(position, current))
      return current;
  }
  return nullptr;
}
