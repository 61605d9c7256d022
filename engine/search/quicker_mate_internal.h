// Shared machinery of the quicker-mate probes: the frame that saves and puts
// back the probe state, and the loop over the odd depths.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"
#include "engine/position/search_context.h"

namespace quicker_mate_detail {

TSearchState::Plain& Ctx(TChessboard* position);

// Raises the nesting level and saves the node counters and both margins; the
// destructor puts the plies, counters and margins back (margins 0 at the
// outermost level) and lowers the level.
class TProbeFrame {
 public:
  TProbeFrame(TChessboard* position, bool bRestoreAnalysisNodes);
  ~TProbeFrame();
  TProbeFrame(const TProbeFrame&) = delete;
  TProbeFrame& operator=(const TProbeFrame&) = delete;
  // An end without search keeps the counters as they are.
  void KeepCounters() { m_bRestoreCounters = false; }

 private:
  TChessboard* m_pPosition;
  uint16_t m_shPlies;
  bool m_bRestoreAnalysis;
  bool m_bRestoreCounters = true;
  uint64_t m_nSearchNodes = 0;
  uint64_t m_nAnalysisNodes = 0;
  int16_t m_shSavedMoves;
  int16_t m_shAdditionalMoves;
};

struct TProbeHooks {
  TSearchResult (*m_pfnSearch)(TChessboard*);
  bool (*m_pfnQueenProbe)(TChessboard*);
};

// The late queen probe is off for the whole call.
bool IsLateQueenProbeExcluded(TChessboard* position);
// White has exactly one queen, rook, bishop or knight and Black none.
bool HasSinglePieceMaterial(const TChessboard* position);

// The depths 1, 3, ... up to min(limit, plies left) with the outermost-level
// setup, the margins and the queen probe; true at the first mate.
bool RunProbeDepths(TChessboard* position, uint16_t limit, const TProbeHooks& hooks);

// The capture fallback passes over `move` (a capture, White to move) when the
// capturing and the captured man stand where no move of the line has ended
// since the search's root and the capture was possible and safe there.
bool WasCaptureAvailableAtSearchRoot(TChessboard* position, const TChessMove& move);

TSearchResult SearchWithFindMate(TChessboard* position);
bool RunLateQueenProbe(TChessboard* position);

}  // namespace quicker_mate_detail
