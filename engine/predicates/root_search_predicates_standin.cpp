#include "engine/predicates/root_search_predicates_standin.h"

#include "engine/position/white_moves.h"
#include "platform/sync.h"
#include "problems/problem.h"

bool IsTriangleQueenMoveSound(TChessboard*, const TChessMove&) { return true; }

int WhiteCheckEvasionToSquare(TChessboard* position, Square square, TMoveList& moves) {
  TMoveList all;
  BuildWhiteMoves(position, all);
  moves.Clear();
  for (const TChessMove& move : all)
    if (move.To == square) moves.Append(move);
  return moves.Size();
}

int PlayRegisteredBlackReplies(TChessboard*, uint8_t) { return 0; }

uint8_t CountInnerBlackPiecesOutsideDLFUList(const TChessboard* position) {
  uint8_t count = 0;
  for (int file = 1; file <= 6; ++file)
    for (int rank = 1; rank <= 6; ++rank) {
      const Square sq = MakeSquare(file, rank);
      if (!IsBlack(position->m_aBoard[sq])) continue;
      bool listed = false;
      for (Square s : position->m_aDLFUSquares) listed |= s == sq;
      count += !listed;
    }
  return count;
}

bool IsWhiteKnightRoundTripCapture(TChessboard*, int) { return false; }

int CollectWhiteCandidates(TChessboard* position, int, TMoveList& moves) {
  BuildWhiteMoves(position, moves);
  return moves.Size();
}

int CollectWhiteCandidatesLevel3(TChessboard* position, TMoveList& moves) {
  BuildWhiteMoves(position, moves);
  return moves.Size();
}

int FilterBlackReplies(TChessboard*, TMoveList& replies) { return replies.Size(); }
int FilterBlackRepliesLevel2(TChessboard*, TMoveList& replies) { return replies.Size(); }

uint8_t ProbeGlobalRegisterForMate(TChessboard*, uint8_t) { return 0; }

void InsertKeyPairOnce(TProblem* problem, uint32_t heur, uint32_t heurParams) {
  const uint64_t key = (static_cast<uint64_t>(heur) << 32) | heurParams;
  platform::CriticalSectionGuard lock(problem->m_csProblem);
  if (problem->m_setTriedHeuristicKeys.insert(key).second) ++problem->m_nExpectedPasses;
}
