#include "engine/search/solving_control_standin.h"

#include "problems/problem.h"

void PrepareStartPosition(TChessboard* position, uint16_t plies) {
  position->m_shPliesLeft = plies;
  position->m_shLinePlies = plies;
  position->m_pParent = nullptr;
  position->RecountFiguresAndValidate(false);
  const bool sideNotToMoveInCheck = position->IsWhiteToMove() ? position->IsBlackInCheck() : position->IsWhiteInCheck();
  if (sideNotToMoveInCheck) throw ChessException("The side not to move is in check.");
  if (position->m_pProblem != nullptr) position->m_pProblem->ResetSolveState();
}
