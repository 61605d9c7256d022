#include "engine/search/root_search.h"

#include <atomic>
#include <memory>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristic_set.h"
#include "engine/heuristics/white_filter_standin.h"
#include "engine/position/attacks.h"
#include "engine/position/board_moves.h"
#include "engine/position/reach.h"
#include "engine/position/replies.h"
#include "engine/position/make_move.h"
#include "engine/position/search_context.h"
#include "engine/position/white_moves.h"
#include "engine/predicates/probe_predicates_standin.h"
#include "engine/predicates/root_search_predicates_standin.h"
#include "engine/predicates/search_node_predicates_standin.h"
#include "engine/search/mate_in_one.h"
#include "engine/search/quicker_mate.h"
#include "problems/problem.h"
#include "engine/search/black_defences.h"
#include "engine/search/find_mate.h"
#include "engine/search/first_move_cuts.h"
#include "engine/search/scheduler.h"
#include "engine/search/worker_handover.h"
#include "engine/search/search_lookups.h"
#include "engine/search/scheduler_worker_search.h"
#include "engine/search/search_node_common.h"
#include "engine/search/solve_state.h"
#include "platform/clock.h"
#include "problems/problem.h"

namespace {

constexpr uint32_t kCandidateHeuristics = 0x88400018;
constexpr uint32_t kCutHeuristics = 0x20808a6;
constexpr uint32_t kRatedFormHeuristics = 0x800c4;

// The candidate list of one node with its counters.
struct TRootNode {
  TChessboard* position;
  TSearchState::Plain* s;
  uint16_t p, L;
  TMoveList list;
  uint8_t skip = 0;
  uint8_t repetitions = 0;
  bool handed = false;
  uint8_t rerun = 0;
  uint8_t preferred = 0;  // leading moves the filter prefers
  std::unique_ptr<CScheduler> scheduler;
  bool schedulerOn = false;  // new candidates go to the scheduler
};

bool IsHeuristicPass(const TChessboard* position) {
  return position->m_cPass < 2 && !(position->m_pProblem && position->m_pProblem->m_bSafeMode.load());
}

// Repetition marks (m_aPlyValue): the node's own at p, its child's at p - 1;
// every make-move clears the entry of the new position's plies.
uint16_t& OwnMark(TRootNode& n) { return n.s->m_aPlyValue[n.p]; }
uint16_t& ChildMark(TRootNode& n) { return n.s->m_aPlyValue[n.p - 1]; }
void Raise(uint16_t& mark, uint16_t value) {
  if (mark < value) mark = value;
}

bool MayStore(TRootNode& n) {
  return MayStoreNodeResult(n.position) && std::atomic_ref<uint8_t>(n.s->m_byStopRequests).load() == 0;
}

// On entry: progress report and the stop of a first move another thread solved.
bool ReportProgressAndCheckSolved(TRootNode& n) {
  if ((n.p & 15) != 9 || !(n.p == 9 || n.L - n.p >= 9)) return true;
  ReportProgress(n.position, nullptr);
  n.s->m_ullLastProgressTick = platform::TickCountMs();
  TProblem* problem = n.position->m_pProblem;
  if (problem == nullptr || problem->m_SolvedFirstMoves.Empty() || !problem->m_SolvedFirstMoves.Contains(n.s->m_FirstMove))
    return true;
  while (!problem->TryRaiseSolveState(SOLVE_STOP, n.s->m_nThreadId))
    if (IsSolveStoppedFor(n.position) || ContextHold(n.position) >= 2) return false;
  n.s->m_bRaisedStop = 1;
  return true;
}

// Filter choice of the ordinary rules and the filtered, rated or plain list.
uint8_t BuildOrdinaryList(TRootNode& n) {
  TChessboard* pos = n.position;
  BuildWhiteMoves(pos, n.list);
  const bool reduced = (pos->m_shHeurFlags & HF_FILTER_MARK) != 0;
  bool filter = false, preferred = false;
  if (n.p >= 13) {
    filter = true, preferred = n.p == 13 && reduced;
  } else if (n.p == 11 || n.p == 12) {
    filter = true;
    preferred = !((pos->m_shHeurFlags & HF_SEARCH_0020) ||
                  pos->m_nWhiteRooks + pos->m_nWhiteQueens + pos->m_nBlackBishops >= 4);
  } else if (n.p == 9 || n.p == 10 || (n.p == 7 && pos->m_nWhiteQueens >= 3)) {
    filter = preferred = true;
  }
  if (!filter || (pos->Heur & SH_USEBLOCKBLACKPAWNSLEVEL)) return 0;
  if (preferred && (pos->Heur & kRatedFormHeuristics)) {
    const bool kingsNear = Chebyshev(pos->WhiteKingSquare(), pos->BlackKingSquare()) <= 3;
    if (n.p < 9 || pos->WhitePieceCount() + (kingsNear ? 1 : 0) < 4) return 0;
    RateAndSortWhiteMoves(pos, n.list);
    return 0;
  }
  uint8_t decided = 0;
  const uint8_t count = ApplySpecialHeuristicsToWhiteMoves(pos, static_cast<uint8_t>(n.list.Size()), n.list.begin(),
                                                           &decided, &n.preferred, preferred ? 1 : 0, &n.rerun);
  if (decided) return 1;
  n.list.m_nCount = count;
  if (!preferred && n.s->m_bZugzwangTrianglesOn && MatchesZugzwangTrianglePattern(pos))
    MoveZugzwangTrianglePreferred(pos, n.list);
  return 0;
}

// Builds the candidates; 1 when the node is decided (mate) without a search.
uint8_t BuildCandidates(TRootNode& n) {
  TChessboard* pos = n.position;
  if (n.s->m_byUseHandedMoves) {
    n.s->m_byUseHandedMoves = 0;
    n.handed = true;
    n.list.Clear();
    for (int i = 0; i < n.s->m_nHandedMoves; ++i) n.list.Append(n.s->m_pHandedMoves[i]);
    return 0;
  }
  if (!(pos->Heur & kCandidateHeuristics)) return BuildOrdinaryList(n);
  if (pos->Heur & SH_ZUGZWANGTRIANGLES) {
    if (GetZugzwangTrianglesSquares(pos, n.list) > 0) return ++n.skip, 0;
    BuildWhiteMoves(pos, n.list);
    return 0;
  }
  if (pos->Heur & SH_SEASNAKE) {
    uint8_t decided = 0;
    AnalyseSeaSnake(pos, n.list, &decided);
    if (decided) return 1;
    ++n.skip;
    return 0;
  }
  if (pos->Heur & SH_ZUGZWANG) {
    if (CollectStoredMovesForPosition(pos, n.list) > 0 || n.p > 13) return ++n.skip, 0;
    BuildWhiteMoves(pos, n.list);
    pos->Heur &= ~SH_ZUGZWANG;
    pos->HeurParams = ComputeHeurParams(pos);
    return 0;
  }
  if (pos->Heur & SH_KEYWHITEFIGURE) {
    ++n.skip;
    if (n.p > 7 && FindWhitePinnerTowardKeySquare(pos)) {
      TryWhiteChecksAgainstReplies(pos, n.list);
      return 0;
    }
    return BuildOrdinaryList(n);
  }
  if (pos->OneColourMode() != 0) ++n.skip;
  return BuildOrdinaryList(n);
}

// A White king move away from the Black king that takes nothing.
bool IsRecedingKingMove(const TRootNode& n, const TChessMove& move) {
  const TChessboard* pos = n.position;
  if (!(pos->Heur & SH_DONTRECEDEBLACKKING) || pos->m_cPass != 1) return false;
  if (move.From != pos->WhiteKingSquare() || IsBlack(pos->m_aBoard[move.To])) return false;
  const Square king = pos->BlackKingSquare();
  return Chebyshev(move.To, king) > Chebyshev(move.From, king);
}

// A child result of 1 to 127: records and stores the mate.
TSearchResult RecordMate(TRootNode& n, const TChessMove& move) {
  TChessboard* pos = n.position;
  if (pos->Heur & SH_ZUGZWANGTRIANGLES) n.s->m_ZugzwangTriangleMove = move;
  if (pos->m_LastMove.PromotionKind() != 0 && !pos->m_LastMove.IsPass())
    n.s->m_bPromotionRefuted = move.To == pos->m_LastMove.To;
  const uint16_t margin = n.s->m_bMateWithAdditionalMoves ? 2 * n.s->m_shAdditionalMoves : 0;
  if (MayStore(n)) StoreNodeResult(pos, static_cast<uint16_t>(n.p + margin), true);
  n.s->m_FoundRootMove = move;
  return RESULT_MATE;
}

enum class TStep : uint8_t { Next, Return, Inline };

// ---- the scheduler of the node and its slot loop ----

// Makes and registers the node's scheduler when the node qualifies; Return
// (with the result) when a poll ends the node.
TStep MakeScheduler(TRootNode& n, TSearchResult& result) {
  TChessboard* pos = n.position;
  if (n.list.Empty() || n.handed || !ShouldStartScheduler(pos, n.preferred)) return TStep::Next;
  const TPoll poll = PollSolveState(pos);
  if (poll == TPoll::Stop) return result = RESULT_NO_MATE, TStep::Return;
  if (poll == TPoll::EndBelow) return result = WhiteResultBelowPause(pos), TStep::Return;
  TSearchState& state = pos->m_pSearchContext->m_State;
  CScheduler* parent = nullptr;
  {
    platform::CriticalSectionGuard guard(*state.m_csLevels);
    if (state.m_mapLevels.size() >= 12) return TStep::Next;
    auto it = state.m_mapLevels.find(static_cast<uint16_t>(n.p - 2));
    if (it != state.m_mapLevels.end()) parent = static_cast<CScheduler*>(it->second);
  }
  if (parent == nullptr) parent = static_cast<CScheduler*>(FindSearchStateEntry(state, n.p));
  const TProblem* problem = pos->m_pProblem;
  const int deepLimit = 2 * (problem->m_nMultithreadingLevels + problem->m_nSchedulerLevels) - 2;
  n.scheduler = (n.L - n.p > deepLimit && n.preferred > 1) ? std::make_unique<CScheduler>(pos, parent, n.preferred, n.preferred)
                                                           : std::make_unique<CScheduler>(pos, parent);
  platform::CriticalSectionGuard guard(*state.m_csLevels);
  state.m_mapLevels[n.p] = n.scheduler.get();
  n.schedulerOn = true;
  return TStep::Next;
}

// Unregisters and destroys the node's scheduler on every way out.
struct TSchedulerHolder {
  TRootNode& n;
  ~TSchedulerHolder() {
    if (!n.scheduler) return;
    TSearchState& state = n.position->m_pSearchContext->m_State;
    {
      platform::CriticalSectionGuard guard(*state.m_csLevels);
      auto it = state.m_mapLevels.find(n.p);
      if (it != state.m_mapLevels.end() && it->second == n.scheduler.get()) state.m_mapLevels.erase(it);
    }
    n.scheduler.reset();
  }
};

TSearchResult RecordMate(TRootNode& n, const TChessMove& move);

// A worker's result (signed: 1 mate, 0 refuted, -1 doubtful, -3 and below a
// repetition) for slot k; true when the node ends with a mate.
bool ActOnWorkerResult(TRootNode& n, int8_t r, uint8_t k, TSearchResult& result) {
  const uint8_t winner = n.scheduler->m_byWinner.load();
  if (winner != 0 && r != 1) return result = RecordMate(n, n.list[winner - 1]), true;
  if (r >= 1) return result = RecordMate(n, n.list[k]), true;
  if (r == -1) ++n.skip;
  if (r <= -3) {
    if (winner == 0) Raise(ChildMark(n), WaitForWorkerResult(n.scheduler.get(), k));
    Raise(OwnMark(n), ChildMark(n));
    ++n.repetitions;
  }
  return false;
}

// The slot loop: takes up finished workers until none is left.
TStep CollectSlots(TRootNode& n, bool preferNew, TSearchResult& result) {
  for (;;) {
    const uint16_t k = n.scheduler->PickNextSlot(preferNew);
    if (k == 0xFFFF) return TStep::Next;
    const int8_t r = n.scheduler->Run(static_cast<uint8_t>(k));
    if (ContextHold(n.position) >= 2 || IsSolveStoppedFor(n.position)) return result = RESULT_NO_MATE, TStep::Return;
    if (ActOnWorkerResult(n, r, static_cast<uint8_t>(k), result)) return TStep::Return;
  }
}

// The slot of candidate i: Inline when the child is to be searched in this thread.
TStep SearchWithScheduler(TRootNode& n, int i, TChessboard* child, TSearchResult& result) {
  const int running = n.scheduler->FindFirstRunningSlot();
  n.s->m_aMoveIndexA[n.p] = static_cast<uint8_t>(i);
  n.s->m_aMoveIndexB[n.p] = static_cast<uint8_t>(running < 0 ? i : running);
  TAggregatedTemporaryChessboardRegister* reg = n.position->m_pProblem->m_pRegister;
  bool started = false;
  for (int attempt = 0; attempt < 4 && !started; ++attempt) {
    started = n.scheduler->StartWorker(child, static_cast<uint8_t>(i)) != 0;
    if (started) break;
    if (n.scheduler->IsStopRequested()) return result = RESULT_NO_MATE, TStep::Return;
    if (attempt < 3 && reg) EmptySomeDataWhenRegisterFull(reg, true);
  }
  if (!started) return TStep::Inline;
  int8_t r = n.scheduler->Run(static_cast<uint8_t>(i));
  if (i == 0 && (n.position->m_pProblem->m_bNoMoreSchedulers.load() || n.s->m_bySchedulerSuppression)) {
    n.schedulerOn = false;
    while (r == -2) r = n.scheduler->Run(static_cast<uint8_t>(i));
  }
  if (r != -2) return ActOnWorkerResult(n, r, static_cast<uint8_t>(i), result) ? TStep::Return : TStep::Next;
  return CollectSlots(n, i + 1 < n.list.Size(), result);
}

// The candidate loop over the list; Return with `result` set ends the node.
TStep SearchCandidates(TRootNode& n, TSearchResult& result) {
  TChessboard* pos = n.position;
  n.s->m_aMoveCount[n.p] = static_cast<uint8_t>(n.list.Size());
  n.s->m_aMoveList[n.p] = &n.list;
  for (int i = 0; i < n.list.Size(); ++i) {
    switch (PollSolveState(pos)) {
      case TPoll::Stop: return result = RESULT_NO_MATE, TStep::Return;
      case TPoll::EndBelow: return result = WhiteResultBelowPause(pos), TStep::Return;
      case TPoll::Resumed:
        if (i > 0 && pos->m_pProblem->m_cPostponeMode.load() != 0) PostponeCandidate(pos, n.list, i--);
        break;
      case TPoll::Go: break;
    }
    TChessMove move = n.list[i];
    if (IsRecedingKingMove(n, move)) {
      ++n.skip;
      continue;
    }
    TChessboard* child = CopyToNextPly(pos);
    if (MakeWhiteMove(child, move) != MOVE_MADE) continue;
    uint16_t reach = 0;
    if (IsCountedRepetition(pos, child, &reach)) {
      Raise(OwnMark(n), reach);
      ++n.repetitions;
      continue;
    }
    if ((child->Heur & kCutHeuristics) && pos->m_cPass == 1 && CheckFirstMoveHeuristicCuts(child, false)) {
      ++n.skip;
      continue;
    }
    if (n.schedulerOn) {
      const TStep step = SearchWithScheduler(n, i, child, result);
      if (step == TStep::Return) return step;
      if (step == TStep::Next) continue;
    }
    n.s->m_aMoveIndexA[n.p] = n.s->m_aMoveIndexB[n.p] = static_cast<uint8_t>(i);
    const TSearchResult r = SearchChildWithWorkerSearch(child, false);
    if (r == RESULT_NO_MATE || r == RESULT_NO_ENTRY) continue;
    if (r == RESULT_DOUBTFUL) {
      ++n.skip;
      continue;
    }
    if (r >= 128) {
      if (r == RESULT_REPETITION && IsSolveStoppedFor(pos)) {
        OwnMark(n) = n.L;
        return result = RESULT_REPETITION, TStep::Return;
      }
      Raise(OwnMark(n), ChildMark(n));
      ++n.repetitions;
      continue;
    }
    return result = RecordMate(n, n.list[i]), TStep::Return;
  }
  if (n.scheduler) return CollectSlots(n, false, result);  // drain the workers
  return TStep::Next;
}

// The end of a sweep in the heuristic pass.
TSearchResult EndHeuristicSweep(TRootNode& n) {
  TSearchResult result = RESULT_NO_MATE;
  if (n.repetitions != 0) {
    ++n.skip;
    Raise(OwnMark(n), ChildMark(n));
    result = RESULT_REPETITION;
  } else if (n.skip != 0) {
    result = RESULT_DOUBTFUL;
  }
  if (!n.handed && MayStore(n)) {
    if (n.skip != 0)
      StoreDoubtfulResult(n.position, n.p);
    else
      StoreNodeResult(n.position, n.p, false);
  }
  return result;
}

// The end of a sweep without heuristics (or in safe mode).
TSearchResult EndPlainSweep(TRootNode& n) {
  TChessboard* pos = n.position;
  if (OwnMark(n) > n.p) {
    Raise(OwnMark(n), ChildMark(n));
    return RESULT_REPETITION;
  }
  const bool store = !n.handed && MayStore(n);
  if (OwnMark(n) != 0 || n.skip != 0) {
    if (store && pos->Heur != 0) StoreDoubtfulResult(pos, n.p);
    if (store && pos->Heur == 0 && n.skip == 0) StoreNodeResult(pos, n.p, false);
    return (pos->Heur != 0 || n.skip != 0) ? RESULT_DOUBTFUL : RESULT_NO_MATE;
  }
  if (store) StoreNodeResult(pos, n.p, false);
  return RESULT_NO_MATE;
}

}  // namespace

TSearchResult FindMateOnRootMove(TChessboard* position, uint8_t) {
  TRootNode n{position, &NodeContext(position), position->m_shPliesLeft, position->m_shLinePlies, {}, 0, 0, false, 0, 0, nullptr, false};
  TProblem* problem = position->m_pProblem;
  if (n.p <= 3 && problem) problem->m_nSearchNodes.fetch_add(1);
  if (n.p <= 1) {
    if (!IsMateInOneStoringMove(position)) return RESULT_NO_MATE;
    n.s->m_FoundRootMove = n.s->m_MatingMove;
    return RESULT_MATE;
  }
  if (n.p >= 17 && n.L - n.p <= 9 && !((position->Heur & SH_KEEPKINGONTHEEDGE) && n.s->m_bDontLetKingMove) &&
      position->BlackKingEdgeDistance() == 0 && IsBlackKingEdgeStepAllowed(position)) {
    const TSearchResult r = RetrySearchWithKingZoneMarks(position);
    if (r >= 1 && r <= 127) return r;
  }
  if (position->m_pParent == nullptr) OwnMark(n) = 0;
  if (!ReportProgressAndCheckSolved(n)) return RESULT_NO_MATE;
  if (BuildCandidates(n)) return RESULT_MATE;
  TSchedulerHolder holder{n};
  TSearchResult result = RESULT_NO_MATE;
  if (MakeScheduler(n, result) == TStep::Return) return result;
  for (;;) {
    if (SearchCandidates(n, result) == TStep::Return) return result;
    if (ContextHold(position) >= 2 || IsSolveBreakOrStopFor(position)) return RESULT_NO_MATE;
    if (!IsHeuristicPass(position)) return EndPlainSweep(n);
    const TSearchResult sweep = EndHeuristicSweep(n);
    if (!(n.rerun && (position->Heur & SH_DONTLETFIGUREUNBLOCK))) return sweep;
    n.rerun = 0;
    position->Heur &= ~SH_DONTLETFIGUREUNBLOCK;
    position->HeurParams = ComputeHeurParams(position);
  }
}

// ---- the budgeted mate test of root candidates ----

namespace {

bool ProbeQuickerMateByBudget(TChessboard* position, uint16_t budget) {
  if (budget >= 9) return LookForQuickerMateUpTo9(position);
  if (budget >= 7) return LookForQuickerMateUpTo7(position);
  if (budget >= 5) return LookForQuickerMateUpTo5(position);
  return false;
}

bool IsRegisterMate(TChessboard* position) {
  const TSearchState::Plain& s = NodeContext(position);
  const uint16_t R = position->m_shPliesLeft;
  const bool probing = s.m_nQuickerMateLevel != 0 && s.m_shAdditionalMoves > 0;
  if (position->m_shLinePlies <= 9 || !(R > 2 || probing)) return false;
  return LookUpTemporaryRegister(position, R, 0) == RESULT_MATE;
}

// The recapturing man is safe on the promotion square.
bool IsRecaptureSafe(TChessboard* child, Square to) {
  const Square king = child->BlackKingSquare();
  if (!child->IsBlackInCheck() || child->m_cBlackKingChecker == to) {
    if (Chebyshev(to, king) == 1 && !IsSquareAttackedByWhite(child, to)) return false;
    Square from;
    return !FindLegalBlackMoveToSquare(child, static_cast<int8_t>(FileOf(to)), static_cast<int8_t>(RankOf(to)), &from);
  }
  if (Chebyshev(to, king) != 1) return true;
  const FigureCode kingCode = child->m_aBoard[king];
  child->m_aBoard[king] = 0;
  const bool covered = IsSquareAttackedByWhiteScan(child, FileOf(to), RankOf(to));
  child->m_aBoard[king] = kingCode;
  return covered;
}

Square NextTrackedSquare(Square tracked, const TChessMove& white, const TChessMove& reply) {
  if ((tracked & 0x80) || white.To == tracked) return NO_SQUARE;
  return reply.From == tracked ? reply.To : tracked;
}

// Every reply to the White move is answered; 1 yes, 0 no, 2 stalemate (try the next move).
int AreRepliesAnswered(TChessboard* child, uint16_t budget, uint16_t K, const TChessMove& white, Square tracked,
                       Square target) {
  TMoveList replies;
  BuildBlackReplies(child, &replies);
  if (budget >= 5) {
    const int kept = FilterBlackRepliesLevel2(child, replies);
    if (kept < 0) return 2;
    replies.m_nCount = static_cast<uint16_t>(kept);
  }
  if (replies.Size() == 0) return child->IsBlackInCheck() ? 1 : 2;
  bool anyLegal = false;
  for (TChessMove reply : replies) {
    TChessboard* grandchild = CopyToNextPly(child);
    const uint8_t made = MakeBlackMove(grandchild, reply, 0);
    if (made == MOVE_REFUSED) continue;
    if (made == MOVE_REFUTES_LINE) return 0;
    anyLegal = true;
    if (K >= 7 && CheckHeuristicCut(grandchild, nullptr) != 0) return 0;
    const Square next = NextTrackedSquare(tracked, white, reply);
    if (!(target & 0x80) && next == target) continue;
    if (!SearchMateForRootCandidateStep(grandchild, static_cast<uint16_t>(K - 2), next, target)) return 0;
  }
  return (anyLegal || child->IsBlackInCheck()) ? 1 : 2;
}

}  // namespace

bool SearchMateForRootCandidateStep(TChessboard* position, uint16_t budget, Square tracked, Square target) {
  if (IsMateInOne(position)) return true;
  if (budget <= 1 || position->m_shPliesLeft <= 1) return false;
  if (IsRegisterMate(position) || ProbeQuickerMateByBudget(position, budget)) return true;
  const bool watch = position->m_LastMove.PromotionKind() != 0 && budget < position->m_shPliesLeft;
  TMoveList moves;
  BuildWhiteMoves(position, moves);
  if (budget >= 7) RateAndSortWhiteMoves(position, moves);
  for (TChessMove move : moves) {
    TChessboard* child = CopyToNextPly(position);
    if (MakeWhiteMove(child, move) != MOVE_MADE) continue;
    const int bonus = (watch && move.To == position->m_LastMove.To && IsRecaptureSafe(child, move.To)) ? 6 : 0;
    int K = budget + bonus - (CanLastMovedPieceBeCaptured(child) ? 4 : 0);
    if (K < 3) K = 3;
    if (AreRepliesAnswered(child, budget, static_cast<uint16_t>(K), move, tracked, target) == 1) return true;
  }
  return false;
}
