#include "engine/forcedmate/root_entry.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "engine/forcedmate/ffm_reply_filter_standin.h"
#include "engine/forcedmate/first_move_lists_standin.h"
#include "engine/heuristics/dlfu_list.h"
#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristic_set.h"
#include "engine/heuristics/template_reply_filters_standin.h"
#include "engine/position/evasions.h"
#include "engine/position/make_move.h"
#include "engine/position/movegen.h"
#include "engine/position/search_context.h"
#include "engine/predicates/piece_freedom_standin.h"
#include "engine/predicates/root_search_predicates_standin.h"
#include "engine/search/find_mate.h"
#include "engine/search/line_limit.h"
#include "engine/search/moves_log.h"
#include "engine/search/repetition.h"
#include "engine/search/search_node_common.h"
#include "engine/search/solve_state.h"
#include "platform/clock.h"
#include "problems/problem.h"
#include "storage/registers/one_colour_mark.h"
#include "storage/registers/temporary_register.h"

namespace {

thread_local TRootEntryTrace t_lastRootEntry;

constexpr uint32_t kKingConfinementBits = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED;
constexpr uint32_t kSecondProbeBits = SH_SAVEQUEENROOK | SH_DONTLETPROMOTEDFIGUREMOVE;

int32_t OwnThreadId(const TChessboard* position) { return NodeContext(position).m_nThreadId; }

bool TargetsThread(int32_t target, int32_t id) { return target == kAllThreads || target == id; }

// Under the spin flag: the state is `state` (or, for a stop, above 2) and names this thread.
bool ConfirmStateUnderFlag(TProblem* problem, int32_t id, bool stop) {
  LockStateSpinFlag(problem);
  const uint8_t state = problem->m_nSolveState.load();
  const bool applies = (stop ? state > SOLVE_BREAK : state == SOLVE_BREAK) &&
                       TargetsThread(problem->m_nSolveStateThreadId.load(), id);
  UnlockStateSpinFlag(problem);
  return applies;
}

bool IsStopConfirmed(TChessboard* root) {
  TProblem* problem = root->m_pProblem;
  return problem->m_nSolveState.load() == SOLVE_STOP && ConfirmStateUnderFlag(problem, OwnThreadId(root), true);
}

// A skip request meant for this thread, found at the poll.
TRootPoll ServeSkipRequest(TChessboard* root, TMoveList& list, int& index) {
  TProblem* problem = root->m_pProblem;
  const uint16_t plies = root->m_shPliesLeft;
  const uint16_t level = problem->m_shPausePlies.load();
  if (plies < level) return level - plies == 1 ? TRootPoll::ReturnTrue : TRootPoll::ReturnFalse;
  if (problem->m_cPostponeMode.load() != 0 && index > 0) {
    PostponeCandidate(root, list, index);
    --index;
    TSearchState::Plain& ctx = NodeContext(root);
    ctx.m_aMoveCount[plies] = static_cast<uint8_t>(list.Size());
    ctx.m_aMoveList[plies] = &list;
  }
  while (!TrySetSchedulerState(problem, problem->m_cResumeState.load(), problem->m_nResumeThread.load())) {
    if (IsStopConfirmed(root) || ContextHold(root) >= 2) return TRootPoll::ReturnFalse;
  }
  return TRootPoll::Play;
}

bool IsPieceSquare(FigureCode code) { return code >= BLACK_BISHOP; }

// One-colour modes 1 and 2 key the register with a mark on an empty square of
// one colour; without such a square the position would share the plain key.
bool CanKeyOneColourMode(const TChessboard* root) {
  const int mode = root->OneColourMode();
  if (mode != 1 && mode != 2) return true;
  for (int sq = mode & 1; sq < 64; sq += 2)
    if (root->m_aBoard[sq] == 0) return true;
  return false;
}

bool IsMateFound(TSearchResult result) { return static_cast<int8_t>(result) > 0; }

template <bool kLog>
TSearchResult ProbeSearch(TChessboard* reply) {
  if constexpr (kLog) return FindMateWithMovesLog(reply);
  else return FindMate(reply, 1);
}

// Entry conditions of the probe.
bool IsProbeDue(TChessboard* root, TChessboard* firstMove, TChessboard* reply) {
  if (reply->m_shPliesLeft <= 1) return false;
  const Square to = firstMove->m_LastMove.To;
  const bool tookLastQueen = to < 64 && root->m_aBoard[to] == BLACK_QUEEN && firstMove->m_nBlackQueens == 0;
  if (!tookLastQueen && !HasWhiteCapturedLastFreeBlackPiece(firstMove)) return false;
  if (reply->m_nWhiteQueens + reply->m_nWhiteRooks < 1) return false;
  const int distance = std::max(std::abs(reply->m_cWhiteKingFile - reply->m_cBlackKingFile),
                                std::abs(reply->m_cWhiteKingRank - reply->m_cBlackKingRank));
  if (reply->WhitePieceCount() + (distance <= 3 ? 1 : 0) < 3) return false;
  const int blackPieces = reply->BlackPieceCount();
  return blackPieces == 0 || (blackPieces == 1 && !CanAnyBlackPieceMove(reply));
}

// Black's single remaining piece goes into the DLFU list; its index or 255.
uint8_t ListBlackPieceForProbe(TChessboard* reply) {
  if (reply->BlackPieceCount() == 0) return kDLFURefused;
  for (int sq = 0; sq < 64; ++sq)
    if (IsPieceSquare(reply->m_aBoard[sq])) return AddToDLFUList(reply, static_cast<Square>(sq));
  return kDLFURefused;
}

}  // namespace

// ---- trace ----

void NoteRootEntry(uint8_t stage, uint8_t verifyHeuristics, uint8_t logMoves, int16_t depth) {
  t_lastRootEntry = TRootEntryTrace{stage, verifyHeuristics, logMoves, depth};
}
TRootEntryTrace LastRootEntryOfThread() { return t_lastRootEntry; }
void ResetRootEntryTrace() { t_lastRootEntry = TRootEntryTrace{}; }

// ---- entry ----

bool TakeHandedFirstMoves(TChessboard* root, TMoveList& list) {
  TSearchState::Plain& ctx = NodeContext(root);
  const uint8_t handed = ctx.m_byUseHandedMoves;
  ctx.m_byUseHandedMoves = 0;
  if (handed == 0) return false;
  list.Clear();
  const int count = std::min<int>(ctx.m_nHandedMoves, kRootFirstMoveCapacity);
  for (int i = 0; i < count && ctx.m_pHandedMoves != nullptr; ++i) list.Append(ctx.m_pHandedMoves[i]);
  return true;
}

// ---- pause, skip and stop ----

TRootPoll PollRootBeforeFirstMove(TChessboard* root, TMoveList& list, int& index) {
  TProblem* problem = root->m_pProblem;
  if (problem == nullptr) return ContextHold(root) >= 2 ? TRootPoll::ReturnFalse : TRootPoll::Play;
  const int32_t id = OwnThreadId(root);
  for (;;) {
    const uint8_t state = problem->m_nSolveState.load();
    const uint8_t hold = ContextHold(root);
    const bool pending = (state != SOLVE_RUN && TargetsThread(problem->m_nSolveStateThreadId.load(), id)) || hold != 0;
    if (!pending) return TRootPoll::Play;
    if (state == SOLVE_STOP && ConfirmStateUnderFlag(problem, id, true)) return TRootPoll::ReturnFalse;
    if (hold >= 2) return TRootPoll::ReturnFalse;
    if (state == SOLVE_BREAK && ConfirmStateUnderFlag(problem, id, false)) return ServeSkipRequest(root, list, index);
    platform::SleepMs(10);
  }
}

void RestoreSolveStateAfterReply(TChessboard* root) {
  TProblem* problem = root->m_pProblem;
  if (problem == nullptr || problem->m_nSolveState.load() != SOLVE_BREAK) return;
  const int32_t target = problem->m_nSolveStateThreadId.load();
  const bool concerned = TargetsThread(target, OwnThreadId(root)) || CheckMovesPlayedAgainstLineLimit(root, target);
  if (!concerned || problem->m_shPausePlies.load() >= root->m_shPliesLeft) return;
  LockStateSpinFlag(problem);
  if (problem->m_nSolveState.load() == SOLVE_BREAK && problem->m_nSolveStateThreadId.load() == target)
    ResumeSolveStateLocked(problem);
  UnlockStateSpinFlag(problem);
}

TRootListsPublication::~TRootListsPublication() {
  TSearchState::Plain& ctx = NodeContext(m_pRoot);
  for (int plies = m_pRoot->m_shPliesLeft; plies >= 0 && plies + 1 >= m_pRoot->m_shPliesLeft; --plies) {
    if (plies >= kPlyStackSize) continue;
    const TMoveList* listed = ctx.m_aMoveList[plies];
    if (listed != m_pFirstMoves && listed != m_pReplies) continue;
    ctx.m_aMoveList[plies] = nullptr;
    ctx.m_aMoveCount[plies] = 0;
  }
}

// ---- repetition ----

bool IsPositionRepeatedInLine(const TChessboard* position) {
  const TChessboard* earlier = FindRepeatedPosition(position);
  if (earlier == nullptr) return false;
  const uint16_t plies = earlier->m_shPliesLeft;
  const uint16_t limit = position->m_pProblem != nullptr ? position->m_pProblem->m_shRepetitionStartPlies : 0xFFFF;
  return plies != 0 && (plies & 1) == (position->m_shPliesLeft & 1) && plies <= limit;
}

// ---- Black's replies ----

void GenerateRootReplies(TChessboard* firstMove, TMoveList& replies) {
  replies.Clear();
  if (firstMove->IsBlackInCheck()) {
    GenerateBlackKingMovesAndCheckEvasions(firstMove, replies);
    return;
  }
  for (int sq = 0; sq < 64; ++sq)
    if (IsBlack(firstMove->m_aBoard[sq])) GenerateBlackFigureMoves(firstMove, static_cast<Square>(sq), replies);
  if (firstMove->OneColourMode() != 0) {
    const Square king = firstMove->BlackKingSquare();
    replies.Append(king, king, 0);
  }
}

template <bool kLog>
TRootReplies PrepareRootReplies(TChessboard* root, TChessboard* firstMove, TMoveList& replies, bool groupA) {
  if (firstMove->IsBlackInCheck() && !HasBlackLegalMove(firstMove)) return TRootReplies::Mated;
  if (firstMove->m_shPliesLeft == 0) return TRootReplies::Refuted;  // no ply left for a reply
  GenerateRootReplies(firstMove, replies);
  int count = replies.Size();
  if (count >= 2 && root->m_shPliesLeft >= 4) {
    int filtered;
    if (groupA) {
      filtered = kLog ? FilterBlackRepliesVerifyLogged(firstMove, count, replies.m_aMoves)
                      : FilterBlackRepliesVerify(firstMove, count, replies.m_aMoves);
    } else {
      filtered = kLog ? FilterBlackRepliesLogged(firstMove, replies) : FilterBlackReplies(firstMove, replies);
    }
    if (filtered < 0) return TRootReplies::Refuted;
    count = std::min(filtered, count);
    replies.m_nCount = static_cast<uint16_t>(count);
  }
  TSearchState::Plain& ctx = NodeContext(root);
  ctx.m_aMoveCount[firstMove->m_shPliesLeft] = static_cast<uint8_t>(count);
  ctx.m_aMoveList[firstMove->m_shPliesLeft] = &replies;
  return TRootReplies::Play;
}
template TRootReplies PrepareRootReplies<false>(TChessboard*, TChessboard*, TMoveList&, bool);
template TRootReplies PrepareRootReplies<true>(TChessboard*, TChessboard*, TMoveList&, bool);

template <bool kLog>
TRootReply MakeRootReply(TChessboard* firstMove, TMoveList& replies, int i, TChessboard** record) {
  TChessboard* reply = CopyToNextPly(firstMove);
  *record = reply;
  const uint8_t made = MakeBlackMove(reply, replies[i], 0);
  if (made == MOVE_REFUSED) return TRootReply::Illegal;
  if (static_cast<int8_t>(made) < 0) return TRootReply::Refutes;
  TSearchState::Plain& ctx = NodeContext(firstMove);
  ctx.m_aMoveIndexA[firstMove->m_shPliesLeft] = ctx.m_aMoveIndexB[firstMove->m_shPliesLeft] = static_cast<uint8_t>(i);
  if constexpr (kLog) LogMove(reply, replies[i], true);
  return IsPositionRepeatedInLine(reply) ? TRootReply::Repeats : TRootReply::Made;
}
template TRootReply MakeRootReply<false>(TChessboard*, TMoveList&, int, TChessboard**);
template TRootReply MakeRootReply<true>(TChessboard*, TMoveList&, int, TChessboard**);

// ---- probe, confirmation, log ----

template <bool kLog>
bool ProbeUnmatedReply(TChessboard* root, TChessboard* firstMove, TChessboard* reply) {
  if (!IsProbeDue(root, firstMove, reply)) return false;
  reply->Heur &= ~SH_FINDFORCEDMATE;
  if (reply->m_nWhiteQueens + reply->m_nWhiteRooks >= 2 && root->m_shPliesLeft > 13) reply->Heur |= SH_SKIPWORSTWHITEMOVES;
  reply->HeurParams = ComputeHeurParams(reply);
  if (IsMateFound(ProbeSearch<kLog>(reply))) return true;
  if ((reply->Heur & kKingConfinementBits) == 0) return false;
  reply->Heur = (reply->Heur & ~kKingConfinementBits) | kSecondProbeBits;
  const uint8_t index = ListBlackPieceForProbe(reply);
  reply->HeurParams = ComputeHeurParams(reply);
  const bool mate = IsMateFound(ProbeSearch<kLog>(reply));
  if (index < kDLFUCapacity) RemoveFromDLFUList(reply, index, nullptr);
  return mate;
}
template bool ProbeUnmatedReply<false>(TChessboard*, TChessboard*, TChessboard*);
template bool ProbeUnmatedReply<true>(TChessboard*, TChessboard*, TChessboard*);

void StoreSolvedRootPosition(TChessboard* root) {
  TProblem* problem = root->m_pProblem;
  if (problem == nullptr || problem->m_pRegister == nullptr) return;
  const TSearchState::Plain& ctx = NodeContext(root);
  const uint16_t extra = ctx.m_bMateWithAdditionalMoves ? static_cast<uint16_t>(2 * ctx.m_shAdditionalMoves) : 0;
  const uint16_t plies = static_cast<uint16_t>(root->m_shPliesLeft + extra);
  if (root->m_shLinePlies <= 9 || root->m_shPliesLeft < 3) return;
  if (problem->m_nSolveState.load() >= SOLVE_BREAK &&
      TargetsThread(problem->m_nSolveStateThreadId.load(), OwnThreadId(root)))
    return;
  if (ContextHold(root) > 1) return;
  if (std::atomic_ref<uint8_t>(NodeContext(root).m_byStopRequests).load() != 0) return;  // the scheduler cancelled it
  if (!IsBoardKeyExact(root)) return;  // en passant pending or castling rights the board does not show
  if (!CanKeyOneColourMode(root)) return;
  TOneColourMark mark(root);
  InsertRespectingCapacity(problem->m_pRegister, plies, root, true);
}

void LogRootMate(TChessboard* firstMove) { LogMoveResult(firstMove, RESULT_MATE); }

void LogRootDoubtful(TChessboard* root, bool bEmptyBuiltList) {
  if (bEmptyBuiltList) NodeContext(root).m_iDoubtfulReason = static_cast<int32_t>(SH_FINDFORCEDMATE);
  LogMoveResult(root, RESULT_DOUBTFUL);
}

void LogRootFirstMove(TChessboard* firstMove) { LogMove(firstMove, firstMove->m_LastMove, true); }
