// Relaxation of the special heuristics between the passes of a solve: every
// call weakens the heuristic set of a position by one step, so repeated calls
// end with an empty set.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

struct TChessboard;

// Results of TryRelaxSpecialHeuristics.
constexpr uint8_t RELAX_DONE = 0;        // the set is empty: no further heuristic pass
constexpr uint8_t RELAX_STEP = 1;        // relaxed by one step: run another pass
constexpr uint8_t RELAX_TIME_STEP = 255; // relaxed by the time-dependent stage step

// The time-dependent stage step: taken when relaxation step n was first
// reached less than kTimeStepLimitMs after the solve of the position began;
// the GUI log gets a line when that time lies within the logging window.
constexpr uint64_t kTimeStepLimitMs = 1000;
constexpr uint64_t kTimeStepLogLowMs = 800;
constexpr uint64_t kTimeStepLogHighMs = 1200;

struct TRelaxationSettings {
  // "TryRelaxSpecialHeuristicsLog": trace every call in the relaxation log.
  std::atomic<uint8_t> TryRelaxSpecialHeuristicsLog{0};
  // 0 turns the time-dependent stage step off (reproducible regression runs).
  std::atomic<uint8_t> TimeDependentRelaxation{1};
};
TRelaxationSettings& RelaxationSettings();

// The clock of the time-dependent step (milliseconds); null restores the
// system tick count.
using TRelaxationClock = uint64_t (*)();
void SetRelaxationClock(TRelaxationClock clock);
uint64_t RelaxationTicks();

// Receiver of the GUI log lines of the time-dependent step; null restores
// WriteGUILog.
using TRelaxationGuiLog = void (*)(const std::string& text);
void SetRelaxationGuiLog(TRelaxationGuiLog sink);

// One relaxation step on the position's Heur (HeurParams recomputed); the
// position's search context must be set. Returns RELAX_DONE, RELAX_STEP or
// RELAX_TIME_STEP. A Black-to-move position relaxes its parent and takes the
// parent's set.
uint8_t TryRelaxSpecialHeuristics(TChessboard* position);

// One "BEFORE" or "AFTER " line of ".\TryRelaxSpecialHeuristics.log" when the
// log is switched on.
void WriteRelaxLog(const TChessboard* position, bool bBefore);
