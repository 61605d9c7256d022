#include "engine/search/solve_position.h"

#include <algorithm>
#include <optional>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristic_set.h"
#include "engine/heuristics/heuristic_edits.h"
#include "engine/heuristics/heuristics_standin.h"
#include "engine/heuristics/relaxation.h"
#include "engine/heuristics/white_filter_standin.h"
#include "engine/position/make_move.h"
#include "engine/position/movegen.h"
#include "engine/position/notation.h"
#include "engine/position/replies.h"
#include "engine/position/search_context.h"
#include "engine/position/white_moves.h"
#include "engine/predicates/make_move_predicates_standin.h"
#include "engine/predicates/search_node_predicates_standin.h"
#include "engine/search/first_move_cuts.h"
#include "engine/search/moves_log.h"
#include "engine/search/probe_callees.h"
#include "engine/search/queen_probes.h"
#include "engine/search/queen_probes_standin.h"
#include "engine/search/scheduler_worker_search.h"
#include "engine/search/repetition.h"
#include "engine/search/solve_position_standin.h"
#include "engine/search/solve_state.h"
#include "platform/clock.h"
#include "problems/problem.h"
#include "storage/precalc/precalc_flag_standin.h"
#include "storage/registers/register_options.h"

namespace {

constexpr uint32_t kEdgeOrSurrounded = SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED;
constexpr uint32_t kFirstMoveCutMask = 0x20808A6;

// Holds the problem's solve-state spin flag.
class TSolveStateSpinLock {
 public:
  explicit TSolveStateSpinLock(TProblem* problem) : m_pProblem(problem) { LockStateSpinFlag(problem); }
  ~TSolveStateSpinLock() { UnlockStateSpinFlag(m_pProblem); }
  TSolveStateSpinLock(const TSolveStateSpinLock&) = delete;
  TSolveStateSpinLock& operator=(const TSolveStateSpinLock&) = delete;

 private:
  TProblem* m_pProblem;
};

// A break taken by the first-move loop gives back the state and thread that
// were in force before it (a pause stays a pause); a pause or stop given
// meanwhile stays.
void GiveBreakBack(TProblem* problem) {
  TSolveStateSpinLock lock(problem);
  if (problem->m_nSolveState.load() == SOLVE_BREAK) ResumeSolveStateLocked(problem);
}

bool SameMove(const TChessMove& a, const TChessMove& b) {
  return a.From == b.From && a.To == b.To && a.PromotionKind() == b.PromotionKind();
}

bool Contains(const std::vector<TChessMove>& moves, const TChessMove& move) {
  return std::any_of(moves.begin(), moves.end(), [&](const TChessMove& m) { return SameMove(m, move); });
}

// Closes the root context's moves-log file on every return of a logged solve.
class TMovesLogCloser {
 public:
  explicit TMovesLogCloser(TSearchContext* context) : m_pContext(context) {}
  ~TMovesLogCloser() { CloseMovesLog(m_pContext); }
  TMovesLogCloser(const TMovesLogCloser&) = delete;
  TMovesLogCloser& operator=(const TMovesLogCloser&) = delete;

 private:
  TSearchContext* m_pContext;
};

// The forced-mate root entry for the designated first move.
template <bool kLog>
TSearchResult DispatchForcedMateRoot(TChessboard* position, const TChessMove& move) {
  return DispatchFindMateRootByGroup(position, move, kLog);
}

// One call of the solve: its arguments, the first-move list with one result
// mark per list position, and the one-colour reduction in force.
template <bool kLog>
class TPositionSolve {
 public:
  TPositionSolve(TChessboard* position, const TSolveArguments& arguments)
      : P(position), A(arguments), m_pProblem(position->m_pProblem), m_Ctx(position->m_pSearchContext->m_State.p) {}

  int8_t Run();

 private:
  enum class TStep { Go, Return };

  void Start();
  void SetGlobalRegisterFlag();
  bool DecideGlobalRegisterFlagFromRegister();
  bool ManyMenMayUseRegister(bool* cleared);
  bool WantsFourThreads() const;
  void BuildFirstMoves();
  TStep PrepareRootList(int8_t* result);
  TStep TakeKnownMates(const std::vector<TChessMove>& known, int8_t* result);
  TStep TakeQueenProbeMate(const TChessMove& move, int8_t* result);
  int8_t RunPasses();
  bool PrepareIteration(uint8_t* pass);
  TStep RunPass(uint8_t pass, int8_t* result);
  TStep PollAt(int* j, bool* endPass);
  void PostponeFirstMove(int index, uint8_t mode);
  TStep SearchFirstMove(uint8_t pass, int j, int8_t* result);
  uint8_t SearchChild(uint8_t pass, TChessboard* child, bool* deferred);
  TStep RecordSolution(uint8_t pass, const TChessMove& move, int8_t* result);
  bool StopRuleHolds() const;
  bool FirstSolutionOnly() const { return (m_pProblem->m_nSolveMode & SOLVE_MODE_FIRST_SOLUTION) != 0; }
  bool AllSolutions() const { return (m_pProblem->m_nSolveMode & SOLVE_MODE_ALL_SOLUTIONS) != 0; }
  bool FromReached() const { return m_pProblem->m_bSolvingFromCurrentPosition != 0; }
  void ReportSolution(const TChessMove& move, const char* description);
  void RestoreReduction();
  uint8_t ConfirmedStateForThreadZero() const;
  void NoteFirstMove(const TChessMove& move, int j);
  bool IsBreakForThreadZero() const { return ConfirmedStateForThreadZero() == SOLVE_BREAK; }
  int8_t Finish(int8_t result);

  TChessboard* P;
  TSolveArguments A;
  TProblem* m_pProblem;
  TSearchState::Plain& m_Ctx;
  TMoveList m_Moves;
  uint8_t m_aMarks[kMaxMoves] = {};
  int m_nDoubtful = 0;
  bool m_bFound = false;
  bool m_bReduced = false;
  TChessboard m_Saved{};
};

template <bool kLog>
void TPositionSolve<kLog>::Start() {
  if (P->IsLineRoot()) {
    if (!FromReached()) ResetSearchContext(P->m_pSearchContext->m_State, true);
    m_Ctx.m_pLineStartPosition = P;
  }
  TAggregatedTemporaryChessboardRegister* reg = m_pProblem->m_pRegister;
  if (reg != nullptr) {
    if (RegisterSettings().ClearRegisterOnStartSolving != 0 && A.m_bClearRegister) ClearRegister(reg, 0, false);
    const TChessboard* start = m_pProblem->StartPosition() != nullptr ? m_pProblem->StartPosition() : P;
    SetBucketCount(reg, BucketCountForDepth(start->m_shLinePlies), true);
  }
  m_pProblem->m_vSolutions.Clear();
  m_Ctx.m_HeurParams.m_bKeyFigureDLFUSwap = 0;
  P->m_shPliesLeft = A.m_shPlies;
  P->m_cPass = A.m_cPassType;
  // The reset never overwrites a stop given before or during the start.
  m_pProblem->TrySetSolveState(SOLVE_RUN, kAllThreads);
  m_Ctx.m_nThreadId = 0;
  m_Ctx.m_nWorkerCount = 1;
}

// Steps 6b-c: the precalculated data of this material answers the solve.
template <bool kLog>
bool TPositionSolve<kLog>::DecideGlobalRegisterFlagFromRegister() {
  TGlobalRegisterSet* registry = GlobalRegisterSet();
  TGlobalRegister* reg = GetGlobalRegisterForSearch(registry, P);
  if (reg == nullptr) return false;
  const bool flag = !(IsGlobalRegisterReadFromDisk(reg) && P->m_shPliesLeft < 13);
  if (flag) P->m_shHeurFlags |= HF_GLOBAL_REGISTER;
  else P->m_shHeurFlags &= ~HF_GLOBAL_REGISTER;
  MarkSubregisterUsed(registry, reg, 0);
  return true;
}

// Register use for more than five men: false when the material rule
// decides; *cleared when the flag was cleared here.
template <bool kLog>
bool TPositionSolve<kLog>::ManyMenMayUseRegister(bool* cleared) {
  const bool root = P->IsLineRoot();
  const bool captured = !root && P->m_pParent != nullptr && P->m_LastMove.To < 64 &&
                        P->m_pParent->m_aBoard[P->m_LastMove.To] != 0;
  if ((P->Heur & SH_SINGLEQUEENMATE) == 0) {
    const bool locked = AreBlackFiguresLockedWithoutWhiteQueen(P, 0) || AreBlackFiguresLockedWithoutWhiteQueen(P, 1);
    if ((!root && !captured && P->m_LastMove.PromotionKind() == 0) || !locked) return false;
  }
  if (root) return true;
  const bool lostOnForbiddenSquare = captured && m_Ctx.m_ForbiddenWhiteKingSquares.Contains(P->m_LastMove.To) &&
                                     !m_Ctx.m_BlackMakerSquares.Contains(P->m_LastMove.To);
  if (P->m_nWhiteQueens == 0 || lostOnForbiddenSquare) {
    P->m_shHeurFlags &= ~HF_GLOBAL_REGISTER;
    *cleared = true;
  }
  return !*cleared;
}

template <bool kLog>
void TPositionSolve<kLog>::SetGlobalRegisterFlag() {
  const uint16_t plies = P->m_shPliesLeft;
  const int men = P->WhitePieceCount() + P->BlackPieceCount() + P->m_nWhitePawns + P->m_nBlackPawns;
  if (plies >= 11 && MaxMemRatioForPrecalculatedData != 0) {
    if (men == 0) {
      P->m_shHeurFlags &= ~HF_GLOBAL_REGISTER;
      return;
    }
    bool cleared = false;
    const bool useRegister = men <= 5 || ManyMenMayUseRegister(&cleared);
    if (cleared) return;
    if (useRegister && DecideGlobalRegisterFlagFromRegister()) return;
  }
  const bool look = plies > 2 && (plies > 4 || P->m_nWhiteQueens > 0);
  const bool inMemory = look && IsMaterialHeldInMemory(GlobalRegisterSet(), GetMaterialCode(P));
  if (inMemory) P->m_shHeurFlags |= HF_GLOBAL_REGISTER;
  else P->m_shHeurFlags &= ~HF_GLOBAL_REGISTER;
}

template <bool kLog>
bool TPositionSolve<kLog>::WantsFourThreads() const {
  const std::vector<TChessMove>* s = A.m_pSolutions;
  return A.m_bAllowThreadsChange && A.m_shPlies > 12 && (P->m_shHeurFlags & HF_SEARCH_0020) != 0 && s != nullptr &&
         s->size() > 3 && ((*s)[0].Promotion & 0x40) == 0;
}

template <bool kLog>
void TPositionSolve<kLog>::BuildFirstMoves() {
  if (A.m_shPlies == 1) GenerateWhiteCheckingMoves(P, m_Moves);
  else BuildWhiteMoves(P, m_Moves);
}

template <bool kLog>
bool TPositionSolve<kLog>::StopRuleHolds() const {
  const size_t n = A.m_pSolutions != nullptr ? A.m_pSolutions->size() : 0;
  return (m_pProblem->HasOption(OPT_STOPONDUAL) && n > 1) || (m_pProblem->HasOption(OPT_STOPON3SOL) && n > 2) ||
         (m_pProblem->HasOption(OPT_STOPON4SOL) && n > 3);
}

// The problem's callback for a solving move (only when one is set).
template <bool kLog>
void TPositionSolve<kLog>::ReportSolution(const TChessMove& move, const char* description) {
  if (m_pProblem->m_pfnFoundMove == nullptr) return;
  const FigureCode mover = P->m_aBoard[move.From];
  const std::string text = MoveToText(move, mover, P->m_aBoard[move.To] != 0);
  m_pProblem->m_pfnFoundMove(&move, text.c_str(), m_pProblem->m_nId, description);
}

// Mates named by the list builder or a probe before any pass.
template <bool kLog>
typename TPositionSolve<kLog>::TStep TPositionSolve<kLog>::TakeKnownMates(const std::vector<TChessMove>& known,
                                                                           int8_t* result) {
  if (known.empty()) return TStep::Go;
  m_bFound = true;
  if (A.m_pSolutions != nullptr)
    for (const TChessMove& move : known)
      if (!Contains(*A.m_pSolutions, move)) A.m_pSolutions->push_back(move);
  if (FirstSolutionOnly() || StopRuleHolds()) {
    *result = 1;
    return TStep::Return;
  }
  const std::vector<TChessMove>& reported = A.m_pSolutions != nullptr ? *A.m_pSolutions : known;
  // The problem's found solutions hear of the named mates only with a callback set.
  if (m_pProblem->m_pfnFoundMove != nullptr)
    for (const TChessMove& move : reported) {
      UpdateBestLineProgress(m_pProblem, move);
      ReportSolution(move, nullptr);
    }
  RemoveMovesContainedIn(m_Moves, reported);
  return TStep::Go;
}

// A mate found by the late queen probe before any pass.
template <bool kLog>
typename TPositionSolve<kLog>::TStep TPositionSolve<kLog>::TakeQueenProbeMate(const TChessMove& move,
                                                                               int8_t* result) {
  m_bFound = true;
  if (A.m_pSolutions != nullptr && !Contains(*A.m_pSolutions, move)) A.m_pSolutions->push_back(move);
  if (FirstSolutionOnly()) {
    *result = 1;
    return TStep::Return;
  }
  if (m_pProblem->m_bStopRelaxHeuristicsOnFirstSolution) m_pProblem->m_bStopRelaxing = 1;
  ReportSolution(move, m_pProblem->m_sDescription.c_str());
  if (StopRuleHolds()) {
    *result = 1;
    return TStep::Return;
  }
  RemoveMovesContainedIn(m_Moves, A.m_pSolutions != nullptr ? *A.m_pSolutions : std::vector<TChessMove>{move});
  return TStep::Go;
}

template <bool kLog>
typename TPositionSolve<kLog>::TStep TPositionSolve<kLog>::PrepareRootList(int8_t* result) {
  std::vector<TChessMove> known;
  if (!FromReached()) {
    uint8_t solving = 0;
    if (A.m_shPlies < 6) RateAndSortWhiteMoves(P, m_Moves);
    else BuildRootMoveList(P, m_Moves, &solving);
    for (int i = 0; i < solving && i < m_Moves.Size(); ++i) known.push_back(m_Moves[i]);
    int steps = 0, passSteps = 0;
    CountRelaxationSteps(P, &steps, &passSteps);
    const int expected = steps - passSteps + (m_Ctx.m_bFinalPass != 0 ? 1 : 0) + (P->Heur != 0 ? 1 : 0);
    m_pProblem->m_nExpectedPasses = static_cast<uint64_t>(std::max(expected, 1));
  } else {
    uint8_t decided = 0, marked = 0, retry = 0;
    m_Moves.m_nCount = ApplySpecialHeuristicsToWhiteMoves(P, static_cast<uint8_t>(m_Moves.Size()), m_Moves.m_aMoves,
                                                          &decided, &marked, 0, &retry);
    for (int i = 0; i < marked && i < m_Moves.Size(); ++i) known.push_back(m_Moves[i]);
  }
  if (TakeKnownMates(known, result) == TStep::Return) return TStep::Return;
  if ((P->Heur & m_pProblem->m_uRequiredHeuristics) != m_pProblem->m_uRequiredHeuristics) {
    *result = SOLVE_HEURISTIC_MISSING;
    return TStep::Return;
  }
  if (A.m_bPrepareOnly) {
    *result = SOLVE_PREPARED_ONLY;
    return TStep::Return;
  }
  if (CollectSingleQueenMateMoves(P, A.m_pSolutions) && FirstSolutionOnly()) {
    *result = 1;
    return TStep::Return;
  }
  const int marked = CountMarkedMovesWithResult(m_Moves);
  if (A.m_shPlies > 13 && marked > 1 && A.m_bAllowThreadsChange && m_pProblem->m_bThreadsChangeRequested == 0) {
    m_pProblem->m_bThreadsChangeRequested = 1;
    *result = static_cast<int8_t>(-std::min(marked, 127));
    return TStep::Return;
  }
  m_pProblem->m_tPositionSolveStart = platform::TickCountMs();
  if (m_Ctx.m_bZugzwangTrianglesOn != 0 && MatchesZugzwangTrianglePattern(P)) MoveZugzwangTrianglePreferred(P, m_Moves);
  m_Ctx.m_uSavedHeur = P->Heur;
  TryFallbackToSavedHeuristics(P);
  m_Ctx.m_FoundRootMove = TChessMove{};
  TChessMove probeMove{};
  if (A.m_shPlies >= 21 && EnterLateSearchQueenProbe(P, &probeMove)) return TakeQueenProbeMate(probeMove, result);
  return TStep::Go;
}

template <bool kLog>
void TPositionSolve<kLog>::RestoreReduction() {
  if (!m_bReduced) return;
  *P = m_Saved;
  m_bReduced = false;
}

// Every return after the list was published: the per-ply table must not keep
// a pointer to this call's list.
template <bool kLog>
int8_t TPositionSolve<kLog>::Finish(int8_t result) {
  if (m_Ctx.m_aMoveList[A.m_shPlies] == &m_Moves) m_Ctx.m_aMoveList[A.m_shPlies] = nullptr;
  RestoreReduction();
  return result;
}

template <bool kLog>
int8_t TPositionSolve<kLog>::Run() {
  Start();
  SetGlobalRegisterFlag();
  if (WantsFourThreads()) return -4;
  BuildFirstMoves();
  int8_t early = 0;
  if (A.m_shPlies > 3 && P->IsLineRoot()) {
    if (PrepareRootList(&early) == TStep::Return) return early;
  } else {
    P->HeurParams = ComputeHeurParams(P);
  }
  return RunPasses();
}

// Steps 18-22 at the head of an iteration; false ends the loop.
template <bool kLog>
bool TPositionSolve<kLog>::PrepareIteration(uint8_t* pass) {
  if (A.m_cPassType == 2 && *pass == 1) *pass = 2;
  if (*pass == 2) {
    if (A.m_bRequireEdgeHeuristics && (P->Heur & kEdgeOrSurrounded) == 0) return false;
    if (m_bReduced) {
      RestoreReduction();
      *pass = P->m_cPass;
    }
  }
  TAggregatedTemporaryChessboardRegister* reg = m_pProblem->m_pRegister;
  if (*pass == 2 && P->Heur != 0) {
    if (reg != nullptr) RemoveDoubtful(reg, P->Heur, P->HeurParams);
    const bool relax = A.m_shPlies >= 2 && (AllSolutions() || (A.m_pSolutions != nullptr && A.m_pSolutions->empty()));
    if (relax) {
      const uint8_t step = TryRelaxSpecialHeuristics(P);
      if (step != 0) {
        if ((step & 0x80) != 0) ++m_pProblem->m_nExpectedPasses;
        m_Ctx.m_uSavedHeur = P->Heur;
        *pass = 1;
      }
    } else {
      P->Heur = 0;
      P->HeurParams = 0;
    }
  }
  if (*pass == 2 && m_Ctx.m_bFinalPass == 0) return false;
  if (P->Heur != 0 && reg != nullptr) PostponeRemoveDoubtful(reg, P->Heur, P->HeurParams);
  return m_nDoubtful != 0;
}

template <bool kLog>
int8_t TPositionSolve<kLog>::RunPasses() {
  for (int i = 0; i < m_Moves.Size(); ++i) m_aMarks[i] = FIRST_MOVE_OPEN;
  m_nDoubtful = m_Moves.Size();
  const bool clearing = RegisterSettings().ClearRegisterOnStartSolving != 0 && A.m_bClearRegister;
  uint8_t pass = clearing ? A.m_cPassType : 0;
  if (pass == 1 && P->Heur == 0 && A.m_cPassType == 2) pass = 2;
  m_Saved = *P;
  m_bReduced = TryOneColourPlayReduction(P, P);
  if (A.m_bClearRegister && m_pProblem->m_pRegister != nullptr) {
    ClearRegister(m_pProblem->m_pRegister, 0, false);
    const TChessboard* start = m_pProblem->StartPosition() != nullptr ? m_pProblem->StartPosition() : P;
    SetBucketCount(m_pProblem->m_pRegister, BucketCountForDepth(start->m_shLinePlies), true);
    StorePositionPerListedMove(m_pProblem, P);
  }
  const uint8_t count = static_cast<uint8_t>(std::min(m_Moves.Size(), 255));
  m_Ctx.m_aMoveCount[A.m_shPlies] = count;
  m_Ctx.m_aMoveList[A.m_shPlies] = &m_Moves;
  if (!FromReached()) m_pProblem->m_nFirstMoveCount = count;
  while (pass < 3) {
    if (!PrepareIteration(&pass)) break;
    if (pass != 0) m_nDoubtful = 0;
    P->m_cPass = pass;
    int8_t result = 0;
    if (RunPass(pass, &result) == TStep::Return) return Finish(result);
    if (IsBreakForThreadZero()) GiveBreakBack(m_pProblem);
    ++pass;
  }
  P->m_cPass = std::min<uint8_t>(pass, 2);
  if (A.m_bReportEnd && m_pProblem->m_pfnFoundMove != nullptr && m_Moves.Size() > 0)
    m_pProblem->m_pfnFoundMove(&m_Moves[0], nullptr, m_pProblem->m_nId, nullptr);
  return Finish(m_bFound ? 1 : 0);
}

// The first move under search (both copies) and its place in the list.
template <bool kLog>
void TPositionSolve<kLog>::NoteFirstMove(const TChessMove& move, int j) {
  m_Ctx.m_FirstMove = move;
  m_Ctx.m_LastFirstMove = move;
  m_Ctx.m_aMoveIndexA[A.m_shPlies] = m_Ctx.m_aMoveIndexB[A.m_shPlies] = static_cast<uint8_t>(j);
}

// The state re-read under the spin flag; SOLVE_RUN when it does not apply to thread 0.
template <bool kLog>
uint8_t TPositionSolve<kLog>::ConfirmedStateForThreadZero() const {
  TSolveStateSpinLock lock(m_pProblem);
  if (!SolveStateAppliesTo(m_pProblem, 0)) return SOLVE_RUN;
  return m_pProblem->m_nSolveState.load();
}

// Each move takes its result mark along, so the interrupted move (left open)
// is searched again and no other move is searched twice.
template <bool kLog>
void TPositionSolve<kLog>::PostponeFirstMove(int index, uint8_t mode) {
  const int last = mode == 1 ? std::min(index + 1, m_Moves.Size() - 1) : m_Moves.Size() - 1;
  const TChessMove moved = m_Moves[index];
  const uint8_t mark = m_aMarks[index];
  for (int k = index; k < last; ++k) {
    m_Moves[k] = m_Moves[k + 1];
    m_aMarks[k] = m_aMarks[k + 1];
  }
  m_Moves[last] = moved;
  m_aMarks[last] = mark;
}

// The poll at a first move: a break postpones the move just searched, a stop
// ends the pass, a pause waits.
template <bool kLog>
typename TPositionSolve<kLog>::TStep TPositionSolve<kLog>::PollAt(int* j, bool* endPass) {
  for (;;) {
    const uint8_t state = SolveStateFor(P);
    if (state == SOLVE_RUN) return TStep::Go;
    if (state == SOLVE_PAUSE) {
      platform::SleepMs(100);
      continue;
    }
    const uint8_t confirmed = ConfirmedStateForThreadZero();
    if (confirmed >= SOLVE_STOP) {
      *endPass = true;
      return TStep::Go;
    }
    if (confirmed != SOLVE_BREAK) continue;
    const uint8_t mode = m_pProblem->m_cPostponeMode.load();
    if (mode != 0 && *j > 0) {
      PostponeFirstMove(*j - 1, mode);
      --*j;
      m_Ctx.m_aMoveList[A.m_shPlies] = &m_Moves;
    }
    // A pause given back is waited for like any other.
    GiveBreakBack(m_pProblem);
  }
}

template <bool kLog>
typename TPositionSolve<kLog>::TStep TPositionSolve<kLog>::RunPass(uint8_t pass, int8_t* result) {
  for (int j = 0; j < m_Moves.Size(); ++j) {
    bool endPass = false;
    PollAt(&j, &endPass);
    if (endPass) return TStep::Go;
    if (SearchFirstMove(pass, j, result) == TStep::Return) return TStep::Return;
    if (pass != 0) UpdateProgressPercentage(m_pProblem);
  }
  return TStep::Go;
}

// The child search of a first move in a pass with or without heuristics.
template <bool kLog>
uint8_t TPositionSolve<kLog>::SearchChild(uint8_t pass, TChessboard* child, bool* deferred) {
  *deferred = false;
  if ((P->Heur & kFirstMoveCutMask) != 0 && pass == 1 && CheckFirstMoveHeuristicCuts(child)) {
    if constexpr (kLog) LogMoveResult(child, RESULT_DOUBTFUL);
    *deferred = true;
    return FIRST_MOVE_OPEN;
  }
  if ((child->Heur & SH_SEASNAKE) != 0) {
    ClearKeyWhiteFigureAndFindForcedMate(child);
    if (!IsMoveListedInSettings(P, child->m_LastMove)) {
      *deferred = true;
      return FIRST_MOVE_OPEN;
    }
  }
  if (pass == 1 && FromReached()) TryOneColourPlayReduction(child, child);
  if constexpr (kLog) return SchedulerWorkerSearchWithMovesLog(child);
  else return SchedulerWorkerSearch(child);
}

template <bool kLog>
typename TPositionSolve<kLog>::TStep TPositionSolve<kLog>::SearchFirstMove(uint8_t pass, int j, int8_t* result) {
  TChessMove move = m_Moves[j];
  if (pass != 0 && (P->Heur & SH_FINDFORCEDMATE) != 0 && A.m_shPlies > 3) {
    NoteFirstMove(move, j);
    const uint32_t heur = P->Heur, params = P->HeurParams;
    SwapEdgeHeuristicForAssertSurrounded(P);
    const TSearchResult found = DispatchForcedMateRoot<kLog>(P, move);
    P->Heur = heur;
    P->HeurParams = params;
    // Only a mate (1..127) solves; a doubtful or repetition answer leaves the move open.
    if (IsMateResult(found)) {
      m_aMarks[j] = 1;
      return RecordSolution(pass, move, result);
    }
    ++m_nDoubtful;
    return TStep::Go;
  }
  if (pass != 0 && (P->Heur & SH_ZUGZWANG) != 0 && !IsMoveInMovesMap(m_pProblem, move) &&
      !FindMovesMapNullMove(m_pProblem)) {
    ++m_nDoubtful;
    return TStep::Go;
  }
  if (m_aMarks[j] < 128) return TStep::Go;
  TChessboard* child = CopyToNextPly(P);
  if (MakeWhiteMove(child, move) != MOVE_MADE) {
    m_aMarks[j] = FIRST_MOVE_ILLEGAL;
    return TStep::Go;
  }
  NoteFirstMove(move, j);
  if constexpr (kLog) LogMove(child, move, true);
  if (pass == 0 && A.m_shPlies >= 2) {
    if (ProveFirstMoveByRegisters(child)) {
      m_aMarks[j] = 1;
      return RecordSolution(pass, move, result);
    }
    return TStep::Go;
  }
  bool deferred = false;
  m_aMarks[j] = SearchChild(pass, child, &deferred);
  // A search cut short by a break or stop has proved nothing either way.
  if (m_aMarks[j] != RESULT_MATE && IsSolveBreakOrStopFor(P)) m_aMarks[j] = FIRST_MOVE_OPEN;
  if (m_aMarks[j] == RESULT_MATE) return RecordSolution(pass, move, result);
  if (m_aMarks[j] >= 128) ++m_nDoubtful;
  // A move deferred by a cut or by the settings is not searched: no report.
  if (!deferred && A.m_pSolutions != nullptr && ReportProgress(P, nullptr))
    m_Ctx.m_ullLastProgressTick = platform::TickCountMs();
  return TStep::Go;
}

template <bool kLog>
typename TPositionSolve<kLog>::TStep TPositionSolve<kLog>::RecordSolution(uint8_t pass, const TChessMove& move,
                                                                           int8_t* result) {
  m_bFound = true;
  if (pass != 0 && P->IsLineRoot()) UpdatePositionSnapshot(m_pProblem, P);
  const bool isNew = A.m_pSolutions != nullptr && !Contains(*A.m_pSolutions, move);
  if (isNew) A.m_pSolutions->push_back(move);
  if (FirstSolutionOnly()) {
    *result = 1;
    return TStep::Return;
  }
  if (!isNew) return TStep::Go;
  if (m_pProblem->m_bStopRelaxHeuristicsOnFirstSolution) m_pProblem->m_bStopRelaxing = 1;
  ReportSolution(move, m_pProblem->m_sDescription.c_str());
  if (StopRuleHolds()) {
    *result = 1;
    return TStep::Return;
  }
  return TStep::Go;
}

// The register look-up of a reply's position for the quick pass.
bool IsAnsweredByRegister(TChessboard* next) {
  const TSearchState::Plain& ctx = next->m_pSearchContext->m_State.p;
  const bool fromReached = next->m_pProblem != nullptr && next->m_pProblem->m_bSolvingFromCurrentPosition != 0;
  if (!fromReached && next->m_shLinePlies < 10) return false;
  const bool margin = ctx.m_nQuickerMateLevel != 0 && ctx.m_shAdditionalMoves >= 1;
  if (!(next->m_shPliesLeft >= 3 || margin) || !IsBoardKeyExact(next)) return false;
  return LookUpMainStoreAtDepth(next, next->m_shPliesLeft) == 1;
}

// A reply's position (White to move) is lost for Black by a short search.
bool IsAnsweredByShortSearch(TChessboard* next) {
  if (RunIsMateInOne(next)) return true;
  const uint16_t plies = next->m_shPliesLeft;
  if (plies < 2) return false;
  if (plies <= 3) {
    if (IsWhiteMateInTwo(next) != 0) return true;
  } else {
    TChessboard* copy = CopyToNextPly(next);
    copy->m_pParent = next->m_pParent;
    copy->m_shPliesLeft = 3;
    if (IsWhiteMateInTwo(copy) != 0) return true;
  }
  return plies >= 4 && FindMateInUpTo3Moves(next) != 0;
}

}  // namespace

bool ProveFirstMoveByRegisters(TChessboard* child) {
  return DoAllBlackRepliesPassOrMate(child, [](TChessboard* next) {
    return IsAnsweredByRegister(next) || SelectKnownContinuation(next) || IsAnsweredByShortSearch(next);
  });
}

bool TryOneColourPlayReduction(TChessboard* position, const TChessboard* reference) {
  (void)reference;
  const bool fromReached = position->m_pProblem != nullptr && position->m_pProblem->m_bSolvingFromCurrentPosition;
  if ((position->Heur & SH_ONECOLORPLAYPOSSIBLE) == 0 || position->m_bWhitePieceSquaresValid != 1) return false;
  if (position->OneColourMode() != 0 || (position->IsLineRoot() && !fromReached) || position->m_shPliesLeft <= 12)
    return false;
  if (position->m_nWhiteQueens + position->m_nWhiteRooks != 0 ||
      position->m_nBlackQueens + position->m_nBlackRooks + position->m_nBlackKnights != 0)
    return false;
  if (position->m_nWhiteBishops != 1 || position->m_nBlackBishops != 1 || position->IsWhiteInCheck()) return false;
  const int colour = SquareColour(position->m_aWhiteBishopSquares[0]);
  Square bishop = NO_SQUARE;
  for (Square sq = 0; sq < 64 && bishop == NO_SQUARE; ++sq)
    if (position->m_aBoard[sq] == BLACK_BISHOP) bishop = sq;
  if (bishop == NO_SQUARE || SquareColour(bishop) == colour) return false;
  if ((position->Heur & SH_DONTLETFIGUREUNBLOCK) != 0)
    for (Square sq : position->m_aDLFUSquares)
      if (sq == bishop) return false;
  TMoveList bishopMoves;
  const bool mobile = position->m_nBlackPawns == 0 || GenerateBlackFigureMoves(position, bishop, bishopMoves) > 4;
  if (!mobile || !IsAttackedSquareNextToBlackKingOfOtherColor(position, bishop)) return false;
  if (SquareColour(position->WhiteKingSquare()) != colour || !AreWhiteKnightApproachSquaresCovered(position) ||
      !ArePawnsBlockedOnOtherColor(position, colour))
    return false;
  for (int k = 0; k < position->m_nWhiteKnights && k < 2; ++k)
    if (SquareColour(position->m_aWhiteKnightSquares[k]) != colour) return false;
  if (position->m_nWhiteKnights > 0 && !AreWhiteKnightsCloseToBlackKing(position)) return false;
  position->m_cLineState = static_cast<uint8_t>((position->m_cLineState & ~LS_ONE_COLOUR_MASK) | (colour == 0 ? 2 : 1));
  position->HeurParams = ComputeHeurParams(position);
  position->TakeOutFigure(bishop);
  return true;
}

template <bool bLogMoves>
int8_t SolvePositionPasses(TChessboard* position, const TSolveArguments& arguments) {
  if (position->m_pProblem == nullptr || position->m_pSearchContext == nullptr) return 0;
  std::optional<TMovesLogCloser> closer;
  if constexpr (bLogMoves) closer.emplace(position->m_pSearchContext);
  TPositionSolve<bLogMoves> solve(position, arguments);
  return solve.Run();
}

template int8_t SolvePositionPasses<false>(TChessboard* position, const TSolveArguments& arguments);
template int8_t SolvePositionPasses<true>(TChessboard* position, const TSolveArguments& arguments);

int8_t SolvePosition(TChessboard* position, const TSolveArguments& arguments) {
  return SolvePositionPasses<false>(position, arguments);
}

int8_t SolvePositionWithMovesLog(TChessboard* position, const TSolveArguments& arguments) {
  return SolvePositionPasses<true>(position, arguments);
}

static TSolveArguments MakeSolveArguments(uint16_t plies, std::vector<TChessMove>* solutions,
                                          bool bRequireEdgeHeuristics, bool bAllowThreadsChange, bool bClearRegister,
                                          bool bPrepareOnly, bool bReportEnd, uint8_t passType) {
  TSolveArguments arguments;
  arguments.m_shPlies = plies;
  arguments.m_pSolutions = solutions;
  arguments.m_bRequireEdgeHeuristics = bRequireEdgeHeuristics;
  arguments.m_bAllowThreadsChange = bAllowThreadsChange;
  arguments.m_bClearRegister = bClearRegister;
  arguments.m_bPrepareOnly = bPrepareOnly;
  arguments.m_bReportEnd = bReportEnd;
  arguments.m_cPassType = passType;
  return arguments;
}

int8_t SolvePosition(TChessboard* position, uint16_t plies, std::vector<TChessMove>* solutions,
                     bool bRequireEdgeHeuristics, bool bAllowThreadsChange, bool bClearRegister, bool bPrepareOnly,
                     bool bReportEnd, uint8_t passType) {
  return SolvePositionPasses<false>(position, MakeSolveArguments(plies, solutions, bRequireEdgeHeuristics,
                                                                 bAllowThreadsChange, bClearRegister, bPrepareOnly,
                                                                 bReportEnd, passType));
}

int8_t SolvePositionWithMovesLog(TChessboard* position, uint16_t plies, std::vector<TChessMove>* solutions,
                                 bool bRequireEdgeHeuristics, bool bAllowThreadsChange, bool bClearRegister,
                                 bool bPrepareOnly, bool bReportEnd, uint8_t passType) {
  return SolvePositionPasses<true>(position, MakeSolveArguments(plies, solutions, bRequireEdgeHeuristics,
                                                                bAllowThreadsChange, bClearRegister, bPrepareOnly,
                                                                bReportEnd, passType));
}
