#include "engine/position/search_context.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Defaults of the state before a solve; with bClearRoots also forgets both root pointers.
void ResetPlainState(TSearchState& state, bool bClearRoots) {
  auto& p = state.p;
  if (bClearRoots) {
    p.m_pOwnerPosition = nullptr;
    p.m_pLineStartPosition = nullptr;
  }
  p.m_shSpareIndex = kNoSpareIndex;
  ResetSearchArrays(state);
  p.m_shWorkerNumber = 0;
  p.m_pMovesLog = nullptr;
  p.m_bLogging = 1;
  p.m_HeurParams = THeuristicParams{};
  p.m_cQueenProbeMark = -1;
  ResetSearchNodeFields(state);
  ResetSeaSnakeFields(state);
}

TChessboard* AllocateRecords(int count) {
  return static_cast<TChessboard*>(std::calloc(static_cast<size_t>(count), sizeof(TChessboard)));
}

}  // namespace

TSearchState::TSearchState() {
  std::memset(static_cast<void*>(&p), 0, sizeof(p));
  p.m_HeurParams = THeuristicParams{};
  std::memset(p.m_aPresetFE, 0xFE, sizeof(p.m_aPresetFE));
  p.m_nThreadId = -1;
  ResetPlainState(*this, true);
  // The heuristics dialog's "Let relax heuristics" starts checked: passes 1b,
  // 1c, ... relax the set until a solution appears.
  p.m_bLetRelaxHeuristics = 1;
}

TSearchState::~TSearchState() {
  if (p.m_pMovesLog && p.m_shWorkerNumber == 0) std::fclose(p.m_pMovesLog);
  p.m_pMovesLog = nullptr;
}

void ResetSearchArrays(TSearchState& state) {
  auto& p = state.p;
  std::memset(p.m_aMoveIndexA, 0xFF, sizeof(p.m_aMoveIndexA));
  std::memset(p.m_aMoveIndexB, 0xFF, sizeof(p.m_aMoveIndexB));
  std::memset(p.m_aMoveCount, 0, sizeof(p.m_aMoveCount));
  for (auto& list : p.m_aMoveList) list = nullptr;
  p.m_pFirstMoves1 = p.m_pFirstMoves2 = p.m_pFirstMoves3 = nullptr;
}

void ResetSearchNodeFields(TSearchState& state) {
  auto& p = state.p;
  p.m_ZugzwangTriangleMove = TChessMove{};
  p.m_bPromotionRefuted = 0;
  p.m_bRaisedStop = 0;
  std::atomic_ref<uint8_t>(p.m_bySchedulerHold).store(0);
  std::atomic_ref<uint8_t>(p.m_byStopRequests).store(0);
  p.m_bySchedulerSuppression = 0;
  p.m_byUseHandedMoves = 0;
  p.m_nHandedMoves = 0;
  p.m_pHandedMoves = nullptr;
  p.m_nWorkerCount = 1;
  p.m_nWhiteFilterNesting = 0;
  p.m_bBlackFilterRunning = 0;
  p.m_byEdgeProbeDepth = 0;
  p.m_shProbeDepthMarker = -1;
  p.m_iDoubtfulReason = 0;
  std::memset(p.m_aSingleQueenSlots, 0xFF, sizeof(p.m_aSingleQueenSlots));
  p.m_nSingleQueenSlot = 0;
  p.m_bSingleQueenSlotsDone = 0;
  p.m_cKeySquare = -1;
  p.m_nCheckProbeLevel = 0;
}

void ResetSeaSnakeFields(TSearchState& state) {
  auto& p = state.p;
  p.m_SeaSnake = TSeaSnakeParams{};
  p.m_cKingRouteKind = 0;
  p.m_SeaSnakeStopSquares.Clear();
  p.m_SeaSnakeIgnoredSquares.Clear();
  p.m_uOutMove = 0;
}

void ResetSearchContext(TSearchState& state, bool bKeepRoots) {
  ResetPlainState(state, !bKeepRoots);
  state.p.m_nThreadId = 0;  // the solve's first thread
}

TSearchContext* NewSearchContext(TChessboard* root) {
  TSearchContext* context = nullptr;
  try {
    context = new TSearchContext();
  } catch (const std::bad_alloc&) {
    throw CannotAllocateMemory();
  }
  context->m_pPlyStack = AllocateRecords(kPlyStackSize);
  context->m_pSpareRecords = static_cast<TChessboard*>(std::malloc(kSpareRecords * sizeof(TChessboard)));
  if (!context->m_pPlyStack || !context->m_pSpareRecords) {
    std::free(context->m_pPlyStack);
    std::free(context->m_pSpareRecords);
    delete context;
    throw CannotAllocateMemory();
  }
  context->m_State.p.m_pLineStartPosition = root;
  return context;
}

void CopySearchState(TSearchState& destination, const TSearchState& source) {
  destination.m_bCollectedMovesFlag = source.m_bCollectedMovesFlag;
  destination.m_vCollectedMoves = source.m_vCollectedMoves;
  destination.m_mapLevels = source.m_mapLevels;
  destination.m_vSeaSnakeItems = source.m_vSeaSnakeItems;
  // Byte for byte around the two bytes other threads write; those two are
  // read atomically.
  using Plain = TSearchState::Plain;
  constexpr size_t kShared = offsetof(Plain, m_bySchedulerHold);
  constexpr size_t kAfter = offsetof(Plain, m_byStopRequests) + sizeof(uint8_t);
  auto* to = reinterpret_cast<unsigned char*>(&destination.p);
  const auto* from = reinterpret_cast<const unsigned char*>(&source.p);
  std::memcpy(to, from, kShared);
  std::memcpy(to + kAfter, from + kAfter, sizeof(Plain) - kAfter);
  auto& mutableSource = const_cast<Plain&>(source.p);
  destination.p.m_bySchedulerHold = std::atomic_ref<uint8_t>(mutableSource.m_bySchedulerHold).load();
  destination.p.m_byStopRequests = std::atomic_ref<uint8_t>(mutableSource.m_byStopRequests).load();
}

TSearchContext* CloneSearchContext(const TSearchContext* source, TChessboard* newRoot) {
  TSearchContext* clone = NewSearchContext(newRoot);
  std::memcpy(static_cast<void*>(clone->m_pPlyStack), source->m_pPlyStack, kPlyStackSize * sizeof(TChessboard));
  for (int i = 0; i < kPlyStackSize; ++i) clone->m_pPlyStack[i].m_pSearchContext = clone;
  CopySearchState(clone->m_State, source->m_State);
  clone->m_State.p.m_pOwnerPosition = newRoot;
  clone->m_State.p.m_pLineStartPosition = newRoot;
  return clone;
}

void FreeSearchContext(TChessboard* position) {
  TSearchContext* context = position->m_pSearchContext;
  if (!context) return;
  std::free(context->m_pPlyStack);
  std::free(context->m_pSpareRecords);
  delete context;
  position->m_pSearchContext = nullptr;
}

void* FindSearchStateEntry(TSearchState& state, uint16_t plies) {
  platform::CriticalSectionGuard guard(*state.m_csLevels);
  auto it = state.m_mapLevels.upper_bound(plies);
  return it == state.m_mapLevels.end() ? nullptr : it->second;
}

void TContextBoardDeleter::operator()(TChessboard* board) const noexcept {
  if (board == nullptr) return;
  FreeSearchContext(board);
  delete board;
}

TContextBoard NewContextBoard() { return TContextBoard(new TChessboard(true)); }

TContextBoard CopyContextBoard(const TChessboard& source) {
  TContextBoard board(new TChessboard(source, false));
  if (source.m_pSearchContext != nullptr) board->m_pSearchContext = CloneSearchContext(source.m_pSearchContext, board.get());
  return board;
}

TContextBoard NewReplayBoard(const TChessboard& start, size_t moveCount) {
  TContextBoard board(new TChessboard(start, false));
  const size_t wanted = 2 * moveCount + 1;
  const uint16_t plies = static_cast<uint16_t>(std::min<size_t>(wanted, kPlyStackSize - 1) | 1);
  board->m_pParent = nullptr;
  board->m_pProblem = nullptr;
  board->m_shPliesLeft = board->m_shLinePlies = plies;
  board->m_pSearchContext = NewSearchContext(board.get());
  board->m_pSearchContext->m_State.p.m_pOwnerPosition = board.get();
  return board;
}

TChessboard* NextPlyRecord(const TChessboard* position) {
  TSearchContext* context = position->m_pSearchContext;
  const uint16_t n = position->m_shPliesLeft;
  const uint16_t spare = context->m_State.p.m_shSpareIndex;
  if (spare == kNoSpareIndex || n > spare || n >= kSpareRecords) return &context->m_pPlyStack[n];
  // At or below the spare index each ply count has its own spare record, so a
  // probe's line keeps its chain of parents.
  return &context->m_pSpareRecords[n];
}

TChessboard* CopyToNextPly(TChessboard* position) {
  TChessboard* next = NextPlyRecord(position);
  if (next != position) std::memcpy(static_cast<void*>(next), position, sizeof(TChessboard));
  next->m_pParent = position;
  return next;
}
