// Walks over the chain of earlier positions of a line.
#include "engine/position/history.h"

#include "engine/position/search_context.h"
#include "problems/problem.h"

bool DidFigureStartAsBlackPawn(const TChessboard* position, Square square) {
  if (position->m_shPliesLeft == position->m_shLinePlies) {
    if (!position->m_pParent) return false;
    if (!position->m_pProblem || !position->m_pProblem->m_bSolvingFromCurrentPosition) return false;
  }
  for (const TChessboard* y = position; y->m_pParent; y = y->m_pParent) {
    const TChessMove& move = y->m_LastMove;
    if (move.To != square) continue;
    // A marked pawn is a black pawn too.
    if (IsBlackPawn(y->m_pParent->m_aBoard[move.From]) && (y->m_pParent->m_aBoard[move.From] & KIND_MASK) == PAWN)
      return true;
    square = move.From;
  }
  return false;
}

namespace {

bool BoardsEqualExcept(const TChessboard* a, const TChessboard* b, Square skipped) {
  for (int sq = 0; sq < 64; ++sq)
    if (sq != skipped && a->m_aBoard[sq] != b->m_aBoard[sq]) return false;
  return true;
}

}  // namespace

bool IsLineStartPositionRepeated(const TChessboard* position) {
  const TSearchContext* context = position->m_pSearchContext;
  if (!context || position->BlackMenCapturedOnLine() != 1 || position->WhiteMenCapturedOnLine() != 0) return false;
  const TSearchState::Plain& p = context->m_State.p;
  const FigureCode code = p.m_aBlackCapturedCodes[0];
  if (!IsBlackPawn(code) || (code & KIND_MASK) != PAWN) return false;
  const Square s = p.m_aBlackCapturedSquares[0];
  if (s >= 64) return false;
  if (Chebyshev(s, position->BlackKingSquare()) >= 2 && s >= 16) return false;
  if (p.m_pLineStartPosition && BoardsEqualExcept(position, p.m_pLineStartPosition, s)) return true;
  const int g = position->m_shLinePlies, h = position->m_shPliesLeft;
  for (int k = 1; k <= 5; k += 2) {
    const int index = g - k;
    if (g - h <= k || index < 0 || index >= kPlyStackSize) return false;
    const TChessboard* record = &context->m_pPlyStack[index];
    if (record->m_cLineState & (LS_WHITE_CAPTURED_MASK | LS_BLACK_CAPTURED_MASK)) {
      if (k == 5) return false;
      continue;
    }
    if (BoardsEqualExcept(position, record, s)) return true;
  }
  return false;
}
