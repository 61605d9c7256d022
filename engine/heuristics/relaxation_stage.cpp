// First move of every relaxation: the forced-mate stage window, the estimate and
// the time-dependent extra stage step.
#include <atomic>
#include <string>

#include "engine/heuristics/ffm_stage.h"
#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristic_set.h"
#include "engine/heuristics/relaxation.h"
#include "engine/heuristics/relaxation_internal.h"
#include "engine/heuristics/relaxation_services_standin.h"
#include "engine/heuristics/relaxation_tests.h"
#include "engine/position/search_context.h"
#include "platform/clock.h"
#include "problems/problem.h"

namespace {

// The process-wide flag under which the problems' tick tables are written.
std::atomic<int16_t> g_tickSpin{0};

class TTickSpinGuard {
 public:
  TTickSpinGuard() {
    for (int failures = 1; g_tickSpin.fetch_add(1) + 1 > 1; ++failures) {
      g_tickSpin.fetch_sub(1);
      if (failures % 100 == 0) platform::SleepMs(0);
    }
  }
  ~TTickSpinGuard() { g_tickSpin.fetch_sub(1); }
  TTickSpinGuard(const TTickSpinGuard&) = delete;
  TTickSpinGuard& operator=(const TTickSpinGuard&) = delete;
};

// 1b: one stage up within the window.
bool RaiseStageInWindow(TChessboard* p, THeuristicParams& x) {
  const int limit = x.m_bFFMCustom != 0 ? x.m_nFFMCustomLimit : x.m_nFFMStageLimit;
  if (static_cast<int>(x.FFMStage) - static_cast<int>(x.m_nFFMStageBase) >= limit) return false;
  ++x.FFMStage;
  if (x.FFMStage == 4 && AreBlackFiguresBlockedAgainstLoneQueen(p)) x.FFMStage = 5;
  return true;
}

// 1c: stage 5 goes on to 6 without a White queen in the cases named.
bool SkipToStageSix(const TChessboard* p, THeuristicParams& x) {
  if (x.FFMStage != 5 || p->m_nWhiteQueens != 0) return false;
  const bool queenAgainst = (p->m_shHeurFlags & 0x20) != 0 && p->m_nBlackQueens != 0;
  if (!queenAgainst && p->m_shLinePlies > 21) return false;
  x.FFMStage = 6;
  return true;
}

// 1d: the window set up once from the estimate.
bool SetUpWindowFromEstimate(TChessboard* p, THeuristicParams& x) {
  if (x.m_nFFMOffset <= 0) return false;
  const uint16_t e = EstimateMovesToMate(p, WhiteMaterial(p), BlackMaterial(p), CountLiftedBlackKingFlights(p));
  if (e == 0) return false;
  SetupFFMStageDepths(p, e);
  return true;
}

// 1e: the position may take the time-dependent step.
bool PassesTimeStepGate(TChessboard* p) {
  const int w = p->WhitePieceCount();
  const bool queen = p->m_nWhiteQueens != 0;
  if (!(w > 2 || (w == 2 && !queen))) return false;
  if (IsBlackKingInCorner(p) && w > 3 && AnalyseWhiteRookLines(p) && CountWhiteMenNearBlackKing4(p) <= 1)
    return false;
  const int v = SumBlockedFigureValueNearSquare(p, p->BlackKingSquare());
  if (v != 0 && static_cast<int>(BlackMaterial(p)) - v < static_cast<int>(WhiteMaterial(p))) return false;
  return !(queen && w >= 3 && CanAnyWhiteQueenAct(p) && HasWhiteMoveThreateningMateInOne(p));
}

// The time from the start of the position's solve until relaxation step n
// was first reached in this batch solve; false when the table has no entry n.
bool TimeToRelaxationStep(TProblem* problem, uint8_t n, uint64_t* t) {
  if (n >= problem->m_tRelaxStepTicks.size()) return false;
  TTickSpinGuard guard;
  uint64_t& tick = problem->m_tRelaxStepTicks[n];
  if (tick < problem->m_tBatchStart) tick = RelaxationTicks();
  *t = tick - problem->m_tPositionSolveStart;
  return true;
}

void LogTimeNearLimit(uint64_t t) {
  if (t < kTimeStepLogLowMs || t > kTimeStepLogHighMs) return;
  WriteRelaxationGuiLog("Time dependent relaxation near the limit: calcTime=" + std::to_string(t) +
                        " msec.; limit=" + std::to_string(kTimeStepLimitMs) + " msec. " +
                        (t < kTimeStepLimitMs ? "(additional relaxation accepted)" : "(additional relaxation refused)"));
}

// 1f: true when the extra stage step was taken.
bool TakeTimeDependentStep(TChessboard* p, THeuristicParams& x, uint8_t n) {
  if (RelaxationSettings().TimeDependentRelaxation.load() == 0 || p->m_pProblem == nullptr) return false;
  if (!PassesTimeStepGate(p)) return false;
  uint64_t t = 0;
  if (!TimeToRelaxationStep(p->m_pProblem, n, &t)) return false;
  LogTimeNearLimit(t);
  if (t >= kTimeStepLimitMs || x.FFMStage >= 6 || (x.FFMStage == 2 && p->m_nWhiteQueens != 0)) return false;
  ++x.FFMStage;
  if (x.FFMStage == 3 || x.FFMStage == 5) ++x.FFMStage;
  return true;
}

// 1g: the stage cycle ends (or, after a custom window, runs once more).
uint8_t EndStageRelaxation(TChessboard* p, THeuristicParams& x) {
  if (x.m_bFFMCustom != 0) {
    x.m_bFFMCustom = 0;
    x.FFMStage = x.m_nFFMStageBase;
  } else {
    p->Heur &= ~SH_FINDFORCEDMATE;
  }
  return RelaxResult(p);
}

}  // namespace

uint8_t RelaxForcedMateStage(TChessboard* p, THeuristicParams& x, uint8_t n) {
  if (x.m_bFFMPreliminary != 0) {
    x.m_bFFMPreliminary = 0;
    p->Heur = x.m_uSavedHeur;
    return RelaxResult(p);
  }
  if (RaiseStageInWindow(p, x) || SkipToStageSix(p, x) || SetUpWindowFromEstimate(p, x)) return RelaxResult(p);
  if (TakeTimeDependentStep(p, x, n)) {
    RecomputeHeurParams(p);
    return p->Heur != 0 ? RELAX_TIME_STEP : RELAX_DONE;
  }
  return EndStageRelaxation(p, x);
}
