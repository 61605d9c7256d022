// The early phase of a forced-mate node between the register lookup and the
// candidates: the two deep-line flags, the progress report, and the one
// quicker-mate probe with the heuristic words it runs under.
#pragma once

#include <cstdint>

#include "engine/forcedmate/find_forced_mate.h"
#include "engine/position/chessboard.h"

// Deep-line flags: level 2 when the line's start position recurs at the node,
// level 1 when it recurs one full move earlier (at most one is set).
struct TFFMLevelFlags {
  bool level2 = false;
  bool level1 = false;
};

// Both false below 13 remaining plies.
TFFMLevelFlags ComputeFFMLevelFlags(const TChessboard* node);

// The progress report of the depth-9 instances at remaining plies 11, 43,
// 75, ... (beyond 11 only with at least 11 plies played): calls the progress
// hook with the node and stamps the context. Other depths never report.
// Returns true when it reported.
bool ReportFFMProgressIfDue(TChessboard* node, int16_t quickerMateDepth);

// The probe the node runs.
enum class TFFMProbe : uint8_t {
  None,                  // LookForQuickerMate with a depth outside 1..18
  ByDepth,               // LookForQuickerMate(node, cap)
  UpTo9,
  UpTo11Plies,
  UpTo13Plies,
  UpToRemainingPlies,
  UpTo9ThenRookContact,  // UpTo9; when it misses and P > 15, the rook-contact probe (cap 11)
};
struct TFFMProbeChoice {
  TFFMProbe probe = TFFMProbe::None;
  uint16_t cap = 0;  // ply cap handed to the register store when the probe mates
};

// The choice by depth argument, bound D = 2n - 1, plies left P, the problem's
// LFQMDepth and (depth 9) the position. Reads the node's Heur for the rook
// filter of the queen-check rule, so call it under the probe words.
TFFMProbeChoice ChooseFFMQuickerMateProbe(TChessboard* node, uint16_t n, int16_t quickerMateDepth,
                                          TFFMLevelFlags flags);

// The heuristic words of the probe, set by the constructor and restored by
// the destructor (Heur, HeurParams and the strict king-edge byte).
class TFFMProbeHeuristics {
 public:
  TFFMProbeHeuristics(TChessboard* node, uint8_t verifyHeuristics);
  ~TFFMProbeHeuristics();
  TFFMProbeHeuristics(const TFFMProbeHeuristics&) = delete;
  TFFMProbeHeuristics& operator=(const TFFMProbeHeuristics&) = delete;

 private:
  TChessboard* m_pNode;
  uint32_t m_uHeur;
  uint32_t m_uHeurParams;
  bool m_bStrictEdgeConsumed = false;
  uint8_t m_uSavedStrictEdge = 0;
};

// The whole probe step: probe words, choice, probe(s), restore; on a mate and
// args.useRegisters the register store with the probe's cap. True: the node
// returns 1 (no log line).
bool ProbeFFMQuickerMate(TChessboard* node, uint16_t n, const TFFMInstanceArgs& args, TFFMLevelFlags flags);
