// The leaf test of every search: does White, to move, mate at once?
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// White to move, Black not in check: 1 when some White move checkmates, else 0.
// Only checking moves are tried (evasions when White is in check); quiet
// rook, bishop and knight checks are tested in place. The position is
// unchanged on return; the next-ply record is overwritten.
uint8_t IsMateInOne(TChessboard* position);

// The scan behind IsMateInOne and IsMateInOneStoringMove: with kStoreMove the
// first mating move found is written to the context's mating-move slot.
template <bool kStoreMove>
uint8_t ScanMateInOne(TChessboard* position);
extern template uint8_t ScanMateInOne<false>(TChessboard* position);
extern template uint8_t ScanMateInOne<true>(TChessboard* position);

// How often the material shortcut decided a scan on this thread: ruled a mate
// out before any move was tried, or left only pawns to give direct check.
// Counted per thread (diagnostics and tests); the reset clears both.
struct TMaterialShortcutCounts {
  uint64_t ruledOut = 0;
  uint64_t pawnChecksOnly = 0;
};
TMaterialShortcutCounts MaterialShortcutCountsOfThread();
void ResetMaterialShortcutCounts();
