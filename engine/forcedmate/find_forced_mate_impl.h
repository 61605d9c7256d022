// Body of the forced-mate search node; included only by the units that
// instantiate it (engine/forcedmate/instances/). Everything that does not
// depend on a template argument lives in ordinary functions (ffm_node.h and
// the register, probe and candidate services); the body strings them
// together and picks the per-argument behaviour with `if constexpr`.
#pragma once

#include "engine/forcedmate/ffm_candidates.h"
#include "engine/forcedmate/ffm_node.h"
#include "engine/forcedmate/ffm_probes.h"
#include "engine/forcedmate/ffm_register.h"
#include "engine/forcedmate/find_forced_mate.h"
#include "engine/position/evasions.h"
#include "engine/position/make_move.h"
#include "engine/search/moves_log.h"

namespace ffm_detail {

// Black's side of one White move made on `child`: true when every reply is
// mated within the bound (or Black, in check, has none).
template <uint8_t Stage, uint8_t VerifyHeuristics, uint8_t bLogMoves, uint8_t bUseRegisters,
          uint8_t bLimitDepthAfterQueenMove, int16_t LookForQuickerMateDepth>
bool WhiteMoveForcesMate(TChessboard* node, TChessboard* child, uint16_t n, bool knightRoundTrip) {
  constexpr bool kLog = bLogMoves != 0;
  const bool inCheck = child->IsBlackInCheck();
  if (inCheck && !HasBlackLegalMove(child)) return true;

  TMoveList replies;
  int count = CollectFFMReplies(child, replies);
  if (count >= 2) {
    count = FilterFFMReplies(child, replies, VerifyHeuristics, kLog);
    if (count < 0) return false;
  }
  TPlyMovesEntry entry(child, child->m_shPliesLeft, &replies);
  if (count == 0) return inCheck;  // out of check: stalemate, or no reply left

  int legalReplies = 0;
  for (int i = 0; i < count; ++i) {
    TChessboard* reply = CopyToNextPly(child);
    const uint8_t made = MakeBlackMove(reply, replies[i], 0);
    if (made == MOVE_REFUSED) continue;
    if (made == MOVE_REFUTES_LINE) return false;
    ++legalReplies;
    entry.SetCurrent(i);
    if constexpr (kLog) LogMove(reply, replies[i], true);
    const uint16_t childBound = FFMChildBound(node, child, n, bLimitDepthAfterQueenMove != 0);
    if (IsCountedFFMRepetition(reply)) return false;

    TSearchResult r = FindForcedMate<Stage, VerifyHeuristics, bLogMoves, bUseRegisters, bLimitDepthAfterQueenMove,
                                     LookForQuickerMateDepth>(reply, childBound);
    if constexpr (Stage <= 2) {
      if (r == RESULT_NO_MATE && knightRoundTrip) {
        TStage3RetryScope stage3(reply);
        r = FindForcedMate<3, VerifyHeuristics, bLogMoves, bUseRegisters, bLimitDepthAfterQueenMove,
                           LookForQuickerMateDepth>(reply, childBound);
      }
    }
    ReleaseFFMRequestAfterRecursion(node);
    if (r != RESULT_NO_MATE) continue;
    return FFMSecondOpinionMates(node, child, reply, kLog);
  }
  return inCheck || legalReplies > 0;
}

}  // namespace ffm_detail

template <uint8_t Stage, uint8_t VerifyHeuristics, uint8_t bLogMoves, uint8_t bUseRegisters,
          uint8_t bLimitDepthAfterQueenMove, int16_t LookForQuickerMateDepth>
TSearchResult FindForcedMate(TChessboard* node, uint16_t n) {
  constexpr bool kLog = bLogMoves != 0;
  constexpr TFFMInstanceArgs kArgs{Stage, VerifyHeuristics, bLogMoves, bUseRegisters, bLimitDepthAfterQueenMove,
                                   LookForQuickerMateDepth};

  TFFMHandOff handOff;
  const bool handed = TakeHandedFFMMoves(node, &handOff);
  const uint16_t a = FFMPliesBound(n);
  const uint16_t d = node->m_shPliesLeft;
  if (d <= 3 || a <= 3) return HandOverNearLeaf(node, a, kLog);

  if constexpr (bUseRegisters != 0) {
    const uint8_t known = LookUpFFMNodeInRegister(node, n);
    if (known == kFFMRegisterMate || known == kFFMRegisterNoMate) return known;
  }
  const TFFMLevelFlags flags = ComputeFFMLevelFlags(node);
  if constexpr (LookForQuickerMateDepth == kFFMDepth9) ReportFFMProgressIfDue(node, LookForQuickerMateDepth);
  if (ProbeFFMQuickerMate(node, n, kArgs, flags)) return RESULT_MATE;
  if constexpr (Stage >= 7) {
    if (ShouldRunFFMStage2Fallback(node) &&
        FindForcedMate<2, VerifyHeuristics, 0, bUseRegisters, 0, LookForQuickerMateDepth>(node, n) != RESULT_NO_MATE)
      return RESULT_MATE;
  }

  const bool knightRoundTrip = ComputeFFMKnightRoundTrip(node, Stage);
  TMoveList candidates;
  if (PrepareFFMWhiteCandidates(node, n, kArgs, flags, handed ? &handOff : nullptr, knightRoundTrip, candidates))
    return RESULT_MATE;
  const int count = candidates.Size();
  if (MayHandOffFFMCandidates(node, n, count, handed)) {
    const TSearchResult r =
        FindMateMultithreadingLevelFFM<Stage, VerifyHeuristics, bLogMoves, bUseRegisters, bLimitDepthAfterQueenMove,
                                       LookForQuickerMateDepth>(node, static_cast<uint8_t>(count),
                                                                candidates.m_aMoves, n);
    if (r != kFFMLevelNotBuilt) return MapFFMSpawnerResult(node, r);
  }

  TPlyMovesEntry entry(node, d, &candidates);
  for (int j = 0; j < candidates.Size(); ++j) {
    if (!IsFFMPollQuiet(node)) {
      const TFFMPoll poll = PollFFMLoopHead(node, candidates, entry, j);
      if (poll != TFFMPoll::Go) return poll == TFFMPoll::Mate ? RESULT_MATE : RESULT_NO_MATE;
    }
    TChessboard* child = CopyToNextPly(node);
    if (MakeWhiteMove(child, candidates[j]) != MOVE_MADE) continue;
    if constexpr (Stage == 0) {
      if (!child->IsBlackInCheck()) continue;
    }
    entry.SetCurrent(j);
    if constexpr (kLog) LogMove(child, candidates[j], true);
    if (IsCountedFFMRepetition(child)) continue;
    if (ffm_detail::WhiteMoveForcesMate<Stage, VerifyHeuristics, bLogMoves, bUseRegisters, bLimitDepthAfterQueenMove,
                                        LookForQuickerMateDepth>(node, child, n, knightRoundTrip)) {
      if constexpr (bUseRegisters != 0) StoreFFMNodeMate(node, a);
      if constexpr (kLog) LogMoveResult(child, RESULT_MATE);
      return RESULT_MATE;
    }
  }
  if constexpr (kLog) LogMoveResult(node, RESULT_DOUBTFUL);
  return RESULT_NO_MATE;
}
