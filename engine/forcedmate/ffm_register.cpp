#include "engine/forcedmate/ffm_register.h"

#include <algorithm>
#include <atomic>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/search/repetition.h"
#include "engine/search/solve_state.h"
#include "problems/problem.h"
#include "storage/registers/one_colour_mark.h"
#include "storage/registers/temporary_register.h"

namespace {

// Lines of at most this many plies neither look up nor store.
constexpr uint16_t kShortLinePlies = 9;

TAggregatedTemporaryChessboardRegister* NodeRegister(const TChessboard* node) {
  return node->m_pProblem != nullptr ? node->m_pProblem->m_pRegister : nullptr;
}

uint16_t PlyBound(uint16_t n) { return static_cast<uint16_t>(2u * n - 1u); }

// A skip request or a stop of the solve aimed at this thread or at all threads.
bool IsSkipOrStopAimedHere(const TChessboard* node) {
  const TProblem* problem = node->m_pProblem;
  if (problem == nullptr) return false;
  if (problem->m_nSolveState.load() < SOLVE_BREAK) return false;
  const int32_t threadId = node->m_pSearchContext ? node->m_pSearchContext->m_State.p.m_nThreadId : -1;
  return SolveStateAppliesTo(problem, threadId);
}

// The context's own stop byte, its pending cancels, or a blocked store.
bool IsContextHalted(const TChessboard* node) {
  if (node->m_pSearchContext == nullptr) return false;
  auto& ctx = node->m_pSearchContext->m_State.p;
  return std::atomic_ref<uint8_t>(ctx.m_bySchedulerHold).load() >= 2 ||
         std::atomic_ref<uint8_t>(ctx.m_byStopRequests).load() != 0 || ctx.m_bNoRegisterStore != 0;
}

}  // namespace

bool IsBoardKeyComplete(const TChessboard* node) { return IsBoardKeyExact(node); }

uint8_t LookUpFFMNodeInRegister(TChessboard* node, uint16_t n) {
  TAggregatedTemporaryChessboardRegister* reg = NodeRegister(node);
  if (reg == nullptr || node->m_shLinePlies <= kShortLinePlies || !IsBoardKeyComplete(node)) return kFFMRegisterGoOn;
  const uint16_t depth = std::min(node->m_shPliesLeft, PlyBound(n));
  uint8_t answer;
  {
    TOneColourMark mark(node);
    answer = FindMateInfo(reg, depth, node, node->Heur, node->HeurParams);
  }
  switch (answer) {
    case REGISTER_NO_MATE:
      return kFFMRegisterNoMate;
    case REGISTER_MATE:
      return kFFMRegisterMate;
    case REGISTER_NO_MATE_UNDER_HEURISTICS:
      // Doubtful: trusted only in a heuristic pass of the forced-mate search.
      return (node->Heur & SH_FINDFORCEDMATE) != 0 && node->m_cPass < 2 ? kFFMRegisterNoMate : kFFMRegisterGoOn;
    default:
      return kFFMRegisterGoOn;
  }
}

uint16_t FFMStoredMateDepth(const TChessboard* node, uint16_t cap) {
  uint16_t allowance = 0;
  if (node->m_pSearchContext != nullptr) {
    const auto& ctx = node->m_pSearchContext->m_State.p;
    if (ctx.m_bMateWithAdditionalMoves != 0) allowance = static_cast<uint16_t>(ctx.m_shAdditionalMoves);
  }
  const uint16_t byPlies = static_cast<uint16_t>(node->m_shPliesLeft + 2 * allowance);
  const uint16_t byCap = static_cast<uint16_t>(cap + 2 * allowance);
  return std::min(byPlies, byCap);
}

void StoreFFMNodeMate(TChessboard* node, uint16_t cap) {
  TAggregatedTemporaryChessboardRegister* reg = NodeRegister(node);
  if (reg == nullptr || node->m_shLinePlies <= kShortLinePlies) return;
  if (IsSkipOrStopAimedHere(node) || IsContextHalted(node) || !IsBoardKeyComplete(node)) return;
  const uint16_t depth = FFMStoredMateDepth(node, cap);
  TOneColourMark mark(node);
  InsertRespectingCapacity(reg, depth, node, true);
}
