#include "engine/heuristics/relaxation.h"

#include <atomic>
#include <cstdio>
#include <exception>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristic_set.h"
#include "engine/heuristics/heuristic_texts.h"
#include "engine/heuristics/relaxation_internal.h"
#include "engine/position/search_context.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/sync.h"
#include "storage/registers/shell_services.h"

namespace {

std::atomic<TRelaxationClock> g_clock{nullptr};
std::atomic<TRelaxationGuiLog> g_guiLog{nullptr};

platform::RecursiveCriticalSection& RelaxLogSection() {
  static platform::RecursiveCriticalSection section;
  return section;
}

// Writes the "AFTER " line however the call ends.
class TAfterLine {
 public:
  explicit TAfterLine(const TChessboard* position) : m_pPosition(position) {}
  ~TAfterLine() { WriteRelaxLog(m_pPosition, false); }
  TAfterLine(const TAfterLine&) = delete;
  TAfterLine& operator=(const TAfterLine&) = delete;

 private:
  const TChessboard* m_pPosition;
};

// Black to move: the parent (the position before Black's move) is relaxed and
// its set taken; this record is kept as it was, whatever the parent's tests
// write into the ply stack.
uint8_t RelaxThroughParent(TChessboard* position) {
  TChessboard* parent = position->m_pParent;
  if (parent == nullptr) return RELAX_DONE;
  const TChessboard saved = *position;
  const uint8_t result = TryRelaxSpecialHeuristics(parent);
  *position = saved;
  position->Heur = result != RELAX_DONE ? parent->Heur : 0;
  if (result != RELAX_DONE) position->HeurParams = parent->HeurParams;
  RecomputeHeurParams(position);
  return result;
}

// The pending DLFU/key-figure alternation; true when the call ends here.
bool AlternateKeyFigureAndDLFU(TChessboard* position, THeuristicParams& params) {
  if (params.m_bKeyFigureDLFUSwap == 0) return false;
  if ((position->Heur & SH_DONTLETFIGUREUNBLOCK) != 0) {
    position->Heur = (position->Heur & ~SH_DONTLETFIGUREUNBLOCK) | SH_KEYWHITEFIGURE;
    RecomputeHeurParams(position);
    return true;
  }
  position->Heur = (position->Heur & ~SH_KEYWHITEFIGURE) | SH_DONTLETFIGUREUNBLOCK;
  params.m_bKeyFigureDLFUSwap = 0;
  return false;
}

uint8_t RelaxOneStep(TChessboard* position) {
  TSearchState& state = position->m_pSearchContext->m_State;
  THeuristicParams& params = state.p.m_HeurParams;
  params.m_bHeurFallbackRequested = 0;
  if (state.p.m_bLetRelaxHeuristics == 0) {
    position->Heur = 0;
    position->HeurParams = 0;
    return RELAX_DONE;
  }
  if (!position->IsWhiteToMove()) return RelaxThroughParent(position);
  const uint8_t n = ++params.m_nRelaxCount;
  bool bDLFUResumed = false;
  if (params.m_bDLFUSuspended != 0) {
    params.m_bDLFUSuspended = 0;
    position->Heur |= SH_DONTLETFIGUREUNBLOCK;
    bDLFUResumed = true;
  }
  if (AlternateKeyFigureAndDLFU(position, params)) return RELAX_STEP;
  if ((position->Heur & SH_FINDFORCEDMATE) != 0) return RelaxForcedMateStage(position, params, n);
  return RelaxSpecialHeuristicBits(position, params, bDLFUResumed);
}

std::string RelaxLogLine(const TChessboard* position, bool bBefore) {
  const int16_t thread =
      position->m_pSearchContext != nullptr ? position->m_pSearchContext->m_State.p.m_nThreadId : 0;
  return platform::LocalTimeText("%Y-%m-%d %H:%M:%S") + (bBefore ? " BEFORE" : " AFTER ") +
         " th=" + std::to_string(thread) + " " + GetHeuristicsText(position) + "\n";
}

}  // namespace

TRelaxationSettings& RelaxationSettings() {
  static TRelaxationSettings settings;
  return settings;
}

void SetRelaxationClock(TRelaxationClock clock) { g_clock.store(clock); }

uint64_t RelaxationTicks() {
  const TRelaxationClock clock = g_clock.load();
  return clock != nullptr ? clock() : platform::TickCountMs();
}

void SetRelaxationGuiLog(TRelaxationGuiLog sink) { g_guiLog.store(sink); }

void WriteRelaxationGuiLog(const std::string& text) {
  const TRelaxationGuiLog sink = g_guiLog.load();
  if (sink != nullptr) sink(text);
  else WriteGUILog(text);
}

uint8_t RelaxResult(TChessboard* position) {
  RecomputeHeurParams(position);
  return position->Heur != 0 ? RELAX_STEP : RELAX_DONE;
}

uint8_t TryRelaxSpecialHeuristics(TChessboard* position) {
  WriteRelaxLog(position, true);
  TAfterLine after(position);
  return RelaxOneStep(position);
}

void WriteRelaxLog(const TChessboard* position, bool bBefore) {
  if (RelaxationSettings().TryRelaxSpecialHeuristicsLog.load() == 0) return;
  try {
    platform::CriticalSectionGuard guard(RelaxLogSection());
    const std::string line = RelaxLogLine(position, bBefore);
    std::FILE* file = std::fopen(platform::ToLocalPath(".\\TryRelaxSpecialHeuristics.log").string().c_str(), "a");
    if (file == nullptr) return;
    std::fputs(line.c_str(), file);
    std::fclose(file);
  } catch (const std::exception&) {
    // The trace is optional; a text that cannot be built is not written.
  }
}
