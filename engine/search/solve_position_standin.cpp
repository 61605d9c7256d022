#include "engine/search/solve_position_standin.h"

#include "engine/forcedmate/find_forced_mate.h"
#include "engine/heuristics/custom_heuristics.h"
#include "engine/position/make_move.h"
#include "engine/position/search_context.h"
#include "engine/position/white_moves.h"
#include "engine/search/probe_callees.h"
#include "problems/problem.h"

namespace {
bool SameMove(const TChessMove& a, const TChessMove& b) {
  return a.From == b.From && a.To == b.To && a.PromotionKind() == b.PromotionKind();
}
}  // namespace

int GenerateWhiteCheckingMoves(TChessboard* position, TMoveList& moves) {
  TMoveList all;
  BuildWhiteMoves(position, all);
  moves.Clear();
  for (TChessMove move : all) {
    TChessboard* child = CopyToNextPly(position);
    TChessMove copy = move;
    if (MakeWhiteMove(child, copy) == MOVE_MADE && child->IsBlackInCheck()) moves.Append(move);
  }
  return moves.Size();
}

int BuildRootMoveList(TChessboard* position, TMoveList& moves, uint8_t* solvingCount) {
  // The least of the automatic heuristic choice: the problem's own heuristic
  // words (its SH_ options) are applied to the root.
  if (position->m_pProblem != nullptr) ApplyCustomHeuristics(position->m_pProblem, position);
  *solvingCount = 0;
  return moves.Size();
}

void CountRelaxationSteps(TChessboard*, int* steps, int* passSteps) {
  *steps = 0;
  *passSteps = 0;
}

int RemoveMovesContainedIn(TMoveList& moves, const std::vector<TChessMove>& listed) {
  int kept = 0;
  for (int i = 0; i < moves.Size(); ++i) {
    bool found = false;
    for (const TChessMove& move : listed) found = found || SameMove(moves[i], move);
    if (!found) moves[kept++] = moves[i];
  }
  moves.m_nCount = static_cast<uint16_t>(kept);
  return kept;
}

int CountMarkedMovesWithResult(const TMoveList& moves) {
  int count = 0;
  for (const TChessMove& move : moves)
    if ((move.Promotion & 0x80) != 0 && move.Flag != 0) ++count;
  return count;
}

bool CollectSingleQueenMateMoves(TChessboard*, std::vector<TChessMove>*) { return false; }
bool SelectKnownContinuation(TChessboard*) { return false; }
bool IsAttackedSquareNextToBlackKingOfOtherColor(TChessboard*, Square) { return false; }
bool AreWhiteKnightApproachSquaresCovered(TChessboard*) { return false; }
bool ArePawnsBlockedOnOtherColor(TChessboard*, int) { return false; }
bool IsMoveListedInSettings(TChessboard*, const TChessMove&) { return true; }

TSearchResult DispatchFindMateRootByGroup(TChessboard* position, const TChessMove& move, bool bLogMoves) {
  position->m_pSearchContext->m_State.p.m_FirstMove = move;
  return bLogMoves ? SelectAndDispatchFindMateRootWithMovesLog(position) : SelectAndDispatchFindMateRoot(position);
}

