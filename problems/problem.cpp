#include "problems/problem.h"

#include <algorithm>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/search_context.h"
#include "engine/search/solve_position.h"
#include "engine/search/solve_state.h"
#include "engine/search/solve_preparation.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "problems/options_file.h"

namespace {

constexpr uint16_t kNewPositionPlies = 5;
constexpr uint32_t kMaxThreads = 255;

// A blank start position with its own context: empty board, 5 plies.
void PrepareBlankStartPosition(TChessboard* position, TProblem* problem) {
  position->m_pProblem = problem;
  position->m_shPliesLeft = kNewPositionPlies;
  position->m_shLinePlies = kNewPositionPlies;
}

TOwnedPosition NewStartPosition(uint32_t threads, uint32_t cores) {
  if (threads > 1) {
    return TOwnedPosition(new TMultithreadedRootChessboard(static_cast<uint16_t>(threads), static_cast<uint16_t>(cores)),
                          TPositionDeleter{true});
  }
  return TOwnedPosition(new TChessboard(true), TPositionDeleter{false});
}

}  // namespace

bool TMoveSequence::Append(const TChessMove& move) {
  if (m_bUnique && std::find_if(m_vMoves.begin(), m_vMoves.end(), [&](const TChessMove& m) {
                     return m.From == move.From && m.To == move.To && m.Promotion == move.Promotion;
                   }) != m_vMoves.end())
    return false;
  if (m_vMoves.size() >= static_cast<size_t>(kMaxMoves)) throw MoveListFull();
  m_vMoves.push_back(move);
  return true;
}

TMultithreadedRootChessboard::TMultithreadedRootChessboard(uint16_t threads, uint16_t processors)
    : TChessboard(true), m_nProcessors(processors), m_nThreads(threads) {}

void TPositionDeleter::operator()(TChessboard* position) const {
  if (position == nullptr) return;
  FreeSearchContext(position);
  if (m_bMultithreadedRoot)
    delete static_cast<TMultithreadedRootChessboard*>(position);
  else
    delete position;
}

TProblem::TProblem() : TProblem(platform::PhysicalCoreCount()) {}

TProblem::TProblem(uint32_t coreCount) {
  BuildContainers();
  const uint32_t threads = std::min(std::max(coreCount, 1u), kMaxThreads);
  m_pStartPosition = NewStartPosition(threads, coreCount);
  m_nThreadsPerLevel = m_nRootThreads = static_cast<uint8_t>(threads);
  m_nSolveMode = threads > 1 ? (SOLVE_MODE_FIRST_SOLUTION | SOLVE_MODE_MULTITHREADED_ROOT) : SOLVE_MODE_FIRST_SOLUTION;
  PrepareBlankStartPosition(m_pStartPosition.get(), this);
  m_pCurrentPosition = m_pStartPosition.get();

  const TProblemSettings& settings = ProblemSettings();
  m_nMultithreadingLevels = settings.MultithreadingLevels.load();
  m_bSafeMode = settings.QuickMode == 0;
  m_nSchedulerLevels = m_shSchedulerLevels >= 0 ? static_cast<uint8_t>(m_shSchedulerLevels) : settings.SchedulerLevels.load();
  m_bCustomScheduler = m_shSchedulerLevels == 0 ? false : settings.CustomScheduler != 0;
  m_bUseMainVariantAsSortIndications = settings.UseMainVariantAsSortIndications != 0;
}

TProblem::TProblem(const TProblem& other)
    : m_nKind(other.m_nKind),
      m_nId(other.m_nId),
      m_shPlies(other.m_shPlies.load()),
      m_nRootThreads(other.m_nRootThreads.load()),
      m_nMultithreadingLevels(other.m_nMultithreadingLevels.load()),
      m_nThreadsPerLevel(other.m_nThreadsPerLevel.load()),
      m_bSolvingWorkFlag(other.m_bSolvingWorkFlag),
      m_vAnswer(other.m_vAnswer),
      m_vExpectedSortWhiteMoves(other.m_vExpectedSortWhiteMoves),
      m_nMirrorState{other.m_nMirrorState[0].load(), other.m_nMirrorState[1].load()},
      m_bRegisterFilesPending(other.m_bRegisterFilesPending.load()),
      m_nOptionFlags(other.m_nOptionFlags),
      m_nThreadsOverride(other.m_nThreadsOverride),
      m_nLevelsOverride(other.m_nLevelsOverride),
      m_shSchedulerLevels(other.m_nSchedulerLevels.load()),  // the value in effect
      m_shLichessLevels(other.m_shLichessLevels),
      m_nGlobRegMB(other.m_nGlobRegMB),
      m_bStopRelaxHeuristicsOnFirstSolution(other.m_bStopRelaxHeuristicsOnFirstSolution),
      m_shGuiCheckMoves(other.m_shGuiCheckMoves),
      m_vSolutions(other.m_vSolutions),
      m_mapHeuristicParams(other.m_mapHeuristicParams),
      m_setRequires(other.m_setRequires),
      m_setAllSolutionsRequires(other.m_setAllSolutionsRequires),
      m_shPendingActivities(other.m_shPendingActivities.load()),
      m_bWatchdogFlag(other.m_bWatchdogFlag.load()),
      m_shLFQMDepth(other.m_shLFQMDepth.load()),
      m_nProgressCounter(other.m_nProgressCounter.load()),
      m_nSolveState(other.m_nSolveState.load()),
      m_nSolveStateThreadId(other.m_nSolveStateThreadId.load()),
      m_cResumeState(other.m_cResumeState.load()),
      m_nResumeThread(other.m_nResumeThread.load()),
      m_shPausePlies(other.m_shPausePlies.load()),
      m_cPostponeMode(other.m_cPostponeMode.load()),
      m_nSolveMode(static_cast<uint8_t>(other.m_nSolveMode.load() & ~SOLVE_MODE_MULTITHREADED_ROOT)),
      m_nKeyLine(other.m_nKeyLine.load()),
      m_shKeyDiagonal(other.m_shKeyDiagonal.load()),
      m_nThreadPriority(other.m_nThreadPriority),
      m_bSafeMode(other.m_bSafeMode.load()),
      m_nSchedulerLevels(other.m_nSchedulerLevels.load()),
      m_bCustomScheduler(other.m_bCustomScheduler.load()),
      m_bSolvingFromCurrentPosition(other.m_bSolvingFromCurrentPosition.load()),
      m_shRepetitionStartPlies(other.m_shRepetitionStartPlies),
      m_bBestDefenceAnalysis(other.m_bBestDefenceAnalysis.load()),
      m_shSearchPlies(other.m_shSearchPlies.load()),
      m_bUseMainVariantAsSortIndications(other.m_bUseMainVariantAsSortIndications),
      m_kingRouteCache(CopyKingRouteCache(other.m_kingRouteCache)),
      m_mapKeyFigures(other.m_mapKeyFigures),
      m_mapSettingsMoves(other.m_mapSettingsMoves),
      m_setTags(other.m_setTags),
      m_sortIndications(other.m_sortIndications),
      m_sortIndicationsInUse(other.m_sortIndicationsInUse),
      m_tBatchStart(other.m_tBatchStart.load()),
      m_tPositionSolveStart(other.m_tPositionSolveStart.load()),
      m_tRelaxStepTicks(other.m_tRelaxStepTicks),
      m_pfnProgress(other.m_pfnProgress),
      m_pfnFoundMove(other.m_pfnFoundMove),
      m_pfnRefutationFound(other.m_pfnRefutationFound),
      m_pfnStartPositionRebuilt(other.m_pfnStartPositionRebuilt) {
  BuildContainers();
  if (other.RecordedRootPositionMap) *RecordedRootPositionMap = *other.RecordedRootPositionMap;
  // The copy's start position is always a plain record with a context of its
  // own (sharing the other's context would free it twice).
  const TChessboard* source = other.m_pStartPosition.get();
  m_pStartPosition = TOwnedPosition(new TChessboard(*source, source->m_pSearchContext != nullptr),
                                    TPositionDeleter{false});
  TChessboard* start = m_pStartPosition.get();
  if (start->m_pSearchContext == nullptr) {
    start->m_pSearchContext = NewSearchContext(start);
  }
  start->m_pSearchContext->m_State.p.m_pOwnerPosition = start;
  start->m_pSearchContext->m_State.p.m_pLineStartPosition = start;
  start->m_pProblem = this;
  start->m_pParent = nullptr;
  m_pCurrentPosition = start;
  SetBucketCount(m_tempRegister.get(), BucketCountForDepth(start->m_shLinePlies), false);
}

TProblem::~TProblem() {
  m_pStartPosition.reset();
}

void TProblem::BuildContainers() {
  m_vAnswer.m_bUnique = m_vExpectedSortWhiteMoves.m_bUnique = m_vSolutions.m_bUnique = false;
  m_tempRegister = std::make_unique<TAggregatedTemporaryChessboardRegister>();
  m_tempRegister->m_pProblem = this;
  m_pRegister = m_tempRegister.get();
  RecordedRootPositionMap = std::make_unique<std::map<uint32_t, TChessboard>>();
}

void TProblem::SetSolveState(uint8_t state, int32_t threadId) { StoreSchedulerState(this, state, threadId); }

bool TProblem::TrySetSolveState(uint8_t state, int32_t threadId) {
  return TrySetSchedulerState(this, state, threadId);
}

bool TProblem::TryRaiseSolveState(uint8_t state, int32_t threadId) {
  return TryRaiseSchedulerState(this, state, threadId);
}

void TProblem::SetResumeState(uint8_t state, int32_t threadId) { StoreSavedSchedulerState(this, state, threadId); }

void TProblem::ResetSolveState() {
  LockStateSpinFlag(this);
  m_nSolveStateThreadId.store(-1);
  m_nSolveState.store(SOLVE_RUN);
  m_cResumeState.store(SOLVE_RUN);
  m_nResumeThread.store(-1);
  UnlockStateSpinFlag(this);
  m_nSearchNodes.exchange(0);
  m_nAnalysisNodes.exchange(0);
  m_nProgressCounter.exchange(0);
}

void OnProblemPositionMirroredFiles(TProblem* problem, TChessboard* position) {
  if (problem == nullptr || position == nullptr) return;
  problem->m_mapRegister.SetRootPosition(position, nullptr);
  problem->m_sortIndications.MirrorFiles();
  problem->m_sortIndicationsInUse.MirrorFiles();
}

int32_t GetSolvingHeuristicsOfCopy(const TProblem* problem, TKeyFigureRecord* keyFigure) {
  try {
    TProblem copy(*problem);
    TChessboard* start = copy.StartPosition();
    PrepareStartPosition(start, start->m_shPliesLeft);
    SolvePosition(start, start->m_shPliesLeft, nullptr, false, false, false, false, false, 1);
    const uint32_t word = start->Heur;
    if (keyFigure != nullptr && (word & SH_KEYWHITEFIGURE) != 0 && keyFigure->m_sqFigure == NO_SQUARE) {
      const TSearchState& state = start->m_pSearchContext->m_State;
      keyFigure->m_sqFigure = state.p.m_HeurParams.m_sqKeyWhiteFigure;
      keyFigure->m_sqKeySquare = state.p.m_HeurParams.m_sqKeySquare;
      keyFigure->m_bLineMode = state.p.m_bKeyWhiteFigureLineMode;
    }
    return static_cast<int32_t>(word);
  } catch (...) {
    return 0;
  }
}
