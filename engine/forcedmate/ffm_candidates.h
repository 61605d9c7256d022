// White's candidate list of a forced-mate node: a worker's handed slice or the
// collector chosen by stage, verification group and deep-line flags, then the
// White candidate filter when enough plies remain.
#pragma once

#include <cstdint>

#include "engine/forcedmate/ffm_probes.h"
#include "engine/forcedmate/find_forced_mate.h"
#include "engine/position/chessboard.h"

// A worker's slice, read (and cleared) by the node on entry.
struct TFFMHandOff {
  uint8_t count = 0;
  const TChessMove* moves = nullptr;
};

// The knight round-trip flag: computed in stages 0-2, false from stage 3 on.
bool ComputeFFMKnightRoundTrip(TChessboard* node, uint8_t stage);

// The collector level for the stage and flags: stage + 2 (level-2 flag),
// stage + 1 (level-1 flag) or stage.
uint8_t FFMCandidateLevel(uint8_t stage, TFFMLevelFlags flags);

// The collector a node without hand-off calls: White's checking moves
// (level 0) or the level collector of the group's family (the verification
// family for VerifyHeuristics 1), levels 9 to 12 sharing the level-9 one.
struct TFFMCollector {
  bool verify = false;
  uint8_t level = 0;  // 0 checking candidates, 1..9 level collectors, 255 none
};
TFFMCollector SelectFFMCollector(uint8_t stage, uint8_t verifyHeuristics, TFFMLevelFlags flags);

// Collects (or copies the hand-off, when handOff is not null) into `list`,
// replacing it; an empty collected list in a logging instance sets the
// doubtful reason to SH_FINDFORCEDMATE; then, when min(2n - 1, P) >= 13, the
// White candidate filter. Returns true when the filter decided the node is a
// mate (the node returns 1 at once, no log line, no store).
bool PrepareFFMWhiteCandidates(TChessboard* node, uint16_t n, const TFFMInstanceArgs& args, TFFMLevelFlags flags,
                               const TFFMHandOff* handOff, uint8_t knightRoundTrip, TMoveList& list);
