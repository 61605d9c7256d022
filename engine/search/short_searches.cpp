#include "engine/search/short_searches.h"

#include <algorithm>
#include <atomic>
#include <climits>

#include "engine/heuristics/short_search_reply_filters_standin.h"
#include "engine/position/make_move.h"
#include "engine/position/replies.h"
#include "engine/position/search_context.h"
#include "engine/position/white_moves.h"
#include "engine/search/mate_in_one.h"
#include "engine/search/repetition.h"
#include "engine/search/solve_state.h"
#include "problems/problem.h"
#include "storage/registers/one_colour_mark.h"
#include "storage/registers/temporary_register.h"

namespace {

using TReplyFilter = int16_t (*)(TChessboard*, int, TChessMove*);
using TLeafTest = bool (*)(TChessboard*);

enum class TRungOutcome { Mate, NoMate, Doubtful };

TAggregatedTemporaryChessboardRegister* RegisterOf(const TChessboard* position) {
  return position->m_pProblem ? position->m_pProblem->m_pRegister : nullptr;
}

// The register is used only for lines deeper than 9 plies.
bool MayLookUp(const TChessboard* position) {
  return position->m_shLinePlies > 9 && RegisterOf(position) != nullptr && IsBoardKeyExact(position);
}

int16_t KeepEveryReply(TChessboard*, int count, TChessMove*) { return static_cast<int16_t>(count); }

// A copy of the position in its next-ply record, set to 3 plies, whose parent
// is the position's parent.
TChessboard* ThreePlyCopy(TChessboard* position) {
  TChessboard* copy = CopyToNextPly(position);
  copy->m_pParent = position->m_pParent;
  copy->m_shPliesLeft = 3;
  return copy;
}

bool MateInOneLeaf(TChessboard* position) { return IsMateInOne(position) != 0; }

// White mates within three plies of the position (never deeper).
bool MateWithinThreePlies(TChessboard* position) {
  if (position->m_shPliesLeft <= 1) return IsMateInOne(position) != 0;
  if (position->m_shPliesLeft > 3) return IsWhiteMateInTwo(ThreePlyCopy(position)) != 0;
  return IsWhiteMateInTwo(position) != 0;
}

bool ThreeMoverLeaf(TChessboard* position) { return FindMateInUpTo3Moves(position) != 0; }
bool SubsearchLeaf(TChessboard* position) { return FindMateSubsearch(position); }

// Black (child, after White's move) loses when each of the first n replies
// that is legal is answered by `leaf`; without a legal one only when in check.
bool DoKeptRepliesLose(TChessboard* child, TMoveList& replies, int n, TLeafTest leaf) {
  bool anyLegal = false;
  n = std::min(n, replies.Size());
  for (int i = 0; i < n; ++i) {
    TChessMove reply = replies[i];
    TChessboard* next = CopyToNextPly(child);
    const uint8_t made = MakeBlackMove(next, reply, 0);
    if (made == MOVE_REFUSED) continue;
    if (made != MOVE_MADE) return false;  // the reply refutes White's line
    anyLegal = true;
    if (!leaf(next)) return false;
  }
  return anyLegal || child->IsBlackInCheck();
}

// One full move: every White move against Black's filtered replies.
TRungOutcome SearchOneMove(TChessboard* position, TReplyFilter filter, TLeafTest leaf) {
  TMoveList moves;
  BuildWhiteMoves(position, moves);
  bool doubtful = false;
  for (TChessMove move : moves) {
    TChessboard* child = CopyToNextPly(position);
    if (MakeWhiteMove(child, move) == MOVE_REFUSED) continue;
    TMoveList replies;
    BuildBlackReplies(child, &replies);
    const int n = filter(child, replies.Size(), replies.m_aMoves);
    if (n < 0) {
      doubtful = true;
      continue;
    }
    if (DoKeptRepliesLose(child, replies, n, leaf)) return TRungOutcome::Mate;
  }
  return doubtful ? TRungOutcome::Doubtful : TRungOutcome::NoMate;
}

// Searches, stores a mate or a certain no-mate at `depth`, and answers.
bool SearchAndStore(TChessboard* position, uint16_t depth, TReplyFilter filter, TLeafTest leaf) {
  const TRungOutcome outcome = SearchOneMove(position, filter, leaf);
  if (outcome == TRungOutcome::Doubtful) return false;
  const bool mate = outcome == TRungOutcome::Mate;
  StoreShortSearchResult(position, depth, mate);
  return mate;
}

// The register answer of the filtered rungs; 254 to search.
uint8_t LookUpForSubsearch(TChessboard* position, uint16_t depth) {
  if (!MayLookUp(position)) return REGISTER_NO_ENTRY;
  uint8_t answer;
  {
    TOneColourMark marker(position);
    answer = FindMateInfo(RegisterOf(position), depth, position, position->Heur, position->HeurParams);
  }
  if (answer == REGISTER_MATE || answer == REGISTER_NO_MATE) return answer;
  if (answer == REGISTER_NO_MATE_UNDER_HEURISTICS && position->m_cPass < 2) return REGISTER_NO_MATE;
  return REGISTER_NO_ENTRY;
}

bool IsGlobalRegisterMarginOpen(const TChessboard* position) {
  if (position->m_pSearchContext == nullptr) return false;
  const TSearchState::Plain& state = position->m_pSearchContext->m_State.p;
  return state.m_nQuickerMateLevel != 0 && state.m_shAdditionalMoves > 0;
}

}  // namespace

// ---- register traffic ----

uint8_t LookUpMainStoreAtDepth(TChessboard* position, uint16_t depth) {
  TAggregatedTemporaryChessboardRegister* reg = RegisterOf(position);
  if (reg == nullptr) return REGISTER_NO_ENTRY;
  TChessboardRegisterEntry entry;
  bool found;
  {
    TOneColourMark marker(position);
    found = reg->FindEntryCopy(position, &entry);
  }
  if (!found) return REGISTER_NO_ENTRY;
  if (entry.MovesMate >= 1 && entry.MovesMate <= depth) return REGISTER_MATE;
  if (entry.MovesNoMate >= depth) return REGISTER_NO_MATE;
  return REGISTER_NO_ENTRY;
}

bool MayStoreShortSearchResult(const TChessboard* position) {
  if (position->m_shLinePlies <= 9 || position->m_shPliesLeft <= 2 || RegisterOf(position) == nullptr) return false;
  if (IsSolveBreakOrStopFor(position)) return false;
  if (position->m_pSearchContext != nullptr) {
    TSearchState::Plain& state = position->m_pSearchContext->m_State.p;
    if (std::atomic_ref<uint8_t>(state.m_bySchedulerHold).load() > 1) return false;
    if (std::atomic_ref<uint8_t>(state.m_byStopRequests).load() != 0) return false;
    if (state.m_bNoRegisterStore != 0) return false;
  }
  return IsBoardKeyExact(position);
}

void StoreShortSearchResult(TChessboard* position, uint16_t depth, bool mate) {
  if (!MayStoreShortSearchResult(position)) return;
  TOneColourMark marker(position);
  InsertRespectingCapacity(RegisterOf(position), depth, position, mate);
}

// ---- mate in two and the plain ladder ----

uint8_t IsWhiteMateInTwo(TChessboard* position) {
  // Below two plies the replies' records would fall off the ply stack.
  if (position->m_shPliesLeft < 2) return IsMateInOne(position);
  if ((position->m_shPliesLeft >= 3 || IsGlobalRegisterMarginOpen(position)) && MayLookUp(position)) {
    const uint8_t answer = LookUpMainStoreAtDepth(position, 3);
    if (answer != REGISTER_NO_ENTRY) return answer;
  }
  return SearchAndStore(position, 3, &KeepEveryReply, &MateInOneLeaf) ? 1 : 0;
}

uint8_t FindMateInUpTo3Moves(TChessboard* position) {
  if (position->m_shPliesLeft < 5) return MateWithinThreePlies(position) ? 1 : 0;
  if (MayLookUp(position)) {
    const uint8_t answer = LookUpMainStoreAtDepth(position, 5);
    if (answer != REGISTER_NO_ENTRY) return answer;
  }
  return SearchAndStore(position, 5, &FilterBlackRepliesPlain, &MateWithinThreePlies) ? 1 : 0;
}

uint8_t FindMateInUpTo4Moves(TChessboard* position) {
  if (position->m_shPliesLeft < 7) return FindMateInUpTo3Moves(position);
  if (MayLookUp(position)) {
    const uint8_t answer = LookUpMainStoreAtDepth(position, 7);
    if (answer != REGISTER_NO_ENTRY) return answer;
  }
  return SearchAndStore(position, 7, &FilterBlackRepliesPlain, &ThreeMoverLeaf) ? 1 : 0;
}

// ---- the filtered rungs ----

bool FindMateSubsearch(TChessboard* position) {
  if (position->m_shPliesLeft < 5) return MateWithinThreePlies(position);
  const uint8_t answer = LookUpForSubsearch(position, 5);
  if (answer != REGISTER_NO_ENTRY) return answer == REGISTER_MATE;
  return SearchAndStore(position, 5, &FilterBlackRepliesLevel2, &MateWithinThreePlies);
}

bool FindMateSubsearchUpTo7Plies(TChessboard* position) {
  if (position->m_shPliesLeft < 7) return FindMateSubsearch(position);
  const uint8_t answer = LookUpForSubsearch(position, 7);
  if (answer != REGISTER_NO_ENTRY) return answer == REGISTER_MATE;
  return SearchAndStore(position, 7, &FilterBlackRepliesLevel2, &SubsearchLeaf);
}

// ---- pass threat ----

namespace {

// Black passes at `ancestor`: the pass is made on its next-ply record.
TChessboard* MakePassedCopy(TChessboard* ancestor) {
  TChessboard* passed = CopyToNextPly(ancestor);
  const Square king = ancestor->BlackKingSquare();
  passed->m_LastMove = TChessMove{king, king, 0, 0};
  passed->m_shPliesLeft = static_cast<uint16_t>(ancestor->m_shPliesLeft - 1);
  passed->m_cWhiteKingChecker = ancestor->m_cWhiteKingChecker;
  if (passed->m_shPliesLeft < kPlyStackSize) passed->m_pSearchContext->m_State.p.m_aPlyValue[passed->m_shPliesLeft] = 0;
  return passed;
}

bool DoesWhiteMateAfterPass(TChessboard* passed) {
  if (IsMateInOne(passed)) return true;
  if (MateWithinThreePlies(passed)) return true;
  return FindMateSubsearch(passed);
}

}  // namespace

bool DoesWhiteMateAfterBlackPassAt(TChessboard* position, TChessboard* ancestor) {
  if (ancestor->IsBlackInCheck() || ancestor->m_shPliesLeft < 2 || position->m_pSearchContext == nullptr) return false;
  TChessMove line[kMaxMoves];
  int count = 0;
  for (const TChessboard* p = position; p != ancestor; p = p->m_pParent) {
    if (p == nullptr || count >= kMaxMoves) return false;  // not an ancestor within reach
    line[count++] = p->m_LastMove;
  }
  const bool mates = DoesWhiteMateAfterPass(MakePassedCopy(ancestor));
  TChessboard* current = ancestor;
  for (int i = count - 1; i >= 0; --i) {
    TChessboard* next = CopyToNextPly(current);
    TChessMove move = line[i];
    if (next->IsWhiteToMove())
      MakeWhiteMove(next, move);
    else
      MakeBlackMove(next, move, 0);
    current = next;
  }
  return mates;
}

// ---- worker numbering ----

namespace {

int FullMovesFromRoot(const TChessboard* position) {
  return (static_cast<int>(position->m_shLinePlies) - static_cast<int>(position->m_shPliesLeft)) / 2;
}

// The per-level worker cap when the problem runs multithreading levels, else 0.
int LevelWorkerCap(const TProblem* problem) {
  return problem != nullptr && problem->m_nMultithreadingLevels > 1 ? problem->m_nThreadsPerLevel.load() : 0;
}

}  // namespace

int32_t ComputeFirstWorkerThreadId(const TChessboard* position) {
  const int m = FullMovesFromRoot(position);
  const int64_t a = position->m_pSearchContext ? position->m_pSearchContext->m_State.p.m_nWorkerCount : 1;
  const int c = LevelWorkerCap(position->m_pProblem);
  const int64_t b = (c > 1 && c < a) ? c : a;
  const int64_t t = ContextThreadId(position);
  int64_t x = a, y = 0;
  for (int i = 1; i < m; ++i) {
    y = x;
    x = x * (b + 1);
    if (x > INT32_MAX) return INT32_MAX;  // far beyond any level: no thread id lies there
  }
  return static_cast<int32_t>(std::clamp<int64_t>(x + (t - y) * b, INT32_MIN, INT32_MAX));
}

uint8_t IsIdInNodeWorkerRange(const TChessboard* position, int32_t threadId) {
  const TProblem* problem = position->m_pProblem;
  if (problem == nullptr || FullMovesFromRoot(position) >= problem->m_nMultithreadingLevels) return 0;
  const int64_t first = ComputeFirstWorkerThreadId(position);
  const int64_t last = first + LevelWorkerCap(problem);
  return first <= threadId && threadId <= last ? 1 : 0;
}
