#include "engine/forcedmate/first_move_lists_standin.h"

#include "engine/forcedmate/ffm_node.h"
#include "engine/forcedmate/find_forced_mate.h"
#include "engine/forcedmate/root_entry.h"
#include "engine/position/evasions.h"
#include "engine/position/make_move.h"
#include "engine/position/search_context.h"
#include "engine/predicates/root_search_predicates_standin.h"
#include "engine/search/search_node_common.h"
#include "engine/search/solve_state.h"

namespace {

// The move is legal (made on the root's first-move record, which is scratch
// here) and, when asked, gives check.
bool IsAcceptedFirstMove(TChessboard* root, const TChessMove& move, bool checksOnly) {
  TChessboard* record = CopyToNextPly(root);
  TChessMove copy = move;
  if (MakeWhiteMove(record, copy) == MOVE_REFUSED) return false;
  return !checksOnly || record->IsBlackInCheck();
}

uint8_t BuildLegalFirstMoves(TChessboard* root, TMoveList& list, const TChessMove* fixed, bool checksOnly) {
  TMoveList candidates;
  CollectWhiteCandidates(root, 0, candidates);
  list.Clear();
  for (const TChessMove& move : candidates)
    if (list.Size() < kRootFirstMoveCapacity && IsAcceptedFirstMove(root, move, checksOnly)) list.Append(move);
  if (fixed == nullptr || list.Size() >= kRootFirstMoveCapacity) return static_cast<uint8_t>(list.Size());
  // The fixed first move joins the list when it is one of White's moves and legal.
  bool listed = false, generated = false;
  for (const TChessMove& move : list) listed = listed || IsSameRootMove(move, *fixed);
  for (const TChessMove& move : candidates) generated = generated || IsSameRootMove(move, *fixed);
  if (!listed && generated && IsAcceptedFirstMove(root, *fixed, false)) list.Append(*fixed);
  return static_cast<uint8_t>(list.Size());
}

uint8_t AllFirstMoves(TChessboard* root, TMoveList& list, const TChessMove& fixed) {
  return BuildLegalFirstMoves(root, list, &fixed, false);
}

}  // namespace

uint8_t FirstMoveListForStage0(TChessboard* root, TMoveList& list, const TChessMove& fixed, uint8_t) {
  return BuildLegalFirstMoves(root, list, &fixed, true);
}

#define FFM_STANDIN_BUILDERS_(S)                                                                         \
  uint8_t FirstMoveListGroupAStage##S(TChessboard* root, TMoveList& list, const TChessMove& fixed, uint8_t) { \
    return AllFirstMoves(root, list, fixed);                                                             \
  }                                                                                                      \
  uint8_t FirstMoveListGroupBStage##S(TChessboard* root, TMoveList& list, const TChessMove& fixed, uint8_t) { \
    return AllFirstMoves(root, list, fixed);                                                             \
  }
FFM_STANDIN_BUILDERS_(1)
FFM_STANDIN_BUILDERS_(2)
FFM_STANDIN_BUILDERS_(3)
FFM_STANDIN_BUILDERS_(4)
FFM_STANDIN_BUILDERS_(5)
FFM_STANDIN_BUILDERS_(6)
FFM_STANDIN_BUILDERS_(7)
FFM_STANDIN_BUILDERS_(8)
FFM_STANDIN_BUILDERS_(9)
#undef FFM_STANDIN_BUILDERS_

namespace {

// One reply position of the pre-search: the stage-2 instance, retried at
// stage 3 when the knight round-trip flag is set.
template <uint8_t VerifyHeuristics, int16_t Depth>
bool IsReplyMatedAtStage2(TChessboard* reply, uint8_t knightFlag) {
  if (FindForcedMate<2, VerifyHeuristics, 0, 1, 0, Depth>(reply, kRootChildBound) != RESULT_NO_MATE) return true;
  if (knightFlag == 0) return false;
  TStage3RetryScope retry(reply);
  return FindForcedMate<3, VerifyHeuristics, 0, 1, 0, Depth>(reply, kRootChildBound) != RESULT_NO_MATE;
}

// Every legal reply to the candidate is mated (a stalemate is not).
template <uint8_t VerifyHeuristics, int16_t Depth>
bool DoAllRepliesLose(TChessboard* firstMove, uint8_t knightFlag) {
  if (firstMove->IsBlackInCheck() && !HasBlackLegalMove(firstMove)) return true;
  TMoveList replies;
  GenerateRootReplies(firstMove, replies);
  int made = 0;
  for (TChessMove& reply : replies) {
    TChessboard* record = CopyToNextPly(firstMove);
    const uint8_t result = MakeBlackMove(record, reply, 0);
    if (result == MOVE_REFUSED) continue;
    ++made;
    if (result == MOVE_REFUTES_LINE || IsPositionRepeatedInLine(record)) return false;
    if (!IsReplyMatedAtStage2<VerifyHeuristics, Depth>(record, knightFlag)) return false;
  }
  return made != 0 || firstMove->IsBlackInCheck();
}

template <uint8_t VerifyHeuristics, int16_t Depth>
bool RunStage2PreSearch(TChessboard* root) {
  TMoveList candidates;
  if (BuildLegalFirstMoves(root, candidates, nullptr, false) == 0) return false;
  const uint8_t knightFlag = IsWhiteKnightRoundTripCapture(root, 8) ? 1 : 0;
  if (MayHandOffFFMCandidates(root, kWorkerBound, candidates.Size(), false)) {
    const TSearchResult level = RunForcedMateLevel(root, static_cast<uint8_t>(candidates.Size()), candidates.m_aMoves,
                                                   kWorkerBound, TFFMInstanceArgs{2, VerifyHeuristics, 0, 1, 0, Depth});
    if (level != kFFMLevelNotBuilt) return level == RESULT_MATE;
  }
  for (TChessMove& move : candidates) {
    if (ContextHold(root) >= 2 || IsSolveStoppedFor(root)) return false;
    TChessboard* record = CopyToNextPly(root);
    if (MakeWhiteMove(record, move) == MOVE_REFUSED || IsPositionRepeatedInLine(record)) continue;
    if (DoAllRepliesLose<VerifyHeuristics, Depth>(record, knightFlag)) return true;
  }
  return false;
}

}  // namespace

bool PreSearchStages7to9GroupA(TChessboard* root, uint16_t) { return RunStage2PreSearch<1, 11>(root); }
bool PreSearchStages7to9GroupAQuickerDepth(TChessboard* root, uint16_t) { return RunStage2PreSearch<1, 0x7fff>(root); }
bool PreSearchStages7to9GroupB(TChessboard* root, uint16_t) { return RunStage2PreSearch<0, 11>(root); }
bool PreSearchStages7to9GroupBQuickerDepth(TChessboard* root, uint16_t) { return RunStage2PreSearch<0, 0x7fff>(root); }
bool PreSearchStages7to9GroupC(TChessboard* root, uint16_t) { return RunStage2PreSearch<255, 11>(root); }
bool PreSearchStages7to9GroupCQuickerDepth(TChessboard* root, uint16_t) {
  return RunStage2PreSearch<255, 0x7fff>(root);
}
