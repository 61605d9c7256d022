#include "engine/search/find_mate.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristic_set.h"
#include "engine/heuristics/white_filter_standin.h"
#include "engine/position/board_scans.h"
#include "engine/position/evasions.h"
#include "engine/position/flights.h"
#include "engine/position/make_move.h"
#include "engine/position/white_moves.h"
#include "engine/predicates/search_node_predicates_standin.h"
#include "engine/search/black_defences.h"
#include "engine/search/cut_tests.h"
#include "engine/search/mate_in_one.h"
#include "engine/search/moves_log.h"
#include "engine/search/repetition.h"
#include "engine/search/scheduler.h"
#include "engine/search/search_node_common.h"
#include "engine/search/solve_state.h"
#include "engine/search/user_prompt.h"
#include "engine/search/level_launcher.h"
#include "engine/search/worker_handover.h"
#include "platform/clock.h"
#include "problems/problem.h"
#include "storage/precalc/global_register_standin.h"

namespace {

constexpr uint32_t kSpecialCandidateBits =
    SH_ZUGZWANG | SH_SEASNAKE | SH_KEYWHITEFIGURE | SH_ZUGZWANGTRIANGLES | SH_ONECOLORPLAYPOSSIBLE;
constexpr uint32_t kNearLeavesEdgeBits =
    SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_DONTLETFIGUREUNBLOCK | SH_ASSERTBLACKKINGSURROUNDED;

std::atomic<TFindMatePollObserver> g_pollObserver{nullptr};

void ObservePoll(const TChessboard* position, int index, TPoll poll) {
  if (const TFindMatePollObserver observer = g_pollObserver.load(std::memory_order_relaxed))
    observer(position, index, poll);
}

int DepthBelowRoot(const TChessboard* position) { return position->m_shLinePlies - position->m_shPliesLeft; }

bool IsTemporaryMoreThanStrict(const TChessboard* position) {
  return (position->Heur & SH_KEEPKINGONTHEEDGE) == 0 || NodeContext(position).m_bStrictEdge == 0;
}


// Working state of one node.
struct TNode {
  TChessboard* position = nullptr;
  uint16_t plies = 0;
  int d = 0;                   // doubtful count
  int e = 0;                   // counted repetitions
  uint8_t handOverOnEntry = 0;
  uint8_t handedCount = 0;     // the share taken on entry
  const TChessMove* handedMoves = nullptr;
  bool batches = false;
  int cursor = 0;              // batch cursor (square of the next White man)
  bool nearLeaves = false;
  bool ratedOnly = false;
  uint8_t marked = 0;          // candidates the filter marked
  uint8_t retry = 0;           // the filter asks for a retry without SH_DONTLETFIGUREUNBLOCK
  int filteredCount = 0;
  std::unique_ptr<CScheduler> scheduler;
  bool schedulerActive = false;
  bool schedulerGivenUp = false;

  uint16_t& V(int i) { return NodeContext(position).m_aPlyValue[i]; }
  void RaiseReach(uint16_t value) { V(plies) = std::max(V(plies), value); }
  void CarryChildReach() { RaiseReach(V(plies - 1)); }
};

// ---- precalculated data ----

bool LastMovesHadPromotionOrPieceCapture(const TChessboard* position) {
  const TChessboard* p = position;
  for (int n = 0; n < 13 && p->m_pParent != nullptr && p->m_pParent->m_pParent != nullptr; ++n, p = p->m_pParent) {
    const TChessMove& m = p->m_LastMove;
    if (m.PromotionKind() != 0) return true;
    if ((p->m_pParent->m_aBoard[m.To] & KIND_MASK) >= BISHOP) return true;
  }
  return false;
}

bool MayAskPrecalculatedData(const TChessboard* position, const TGlobalRegister* reg) {
  const auto& ctx = NodeContext(position);
  if (ctx.m_nQuickerMateLevel == 0 || reg->m_nStorageKind == 0 ||
      position->m_shLinePlies - ctx.m_shProbeStartLinePlies < 14)
    return true;
  const int pieces = position->WhitePieceCount() + position->BlackPieceCount();
  return ctx.m_shAdditionalMoves >= 5 && pieces <= 1 && LastMovesHadPromotionOrPieceCapture(position);
}

// 0 / 1 decided, 254 go on.
uint8_t AskPrecalculatedData(TChessboard* position) {
  if ((position->m_shHeurFlags & HF_GLOBAL_REGISTER) == 0 || position->m_pProblem == nullptr ||
      position->m_pProblem->m_bBestDefenceAnalysis.load() != 0 || !HasNoCastlingOrEnPassantRights(position))
    return RESULT_NO_ENTRY;
  TGlobalRegisterSet* registry = GlobalRegisterSet();
  TGlobalRegister* reg = GetGlobalRegisterForSearch(registry, position);
  if (reg == nullptr) return RESULT_NO_ENTRY;
  uint8_t answer = RESULT_NO_ENTRY;
  if (MayAskPrecalculatedData(position, reg)) {
    auto& ctx = NodeContext(position);
    const int16_t v = IsMateByIndex(reg, position);
    const int plies = position->m_shPliesLeft;
    if (v == 0) {
      answer = RESULT_NO_MATE;
    } else if (v > 0 && v <= plies) {
      answer = RESULT_MATE;
    } else if (v > plies) {
      const bool withAdditional = ctx.m_nQuickerMateLevel != 0 && ctx.m_shAdditionalMoves != 0 &&
                                  v <= plies + 2 * ctx.m_shAdditionalMoves;
      if (withAdditional) ctx.m_bMateWithAdditionalMoves = 1;
      answer = withAdditional ? RESULT_MATE : RESULT_NO_MATE;
    }
  }
  MarkSubregisterUsed(registry, reg, 0);
  ReleaseGlobalRegister(registry, reg);
  return answer;
}

// ---- temporary register ----

template <bool kLog>
uint8_t AskTemporaryRegister(TChessboard* position) {
  auto& ctx = NodeContext(position);
  const uint16_t plies = position->m_shPliesLeft;
  const bool probe = ctx.m_nQuickerMateLevel != 0;
  if (position->m_shLinePlies < 10 || !(plies >= 3 || (probe && ctx.m_shAdditionalMoves >= 1)))
    return RESULT_NO_ENTRY;
  const uint16_t bound = probe && ctx.m_shAdditionalMoves != 0 ? plies + 2 * ctx.m_shAdditionalMoves : plies;
  const uint8_t r = LookUpTemporaryRegister(position, plies, bound);
  const bool accepted = r == 0 || r == 1 || r == 2 || (r == RESULT_DOUBTFUL && position->m_cPass < 2);
  if (!accepted) return RESULT_NO_ENTRY;
  TProblem* problem = position->m_pProblem;
  if (problem->m_bBestDefenceAnalysis.load() != 0 && !probe &&
      !AddCachedNodeCount(problem, plies, position, position->Heur, position->HeurParams))
    return RESULT_NO_ENTRY;
  if constexpr (kLog) {
    ctx.m_iDoubtfulReason = r != 0 ? -1 : 0;
    LogMoveResult(position, r == 2 ? RESULT_MATE : r);
  }
  if (r == 2) {
    ctx.m_bMateWithAdditionalMoves = 1;
    return RESULT_MATE;
  }
  return r;
}

// ---- progress and solved first moves ----

// False when the node must return 0 (a stop applies meanwhile).
bool ReportProgressAndSolvedFirstMove(TChessboard* position) {
  const uint16_t plies = position->m_shPliesLeft;
  if (plies % 16 != 9 || !(plies == 9 || DepthBelowRoot(position) > 8)) return true;
  auto& ctx = NodeContext(position);
  ReportProgress(position, nullptr);
  ctx.m_ullLastProgressTick = platform::TickCountMs();
  TProblem* problem = position->m_pProblem;
  if (problem == nullptr || problem->m_SolvedFirstMoves.Empty() || !problem->m_SolvedFirstMoves.Contains(ctx.m_FirstMove))
    return true;
  while (!problem->TryRaiseSolveState(SOLVE_STOP, ctx.m_nThreadId)) {
    if (IsSolveStoppedFor(position) || ContextHold(position) >= 2) return false;
    platform::Yield();
  }
  ctx.m_bRaisedStop = 1;
  return true;
}

// ---- candidates ----

bool IsNearLeaves(const TChessboard* position) {
  const uint16_t plies = position->m_shPliesLeft;
  if (plies == 7) return position->m_nWhiteQueens >= 3;
  if (plies == 9 || plies == 10) return true;
  if (plies == 11 || plies == 12)
    return (position->m_shHeurFlags & HF_SEARCH_0020) == 0 &&
           position->m_nWhiteRooks + position->m_nWhiteQueens + position->m_nBlackBishops < 4;
  return plies == 13 && (position->m_shHeurFlags & HF_FILTER_MARK) != 0;
}

void ChooseListKind(TNode& node) {
  const TChessboard* position = node.position;
  if (IsNearLeaves(position)) {
    if ((position->Heur & kNearLeavesEdgeBits) != 0) {
      const int kingsClose = Chebyshev(position->WhiteKingSquare(), position->BlackKingSquare()) <= 3 ? 1 : 0;
      node.ratedOnly = node.plies >= 9 && kingsClose + position->WhitePieceCount() >= 4;
      node.batches = !node.ratedOnly;
    } else {
      node.nearLeaves = true;
    }
  } else {
    node.batches = node.plies < 9;
  }
}

// Full list: all White moves, then rated or filtered. False when the filter decided the node.
bool BuildFullList(TNode& node, TMoveList& list) {
  TChessboard* position = node.position;
  BuildWhiteMoves(position, list);
  if ((position->Heur & SH_USEBLOCKBLACKPAWNSLEVEL) == 0) {
    if (node.ratedOnly) {
      RateAndSortWhiteMoves(position, list);
    } else {
      uint8_t decided = 0;
      const int count = std::min(list.Size(), 255);
      list.m_nCount = ApplySpecialHeuristicsToWhiteMoves(position, static_cast<uint8_t>(count), list.m_aMoves,
                                                         &decided, &node.marked, node.nearLeaves ? 1 : 0,
                                                         &node.retry);
      if (decided != 0) return false;
      if (!node.nearLeaves && MatchesZugzwangTrianglePattern(position)) MoveZugzwangTrianglePreferred(position, list);
    }
  }
  node.filteredCount = list.Size();
  return true;
}

// The next batch (one White man's moves, or the evasions); false when none is left.
bool NextBatch(TNode& node, TMoveList& list) {
  TChessboard* position = node.position;
  list.Clear();
  if (position->IsWhiteInCheck()) {
    if (node.cursor > 64) return false;
    GenerateWhiteKingMovesAndCheckEvasions(position, list);
    node.cursor = 65;
    return true;
  }
  return GenerateNextWhiteFigureMoves(position, list, node.cursor) != 0;
}

bool GeneralRule(TNode& node, TMoveList& list) {
  ChooseListKind(node);
  if (node.batches) {
    if (!NextBatch(node, list)) list.Clear();
    return true;
  }
  return BuildFullList(node, list);
}

// First candidate list. False when the node is decided as mated.
bool FirstCandidates(TNode& node, TMoveList& list) {
  TChessboard* position = node.position;
  if (node.handOverOnEntry != 0) {
    list.Clear();
    for (int i = 0; i < node.handedCount && node.handedMoves != nullptr; ++i) list.Append(node.handedMoves[i]);
    return true;
  }
  const uint32_t heur = position->Heur;
  if ((heur & kSpecialCandidateBits) == 0) return GeneralRule(node, list);
  if (heur & SH_ZUGZWANGTRIANGLES) {
    if (GetZugzwangTrianglesSquares(position, list) == 0) {
      BuildWhiteMoves(position, list);
    } else {
      ++node.d;
    }
    return true;
  }
  if (heur & SH_SEASNAKE) {
    // White's previous move and the position before it.
    const TChessMove whiteMove = position->m_pParent ? position->m_pParent->m_LastMove : TChessMove{};
    const TChessboard* beforeWhite = position->m_pParent ? position->m_pParent->m_pParent : nullptr;
    if (!position->IsLineRoot() && beforeWhite != nullptr && !position->IsWhiteInCheck() &&
        IsBlackPawn(beforeWhite->m_aBoard[whiteMove.To]) && whiteMove.From != whiteMove.To) {
      bool pawnAhead = false;
      for (int r = RankOf(whiteMove.To); r <= 6; ++r)
        if (IsBlackPawn(position->m_aBoard[MakeSquare(FileOf(whiteMove.To), r)])) pawnAhead = true;
      if (!pawnAhead && CanSeaSnakeFigureRunToLastRank(position, whiteMove.To)) {
        position->Heur &= ~SH_SEASNAKE;
        RecomputeHeurParams(position);
        return GeneralRule(node, list);
      }
    }
    uint8_t decided = 0;
    AnalyseSeaSnake(position, list, &decided);
    if (decided != 0) return false;
    if (DepthBelowRoot(position) == 2) FilterMovesAgainstMovesMap(position, list);
    ++node.d;
    return true;
  }
  if (heur & SH_ZUGZWANG) {
    if (CollectStoredMovesForPosition(position, list) == 0 && node.plies < 14) {
      BuildWhiteMoves(position, list);
      position->Heur &= ~SH_ZUGZWANG;
      RecomputeHeurParams(position);
    } else {
      ++node.d;
    }
    return true;
  }
  if (heur & SH_KEYWHITEFIGURE) {
    ++node.d;
    if (node.plies > 7 && FindWhitePinnerTowardKeySquare(position)) {
      TryWhiteChecksAgainstReplies(position, list);
      return true;
    }
    return GeneralRule(node, list);
  }
  if (position->OneColourMode() != 0) ++node.d;
  return GeneralRule(node, list);
}

// ---- steps 10 to 13 ----

bool IsRecedingKingMove(const TChessboard* position, const TChessMove& move) {
  if ((position->m_aBoard[move.From] & KIND_MASK) != KING || position->m_aBoard[move.To] != 0) return false;
  const Square bk = position->BlackKingSquare();
  return Chebyshev(move.To, bk) > Chebyshev(move.From, bk);
}

enum class TAct : uint8_t { Next, ReturnMate, ReturnRepetition };

template <bool kLog>
TAct ActOnChildResult(TNode& node, TChessboard* child, const TChessMove& move, TSearchResult r) {
  if (r == RESULT_NO_MATE || r == RESULT_NO_ENTRY) return TAct::Next;
  if (r == RESULT_DOUBTFUL) {
    ++node.d;
    return TAct::Next;
  }
  if (r >= 128) {
    if (r == RESULT_REPETITION && IsSolveStoppedFor(node.position)) {
      node.V(node.plies) = node.position->m_shLinePlies;
      return TAct::ReturnRepetition;
    }
    node.CarryChildReach();
    ++node.e;
    return TAct::Next;
  }
  // A mate with this candidate.
  TChessboard* position = node.position;
  auto& ctx = NodeContext(position);
  if (position->Heur & SH_ZUGZWANGTRIANGLES) ctx.m_ZugzwangTriangleMove = move;
  if (position->m_pParent != nullptr && position->m_LastMove.PromotionKind() != 0 && !position->m_LastMove.IsPass())
    ctx.m_bPromotionRefuted = move.To == position->m_LastMove.To ? 1 : 0;
  if constexpr (kLog) LogMoveResult(child, RESULT_MATE);
  if (MayStoreNodeResult(position)) {
    const uint16_t extra = ctx.m_bMateWithAdditionalMoves ? static_cast<uint16_t>(2 * ctx.m_shAdditionalMoves) : 0;
    StoreNodeResult(position, static_cast<uint16_t>(node.plies + extra), true);
  }
  return TAct::ReturnMate;
}

template <bool kLog>
TSearchResult SearchChildInline(TNode& node, TChessboard* child) {
  TChessboard* position = node.position;
  const bool retry = node.plies >= 17 && DepthBelowRoot(position) <= 9 && IsTemporaryMoreThanStrict(position) &&
                     position->BlackKingEdgeDistance() == 0 && IsLastMovesPatternForPreSearch(child);
  if (retry) return kLog ? RetryBlackDefencesOnEdgeWithMovesLog(child) : RetryBlackDefencesOnEdge(child);
  return kLog ? SearchBlackDefencesWithMovesLog(child) : SearchBlackDefences(child);
}

// Acts on a worker result (signed byte) of candidate `index`.
template <bool kLog>
TAct ActOnWorkerResult(TNode& node, TChessboard* child, const TChessMove& move, int8_t r, uint8_t index) {
  if (r <= -3) node.V(node.plies - 1) = std::max(node.V(node.plies - 1), WaitForWorkerResult(node.scheduler.get(), index));
  return ActOnChildResult<kLog>(node, child, move, static_cast<TSearchResult>(r));
}

// Collects the scheduler's finished or pending workers.
template <bool kLog>
TAct CollectWorkers(TNode& node, TMoveList& list, bool preferNew, bool stopTest, bool* stopped) {
  CScheduler* scheduler = node.scheduler.get();
  for (;;) {
    const uint16_t k = scheduler->PickNextSlot(preferNew);
    if (k == 0xFFFF) return TAct::Next;
    const int8_t r = scheduler->Run(static_cast<uint8_t>(k));
    if (stopTest && (ContextHold(node.position) >= 2 || IsSolveStoppedFor(node.position))) {
      *stopped = true;
      return TAct::Next;
    }
    const uint8_t found = scheduler->m_byWinner.load();
    if (found != 0 && r != 1) {
      const TChessMove move = list[found - 1];
      return ActOnChildResult<kLog>(node, node.position, move, RESULT_MATE);
    }
    if (r >= 1) return ActOnChildResult<kLog>(node, node.position, list[k], RESULT_MATE);
    if (r == -1) ++node.d;
    if (r <= -3) {
      if (found == 0) node.V(node.plies - 1) = std::max(node.V(node.plies - 1), WaitForWorkerResult(scheduler, static_cast<uint8_t>(k)));
      node.CarryChildReach();
      ++node.e;
    }
  }
}

// The scheduler's handling of one candidate. `stopped` set when the node must return 0.
template <bool kLog>
TAct SearchChildWithScheduler(TNode& node, TMoveList& list, int i, TChessboard* child, bool* stopped) {
  CScheduler* scheduler = node.scheduler.get();
  auto& ctx = NodeContext(node.position);
  const int running = scheduler->FindFirstRunningSlot();
  ctx.m_aMoveIndexA[node.plies] = static_cast<uint8_t>(running < 0 ? i : running);
  ctx.m_aMoveIndexB[node.plies] = static_cast<uint8_t>(i);
  bool started = false;
  for (int attempt = 0; attempt < 4 && !started; ++attempt) {
    started = scheduler->StartWorker(child, static_cast<uint8_t>(i)) != 0;
    if (started) break;
    if (scheduler->IsStopRequested()) {
      *stopped = true;
      return TAct::Next;
    }
    if (node.position->m_pProblem && node.position->m_pProblem->m_pRegister)
      EmptySomeDataWhenRegisterFull(node.position->m_pProblem->m_pRegister, true);
  }
  if (!started) return ActOnChildResult<kLog>(node, child, list[i], SearchChildInline<kLog>(node, child));
  int8_t r = scheduler->Run(static_cast<uint8_t>(i));
  if (i == 0 && (node.position->m_pProblem->m_bNoMoreSchedulers.load() || ctx.m_bySchedulerSuppression)) {
    node.schedulerGivenUp = true;
    while (r == -2) r = scheduler->Run(static_cast<uint8_t>(i));
  }
  if (r != -2) return ActOnWorkerResult<kLog>(node, child, list[i], r, static_cast<uint8_t>(i));
  return CollectWorkers<kLog>(node, list, i + 1 < list.Size(), true, stopped);
}

// ---- H2: the scheduler ----

// False when the node must return (0, or the pause answer in *result).
bool MakeScheduler(TNode& node, int count, bool kLogWorkers, TSearchResult* result) {
  TChessboard* position = node.position;
  if (!ShouldStartScheduler(position, node.marked)) return true;
  for (;;) {
    const TPoll poll = PollSolveState(position);
    if (poll == TPoll::Stop) {
      *result = RESULT_NO_MATE;
      return false;
    }
    if (poll == TPoll::EndBelow) {
      *result = WhiteResultBelowPause(position);
      return false;
    }
    break;
  }
  TSearchState& state = position->m_pSearchContext->m_State;
  CScheduler* linked = nullptr;
  {
    platform::CriticalSectionGuard guard(*state.m_csLevels);
    if (state.m_mapLevels.size() >= 12) return true;
    auto it = state.m_mapLevels.find(static_cast<uint16_t>(node.plies - 2));
    if (it != state.m_mapLevels.end()) linked = static_cast<CScheduler*>(it->second);
  }
  if (linked == nullptr) linked = static_cast<CScheduler*>(FindSearchStateEntry(state, node.plies));
  try {
    const auto& problem = *position->m_pProblem;
    const int deepLimit = 2 * (problem.m_nMultithreadingLevels + problem.m_nSchedulerLevels) - 2;
    if (DepthBelowRoot(position) > deepLimit && node.marked > 1)
      node.scheduler = std::make_unique<CScheduler>(position, linked, node.marked, node.marked);
    else
      node.scheduler = std::make_unique<CScheduler>(position, linked);
    node.scheduler->SetMovesLog(kLogWorkers);
    platform::CriticalSectionGuard guard(*state.m_csLevels);
    state.m_mapLevels[node.plies] = node.scheduler.get();
  } catch (const std::bad_alloc&) {
    node.scheduler.reset();
    return true;
  } catch (...) {
    LogCaughtError("Scheduler not started, the node searches without it");
    node.scheduler.reset();
    return true;
  }
  node.schedulerActive = count > 0;
  return true;
}

void DeleteScheduler(TNode& node) {
  if (!node.scheduler) return;
  TSearchState& state = node.position->m_pSearchContext->m_State;
  {
    platform::CriticalSectionGuard guard(*state.m_csLevels);
    auto it = state.m_mapLevels.find(node.plies);
    if (it != state.m_mapLevels.end() && it->second == node.scheduler.get()) state.m_mapLevels.erase(it);
  }
  node.scheduler.reset();
  node.schedulerActive = false;
}

// Owns the node's scheduler: deleted on every return.
struct TSchedulerGuard {
  TNode& node;
  ~TSchedulerGuard() { DeleteScheduler(node); }
};

// ---- the candidate loop ----

enum class TLoopEnd : uint8_t { Exhausted, Return };

template <bool kLog>
TLoopEnd RunCandidateLoop(TNode& node, TMoveList& list, int count, TSearchResult* result) {
  TChessboard* position = node.position;
  auto& ctx = NodeContext(position);
  ctx.m_aMoveCount[node.plies] = static_cast<uint8_t>(std::min(count, 255));
  ctx.m_aMoveList[node.plies] = &list;
  for (int i = 0; i <= count; ++i) {
    const TPoll poll = PollSolveState(position);
    ObservePoll(position, i, poll);
    if (poll == TPoll::Stop) {
      *result = RESULT_NO_MATE;
      return TLoopEnd::Return;
    }
    if (poll == TPoll::EndBelow) {
      *result = WhiteResultBelowPause(position);
      return TLoopEnd::Return;
    }
    if (poll == TPoll::Resumed && i > 0) {
      // The move being searched was cut short by the pause: search it again
      // (postponed by the problem's mode).
      PostponeCandidate(position, list, i);
      if (PollSolveState(position) == TPoll::Stop) {
        *result = RESULT_NO_MATE;
        return TLoopEnd::Return;
      }
      i -= 1;
    }
    if (i == count) break;
    TChessMove move = list[i];
    if ((position->Heur & SH_DONTRECEDEBLACKKING) && position->m_cPass == 1 && IsRecedingKingMove(position, move)) {
      ++node.d;
      continue;
    }
    TChessboard* child = CopyToNextPly(position);
    if (MakeWhiteMove(child, move) != MOVE_MADE) continue;
    if constexpr (kLog) LogMove(child, move, true);
    uint16_t reach = 0;
    if (IsCountedRepetition(position, child, &reach)) {
      node.RaiseReach(reach);
      ++node.e;
      if constexpr (kLog) LogMoveResult(child, RESULT_REPETITION);
      continue;
    }
    if (HasCutTestHeuristics(child->Heur) && position->m_cPass == 1) {
      const TCutAnswer cut = IsCutAfterWhiteMove(child);
      if (cut.m_bCut) {
        ++node.d;
        if constexpr (kLog) {
          ctx.m_iDoubtfulReason = static_cast<int32_t>(cut.m_uReason);
          LogMoveResult(child, RESULT_DOUBTFUL);
        }
        continue;
      }
    }
    TAct act;
    if (node.schedulerActive && !node.schedulerGivenUp) {
      bool stopped = false;
      act = SearchChildWithScheduler<kLog>(node, list, i, child, &stopped);
      if (stopped) {
        *result = RESULT_NO_MATE;
        return TLoopEnd::Return;
      }
    } else {
      ctx.m_aMoveIndexB[node.plies] = ctx.m_aMoveIndexA[node.plies] = static_cast<uint8_t>(i);
      act = ActOnChildResult<kLog>(node, child, move, SearchChildInline<kLog>(node, child));
    }
    if (act == TAct::ReturnMate) {
      *result = RESULT_MATE;
      return TLoopEnd::Return;
    }
    if (act == TAct::ReturnRepetition) {
      *result = RESULT_REPETITION;
      return TLoopEnd::Return;
    }
  }
  if (node.schedulerActive) {
    bool stopped = false;
    const TAct act = CollectWorkers<kLog>(node, list, false, false, &stopped);
    DeleteScheduler(node);
    if (act == TAct::ReturnMate) {
      *result = RESULT_MATE;
      return TLoopEnd::Return;
    }
  }
  return TLoopEnd::Exhausted;
}

// ---- the node's result ----

template <bool kLog>
TSearchResult Finish(TNode& node, TSearchResult result) {
  if constexpr (kLog) LogMoveResult(node.position, result);
  return result;
}

// Quick pass result; *retry set when the list is to be searched again.
template <bool kLog>
TSearchResult EndQuickPass(TNode& node, bool* retry) {
  TChessboard* position = node.position;
  TSearchResult result = RESULT_NO_MATE;
  if (node.e > 0) {
    ++node.d;
    node.CarryChildReach();
    result = RESULT_REPETITION;
  } else if (node.d > 0) {
    result = RESULT_DOUBTFUL;
  }
  if (node.handOverOnEntry < 2 && MayStoreNodeResult(position)) {
    if (node.d > 0)
      StoreDoubtfulResult(position, node.plies);
    else
      StoreNodeResult(position, node.plies, false);
  }
  if (node.retry && (position->Heur & SH_DONTLETFIGUREUNBLOCK)) {
    position->Heur &= ~SH_DONTLETFIGUREUNBLOCK;
    RecomputeHeurParams(position);
    node.retry = 0;
    *retry = true;
    return result;
  }
  return Finish<kLog>(node, result);
}

template <bool kLog>
TSearchResult EndFullPass(TNode& node) {
  TChessboard* position = node.position;
  const bool mayStore = node.handOverOnEntry < 2 && MayStoreNodeResult(position);
  if (node.V(node.plies) > node.plies) {
    node.CarryChildReach();
    return Finish<kLog>(node, RESULT_REPETITION);
  }
  if (node.d == 0 && node.V(node.plies) == 0) {
    if (mayStore) StoreNodeResult(position, node.plies, false);
    return Finish<kLog>(node, RESULT_NO_MATE);
  }
  if (mayStore) {
    if (position->Heur != 0)
      StoreDoubtfulResult(position, node.plies);
    else if (node.d == 0)
      StoreNodeResult(position, node.plies, false);
  }
  return Finish<kLog>(node, position->Heur != 0 || node.d > 0 ? RESULT_DOUBTFUL : RESULT_NO_MATE);
}

// Steps 8 to 14 on one list (and the following batches).
template <bool kLog>
TSearchResult SearchCandidates(TNode& node, TMoveList& list) {
  TChessboard* position = node.position;
  TSchedulerGuard guard{node};
  int count = list.Size();
  for (;;) {
    if (count <= UINT8_MAX && ShouldStartMultithreadingLevel(position, count, node.batches, node.handOverOnEntry)) {
      // 253 comes with the workers' reach already at this node's plies.
      const TSearchResult r =
          FindMateMultithreadingLevel<kLog, kThreadModeFindMate>(position, static_cast<uint8_t>(count), list.m_aMoves);
      if (r != RESULT_LEVEL_NOT_BUILT) return Finish<kLog>(node, r);
    }
    TSearchResult result = RESULT_NO_MATE;
    if (!node.scheduler && !MakeScheduler(node, count, kLog, &result)) return result;
    if (RunCandidateLoop<kLog>(node, list, count, &result) == TLoopEnd::Return) return result;
    if (node.batches && NextBatch(node, list)) {
      count = list.Size();
      continue;
    }
    const TPoll poll = PollSolveState(position);
    if (poll == TPoll::Stop || ContextHold(position) >= 2) return RESULT_NO_MATE;
    if (poll == TPoll::EndBelow) return WhiteResultBelowPause(position);
    if (position->m_cPass == 1 && !(position->m_pProblem && position->m_pProblem->m_bThoroughMode)) {
      bool retry = false;
      const TSearchResult quick = EndQuickPass<kLog>(node, &retry);
      if (!retry) return quick;
      count = std::min(node.filteredCount, list.Size());
      list.m_nCount = static_cast<uint16_t>(count);
      node.batches = false;
      continue;
    }
    return EndFullPass<kLog>(node);
  }
}

}  // namespace

void SetFindMatePollObserver(TFindMatePollObserver observer) { g_pollObserver.store(observer); }

bool IsCountedRepetition(const TChessboard* node, const TChessboard* child, uint16_t* reach) {
  const TChessboard* earlier = FindRepeatedPosition(child);
  if (earlier == nullptr) return false;
  const uint16_t repetitionStart = node->m_pProblem ? node->m_pProblem->m_shRepetitionStartPlies : 3;
  auto admissible = [repetitionStart](const TChessboard* later, const TChessboard* found) {
    const uint16_t q = found->m_shPliesLeft;
    return ((q ^ later->m_shPliesLeft) & 1) == 0 && q <= repetitionStart && q != 0;
  };
  if (!admissible(child, earlier)) return false;
  const uint16_t q = earlier->m_shPliesLeft;
  const int plies = node->m_shPliesLeft;
  const bool thorough = node->m_pProblem && node->m_pProblem->m_bThoroughMode;
  bool counted;
  if (node->m_cPass == 1 && !thorough) {
    counted = true;
  } else if (plies <= 13) {
    counted = false;
  } else if (plies > 15 || (!IsQuickerMateProbeRunning(node) && q - (plies - 1) <= 4)) {
    counted = true;
  } else {
    const TChessboard* again = FindRepeatedPosition(earlier);
    counted = again != nullptr && admissible(earlier, again);
  }
  if (counted) *reach = q;
  return counted;
}

template <bool kLog>
TSearchResult FindMateNode(TChessboard* position) {
  auto& ctx = NodeContext(position);
  const uint16_t plies = position->m_shPliesLeft;
  if (position->m_pParent == nullptr) ctx.m_aPlyValue[plies] = 0;
  // A level worker's share belongs to this node: taken before any nested
  // search below could find the flag.
  const uint8_t handOverOnEntry = ctx.m_byUseHandedMoves;
  const uint8_t handedCount = ctx.m_nHandedMoves;
  const TChessMove* const handedMoves = ctx.m_pHandedMoves;
  ctx.m_byUseHandedMoves = 0;

  const uint8_t precalculated = AskPrecalculatedData(position);
  if (precalculated != RESULT_NO_ENTRY) return precalculated;
  const uint8_t registered = AskTemporaryRegister<kLog>(position);
  if (registered != RESULT_NO_ENTRY) return registered;

  if (plies <= 3 && position->m_pProblem) position->m_pProblem->m_nSearchNodes.fetch_add(1);
  if (plies <= 1) return IsMateInOne(position) ? RESULT_MATE : RESULT_NO_MATE;

  if (plies > 16 && DepthBelowRoot(position) < 10 && IsTemporaryMoreThanStrict(position) &&
      position->BlackKingEdgeDistance() == 0 && IsBlackKingEdgeStepAllowed(position)) {
    const TSearchResult r =
        kLog ? RetrySearchWithKingZoneMarksWithMovesLog(position) : RetrySearchWithKingZoneMarks(position);
    if (r >= 1 && r <= 127) return r;
  }
  if (!ReportProgressAndSolvedFirstMove(position)) return RESULT_NO_MATE;

  const int oneColour = position->OneColourMode();
  if ((oneColour == 1 || oneColour == 2) && position->m_nWhiteKnights > 0 && !AreWhiteKnightsCloseToBlackKing(position) &&
      (kLog ? IsMateForEveryBishopSquareWithMovesLog(position) : IsMateForEveryBishopSquare(position)))
    return RESULT_MATE;

  TNode node;
  node.position = position;
  node.plies = plies;
  node.handOverOnEntry = handOverOnEntry;
  node.handedCount = handedCount;
  node.handedMoves = handedMoves;
  TMoveList list;
  if (!FirstCandidates(node, list)) return Finish<kLog>(node, RESULT_MATE);
  return SearchCandidates<kLog>(node, list);
}

template TSearchResult FindMateNode<false>(TChessboard* position);
template TSearchResult FindMateNode<true>(TChessboard* position);

TSearchResult FindMate(TChessboard* position) { return FindMateNode<false>(position); }
TSearchResult FindMateWithMovesLog(TChessboard* position) { return FindMateNode<true>(position); }
