// Quicker-mate probes: before a deep search, ask by iterative deepening over
// the odd depths 1, 3, 5, ... whether White mates sooner than the plies left.
// Every probe leaves the position, its plies, the problem's node counters and
// the context's probe state (nesting level and margins) as it found them.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// The probe member for a depth of 1..18 (the largest odd cap not above the
// depth); false without search for any other depth.
bool LookForQuickerMate(TChessboard* position, int16_t depth);

// The fixed-cap members: true when FindMate mates at one of the depths
// 1, 3, ... up to min(cap, plies left), or the late queen probe succeeds.
bool LookForQuickerMateUpTo1(TChessboard* position);
bool LookForQuickerMateUpTo3(TChessboard* position);
bool LookForQuickerMateUpTo5(TChessboard* position);
bool LookForQuickerMateUpTo7(TChessboard* position);
bool LookForQuickerMateUpTo9(TChessboard* position);
bool LookForQuickerMateUpTo11Plies(TChessboard* position);
bool LookForQuickerMateUpTo13Plies(TChessboard* position);
bool LookForQuickerMateUpTo15(TChessboard* position);
bool LookForQuickerMateUpTo17(TChessboard* position);
bool LookForQuickerMateUpTo19(TChessboard* position);
bool LookForQuickerMateUpToRemainingPlies(TChessboard* position);

// The family's one routine: the probe with the given cap in plies.
bool LookForQuickerMateWithCap(TChessboard* position, uint16_t cap);

// The depths a probe with this cap tries on a position with `pliesLeft` plies.
uint16_t ProbeDepthLimit(uint16_t pliesLeft, uint16_t cap);

// The probe of the single-thread nodes: depth from the problem's LFQMDepth or
// from the position's heuristics and material, then narrower fallbacks
// (promotion, queen check between the kings, captures) for small depths.
// Needs a position with a parent and a grandparent for the depth rules.
bool LookForQuickerMateWithFallbacks(TChessboard* position);
// The depth LookForQuickerMateWithFallbacks probes to (before the cut at the
// plies left); negative when the probe ends at once without search.
int16_t FallbackProbeDepth(TChessboard* position);

// The probe of the best-defence analysis: FindMateMode2 at odd depths up to a
// cap worked out from the problem and the position; neither node counter of
// the problem keeps the probe's nodes.
bool LookForQuickerMateByProblemDepth(TChessboard* position);
// Its thread-mode-1 twin: FindMateMode1 at each depth, the mode-1 queen
// probe, and only m_nSearchNodes given back (the analysis counter keeps the
// probe's nodes).
bool LookForQuickerMateByProblemDepthMode1(TChessboard* position);
// The cap LookForQuickerMateByProblemDepth probes to (before the cut at the
// plies left); negative when the probe ends at once without search.
int32_t ProblemDepthProbeCap(TChessboard* position);
