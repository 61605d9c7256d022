#include "engine/forcedmate/ffm_node.h"

#include <algorithm>
#include <atomic>

#include "engine/forcedmate/ffm_reply_filter_standin.h"
#include "engine/forcedmate/ffm_spawner_internal.h"
#include "engine/heuristics/dlfu_list.h"
#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristic_set.h"
#include "engine/heuristics/template_reply_filters_standin.h"
#include "engine/position/history.h"
#include "engine/position/make_move.h"
#include "engine/position/movegen.h"
#include "engine/position/replies.h"
#include "engine/predicates/piece_freedom_standin.h"
#include "engine/predicates/root_search_predicates_standin.h"
#include "engine/search/find_mate.h"
#include "engine/search/line_limit.h"
#include "engine/search/mate_in_one.h"
#include "engine/search/moves_log.h"
#include "engine/search/repetition.h"
#include "engine/search/search_node_common.h"
#include "engine/search/short_searches.h"
#include "engine/search/solve_state.h"
#include "platform/clock.h"
#include "problems/problem.h"

static_assert(kFFMLevelNotBuilt == RESULT_LEVEL_NOT_BUILT);

namespace {

constexpr uint32_t kKingConfinementHeuristics =
    SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED;
constexpr uint32_t kSecondTryHeuristics = SH_DONTLETPROMOTEDFIGUREMOVE | SH_SAVEQUEENROOK;

bool IsAddressedTo(const TProblem* problem, int32_t threadId) { return SolveStateAppliesTo(problem, threadId); }

// Under the spin flag: the state is a stop (or above) addressed to the thread.
bool IsStopAddressedLocked(TProblem* problem, int32_t threadId) {
  LockStateSpinFlag(problem);
  const bool stop = problem->m_nSolveState.load() >= SOLVE_STOP && IsAddressedTo(problem, threadId);
  UnlockStateSpinFlag(problem);
  return stop;
}

// Under the spin flag: a manual request (break) addressed to the thread.
bool IsRequestAddressedLocked(TProblem* problem, int32_t threadId) {
  LockStateSpinFlag(problem);
  const bool request = problem->m_nSolveState.load() == SOLVE_BREAK && IsAddressedTo(problem, threadId);
  UnlockStateSpinFlag(problem);
  return request;
}

// Candidate j - 1 was abandoned: mode 1 swaps it with j, other modes move it last.
void ReorderAbandonedCandidate(TMoveList& list, int j, uint8_t mode) {
  const int count = list.Size();
  if (j <= 0 || j > count || mode == 0) return;
  if (mode == 1) {
    if (j < count) std::swap(list[j - 1], list[j]);
    return;
  }
  const TChessMove abandoned = list[j - 1];
  for (int k = j - 1; k + 1 < count; ++k) list[k] = list[k + 1];
  list[count - 1] = abandoned;
}

enum class TConsume : uint8_t { Done, Stopped, Retry };

// Gives the saved state and target back while the request is still pending;
// a stop is never replaced. A request that someone else consumed meanwhile
// leaves nothing to do.
TConsume ConsumeRequest(TProblem* problem, int32_t threadId) {
  LockStateSpinFlag(problem);
  const uint8_t state = problem->m_nSolveState.load();
  TConsume outcome = TConsume::Done;
  if (state >= SOLVE_STOP)
    outcome = IsAddressedTo(problem, threadId) ? TConsume::Stopped : TConsume::Retry;
  else if (state == SOLVE_BREAK && IsAddressedTo(problem, threadId))
    ResumeSolveStateLocked(problem);
  UnlockStateSpinFlag(problem);
  return outcome;
}

// A Black queen, rook, bishop or knight (a blocked pawn's code lies above them).
bool IsBlackPieceCode(FigureCode code) {
  const FigureCode kind = code & KIND_MASK;
  return IsBlack(code) && (kind == BISHOP || kind == ROOK || kind == QUEEN || kind == KNIGHT);
}

Square FirstBlackPieceSquare(const TChessboard* position) {
  for (Square sq = 0; sq < 64; ++sq)
    if (IsBlackPieceCode(position->m_aBoard[sq])) return sq;
  return NO_SQUARE;
}

// The capture and material conditions of the second opinion.
bool MayAskSecondOpinion(const TChessboard* node, const TChessboard* child, const TChessboard* reply) {
  const FigureCode taken = node->m_aBoard[child->m_LastMove.To];
  const bool tookLastQueen = taken == BLACK_QUEEN && child->m_nBlackQueens == 0;
  if (!tookLastQueen && !HasWhiteCapturedLastFreeBlackPiece(child)) return false;
  if (static_cast<int8_t>(reply->m_nWhiteQueens + reply->m_nWhiteRooks) < 1) return false;
  const int kingsNear = Chebyshev(reply->WhiteKingSquare(), reply->BlackKingSquare()) <= 3 ? 1 : 0;
  if (static_cast<int8_t>(reply->WhitePieceCount()) + kingsNear < 3) return false;
  const int blackPieces = reply->BlackPieceCount();
  return blackPieces == 0 || (blackPieces == 1 && !CanAnyBlackPieceMove(reply));
}

bool FullSearchMates(TChessboard* reply, bool log) {
  const TSearchResult r = log ? FindMateWithMovesLog(reply) : FindMate(reply, 1);
  return static_cast<int8_t>(r) > 0;
}

}  // namespace

bool TakeHandedFFMMoves(TChessboard* node, TFFMHandOff* handOff) {
  TSearchState::Plain& s = NodeContext(node);
  const uint8_t flag = s.m_byUseHandedMoves;
  s.m_byUseHandedMoves = 0;
  if (flag == 0) return false;
  handOff->count = s.m_nHandedMoves;
  handOff->moves = s.m_pHandedMoves;
  return true;
}

TSearchResult HandOverNearLeaf(TChessboard* node, uint16_t a, bool log) {
  // Counted like the other search nodes: once per leaf hand-over.
  if (TProblem* problem = node->m_pProblem) problem->m_nSearchNodes.fetch_add(1, std::memory_order_relaxed);
  const uint16_t d = node->m_shPliesLeft;
  const uint16_t m = std::min(a, d);
  TSearchResult r = IsMateInOne(node) ? RESULT_MATE : RESULT_NO_MATE;
  if (r == RESULT_NO_MATE && m == 3) {
    if (d == 3) {
      r = IsWhiteMateInTwo(node) ? RESULT_MATE : RESULT_NO_MATE;
    } else {
      TChessboard* copy = CopyToNextPly(node);
      copy->m_shPliesLeft = 3;
      copy->m_pParent = node->m_pParent;
      r = IsWhiteMateInTwo(copy) ? RESULT_MATE : RESULT_NO_MATE;
    }
  }
  if (log) LogMoveResult(node, (r == RESULT_NO_MATE && a < d) ? RESULT_END_OF_DEPTH : r);
  return r;
}

TPlyMovesEntry::TPlyMovesEntry(TChessboard* owner, uint16_t plies, TMoveList* list)
    : m_pState(&NodeContext(owner)), m_shPlies(plies), m_pList(list) {
  Publish();
}

TPlyMovesEntry::~TPlyMovesEntry() {
  if (m_shPlies >= kPlyStackSize) return;
  m_pState->m_aMoveList[m_shPlies] = nullptr;
  m_pState->m_aMoveCount[m_shPlies] = 0;
}

void TPlyMovesEntry::Publish() {
  if (m_shPlies >= kPlyStackSize) return;
  m_pState->m_aMoveCount[m_shPlies] = static_cast<uint8_t>(std::min(m_pList->Size(), 255));
  m_pState->m_aMoveList[m_shPlies] = m_pList;
}

void TPlyMovesEntry::SetCurrent(int index) {
  if (m_shPlies >= kPlyStackSize) return;
  m_pState->m_aMoveIndexA[m_shPlies] = m_pState->m_aMoveIndexB[m_shPlies] = static_cast<uint8_t>(index);
}

bool IsFFMPollQuiet(const TChessboard* node) {
  if (ContextHold(node) != 0) return false;
  const TProblem* problem = node->m_pProblem;
  if (problem == nullptr) return true;
  const uint8_t state = problem->m_nSolveState.load(std::memory_order_relaxed);
  return state == SOLVE_RUN || !IsAddressedTo(problem, ContextThreadId(node));
}

TFFMPoll PollFFMLoopHead(TChessboard* node, TMoveList& list, TPlyMovesEntry& entry, int& j) {
  TProblem* problem = node->m_pProblem;
  const int32_t threadId = ContextThreadId(node);
  while (!IsFFMPollQuiet(node)) {
    const uint8_t state = problem ? problem->m_nSolveState.load() : SOLVE_RUN;
    if (problem && state >= SOLVE_STOP && IsStopAddressedLocked(problem, threadId)) return TFFMPoll::NoMate;
    if (ContextHold(node) >= 2) return TFFMPoll::NoMate;
    if (state != SOLVE_BREAK || !IsRequestAddressedLocked(problem, threadId)) {
      platform::SleepMs(10);
      continue;
    }
    const uint16_t plies = node->m_shPliesLeft;
    const uint16_t requestPlies = problem->m_shPausePlies.load();
    if (plies < requestPlies) return requestPlies - plies == 1 ? TFFMPoll::Mate : TFFMPoll::NoMate;
    const uint8_t mode = problem->m_cPostponeMode.load();
    if (mode != 0 && j > 0) {
      ReorderAbandonedCandidate(list, j, mode);
      entry.Publish();
      --j;
    }
    for (;;) {
      const TConsume consumed = ConsumeRequest(problem, threadId);
      if (consumed == TConsume::Done) return TFFMPoll::Go;
      if (consumed == TConsume::Stopped || ContextHold(node) >= 2) return TFFMPoll::NoMate;
      platform::SleepMs(1);  // a stop aimed at another thread is in force
    }
  }
  return TFFMPoll::Go;
}

void ReleaseFFMRequestAfterRecursion(const TChessboard* node) {
  TProblem* problem = node->m_pProblem;
  if (problem == nullptr || problem->m_nSolveState.load(std::memory_order_relaxed) != SOLVE_BREAK) return;
  const int32_t target = problem->m_nSolveStateThreadId.load();
  const bool addressed = target == kAllThreads || target == ContextThreadId(node) ||
                         CheckMovesPlayedAgainstLineLimit(node, target);
  if (!addressed || problem->m_shPausePlies.load() >= node->m_shPliesLeft) return;
  LockStateSpinFlag(problem);
  if (problem->m_nSolveState.load() == SOLVE_BREAK && problem->m_nSolveStateThreadId.load() == target)
    ResumeSolveStateLocked(problem);
  UnlockStateSpinFlag(problem);
}

bool IsCountedFFMRepetition(const TChessboard* tested) {
  const TChessboard* earlier = FindRepeatedPosition(tested);
  if (earlier == nullptr) return false;
  const uint16_t q = earlier->m_shPliesLeft;
  const uint16_t startPlies =
      tested->m_pProblem ? tested->m_pProblem->m_shRepetitionStartPlies : CastlingRootPosition(tested)->m_shPliesLeft;
  return ((q ^ tested->m_shPliesLeft) & 1) == 0 && q <= startPlies && q != 0;
}

int CollectFFMReplies(TChessboard* child, TMoveList& replies) {
  BuildBlackReplies(child, &replies);
  return replies.Size();
}

int FilterFFMReplies(TChessboard* child, TMoveList& replies, uint8_t verifyHeuristics, bool log) {
  int kept;
  if (verifyHeuristics == 1) {
    kept = log ? FilterBlackRepliesVerifyLogged(child, replies.Size(), replies.m_aMoves)
               : FilterBlackRepliesVerify(child, replies.Size(), replies.m_aMoves);
  } else {
    kept = log ? FilterBlackRepliesLogged(child, replies) : FilterBlackReplies(child, replies);
  }
  if (kept < 0) return kept;
  replies.m_nCount = static_cast<uint16_t>(std::min(kept, replies.Size()));
  return replies.Size();
}

uint16_t FFMChildBound(const TChessboard* node, const TChessboard* child, uint16_t n, bool limitAfterQueenMove) {
  const uint16_t m = static_cast<uint16_t>(n - 1);
  if (!limitAfterQueenMove || child->m_LastMove.To >= 64) return m;
  if (child->m_aBoard[child->m_LastMove.To] != WHITE_QUEEN) return m;
  return (CountInnerBlackPiecesOutsideDLFUList(node) < 3 && m > 4) ? 4 : m;
}

TStage3RetryScope::TStage3RetryScope(TChessboard* reply)
    : m_pParams(&NodeContext(reply).m_HeurParams), m_nSavedStage(m_pParams->FFMStage) {
  m_pParams->FFMStage = 3;
  reply->HeurParams = ComputeHeurParams(reply);
}

TStage3RetryScope::~TStage3RetryScope() { m_pParams->FFMStage = m_nSavedStage; }

bool ShouldRunFFMStage2Fallback(const TChessboard* node) {
  const TChessboard* parent = node->m_pParent;
  if (parent == nullptr || parent->m_pParent == nullptr) return false;
  if (NodeContext(node).m_HeurParams.m_bHeurFallback == 0) return false;
  const TChessboard* grandparent = parent->m_pParent;
  const Square to = parent->m_LastMove.To;
  if (to >= 64 || grandparent->m_aBoard[to] != BLACK_QUEEN) return false;
  const int played = node->m_shLinePlies - node->m_shPliesLeft;
  return played <= 2 || !DidFigureStartAsBlackPawn(grandparent, to);
}

bool MayHandOffFFMCandidates(const TChessboard* node, uint16_t n, int count, bool handed) {
  if (n <= 0x3fff || handed || count < 2 || count > 255 || node->m_pProblem == nullptr) return false;
  const uint16_t s = node->m_shLinePlies;
  const uint16_t d = node->m_shPliesLeft;
  if (s == d) return false;
  if ((static_cast<int>(s) - static_cast<int>(d)) / 2 >= node->m_pProblem->m_nMultithreadingLevels) return false;
  const TSearchState::Plain& ctx = NodeContext(node);
  if (ctx.m_nQuickerMateLevel != 0 || ctx.m_nWhiteFilterNesting != 0 || ctx.m_bBlackFilterRunning != 0 ||
      ctx.m_byEdgeProbeDepth != 0 || ctx.m_nCheckProbeLevel != 0 || ctx.m_shProbeDepthMarker != -1)
    return false;
  if ((node->Heur & SH_ZUGZWANGTRIANGLES) != 0) return false;
  return d >= 13 || ((d == 11 || d == 12) && (node->m_shHeurFlags & HF_SEARCH_0020) != 0);
}

TSearchResult MapFFMSpawnerResult(TChessboard* node, TSearchResult r) {
  if (r == RESULT_REPETITION) {
    // The repetition reach goes up one ply; a repetition proves no mate.
    TSearchState::Plain& ctx = NodeContext(node);
    const uint16_t d = node->m_shPliesLeft;
    if (d + 1 < kPlyStackSize) ctx.m_aPlyValue[d + 1] = ctx.m_aPlyValue[d];
  }
  return r == RESULT_MATE ? RESULT_MATE : RESULT_NO_MATE;
}

bool FFMSecondOpinionMates(const TChessboard* node, const TChessboard* child, TChessboard* reply, bool log) {
  if (!MayAskSecondOpinion(node, child, reply)) return false;
  reply->Heur &= ~SH_FINDFORCEDMATE;
  if (reply->m_nWhiteQueens + reply->m_nWhiteRooks >= 2 && node->m_shPliesLeft > 13)
    reply->Heur |= SH_SKIPWORSTWHITEMOVES;
  reply->HeurParams = ComputeHeurParams(reply);
  if (FullSearchMates(reply, log)) return true;
  if ((reply->Heur & kKingConfinementHeuristics) == 0) return false;
  reply->Heur = (reply->Heur & ~kKingConfinementHeuristics) | kSecondTryHeuristics;
  uint8_t listed = kDLFURefused;
  const Square piece = FirstBlackPieceSquare(reply);
  if (piece != NO_SQUARE) listed = AddToDLFUList(reply, piece);
  reply->HeurParams = ComputeHeurParams(reply);
  bool mated = false;
  try {
    mated = FullSearchMates(reply, log);
  } catch (...) {
    if (listed < 128) RemoveFromDLFUList(reply, listed, nullptr);
    throw;
  }
  if (listed < 128) RemoveFromDLFUList(reply, listed, nullptr);
  return mated;
}
