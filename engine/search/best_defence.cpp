#include "engine/search/best_defence.h"

#include <algorithm>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/white_filter_standin.h"
#include "engine/position/make_move.h"
#include "engine/position/search_context.h"
#include "engine/position/white_moves.h"
#include "engine/predicates/search_node_predicates_standin.h"
#include "engine/search/black_defences_modes.h"
#include "engine/search/black_defences.h"
#include "engine/search/cut_tests.h"
#include "engine/search/find_mate.h"
#include "engine/search/lookup_free_node.h"
#include "engine/search/mate_in_one.h"
#include "engine/search/mode_wrappers.h"
#include "engine/search/moves_log.h"
#include "engine/search/repetition.h"
#include "engine/search/search_lookups.h"
#include "engine/search/short_searches.h"
#include "engine/search/solve_state.h"
#include "platform/clock.h"
#include "problems/problem.h"
#include "storage/registers/one_colour_mark.h"

namespace {

constexpr uint32_t kCutTestMask = 0x20808A6;
constexpr TSearchResult kSearchOn = 254;  // the register step leaves the node to search
// The mode-2 node that takes no answer from a register (the zugzwang-triangle probe).
constexpr int kLookupFreeMode = 3;

TSearchState::Plain& Ctx(TChessboard* position) { return position->m_pSearchContext->m_State.p; }

int64_t AnalysisNodes(const TProblem* problem) { return static_cast<int64_t>(problem->m_nAnalysisNodes.load()); }

// The register look-up of the general node, with the analysis's node-count check.
TSearchResult LookUpRegister(TChessboard* position) {
  TSearchState::Plain& ctx = Ctx(position);
  TProblem* problem = position->m_pProblem;
  const uint16_t plies = position->m_shPliesLeft;
  const bool probeMargin = ctx.m_nQuickerMateLevel != 0 && ctx.m_shAdditionalMoves >= 1;
  if (position->m_shLinePlies < 10 || !(plies >= 3 || probeMargin) || !IsBoardKeyExact(position)) return kSearchOn;
  uint8_t answer = RESULT_NO_ENTRY;
  {
    TOneColourMark mark(position);
    if (ctx.m_nQuickerMateLevel != 0 && ctx.m_shAdditionalMoves != 0) {
      const uint16_t bound = static_cast<uint16_t>(plies + 2 * ctx.m_shAdditionalMoves);
      answer = FindMateInfoWithLowerBound(problem->m_pRegister, plies, bound, position, position->Heur,
                                          position->HeurParams);
    } else {
      answer = FindMateInfo(problem->m_pRegister, plies, position, position->Heur, position->HeurParams);
    }
  }
  const bool accepted = answer == 0 || answer == 1 || answer == 2 || (answer == 255 && position->m_cPass < 2);
  if (!accepted) return kSearchOn;
  if (problem->m_bBestDefenceAnalysis != 0 && ctx.m_nQuickerMateLevel == 0 &&
      GetNodeCountOfCachedPosition(problem, position, position->Heur, position->HeurParams) == 0)
    return kSearchOn;
  if (answer == 2) {
    ctx.m_bMateWithAdditionalMoves = 1;
    return RESULT_MATE;
  }
  return answer;
}

void StoreNoMateInSubRegister(TChessboard* position) {
  if (position->m_pProblem->m_pRegister == nullptr) return;
  TOneColourMark mark(position);
  InsertIntoSubRegister(position->m_pProblem->m_pRegister, position->m_shPliesLeft, position, position->Heur,
                        position->HeurParams);
}

// The calls that differ between the variants of the node: the Black body of
// the thread mode, its edge-first wrapper, the edge probe and the one-colour
// bishop placements, each with or without the moves log.
struct TVariantCalls {
  TSearchResult (*m_pfnBody)(TChessboard*);
  TSearchResult (*m_pfnEdgeFirstBody)(TChessboard*);
  TSearchResult (*m_pfnEdgeProbe)(TChessboard*);
  bool (*m_pfnEveryBishopSquare)(TChessboard*);
};

template <int kMode, bool kLog>
constexpr TVariantCalls VariantCalls() {
  if constexpr (kMode == 1 && kLog)
    return {&SearchBlackDefencesMode1WithMovesLog, &SearchBlackDefencesEdgeFirstMode1WithMovesLog,
            &EdgeProbeMode1WithMovesLog, &ExtraBishopProbeMode1WithMovesLog};
  else if constexpr (kMode == 1)
    return {&SearchBlackDefencesMode1, &SearchBlackDefencesEdgeFirstMode1, &EdgeProbeMode1,
            &ExtraBishopProbeMode1};
  else if constexpr (kLog && kMode == 2)
    return {&SearchBlackDefencesMode2WithMovesLog, &SearchBlackDefencesEdgeFirstMode2WithMovesLog,
            &EdgeProbeMode2WithMovesLog, &ExtraBishopProbeMode2WithMovesLog};
  else
    return {&SearchBlackDefencesMode2, &SearchBlackDefencesEdgeFirstMode2, &EdgeProbeMode2,
            &ExtraBishopProbeMode2};
}

// A share of the candidates handed to a level worker's first node.
struct THandedShare {
  bool m_bHanded = false;
  uint8_t m_nCount = 0;
  const TChessMove* m_pMoves = nullptr;
};

// The worker's first node takes its share and clears the flag on entry, so
// that no deeper node of the worker takes it, however this node ends.
THandedShare TakeHandedShare(TChessboard* position) {
  TSearchState::Plain& ctx = Ctx(position);
  THandedShare share;
  share.m_bHanded = ctx.m_byUseHandedMoves != 0;
  ctx.m_byUseHandedMoves = 0;
  if (share.m_bHanded) {
    share.m_nCount = ctx.m_pHandedMoves != nullptr ? ctx.m_nHandedMoves : 0;
    share.m_pMoves = ctx.m_pHandedMoves;
  }
  return share;
}

// The node's working state in its own frame.
struct TMode2Node {
  TChessboard* m_pPosition;
  TProblem* m_pProblem;
  uint16_t m_shPlies;
  size_t m_nSlot;
  int64_t m_nEntryCount;
  THandedShare m_Share;
  int m_nDoubtful = 0;
  int m_nRepetitions = 0;
};

int64_t NodesSinceEntry(const TMode2Node& node) { return AnalysisNodes(node.m_pProblem) - node.m_nEntryCount; }

uint16_t& PlyValue(TChessboard* position, uint16_t plies) { return Ctx(position).m_aPlyValue[plies]; }

void RaiseReach(TChessboard* position, uint16_t plies, uint16_t reach) {
  PlyValue(position, plies) = std::max(PlyValue(position, plies), reach);
}

// Pause and stop at a candidate. 0 go on, 1 go on at the previous candidate
// (postponed), 2 return `*result`.
int PollSolveState(TMode2Node& node, TMoveList& moves, int index, TSearchResult* result) {
  TChessboard* position = node.m_pPosition;
  for (;;) {
    const uint8_t state = SolveStateFor(position);
    if (state == SOLVE_RUN) return 0;
    if (state == SOLVE_STOP) {
      *result = RESULT_NO_MATE;
      return 2;
    }
    if (state == SOLVE_PAUSE) {
      platform::SleepMs(100);
      continue;
    }
    const uint16_t pausePlies = node.m_pProblem->m_shPausePlies.load();
    if (node.m_shPlies < pausePlies) {
      *result = node.m_shPlies + 1 == pausePlies ? RESULT_MATE : RESULT_NO_MATE;
      return 2;
    }
    // The break was aimed at this node: the candidate it cut short is searched
    // again (postponed by the problem's mode), whatever the mode.
    const int step = index > 0 ? 1 : 0;
    const uint8_t mode = node.m_pProblem->m_cPostponeMode.load();
    if (mode != 0 && index > 0) {
      const TChessMove moved = moves[index - 1];
      if (mode == 1) {
        if (index < moves.Size()) std::swap(moves[index - 1], moves[index]);
      } else {
        for (int k = index - 1; k + 1 < moves.Size(); ++k) moves[k] = moves[k + 1];
        moves[moves.Size() - 1] = moved;
      }
    }
    while (!node.m_pProblem->TrySetSolveState(node.m_pProblem->m_cResumeState.load(),
                                              node.m_pProblem->m_nResumeThread.load())) {
      if (IsSolveStoppedFor(position)) {
        *result = RESULT_NO_MATE;
        return 2;
      }
    }
    return step;
  }
}

// A mate found by the analysis keeps in m_nAnalysisNodes only the proof.
void RewindAnalysisNodes(TMode2Node& node) {
  TProblem* problem = node.m_pProblem;
  const int64_t kept = problem->m_aAnalysisNodesAtEntry[node.m_nSlot] + AnalysisNodes(problem) -
                       problem->m_aAnalysisNodesAtCandidate[node.m_nSlot];
  problem->m_nAnalysisNodes.exchange(static_cast<uint64_t>(kept));
}

TSearchResult OnMate(TMode2Node& node) {
  RewindAnalysisNodes(node);
  TChessboard* position = node.m_pPosition;
  TSearchState::Plain& ctx = Ctx(position);
  if (MayStoreShortSearchResult(position)) {
    const uint16_t extra = ctx.m_bMateWithAdditionalMoves != 0 ? static_cast<uint16_t>(2 * ctx.m_shAdditionalMoves) : 0;
    StoreShortSearchResult(position, static_cast<uint16_t>(node.m_shPlies + extra), true);
    StoreNodeCountOfPosition(node.m_pProblem, position, 0, 0, NodesSinceEntry(node));
  }
  return RESULT_MATE;
}

// The child search of one candidate (inline; no scheduler in the analysis).
template <int kMode, bool kLog>
TSearchResult SearchChild(TMode2Node& node, TChessboard* child) {
  constexpr TVariantCalls kCalls = VariantCalls<kMode, kLog>();
  TChessboard* position = node.m_pPosition;
  const int depthBelowRoot = position->m_shLinePlies - node.m_shPlies;
  const bool strict = (position->Heur & SH_KEEPKINGONTHEEDGE) != 0 && Ctx(position).m_bStrictEdge != 0;
  if (node.m_shPlies >= 17 && depthBelowRoot <= 9 && !strict && position->BlackKingEdgeDistance() == 0 &&
      IsLastMovesPatternForPreSearch(child))
    return kCalls.m_pfnEdgeFirstBody(child);
  return kCalls.m_pfnBody(child);
}

// Result of one child: 1 mate, 0 go on.
bool TakeChildResult(TMode2Node& node, TSearchResult result) {
  TChessboard* position = node.m_pPosition;
  if (result >= 1 && result <= 127) return true;
  if (result == RESULT_DOUBTFUL) {
    ++node.m_nDoubtful;
  } else if (result >= 128 && result <= 253) {
    RaiseReach(position, node.m_shPlies, PlyValue(position, node.m_shPlies - 1));
    ++node.m_nRepetitions;
  }
  return false;
}

bool IsCandidateSkippedAsReceding(TChessboard* position, const TChessMove& move) {
  if ((position->Heur & SH_DONTRECEDEBLACKKING) == 0 || position->m_cPass != 1) return false;
  if (position->m_aBoard[move.From] != WHITE_KING || position->m_aBoard[move.To] != 0) return false;
  const Square king = position->BlackKingSquare();
  return Chebyshev(move.To, king) > Chebyshev(move.From, king);
}

// The node's result and its stores when no candidate mated.
TSearchResult FinishNode(TMode2Node& node) {
  TChessboard* position = node.m_pPosition;
  TProblem* problem = node.m_pProblem;
  if (IsSolveBreakOrStopFor(position)) return RESULT_NO_MATE;
  // A share is not the whole node: only a mate (OnMate) is stored.
  const bool store = !node.m_Share.m_bHanded && MayStoreShortSearchResult(position);
  if (position->m_cPass == 1 && !problem->m_bThoroughMode) {
    TSearchResult result = RESULT_NO_MATE;
    if (node.m_nRepetitions > 0) {
      ++node.m_nDoubtful;
      RaiseReach(position, node.m_shPlies, PlyValue(position, node.m_shPlies - 1));
      result = RESULT_REPETITION;
    } else if (node.m_nDoubtful > 0) {
      result = RESULT_DOUBTFUL;
    }
    if (store && node.m_nDoubtful > 0) {
      StoreNoMateInSubRegister(position);
      StoreNodeCountOfPosition(problem, position, position->Heur, position->HeurParams, NodesSinceEntry(node));
    } else if (store) {
      StoreShortSearchResult(position, node.m_shPlies, false);
      StoreNodeCountOfPosition(problem, position, 0, 0, NodesSinceEntry(node));
    }
    return result;
  }
  if (PlyValue(position, node.m_shPlies) > node.m_shPlies) {
    RaiseReach(position, node.m_shPlies, PlyValue(position, node.m_shPlies - 1));
    return RESULT_REPETITION;
  }
  if (node.m_nDoubtful == 0 && PlyValue(position, node.m_shPlies) == 0) {
    if (store) {
      StoreShortSearchResult(position, node.m_shPlies, false);
      StoreNodeCountOfPosition(problem, position, 0, 0, NodesSinceEntry(node));
    }
    return RESULT_NO_MATE;
  }
  if (store && position->Heur != 0) {
    StoreNoMateInSubRegister(position);
    StoreNodeCountOfPosition(problem, position, position->Heur, position->HeurParams, NodesSinceEntry(node));
  } else if (store && node.m_nDoubtful == 0) {
    StoreShortSearchResult(position, node.m_shPlies, false);
    StoreNodeCountOfPosition(problem, position, 0, 0, NodesSinceEntry(node));
  }
  return (position->Heur != 0 || node.m_nDoubtful > 0) ? RESULT_DOUBTFUL : RESULT_NO_MATE;
}

// Steps 4 to 6 of the general node before the candidates; kSearchOn to go on.
template <int kMode, bool kLog>
TSearchResult PreCandidateSteps(TMode2Node& node) {
  constexpr TVariantCalls kCalls = VariantCalls<kMode, kLog>();
  TChessboard* position = node.m_pPosition;
  TSearchState::Plain& ctx = Ctx(position);
  const uint16_t plies = node.m_shPlies;
  const int depthBelowRoot = position->m_shLinePlies - plies;
  const bool strict = (position->Heur & SH_KEEPKINGONTHEEDGE) != 0 && ctx.m_bStrictEdge != 0;
  if (plies > 16 && depthBelowRoot < 10 && !strict && position->BlackKingEdgeDistance() == 0 &&
      IsBlackKingEdgeStepAllowed(position)) {
    const TSearchResult retry = kCalls.m_pfnEdgeProbe(position);
    if (retry >= 1 && retry <= 127) return retry;
  }
  if (plies % 16 == 9 && (plies == 9 || depthBelowRoot > 8)) {
    ReportProgress(position, nullptr);
    ctx.m_ullLastProgressTick = platform::TickCountMs();
  }
  const int mode = position->OneColourMode();
  if (kMode != kLookupFreeMode && (mode == 1 || mode == 2) && position->m_nWhiteKnights > 0 &&
      !AreWhiteKnightsCloseToBlackKing(position) &&
      kCalls.m_pfnEveryBishopSquare(position))
    return RESULT_MATE;
  return kSearchOn;
}

void BuildCandidates(TChessboard* position, TMoveList& moves, bool* decided) {
  BuildWhiteMoves(position, moves);
  *decided = false;
  if ((position->Heur & SH_USEBLOCKBLACKPAWNSLEVEL) != 0 || position->Heur == 0) return;
  uint8_t decidedByte = 0, marked = 0, retry = 0;
  moves.m_nCount = ApplySpecialHeuristicsToWhiteMoves(position, static_cast<uint8_t>(moves.Size()), moves.m_aMoves,
                                                      &decidedByte, &marked, 0, &retry);
  *decided = decidedByte != 0;
}

template <int kMode, bool kLog>
TSearchResult RunCandidates(TMode2Node& node) {
  TChessboard* position = node.m_pPosition;
  TProblem* problem = node.m_pProblem;
  TSearchState::Plain& ctx = Ctx(position);
  TMoveList moves;
  if (node.m_Share.m_bHanded) {
    for (int i = 0; i < node.m_Share.m_nCount; ++i) moves.Append(node.m_Share.m_pMoves[i]);
  } else {
    bool decided = false;
    BuildCandidates(position, moves, &decided);
    if (decided) return RESULT_MATE;
  }
  ctx.m_aMoveCount[node.m_shPlies] = static_cast<uint8_t>(std::min(moves.Size(), 255));
  ctx.m_aMoveList[node.m_shPlies] = &moves;
  // The poll after the last candidate lets a break aimed at this node search
  // the last candidate again.
  for (int i = 0; i <= moves.Size(); ++i) {
    if (i < moves.Size()) problem->m_aAnalysisNodesAtCandidate[node.m_nSlot] = AnalysisNodes(problem);
    TSearchResult early = RESULT_NO_MATE;
    const int poll = PollSolveState(node, moves, i, &early);
    if (poll == 2) return early;
    if (poll == 1) {
      --i;
      problem->m_aAnalysisNodesAtCandidate[node.m_nSlot] = AnalysisNodes(problem);
    }
    if (i == moves.Size()) break;
    TChessMove move = moves[i];
    if (IsCandidateSkippedAsReceding(position, move)) {
      ++node.m_nDoubtful;
      continue;
    }
    TChessboard* child = CopyToNextPly(position);
    if (MakeWhiteMove(child, move) != MOVE_MADE) continue;
    if constexpr (kLog) LogMove(child, move, true);
    uint16_t reach = 0;
    if (IsCountedRepetition(position, child, &reach)) {
      RaiseReach(position, node.m_shPlies, reach);
      ++node.m_nRepetitions;
      if constexpr (kLog) LogMoveResult(child, RESULT_REPETITION);
      continue;
    }
    if ((child->Heur & kCutTestMask) != 0 && position->m_cPass == 1) {
      const TCutAnswer cut = IsCutAfterWhiteMove(child);
      if (cut.m_bCut) {
        ++node.m_nDoubtful;
        if constexpr (kLog) {
          ctx.m_iDoubtfulReason = static_cast<int32_t>(cut.m_uReason);
          LogMoveResult(child, RESULT_DOUBTFUL);
        }
        continue;
      }
    }
    ctx.m_aMoveIndexA[node.m_shPlies] = ctx.m_aMoveIndexB[node.m_shPlies] = static_cast<uint8_t>(i);
    const TSearchResult result = SearchChild<kMode, kLog>(node, child);
    if (result == RESULT_REPETITION && IsSolveStoppedFor(position)) {
      PlyValue(position, node.m_shPlies) = position->m_shLinePlies;
      return RESULT_REPETITION;
    }
    if (TakeChildResult(node, result)) {
      if constexpr (kLog) LogMoveResult(child, RESULT_MATE);
      return OnMate(node);
    }
  }
  ctx.m_aMoveList[node.m_shPlies] = nullptr;
  return FinishNode(node);
}

// The node of every variant: thread mode 1 or 2, with or without the moves log.
template <int kMode, bool kLog>
TSearchResult FindMateAnalysisNode(TChessboard* position, uint8_t bUseRegister) {
  TProblem* problem = position->m_pProblem;
  TMode2Node node{position, problem, position->m_shPliesLeft, std::min<size_t>(position->m_shPliesLeft / 2, 299),
                  AnalysisNodes(problem), TakeHandedShare(position)};
  if (kMode != kLookupFreeMode && bUseRegister != 0) {
    const TSearchResult answer = LookUpRegister(position);
    if (answer != kSearchOn) {
      if constexpr (kLog) {
        Ctx(position).m_iDoubtfulReason = answer == RESULT_DOUBTFUL ? -1 : 0;
        LogMoveResult(position, answer);
      }
      return answer;
    }
  }
  problem->m_aAnalysisNodesAtEntry[node.m_nSlot] = AnalysisNodes(problem);
  if (node.m_shPlies <= 3) {
    problem->m_nSearchNodes.fetch_add(1);
    problem->m_nAnalysisNodes.fetch_add(1);
  }
  if (node.m_shPlies <= 1) {
    const uint8_t mate = kMode == kLookupFreeMode ? FindMateInOneRecordingMove(position) : IsMateInOne(position);
    return mate != 0 ? RESULT_MATE : RESULT_NO_MATE;
  }
  const TSearchResult before = PreCandidateSteps<kMode, kLog>(node);
  if (before != kSearchOn) return before;
  const TSearchResult result = RunCandidates<kMode, kLog>(node);
  if constexpr (kLog)
    if (result != RESULT_MATE) LogMoveResult(position, result);
  return result;
}

}  // namespace

TSearchResult FindMateMode1(TChessboard* position, uint8_t bLookUp) { return FindMateAnalysisNode<1, false>(position, bLookUp); }
TSearchResult FindMateMode1WithMovesLog(TChessboard* position, uint8_t bLookUp) {
  return FindMateAnalysisNode<1, true>(position, bLookUp);
}
TSearchResult FindMateMode2(TChessboard* position, uint8_t bUseRegister) {
  return FindMateAnalysisNode<2, false>(position, bUseRegister);
}
TSearchResult FindMateMode2WithMovesLog(TChessboard* position, uint8_t bUseRegister) {
  return FindMateAnalysisNode<2, true>(position, bUseRegister);
}
TSearchResult FindMateMode2NoLookup(TChessboard* position) {
  return FindMateAnalysisNode<kLookupFreeMode, false>(position, 0);
}
