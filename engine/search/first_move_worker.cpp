#include "engine/search/first_move_worker.h"

#include <atomic>
#include <cstdio>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristic_set.h"
#include "engine/heuristics/heuristic_edits.h"
#include "engine/heuristics/heuristics_standin.h"
#include "engine/heuristics/relaxation.h"
#include "engine/position/make_move.h"
#include "engine/position/notation.h"
#include "engine/position/search_context.h"
#include "engine/predicates/make_move_predicates_standin.h"
#include "engine/predicates/root_search_predicates_standin.h"
#include "engine/predicates/single_queen_lock_standin.h"
#include "engine/search/black_defences.h"
#include "engine/search/first_move_cuts.h"
#include "engine/search/moves_log.h"
#include "engine/search/scheduler_worker_search.h"
#include "engine/search/search_node_common.h"
#include "engine/search/solve_position_standin.h"
#include "engine/search/solve_state.h"
#include "platform/clock.h"
#include "storage/precalc/global_register_standin.h"
#include "storage/precalc/precalc_flag_standin.h"

namespace {

constexpr uint32_t kCutHeuristics = 0x20808a6;

// One worker's loop state.
struct TWorkerRun {
  TFirstMoveWorker* w;
  TChessboard* P;
  TSearchState::Plain* s;
  TProblem* problem;
  TFirstMoveTable* table;
  int j = 0;           // relaxation steps applied so far
  bool share;          // several workers may take the same move
  bool found = false;
  TChessMove m{};
  int k = -1;          // index of the move taken
  int n = 0;           // relaxation level of the current try
};

enum class TNext : uint8_t { TakeMove, End };

void CountHeuristicSet(TWorkerRun& run) {
  if (run.P->Heur == 0) return;
  std::lock_guard<std::mutex> lock(run.problem->m_mtxHeuristicSetUses);
  ++run.problem->m_mapHeuristicSetUses[(static_cast<uint64_t>(run.P->Heur) << 32) | run.P->HeurParams];
}

// Closes the context's moves-log file on every way out.
struct TMovesLogCloser {
  TSearchState::Plain* s;
  ~TMovesLogCloser() {
    if (s->m_pMovesLog) std::fclose(s->m_pMovesLog);
    s->m_pMovesLog = nullptr;
  }
};

void ReportSolution(TWorkerRun& run, const TChessMove& move) {
  if (run.problem->m_pfnProgress == nullptr) return;
  const std::string text = MoveToText(move, run.P->m_aBoard[move.From], run.P->m_aBoard[move.To] != 0);
  run.problem->m_pfnProgress(&move, text.c_str(), run.problem->m_nId, run.problem->m_sDescription.c_str());
}

bool IsFirstSolutionOnly(const TProblem* problem) {
  return (problem->m_nSolveMode & SOLVE_MODE_FIRST_SOLUTION) != 0 &&
         (problem->m_nSolveMode & SOLVE_MODE_ALL_SOLUTIONS) == 0;
}

void SetGlobalRegisterBit(TChessboard* P, bool on) {
  if (on) P->m_shHeurFlags |= HF_GLOBAL_REGISTER;
  else P->m_shHeurFlags &= ~HF_GLOBAL_REGISTER;
}

Square FirstWhiteQueenSquare(const TChessboard* P) {
  for (Square sq = 0; sq < 64; ++sq)
    if (P->m_aBoard[sq] == WHITE_QUEEN) return sq;
  return NO_SQUARE;
}

// Black's pieces are locked, asked with White's only queen lifted from the
// board, or by the strict test without the queen.
bool AreBlackPiecesLockedForRegister(TChessboard* P) {
  if (P->BlackPieceCount() > 1 && P->m_nWhiteQueens == 1) {
    const Square queen = FirstWhiteQueenSquare(P);
    if (queen != NO_SQUARE) {
      TFigureLift lift(P, queen);
      if (AreBlackFiguresLocked(P) && AreWhiteFiguresBlockedByBlackPawns(P)) return true;
    }
  }
  return AreBlackFiguresLockedWithoutWhiteQueen(P, 1) != 0;
}

// The register of the position's material decides the bit; false when there is none.
bool DecideGlobalRegisterBitFromRegister(TChessboard* P) {
  TGlobalRegisterSet* registry = GlobalRegisterSet();
  TGlobalRegister* reg = GetGlobalRegisterForSearch(registry, P);
  if (reg == nullptr) return false;
  SetGlobalRegisterBit(P, !(IsGlobalRegisterReadFromDisk(reg) && P->m_shPliesLeft < 13));
  MarkSubregisterUsed(registry, reg, 0);
  return true;
}

// Whether positions of this material are answered from precalculated
// data (bit 0x800 of the flag word).
void SetGlobalRegisterFlag(TChessboard* P) {
  const uint16_t plies = P->m_shPliesLeft;
  if (plies >= 11 && MaxMemRatioForPrecalculatedData != 0) {
    const int men = P->WhitePieceCount() + P->BlackPieceCount() + P->m_nWhitePawns + P->m_nBlackPawns;
    if (men == 0) return SetGlobalRegisterBit(P, false);
    bool askRegister = true;
    if (men > 5) {
      const bool root = P->IsLineRoot();
      const bool quietMove = !root && P->m_pParent != nullptr && P->m_pParent->m_aBoard[P->m_LastMove.To] == 0 &&
                             P->m_LastMove.PromotionKind() == 0;
      askRegister = (P->Heur & SH_SINGLEQUEENMATE) != 0 || (!quietMove && AreBlackPiecesLockedForRegister(P));
      if (askRegister && !root && P->m_nWhiteQueens == 0) return SetGlobalRegisterBit(P, false);
    }
    if (askRegister && DecideGlobalRegisterBitFromRegister(P)) return;
  }
  const bool look = plies > 2 && (plies > 4 || P->m_nWhiteQueens > 0);
  SetGlobalRegisterBit(P, look && IsMaterialHeldInMemory(GlobalRegisterSet(), GetMaterialCode(P)));
}

// The single-queen slots of the global register; true ends the worker with a mate.
bool TrySingleQueenMates(TWorkerRun& run) {
  TChessboard* P = run.P;
  if (!(P->Heur & SH_SINGLEQUEENMATE) || (P->m_shHeurFlags & HF_GLOBAL_REGISTER)) return false;
  CountHeuristicSet(run);
  const uint32_t heur = P->Heur;
  P->Heur = SH_SINGLEQUEENMATE;
  P->HeurParams = ComputeHeurParams(P);
  for (uint8_t slot = 0; slot < 4 && !run.s->m_bSingleQueenSlotsDone; ++slot) {
    if (run.s->m_aSingleQueenSlots[slot] == 0xFF) break;
    run.s->m_nSingleQueenSlot = slot;
    P->HeurParams = ComputeHeurParams(P);
    const uint8_t probed = ProbeGlobalRegisterForMate(P, slot);
    RemoveDoubtful(P->m_pProblem->m_pRegister, P->Heur, P->HeurParams);
    if (probed != 1) continue;
    for (const TChessMove& move : P->m_pSearchContext->m_State.m_vCollectedMoves) run.w->m_vSolutions.Append(move);
    run.w->m_nResult = 1;
    if (!IsFirstSolutionOnly(run.problem)) {
      if (run.problem->m_bStopRelaxHeuristicsOnFirstSolution) run.problem->m_bStopRelaxing = 1;
      for (const TChessMove& move : run.w->m_vSolutions) ReportSolution(run, move);
    }
    return true;
  }
  P->Heur = heur & ~SH_SINGLEQUEENMATE;
  P->HeurParams = ComputeHeurParams(P);
  return false;
}

// Steps 7 and 8 under the table's lock; false when no move is left for this worker.
bool TakeFirstMove(TWorkerRun& run) {
  std::lock_guard<std::mutex> lock(run.table->m_mtx);
  int best = -1;
  for (int i = 0; i < static_cast<int>(run.table->m_vMoves.size()); ++i) {
    const TFirstMoveEntry& e = run.table->m_vMoves[i];
    if (!IsFirstMoveOpen(e.m_nStatus) || e.m_nTries < run.j || (!run.share && e.m_nWorkers != 0)) continue;
    if (best < 0 || e.m_nTries < run.table->m_vMoves[best].m_nTries) best = i;
    if (e.m_nTries == 0) break;
  }
  if (best < 0) return false;
  TFirstMoveEntry& e = run.table->m_vMoves[best];
  run.m = e.m_Move;
  run.k = best;
  run.n = e.m_nTries++;
  ++e.m_nWorkers;
  return true;
}

// Writes the try's outcome when the move is still open and lowers its worker count.
void CloseTry(TWorkerRun& run, uint8_t status) {
  std::lock_guard<std::mutex> lock(run.table->m_mtx);
  TFirstMoveEntry& e = run.table->m_vMoves[run.k];
  if (!IsFirstMoveOpen(e.m_nStatus)) return;
  e.m_nStatus = status;
  if (e.m_nWorkers) --e.m_nWorkers;
}

// Gives a try back (the worker could not make it).
void ReturnTry(TWorkerRun& run) {
  std::lock_guard<std::mutex> lock(run.table->m_mtx);
  TFirstMoveEntry& e = run.table->m_vMoves[run.k];
  if (e.m_nTries) --e.m_nTries;
  if (e.m_nWorkers) --e.m_nWorkers;
}

bool IsBreakOrStopForWorker(const TWorkerRun& run) { return IsSolveBreakOrStopFor(run.P); }

// Steps 9 and 10: relax up to the try's level; false when the try was given back.
bool CatchUpRelaxation(TWorkerRun& run) {
  TChessboard* P = run.P;
  while (run.j < run.n) {
    RemoveDoubtful(P->m_pProblem->m_pRegister, P->Heur, P->HeurParams);
    ++run.j;
    if (run.s->m_bLetRelaxHeuristics && (run.s->m_uSavedHeur & SH_SEASNAKE))
      while (GetLowestActiveSlotValue(run.table) == 0 && !IsBreakOrStopForWorker(run)) platform::SleepMs(100);
    if (run.problem->m_bStopRelaxing) continue;
    const uint8_t step = TryRelaxSpecialHeuristics(P);
    if (step != 0) {
      if (step & 0x80) InsertKeyPairOnce(run.problem, P->Heur, P->HeurParams);
      run.s->m_uSavedHeur = P->Heur;
      P->m_cPass = 1;
      CountHeuristicSet(run);
      continue;
    }
    P->m_cPass = 2;
    bool shared;
    {
      std::lock_guard<std::mutex> lock(run.table->m_mtx);
      shared = run.table->m_vMoves[run.k].m_nWorkers > 1;
    }
    if (shared) {
      ReturnTry(run);
      run.share = false;
      return false;
    }
  }
  return true;
}

// A mate of the first move: recorded, reported, and in first-solution mode the worker ends.
bool RecordMate(TWorkerRun& run) {
  run.w->m_vSolutions.Append(run.m);
  CloseTry(run, FIRST_MOVE_MATES);
  UpdatePositionSnapshot(run.problem, run.P);
  if (IsFirstSolutionOnly(run.problem)) return run.w->m_nResult = 1, true;
  if (run.problem->m_bStopRelaxHeuristicsOnFirstSolution) run.problem->m_bStopRelaxing = 1;
  ReportSolution(run, run.m);
  UpdateBestLineProgress(run.problem, run.m);
  run.found = true;
  return false;
}

void Doubtful(TWorkerRun& run) {
  CloseTry(run, run.P->m_cPass == 2 ? FIRST_MOVE_REFUTED : FIRST_MOVE_OPEN_DOUBTFUL);
  UpdateProgressPercentage(run.problem);
}

void AfterSearch(TWorkerRun& run) {
  ReportProgress(run.P, nullptr);
  run.s->m_ullLastProgressTick = platform::TickCountMs();
  UpdateProgressPercentage(run.problem);
}

// A stop or a context stop ends the worker: its move stays open (not refuted).
bool IsWorkerStopped(const TWorkerRun& run) { return IsSolveStoppedFor(run.P) || ContextHold(run.P) >= 2; }

// A break aimed at the worker unwound its search: the answer proves nothing.
bool IsWorkerBroken(const TWorkerRun& run) { return SolveStateFor(run.P) == SOLVE_BREAK; }

// The worker is the node a break unwinds to, whatever its depth;
// it gives the break back (the state in force before it).
void GiveBreakBack(TWorkerRun& run) {
  TProblem* problem = run.problem;
  if (problem->m_nSolveStateThreadId.load() == -1) platform::SleepMs(500);
  for (;;) {
    if (problem->TrySetSolveState(problem->m_cResumeState.load(), problem->m_nResumeThread.load())) return;
    if (IsWorkerStopped(run)) return;
    platform::SleepMs(0);
  }
}

// Polls the solve state between moves; false when a stop ends the worker.
bool PollWorkerState(TWorkerRun& run) {
  for (;;) {
    const uint8_t state = SolveStateFor(run.P);
    if (state == SOLVE_BREAK) {
      GiveBreakBack(run);
      return true;
    }
    if (IsWorkerStopped(run)) return false;
    if (state != SOLVE_PAUSE && ContextHold(run.P) != 1) return true;
    platform::SleepMs(state == SOLVE_PAUSE ? 100 : 10);
  }
}

void LeaveTryOpen(TWorkerRun& run) {
  std::lock_guard<std::mutex> lock(run.table->m_mtx);
  TFirstMoveEntry& e = run.table->m_vMoves[run.k];
  if (e.m_nWorkers) --e.m_nWorkers;
}

enum class TTry : uint8_t { Next, EndWorker, ReturnMate };

// Steps 13 to 19 for the move taken.
template <bool kLog>
TTry TryMove(TWorkerRun& run) {
  TChessboard* P = run.P;
  run.s->m_aMoveIndexA[P->m_shPliesLeft] = run.s->m_aMoveIndexB[P->m_shPliesLeft] = static_cast<uint8_t>(run.k);
  run.s->m_FirstMove = run.m;
  run.s->m_LastFirstMove = run.m;
  TSearchResult r;
  bool searched = false;  // the forced-mate root search ran
  if ((P->Heur & SH_FINDFORCEDMATE) && P->m_shPliesLeft > 1) {
    searched = true;
    const uint32_t heur = P->Heur, params = P->HeurParams;
    SwapEdgeHeuristicForAssertSurrounded(P);
    r = DispatchFindMateRootByGroup(P, run.m, kLog) ? RESULT_MATE : RESULT_DOUBTFUL;
    P->Heur = heur, P->HeurParams = params;
  } else if ((P->Heur & SH_ZUGZWANG) && !IsMoveInMovesMap(run.problem, run.m) && !FindMovesMapNullMove(run.problem)) {
    r = RESULT_DOUBTFUL;
  } else {
    TChessboard* child = CopyToNextPly(P);
    TChessMove move = run.m;
    if (MakeWhiteMove(child, move) != MOVE_MADE) {
      CloseTry(run, FIRST_MOVE_REFUTED);
      UpdateProgressPercentage(run.problem);
      return TTry::Next;
    }
    if (kLog) LogMove(child, run.m, true);
    bool cut = (P->Heur & kCutHeuristics) && P->m_cPass == 1 && CheckFirstMoveHeuristicCuts(child);
    if (!cut && (child->Heur & SH_SEASNAKE)) {
      ClearKeyWhiteFigureAndFindForcedMate(child);
      cut = !IsMoveListedInSettings(P, run.m);
    }
    r = cut ? RESULT_DOUBTFUL : (kLog ? SchedulerWorkerSearchWithMovesLog(child) : SchedulerWorkerSearch(child));
    if (!cut && r != RESULT_MATE) {
      if (IsWorkerStopped(run)) return LeaveTryOpen(run), TTry::EndWorker;
      if (IsWorkerBroken(run)) return ReturnTry(run), TTry::Next;
      CloseTry(run, (static_cast<int8_t>(r) < 0 && P->m_cPass == 2) ? FIRST_MOVE_REFUTED : r);
      AfterSearch(run);
      return TTry::Next;
    }
  }
  if (r != RESULT_MATE) {
    if (IsWorkerStopped(run)) return LeaveTryOpen(run), TTry::EndWorker;
    if (searched && IsWorkerBroken(run)) return ReturnTry(run), TTry::Next;
    Doubtful(run);
    return TTry::Next;
  }
  if (RecordMate(run)) return TTry::ReturnMate;
  AfterSearch(run);
  return TTry::Next;
}

template <bool kLog>
uint8_t RunWorker(TFirstMoveWorker* w) {
  TWorkerRun run{w, w->m_pPosition, &NodeContext(w->m_pPosition), w->m_pPosition->m_pProblem, w->m_pTable,
                 0, w->m_pTable->m_bShareMoves};
  if (run.P->m_pParent == nullptr) run.s->m_pOwnerPosition = run.P;
  w->m_nResult = 0;
  SetGlobalRegisterFlag(run.P);
  TMovesLogCloser closer{run.s};
  run.s->m_uSavedHeur = run.P->Heur;
  if (TrySingleQueenMates(run)) return 1;
  CountHeuristicSet(run);
  {
    std::lock_guard<std::mutex> lock(run.table->m_mtx);
    run.problem->m_nFirstMoveCount = static_cast<uint8_t>(run.table->m_vMoves.size());
  }
  while (TakeFirstMove(run)) {
    if (!CatchUpRelaxation(run)) continue;
    if (run.P->m_cPass == 2 && !run.s->m_bFinalPass) {
      LeaveTryOpen(run);
      break;
    }
    if (!PollWorkerState(run)) {
      LeaveTryOpen(run);
      break;
    }
    const TTry next = TryMove<kLog>(run);
    if (next == TTry::ReturnMate) return 1;
    if (next == TTry::EndWorker) break;
  }
  w->m_nResult = run.found ? 1 : 2;
  return run.found ? 1 : 0;
}

template <bool kLog>
uint8_t RunWorkerGuarded(TFirstMoveWorker* w) {
  try {
    return RunWorker<kLog>(w);
  } catch (...) {
    w->m_nResult = 0;
    return 0;
  }
}

}  // namespace

uint8_t GetLowestActiveSlotValue(TFirstMoveTable* table) {
  std::lock_guard<std::mutex> lock(table->m_mtx);
  int v = 255;
  for (const TFirstMoveEntry& e : table->m_vMoves) {
    if (!IsFirstMoveOpen(e.m_nStatus) || e.m_nTries >= v) continue;
    v = e.m_nWorkers ? e.m_nTries - e.m_nWorkers : e.m_nTries;
  }
  return static_cast<uint8_t>(v < 0 ? 0 : v);
}

uint8_t SolveFirstMove(TFirstMoveWorker* worker) { return RunWorkerGuarded<false>(worker); }
uint8_t SolveFirstMoveWithMovesLog(TFirstMoveWorker* worker) { return RunWorkerGuarded<true>(worker); }
