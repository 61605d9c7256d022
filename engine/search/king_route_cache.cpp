#include "engine/search/king_route_cache.h"

#include <algorithm>
#include <cstring>

#include "engine/predicates/sea_snake_predicates_standin.h"
#include "engine/search/sea_snake_tests.h"
#include "engine/search/solve_state.h"

namespace {

const TSeaSnakeParams kNoSeaSnakeParams{};

const TSeaSnakeParams& SeaSnakeParamsOf(const TChessboard* board) {
  return board->m_pSearchContext ? board->m_pSearchContext->m_State.p.m_SeaSnake : kNoSeaSnakeParams;
}

bool IsValidSquare(Square sq) { return sq < 64; }

bool SharesFileOrRank(Square a, Square b) { return FileOf(a) == FileOf(b) || RankOf(a) == RankOf(b); }

// A man with the bishop bit a diagonal step from the centre on a line with the
// reference square, or with the rook bit an orthogonal step from the centre
// off the reference square's lines: the shape of a pendulum figure.
bool IsPendulumShape(FigureCode code, Square centre, Square neighbour, Square reference) {
  const bool diagonal = FileOf(centre) != FileOf(neighbour) && RankOf(centre) != RankOf(neighbour);
  if ((code & BISHOP) && diagonal && SharesFileOrRank(neighbour, reference)) return true;
  return (code & ROOK) && !diagonal && !SharesFileOrRank(neighbour, reference);
}

template <class Match>
Square FindNeighbour(Square centre, Square reference, Match match) {
  for (int df = -1; df <= 1; ++df)
    for (int dr = -1; dr <= 1; ++dr) {
      const int f = FileOf(centre) + df, r = RankOf(centre) + dr;
      if ((df == 0 && dr == 0) || !IsOnBoard(f, r)) continue;
      const Square sq = MakeSquare(f, r);
      if (match(sq, centre, reference)) return sq;
    }
  return NO_SQUARE;
}

template <class Match>
Square FindAroundPendulumPair(Square first, Square second, Match match) {
  if (IsValidSquare(first) && IsValidSquare(second)) {
    const Square sq = FindNeighbour(first, second, match);
    if (sq != NO_SQUARE) return sq;
    return FindNeighbour(second, first, match);
  }
  return NO_SQUARE;
}

Square PendulumFigureSquare(const TChessboard* board, const TSeaSnakeParams& params) {
  const FigureCode figure = params.m_cPendulumFigure;
  if (board->m_aBoard[params.m_sqPendulum2] == figure) return params.m_sqPendulum2;
  if (IsValidSquare(params.m_sqPendulum1) && board->m_aBoard[params.m_sqPendulum1] == figure)
    return params.m_sqPendulum1;
  return FindPieceSquareNextTo(board, params);
}

uint8_t ClearKeyPieceNearPendulumPair(TKingRouteKey& key, Square squareA, Square squareB) {
  for (Square sq : {squareA, squareB}) {
    if (!IsValidSquare(sq)) continue;
    const FigureCode code = key[sq];
    if (IsBlack(code) && code != BLACK_PAWN) {
      key[sq] = 0;
      return 1;
    }
  }
  auto match = [&key](Square sq, Square centre, Square reference) {
    return IsBlack(key[sq]) && IsPendulumShape(key[sq], centre, sq, reference);
  };
  const Square found = FindAroundPendulumPair(squareB, squareA, match);
  if (found == NO_SQUARE) return 0;
  key[found] = 0;
  return 1;
}

TKingRouteKey KeyOf(const TChessboard* board, Square squareA, Square squareB) {
  TKingRouteKey key;
  std::memcpy(key.data(), board->m_aBoard, 64);
  MakeKingRouteKey(board, key, squareA, squareB);
  return key;
}

bool ListsKingSquare(const TKingRouteEntry& entry, Square sq) {
  const uint8_t* squares = entry.KingSquares();
  return std::find(squares, squares + entry.KingSquareCount(), sq) != squares + entry.KingSquareCount();
}

TKingRouteEntryPtr FindEntry(TKingRouteCache& cache, const TKingRouteKey& key) {
  platform::CriticalSectionGuard hold(KingRouteCacheSection());
  auto it = cache.find(key);
  return it == cache.end() ? nullptr : it->second;
}

// Publishes `entry` unless the cache no longer holds `expected`; the
// published entry or null when another thread replaced it first.
bool PublishIfUnchanged(TKingRouteCache& cache, const TKingRouteKey& key, const TKingRouteEntryPtr& expected,
                        TKingRouteEntryPtr entry) {
  platform::CriticalSectionGuard hold(KingRouteCacheSection());
  auto it = cache.find(key);
  if (it == cache.end() || it->second != expected) return false;
  it->second = std::move(entry);
  return true;
}

std::shared_ptr<TKingRouteEntry> BuildEntry(TChessboard* board, const TKingRouteMap& routeMap,
                                            Square approachSquare, const TRouteSquareMapHolder& routeSquares) {
  auto entry = std::make_shared<TKingRouteEntry>();
  std::memcpy(entry->RouteCodes(), routeMap.data(), 64);
  {
    CSharedSpinHold hold(routeSquares.m_Lock);
    entry->m_mapRouteSquares = routeSquares.m_map;
  }
  ExtendKingRouteEntry(board, *entry, approachSquare);
  entry->m_bSecondFlag = board->m_shPliesLeft < kProvisionalRoutePlies ? 1 : 0;
  return entry;
}

void StoreEntry(TKingRouteCache& cache, const TKingRouteKey& key, TKingRouteEntryPtr entry) {
  platform::CriticalSectionGuard hold(KingRouteCacheSection());
  cache[key] = std::move(entry);
}

constexpr int kExtendAttempts = 4;

// A stop or a break of the board's thread cuts the route searches short: what
// they computed meanwhile is incomplete and is never published.
bool IsRouteWorkInterrupted(const TChessboard* board) { return IsSolveBreakOrStopFor(board); }

}  // namespace

Square FindPieceSquareNextTo(const TChessboard* board, const TSeaSnakeParams& params) {
  const FigureCode figure = params.m_cPendulumFigure;
  if (params.m_bCandidates) {
    const int count = std::min<int>(params.m_Candidates.m_nCount, 23);
    for (int i = 0; i < count; ++i) {
      const Square sq = params.m_Candidates.m_aSquares[i];
      if (IsValidSquare(sq) && board->m_aBoard[sq] == figure) return sq;
    }
    return NO_SQUARE;
  }
  auto match = [board, figure](Square sq, Square centre, Square reference) {
    return board->m_aBoard[sq] == figure && IsPendulumShape(figure, centre, sq, reference);
  };
  return FindAroundPendulumPair(params.m_sqPendulum1, params.m_sqPendulum2, match);
}

uint8_t MakeKingRouteKey(const TChessboard* board, TKingRouteKey& key, Square squareA, Square squareB) {
  auto king = std::find(key.begin(), key.end(), WHITE_KING);
  if (king != key.end()) *king = 0;
  const TSeaSnakeParams& params = SeaSnakeParamsOf(board);
  if (!IsValidSquare(params.m_sqPendulum2)) return ClearKeyPieceNearPendulumPair(key, squareA, squareB);
  const Square figureSquare = PendulumFigureSquare(board, params);
  if (!IsValidSquare(figureSquare)) return 0;
  key[figureSquare] = 0;
  return 1;
}

TKingRouteEntryPtr GetKingRoutes(TKingRouteCache& cache, TChessboard* board, Square squareA, Square squareB) {
  const TKingRouteKey key = KeyOf(board, squareA, squareB);
  const Square king = board->WhiteKingSquare();
  const Square approach = SeaSnakeParamsOf(board).m_sqApproach;
  TKingRouteEntryPtr current = FindEntry(cache, key);
  for (int attempt = 0; current && attempt < kExtendAttempts; ++attempt) {
    if (current->KingSquareCount() != 0 && ListsKingSquare(*current, king)) return current;
    // Extend a private copy outside the critical section and publish it.
    auto extended = std::make_shared<TKingRouteEntry>(*current);
    extended->m_bSecondFlag = current->m_bSecondFlag;
    ExtendKingRouteEntry(board, *extended, approach);
    if (IsRouteWorkInterrupted(board)) return current;
    if (PublishIfUnchanged(cache, key, current, extended)) return extended;
    current = FindEntry(cache, key);
    if (!current) return extended;
  }
  return current;
}

TKingRouteEntryPtr GetKingRoutes(TChessboard* board, Square squareA, Square squareB) {
  if (board->m_pProblem == nullptr) return nullptr;
  return GetKingRoutes(board->m_pProblem->m_kingRouteCache, board, squareA, squareB);
}

void InsertKingRoutes(TKingRouteCache& cache, TChessboard* board, const TKingRouteMap& routeMap, Square squareA,
                      Square squareB, Square approachSquare, const TRouteSquareMapHolder& routeSquares) {
  const TKingRouteKey key = KeyOf(board, squareA, squareB);
  const TKingRouteEntryPtr existing = FindEntry(cache, key);
  if (existing && !existing->IsProvisional()) return;
  TKingRouteEntryPtr entry = BuildEntry(board, routeMap, approachSquare, routeSquares);
  if (IsRouteWorkInterrupted(board)) return;
  platform::CriticalSectionGuard hold(KingRouteCacheSection());
  TKingRouteEntryPtr& slot = cache[key];
  // A complete entry another thread stored meanwhile stays.
  if (slot && !slot->IsProvisional() && entry->IsProvisional()) return;
  slot = std::move(entry);
}

void StoreKingRoutes(TKingRouteCache& cache, TChessboard* board, const TKingRouteMap& routeMap, Square squareA,
                     Square squareB, Square approachSquare, const TRouteSquareMapHolder& routeSquares) {
  const TKingRouteKey key = KeyOf(board, squareA, squareB);
  TKingRouteEntryPtr entry = BuildEntry(board, routeMap, approachSquare, routeSquares);
  if (IsRouteWorkInterrupted(board)) return;
  StoreEntry(cache, key, std::move(entry));
}

TKingRouteEntryPtr GetOrComputeKingRoutes(TChessboard* board, Square squareA, Square squareB) {
  if (board->m_pProblem == nullptr || board->m_pSearchContext == nullptr) return nullptr;
  if (TKingRouteEntryPtr entry = GetKingRoutes(board, squareA, squareB)) return entry;
  // The route map is built outside the critical section: a build may take
  // long and may wait in a pause. Two threads may build the same key; the
  // first complete entry stays.
  auto& state = board->m_pSearchContext->m_State.p;
  TSeaSnakeParams& params = state.m_SeaSnake;
  TRouteSquareMapHolder holder;
  TKingRouteMap routeMap;
  if (state.m_cKingRouteKind == 0)
    routeMap = GetCachedKingRouteC(board, params, holder);
  else if (state.m_cKingRouteKind == 1 || state.m_cKingRouteKind < 0)
    routeMap = GetCachedKingRouteB(board, params, holder);
  else
    routeMap = GetCachedKingRouteA(board, params, holder);
  if (params.m_sqTurnBack == NO_SQUARE) return nullptr;
  InsertKingRoutes(board->m_pProblem->m_kingRouteCache, board, routeMap, params.m_sqPendulum2, params.m_sqPendulum1,
                   params.m_sqApproach, holder);
  return GetKingRoutes(board, params.m_sqPendulum2, params.m_sqPendulum1);
}

void ClearKingRouteCache(TProblem* problem) {
  platform::CriticalSectionGuard hold(KingRouteCacheSection());
  problem->m_kingRouteCache.clear();
}
