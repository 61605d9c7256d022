#include "engine/search/best_defence_standin.h"

#include "engine/position/make_move.h"
#include "engine/position/replies.h"
#include "engine/search/best_defence.h"
#include "engine/search/moves_log_standin.h"
#include "engine/search/search_lookups.h"
#include "engine/search/solve_state_standin.h"
#include "problems/problem.h"

namespace {

template <bool kLog>
TSearchResult BlackBody(TChessboard* position) {
  TMoveList replies;
  BuildBlackReplies(position, &replies);
  bool anyLegal = false;
  for (TChessMove reply : replies) {
    if (IsSolveBreakOrStopFor(position)) return RESULT_NO_MATE;
    TChessboard* next = CopyToNextPly(position);
    const uint8_t made = MakeBlackMove(next, reply, 0);
    if (made == MOVE_REFUSED) continue;
    if constexpr (kLog) LogMove(next, reply, made == MOVE_MADE);
    if (made == MOVE_REFUTES_LINE) return RESULT_NO_MATE;
    anyLegal = true;
    const TSearchResult result = kLog ? FindMateMode2WithMovesLog(next, 1) : FindMateMode2(next, 1);
    if (result == RESULT_NO_MATE || result >= 128) {
      if constexpr (kLog) LogMoveResult(next, result);
      return result;
    }
  }
  if (!anyLegal && !position->IsBlackInCheck()) return RESULT_NO_MATE;
  return RESULT_MATE;
}

}  // namespace

TSearchResult SearchBlackDefencesMode1(TChessboard* position) { return BlackBody<false>(position); }
TSearchResult SearchBlackDefencesMode1WithMovesLog(TChessboard* position) { return BlackBody<true>(position); }
TSearchResult SearchBlackDefencesMode2(TChessboard* position) { return BlackBody<false>(position); }
TSearchResult SearchBlackDefencesMode2WithMovesLog(TChessboard* position) { return BlackBody<true>(position); }

TSearchResult RetryBlackDefencesOnEdgeMode1(TChessboard* position) { return SearchBlackDefencesMode1(position); }
TSearchResult RetryBlackDefencesOnEdgeMode1WithMovesLog(TChessboard* position) {
  return SearchBlackDefencesMode1WithMovesLog(position);
}
TSearchResult RetryBlackDefencesOnEdgeMode2(TChessboard* position) { return SearchBlackDefencesMode2(position); }
TSearchResult RetryBlackDefencesOnEdgeMode2WithMovesLog(TChessboard* position) {
  return SearchBlackDefencesMode2WithMovesLog(position);
}

TSearchResult RetrySearchWithKingZoneMarksMode1(TChessboard*) { return RESULT_NO_MATE; }
TSearchResult RetrySearchWithKingZoneMarksMode1WithMovesLog(TChessboard*) { return RESULT_NO_MATE; }
TSearchResult RetrySearchWithKingZoneMarksMode2(TChessboard*) { return RESULT_NO_MATE; }
TSearchResult RetrySearchWithKingZoneMarksMode2WithMovesLog(TChessboard*) { return RESULT_NO_MATE; }

bool IsMateForEveryBishopSquareMode1(TChessboard*) { return false; }
bool IsMateForEveryBishopSquareMode1WithMovesLog(TChessboard*) { return false; }
bool IsMateForEveryBishopSquareMode2(TChessboard*) { return false; }
bool IsMateForEveryBishopSquareMode2WithMovesLog(TChessboard*) { return false; }

void StoreNodeCountOfPosition(TProblem* problem, const TChessboard* position, uint32_t heur, uint32_t heurParams,
                              int64_t nodesAtEntry) {
  const int64_t nodes = static_cast<int64_t>(problem->m_nAnalysisNodes.load()) - nodesAtEntry;
  if (nodes == 0) return;
  RecordCachedNodeCount(problem, position, heur, heurParams, nodes);
}
