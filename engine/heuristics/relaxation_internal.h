// Shared pieces of the relaxation's entry, stage steps and bit steps.
#pragma once

#include <cstdint>
#include <string>

struct TChessboard;
struct THeuristicParams;

// Recomputes HeurParams; 1 when Heur is not 0, else 0.
uint8_t RelaxResult(TChessboard* position);

// The forced-mate stage steps (SH_FINDFORCEDMATE set); n is the relaxation count.
uint8_t RelaxForcedMateStage(TChessboard* position, THeuristicParams& params, uint8_t n);

// The bit steps (SH_FINDFORCEDMATE clear); bDLFUResumed: DLFU was switched on
// again by this call.
uint8_t RelaxSpecialHeuristicBits(TChessboard* position, THeuristicParams& params, bool bDLFUResumed);

// A line of the time-dependent step for the GUI log (the sink set in relaxation.h).
void WriteRelaxationGuiLog(const std::string& text);
