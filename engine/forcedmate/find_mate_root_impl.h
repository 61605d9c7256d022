// Body of the forced-mate root entry; included only by the units that
// instantiate it (engine/forcedmate/instances/). The steps that do not depend
// on the template arguments live in root_entry.h.
//
// One call examines the context's fixed first move at the context's stage:
// the stage's first-move list (groups B and C: a list handed to the context
// instead), the move played where the list holds it, Black's replies each
// searched by the stage's node instance (stages 0-2: retried at stage 3 when
// the knight round-trip flag is set), the probe of an unmated reply, and the
// register store of a confirmed mate. Stages 7-9 first try the stage-2
// pre-search on the root itself.
#pragma once

#include "engine/forcedmate/ffm_node.h"
#include "engine/forcedmate/find_forced_mate.h"
#include "engine/forcedmate/first_move_lists_standin.h"
#include "engine/forcedmate/root_entry.h"
#include "engine/position/make_move.h"
#include "engine/position/search_context.h"
#include "engine/predicates/root_search_predicates_standin.h"

namespace root_detail {

enum class TFirstMoveOutcome : uint8_t { Failed, Confirmed };

// The child search of one reply, with the stage-3 retry of stages 0-2.
template <uint8_t Stage, uint8_t VerifyHeuristics, uint8_t bLogMoves, int16_t Depth>
TSearchResult SearchReply(TChessboard* reply, uint8_t knightFlag) {
  TSearchResult result = FindForcedMate<Stage, VerifyHeuristics, bLogMoves, 1, 0, Depth>(reply, kRootChildBound);
  if constexpr (Stage <= 2) {
    if (result == RESULT_NO_MATE && knightFlag != 0) {
      TStage3RetryScope retry(reply);
      result = FindForcedMate<3, VerifyHeuristics, bLogMoves, 1, 0, Depth>(reply, kRootChildBound);
    }
  }
  return result;
}

// Black's replies to the first move on `firstMove` (Black to move).
template <uint8_t Stage, uint8_t VerifyHeuristics, uint8_t bLogMoves, int16_t Depth>
TFirstMoveOutcome PlayBlackReplies(TChessboard* root, TChessboard* firstMove, TMoveList& replies, uint8_t knightFlag) {
  switch (PrepareRootReplies<bLogMoves != 0>(root, firstMove, replies, VerifyHeuristics == 1)) {
    case TRootReplies::Mated: return TFirstMoveOutcome::Confirmed;
    case TRootReplies::Refuted: return TFirstMoveOutcome::Failed;
    case TRootReplies::Play: break;
  }
  int made = 0;
  for (int i = 0; i < replies.Size(); ++i) {
    TChessboard* reply = nullptr;
    const TRootReply step = MakeRootReply<bLogMoves != 0>(firstMove, replies, i, &reply);
    if (step == TRootReply::Illegal) continue;
    ++made;
    if (step != TRootReply::Made) return TFirstMoveOutcome::Failed;
    const TSearchResult result = SearchReply<Stage, VerifyHeuristics, bLogMoves, Depth>(reply, knightFlag);
    RestoreSolveStateAfterReply(root);
    if (result != RESULT_NO_MATE) continue;
    return ProbeUnmatedReply<bLogMoves != 0>(root, firstMove, reply) ? TFirstMoveOutcome::Confirmed
                                                                     : TFirstMoveOutcome::Failed;
  }
  // Stage 0 plays checking first moves only, so Black is always in check here.
  if constexpr (Stage == 0) return TFirstMoveOutcome::Confirmed;
  return firstMove->IsBlackInCheck() || made != 0 ? TFirstMoveOutcome::Confirmed : TFirstMoveOutcome::Failed;
}

}  // namespace root_detail

template <uint8_t Stage, uint8_t VerifyHeuristics, uint8_t bLogMoves, int16_t LookForQuickerMateDepth>
TSearchResult FindMateRoot(TChessboard* position, uint16_t /*n: not read; the children get kRootChildBound*/) {
  using namespace root_detail;
  static_assert(Stage <= 9, "forced-mate stages are 0..9");
  constexpr bool kLog = bLogMoves != 0;
  NoteRootEntry(Stage, VerifyHeuristics, bLogMoves, LookForQuickerMateDepth);

  TMoveList firstMoves;
  bool handed = false;
  if constexpr (VerifyHeuristics != 1) handed = TakeHandedFirstMoves(position, firstMoves);
  const TChessMove fixed = position->m_pSearchContext->m_State.p.m_FirstMove;
  uint8_t knightFlag = 0;
  if constexpr (Stage <= 2) knightFlag = IsWhiteKnightRoundTripCapture(position, 8) ? 1 : 0;
  if constexpr (Stage >= 7) {
    if (ShouldRunFFMStage2Fallback(position) && RunRootPreSearch<VerifyHeuristics, LookForQuickerMateDepth>(position))
      return RESULT_MATE;
  }
  if (!handed) BuildRootFirstMoveList<Stage, VerifyHeuristics == 1>(position, firstMoves, fixed, knightFlag);
  if (firstMoves.Empty()) {
    if constexpr (kLog) LogRootDoubtful(position, !handed);
    return RESULT_NO_MATE;
  }

  TMoveList replies;
  const TRootListsPublication publication(position, &firstMoves, &replies);
  for (int i = 0; i < firstMoves.Size(); ++i) {
    if (!IsSameRootMove(firstMoves[i], fixed)) continue;
    switch (PollRootBeforeFirstMove(position, firstMoves, i)) {
      case TRootPoll::ReturnFalse: return RESULT_NO_MATE;
      case TRootPoll::ReturnTrue: return RESULT_MATE;
      case TRootPoll::Play: break;
    }
    TChessboard* firstMove = CopyToNextPly(position);
    if (MakeWhiteMove(firstMove, firstMoves[i]) == MOVE_REFUSED) continue;
    if constexpr (Stage == 0) {
      if (!firstMove->IsBlackInCheck()) continue;
    }
    if constexpr (kLog) LogRootFirstMove(firstMove);
    if (IsPositionRepeatedInLine(firstMove)) continue;
    if (PlayBlackReplies<Stage, VerifyHeuristics, bLogMoves, LookForQuickerMateDepth>(position, firstMove, replies,
                                                                                       knightFlag) ==
        TFirstMoveOutcome::Confirmed)
      return ConfirmRootMate<kLog>(position, firstMove);
  }
  if constexpr (kLog) LogRootDoubtful(position, false);
  return RESULT_NO_MATE;
}
