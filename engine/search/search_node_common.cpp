#include "engine/search/search_node_common.h"

#include <utility>

#include "engine/search/repetition.h"
#include "engine/search/solve_state.h"
#include "platform/clock.h"
#include "problems/problem.h"
#include "storage/registers/one_colour_mark.h"
#include "storage/registers/temporary_register.h"

namespace {

TAggregatedTemporaryChessboardRegister* RegisterOf(const TChessboard* position) {
  return position->m_pProblem ? position->m_pProblem->m_pRegister : nullptr;
}

// Writes the saved state back; false when a stop came in meanwhile.
bool ResumeSavedState(TProblem* problem) {
  return problem->TrySetSolveState(problem->m_cResumeState.load(), problem->m_nResumeThread.load());
}

}  // namespace

TPoll PollSolveState(TChessboard* position) {
  for (;;) {
    const uint8_t hold = ContextHold(position);
    if (hold >= 2) return TPoll::Stop;
    const uint8_t state = SolveStateFor(position);
    if (hold == 1 && state != SOLVE_STOP) {
      platform::SleepMs(10);
      continue;
    }
    switch (state) {
      case SOLVE_RUN: return TPoll::Go;
      case SOLVE_STOP: return TPoll::Stop;
      case SOLVE_BREAK: {
        TProblem* problem = position->m_pProblem;
        if (position->m_shPliesLeft < problem->m_shPausePlies.load()) return TPoll::EndBelow;
        return ResumeSavedState(problem) ? TPoll::Resumed : TPoll::Stop;
      }
      default: platform::SleepMs(100); break;
    }
  }
}

bool IsNodeInterrupted(const TChessboard* position) {
  return ContextHold(position) >= 2 || IsSolveBreakOrStopFor(position);
}

uint8_t LookUpTemporaryRegister(TChessboard* position, uint16_t plies, uint16_t lowerBoundPlies) {
  TAggregatedTemporaryChessboardRegister* reg = RegisterOf(position);
  if (reg == nullptr || !IsBoardKeyExact(position)) return RESULT_NO_ENTRY;
  TOneColourMark mark(position);
  if (lowerBoundPlies > plies)
    return FindMateInfoWithLowerBound(reg, plies, lowerBoundPlies, position, position->Heur, position->HeurParams);
  return FindMateInfo(reg, plies, position, position->Heur, position->HeurParams);
}

bool MayStoreNodeResult(const TChessboard* position) {
  return RegisterOf(position) != nullptr && position->m_shLinePlies >= 10 && position->m_shPliesLeft >= 3 &&
         !IsNodeInterrupted(position) && NodeContext(position).m_bNoRegisterStore == 0 &&
         IsBoardKeyExact(position);
}

void StoreNodeResult(TChessboard* position, uint16_t depth, bool mate) {
  TOneColourMark mark(position);
  InsertRespectingCapacity(RegisterOf(position), depth, position, mate);
}

void StoreDoubtfulResult(TChessboard* position, uint16_t depth) {
  TOneColourMark mark(position);
  InsertIntoSubRegister(RegisterOf(position), depth, position, position->Heur, position->HeurParams);
}

void PostponeCandidate(const TChessboard* position, TMoveList& list, int i) {
  const uint8_t mode = position->m_pProblem ? position->m_pProblem->m_cPostponeMode.load() : 0;
  if (i <= 0 || i > list.Size() || mode == 0) return;
  if (mode == 1) {
    if (i < list.Size()) std::swap(list[i - 1], list[i]);
    return;
  }
  const TChessMove moved = list[i - 1];
  for (int k = i - 1; k + 1 < list.Size(); ++k) list[k] = list[k + 1];
  list[list.Size() - 1] = moved;
}

bool PollBeforeReply(TChessboard* position, TMoveList& list, int& j, bool bRetryLastReply) {
  const TPoll poll = PollSolveState(position);
  if (poll == TPoll::Stop || poll == TPoll::EndBelow) return false;
  if (poll == TPoll::Resumed && j > 0 && (bRetryLastReply || j < list.Size())) {
    PostponeCandidate(position, list, j);
    j -= 1;
  }
  return true;
}
