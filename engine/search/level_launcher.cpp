#include "engine/search/level_launcher.h"

#include <mutex>

#include "engine/search/best_defence.h"
#include "engine/search/find_mate.h"

namespace {

// Serialises the mate hand-offs of all launchers of the process, so that
// levels of different threads aim the one targeted stop one at a time.
std::mutex g_csLevelMateStop;

TSearchResult RunVariant(TChessboard* node, bool log, int32_t mode) {
  switch (mode) {
    case kThreadModeFindMate:
      return log ? FindMateWithMovesLog(node) : FindMate(node, 1);
    case kThreadModeMode1:
      return log ? FindMateMode1WithMovesLog(node, 1) : FindMateMode1(node, 1);
    case kThreadModeMode2:
      return log ? FindMateMode2WithMovesLog(node, 1) : FindMateMode2(node, 1);
    default:
      return RESULT_NO_MATE;
  }
}

}  // namespace

void ResizeLevelThreadSlots(TLevelThreadSlotQueue& queue, size_t n) { ResizeSlotQueue(queue, n); }
void PopLevelThreadSlot(TLevelThreadSlotQueue& queue) { PopSlot(queue); }
void DestroyLevelThreadSlots(TLevelThreadSlotQueue& queue) { DestroySlotQueue(queue); }

void FindMateMultithreadingLevelThreadProc(TLevelThreadSlot* slot) {
  RunLevelWorker(slot, kMarkAtNode, [](TLevelThreadSlot& s) {
    return RunVariant(s.m_pNode, s.bLogMoves != 0, s.m_nThreadMode);
  });
}

template <bool bLogMoves, int32_t kThreadMode>
TSearchResult FindMateMultithreadingLevel(TChessboard* node, uint8_t n, const TChessMove* moves) {
  static_assert(kThreadMode >= kThreadModeFindMate && kThreadMode <= kThreadModeMode2);
  TLevelThreadSlotQueue queue;
  auto fill = [](TLevelThreadSlot& slot) {
    slot.bLogMoves = bLogMoves ? 1 : 0;
    slot.m_nThreadMode = kThreadMode;
  };
  TLevelSlotsOf<TLevelThreadSlot, decltype(fill)> slots(queue, &FindMateMultithreadingLevelThreadProc, fill);
  return RunLevelBody(node, n, moves, slots, {true, &g_csLevelMateStop});
}

template TSearchResult FindMateMultithreadingLevel<false, 0>(TChessboard*, uint8_t, const TChessMove*);
template TSearchResult FindMateMultithreadingLevel<true, 0>(TChessboard*, uint8_t, const TChessMove*);
template TSearchResult FindMateMultithreadingLevel<false, 1>(TChessboard*, uint8_t, const TChessMove*);
template TSearchResult FindMateMultithreadingLevel<true, 1>(TChessboard*, uint8_t, const TChessMove*);
template TSearchResult FindMateMultithreadingLevel<false, 2>(TChessboard*, uint8_t, const TChessMove*);
template TSearchResult FindMateMultithreadingLevel<true, 2>(TChessboard*, uint8_t, const TChessMove*);
