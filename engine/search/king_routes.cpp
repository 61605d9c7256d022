#include "engine/search/king_routes.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "engine/search/king_route_cache.h"
#include "engine/search/sea_snake_tests.h"
#include "engine/search/solve_state.h"
#include "engine/predicates/sea_snake_predicates_standin.h"
#include "platform/clock.h"
#include "problems/problem.h"

namespace {

int Sign(int v) { return v < 0 ? -1 : 1; }

bool AreKingStepApart(Square a, Square b) { return Chebyshev(a, b) <= 1; }

const TSquareList* LookUpSuccessors(TRouteSquareMapRef successors, Square sq) {
  CSharedSpinHold hold(*successors.m_pLock);
  auto it = successors.m_pMap->find(static_cast<int8_t>(sq));
  return it == successors.m_pMap->end() ? nullptr : &it->second;
}

bool HasSuccessorEntry(TRouteSquareMapRef successors, Square sq) { return LookUpSuccessors(successors, sq) != nullptr; }

// Paths of 12 squares or more are dropped when two squares that are not
// neighbours on the path stand a king step apart (a shortcut exists).
bool HasDetour(const Square* path, int n, TRouteSquareMapRef successors) {
  if (n < 12) return false;
  for (int i = 0; i <= n - 3; ++i)
    for (int j = i + 2; j < n; ++j) {
      if (!AreKingStepApart(path[i], path[j])) continue;
      if (successors.m_pMap == nullptr || !HasSuccessorEntry(successors, path[i])) return true;
    }
  return false;
}

bool ExceedsDepthBound(const TChessboard* position, int n) {
  const int plies = position->m_shPliesLeft;
  if (n <= plies / 2 + 1) return false;
  const TSearchContext* context = position->m_pSearchContext;
  if (context == nullptr || context->m_State.p.m_nQuickerMateLevel == 0) return true;
  return n > plies / 2 + context->m_State.p.m_shQuickerMateSavedMoves + 1;
}

// Waits while a pause applies; true when the search must end (a stop, or a
// break below its plies).
bool MustEndForSolveState(const TChessboard* position) {
  TProblem* problem = position->m_pProblem;
  if (problem == nullptr) return false;
  for (;;) {
    const uint8_t state = SolveStateFor(position);
    if (state == SOLVE_RUN) return false;
    if (state == SOLVE_STOP) {
      LockStateSpinFlag(problem);
      const bool stopped = SolveStateFor(position) == SOLVE_STOP;
      UnlockStateSpinFlag(problem);
      if (stopped) return true;
      continue;
    }
    if (state == SOLVE_BREAK) return position->m_shPliesLeft < problem->m_shPausePlies.load();
    platform::SleepMs(100);
  }
}

bool OnPath(const Square* path, int n, Square sq) { return std::find(path, path + n, sq) != path + n; }

// A square marked -1 is barred while a black pawn attacks it that the route
// has not passed over (and so not captured).
bool IsBarredByBlackPawn(const TChessboard* position, Square t, const Square* path, int n) {
  const int file = FileOf(t), rank = RankOf(t);
  if (rank == 7) return false;
  for (int df : {-1, 1}) {
    if (!IsOnBoard(file + df, rank + 1)) continue;
    const Square pawn = MakeSquare(file + df, rank + 1);
    if (IsBlackPawn(position->m_aBoard[pawn]) && !OnPath(path, n, pawn)) return true;
  }
  return false;
}

struct TStep {
  int df, dr;
};

// Steps toward the target first: along the differing coordinate outermost.
int OrderedSteps(int file, int rank, int targetFile, int targetRank, TStep out[8]) {
  const int o = Sign(targetFile - file), v = Sign(targetRank - rank);
  const int fileSteps[3] = {o, 0, -o}, rankSteps[3] = {v, 0, -v};
  int count = 0;
  const bool fileFirst = file != targetFile;
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      const int df = fileFirst ? fileSteps[a] : fileSteps[b];
      const int dr = fileFirst ? rankSteps[b] : rankSteps[a];
      if (df != 0 || dr != 0) out[count++] = TStep{df, dr};
    }
  return count;
}

}  // namespace

uint8_t FindKingRoute(TChessboard* position, int8_t file, int8_t rank, int8_t targetFile, int8_t targetRank,
                      const int8_t* squareMap, Square* path, uint8_t index, TRouteSquareMapRef successors,
                      int8_t best) {
  if (!IsOnBoard(file, rank) || !IsOnBoard(targetFile, targetRank) || index >= kKingRoutePathSize)
    return kNoKingRoute;
  const Square s = MakeSquare(file, rank), target = MakeSquare(targetFile, targetRank);
  path[index] = s;
  const int n = index + 1;
  if (s == target) return static_cast<uint8_t>(n);
  if (ExceedsDepthBound(position, n) || HasDetour(path, n, successors)) return kNoKingRoute;
  const TSquareList* allowed = successors.m_pMap ? LookUpSuccessors(successors, s) : nullptr;
  if (MustEndForSolveState(position)) return kNoKingRoute;

  int b = best;
  bool improved = false;
  Square kept[kKingRoutePathSize];
  TStep steps[8];
  const int stepCount = OrderedSteps(file, rank, targetFile, targetRank, steps);
  for (int i = 0; i < stepCount; ++i) {
    const int tf = file + steps[i].df, tr = rank + steps[i].dr;
    if (!IsOnBoard(tf, tr)) continue;
    const Square t = MakeSquare(tf, tr);
    if (b != -1 && b < Chebyshev(t, target) + n) continue;
    if (allowed != nullptr && !allowed->Contains(t)) continue;
    const int8_t code = squareMap[t];
    if (code == 0) continue;
    if (code == -1 && IsBarredByBlackPawn(position, t, path, n)) continue;
    if (OnPath(path, n, t)) continue;
    const uint8_t r = FindKingRoute(position, static_cast<int8_t>(tf), static_cast<int8_t>(tr), targetFile,
                                    targetRank, squareMap, path, static_cast<uint8_t>(n), successors,
                                    static_cast<int8_t>(b));
    if (r & 0x80) continue;
    if (b == -1 || r < b) {
      b = r;
      improved = true;
      std::memcpy(kept, path, r);
    }
  }
  if (!improved) return best == -1 ? kNoKingRoute : static_cast<uint8_t>(0x80 | best);
  std::memcpy(path, kept, static_cast<size_t>(b));
  return static_cast<uint8_t>(b);
}

// ---- route-map builders ----

namespace {

using TSquareTest = uint8_t (*)(TChessboard*, int8_t, int8_t, TSeaSnakeParams&, TSquareList*, uint8_t*);
using TRebuild = TKingRouteMap (*)(TChessboard*, TSeaSnakeParams&, TRouteSquareMapHolder&);

bool IsValidSquare(Square sq) { return sq < 64; }

TKingRouteMap InitialRouteMap(const TSeaSnakeParams& params) {
  TKingRouteMap map;
  map.fill(-1);
  if (IsValidSquare(params.m_sqApproach)) map[params.m_sqApproach] = 1;
  if (IsValidSquare(params.m_sqPendulum2)) map[params.m_sqPendulum2] = 0;
  if (IsValidSquare(params.m_sqPendulum1)) map[params.m_sqPendulum1] = 0;
  return map;
}

bool IsFixedSquare(Square sq, const TSeaSnakeParams& params) {
  return sq == params.m_sqApproach || sq == params.m_sqPendulum2 || sq == params.m_sqPendulum1;
}

// Tests every square but the fixed ones; squares opened only through White
// king moves go pending (code 0) with those moves' destinations.
void TestRouteSquares(TChessboard* board, TSeaSnakeParams& params, TSquareTest test, const TSquareList& extra,
                      TKingRouteMap& map, std::map<Square, TSquareList>& pending) {
  for (int file = 0; file < 8; ++file)
    for (int rank = 0; rank < 8; ++rank) {
      const Square sq = MakeSquare(file, rank);
      if (extra.Contains(sq)) {
        map[sq] = 1;
        continue;
      }
      if (IsFixedSquare(sq, params)) continue;
      TSquareList kingSquares;
      uint8_t pawnFlag = 0;
      const uint8_t code =
          test(board, static_cast<int8_t>(file), static_cast<int8_t>(rank), params, &kingSquares, &pawnFlag);
      if (code == 1 && kingSquares.m_nCount != 0) {
        pending[sq] = kingSquares;
        map[sq] = 0;
      } else {
        map[sq] = (code != 1 && pawnFlag) ? int8_t{-1} : static_cast<int8_t>(code);
      }
    }
}

bool HasRouteToApproach(TChessboard* board, Square from, const TKingRouteMap& map, Square approach) {
  if (!IsValidSquare(approach)) return true;
  Square path[kKingRoutePathSize];
  const uint8_t r = FindKingRoute(board, static_cast<int8_t>(FileOf(from)), static_cast<int8_t>(RankOf(from)),
                                  static_cast<int8_t>(FileOf(approach)), static_cast<int8_t>(RankOf(approach)),
                                  map.data(), path, 0, TRouteSquareMapRef{}, -1);
  return (r & 0x80) == 0;
}

// Opens pending squares one at a time, rescanning from the first after each,
// until a whole scan opens nothing.
void ResolvePendingSquares(TChessboard* board, Square approach, std::map<Square, TSquareList>& pending,
                           TKingRouteMap& map, TRouteSquareMapHolder& holder) {
  bool opened = true;
  while (opened) {
    opened = false;
    for (auto it = pending.begin(); it != pending.end() && !opened; ++it) {
      const TSquareList& list = it->second;
      for (int i = 0; i < list.m_nCount && !opened; ++i) {
        if (!HasRouteToApproach(board, list.m_aSquares[i], map, approach)) continue;
        map[it->first] = 1;
        {
          CExclusiveSpinHold hold(holder.m_Lock);
          holder.m_map[static_cast<int8_t>(it->first)] = list;
        }
        pending.erase(it);
        opened = true;
      }
    }
  }
}

enum class TStoreMode { Insert, Store };

TKingRouteMap BuildRouteMap(TChessboard* board, TSeaSnakeParams& params, TRouteSquareMapHolder& holder,
                            TSquareTest test, TStoreMode mode, const TSquareList& extra) {
  TKingRouteMap map = InitialRouteMap(params);
  std::map<Square, TSquareList> pending;
  TestRouteSquares(board, params, test, extra, map, pending);
  ResolvePendingSquares(board, params.m_sqApproach, pending, map, holder);
  if (board->m_pProblem == nullptr) return map;
  TKingRouteCache& cache = board->m_pProblem->m_kingRouteCache;
  if (mode == TStoreMode::Insert)
    InsertKingRoutes(cache, board, map, params.m_sqPendulum2, params.m_sqPendulum1, params.m_sqApproach, holder);
  else
    StoreKingRoutes(cache, board, map, params.m_sqPendulum2, params.m_sqPendulum1, params.m_sqApproach, holder);
  const TKingRouteEntryPtr entry = GetKingRoutes(cache, board, params.m_sqPendulum2, params.m_sqPendulum1);
  if (entry)
    SearchTurnBackSquare(board, *entry, params);
  else if (mode == TStoreMode::Store)
    params.m_sqTurnBack = NO_SQUARE;
  return map;
}

TKingRouteMap GetCachedKingRoute(TChessboard* board, TSeaSnakeParams& params, TRouteSquareMapHolder& holder,
                                 TSquareTest test, TRebuild rebuild) {
  TKingRouteMap map = BuildRouteMap(board, params, holder, test, TStoreMode::Insert, TSquareList{});
  if (params.m_sqTurnBack == NO_SQUARE && HasSeaSnakeSquareMap(board)) {
    TRouteSquareMapHolder rebuilt;
    map = rebuild(board, params, rebuilt);
    CSharedSpinHold source(rebuilt.m_Lock);
    CExclusiveSpinHold target(holder.m_Lock);
    holder.m_map = rebuilt.m_map;
  }
  return map;
}

TKingRouteMap RebuildKingRouteMap(TChessboard* board, TSeaSnakeParams& params, TRouteSquareMapHolder& holder,
                                  TSquareTest test) {
  TSquareList extra;
  if (HasSeaSnakeSquareMap(board)) CollectSquaresFromSettingsMap(board, extra);
  return BuildRouteMap(board, params, holder, test, TStoreMode::Store, extra);
}

constexpr uint64_t kSlowTurnBackDepthMs = 500;
constexpr int kSlowTurnBackFromDepth = 16;
constexpr int kTurnBackDepthCap = 32;

}  // namespace

void SearchTurnBackSquare(TChessboard* position, const TKingRouteCacheEntry& entry, TSeaSnakeParams& params) {
  const int limit = std::min(position->m_shPliesLeft / 2 + 1, kTurnBackDepthCap);
  for (int depth = 1; depth < limit; ++depth) {
    TSquareList scratch;
    const uint64_t start = platform::TickCountMs();
    params.m_sqTurnBack = SearchKingRouteInRegion(position, static_cast<uint8_t>(depth), params.m_sqApproach, entry,
                                                  scratch, params.m_sqApproach, nullptr);
    const uint64_t took = platform::TickCountMs() - start;
    if (params.m_sqTurnBack != NO_SQUARE) return;
    if (depth >= kSlowTurnBackFromDepth && took >= kSlowTurnBackDepthMs) return;
  }
}

TKingRouteMap GetCachedKingRouteA(TChessboard* position, TSeaSnakeParams& params, TRouteSquareMapHolder& holder) {
  return GetCachedKingRoute(position, params, holder, TestKingRouteSquareA, RebuildKingRouteMapA);
}
TKingRouteMap GetCachedKingRouteB(TChessboard* position, TSeaSnakeParams& params, TRouteSquareMapHolder& holder) {
  return GetCachedKingRoute(position, params, holder, TestKingRouteSquareB, RebuildKingRouteMapB);
}
TKingRouteMap GetCachedKingRouteC(TChessboard* position, TSeaSnakeParams& params, TRouteSquareMapHolder& holder) {
  return GetCachedKingRoute(position, params, holder, TestKingRouteSquareC, RebuildKingRouteMapC);
}

TKingRouteMap RebuildKingRouteMapA(TChessboard* board, TSeaSnakeParams& params, TRouteSquareMapHolder& holder) {
  return RebuildKingRouteMap(board, params, holder, TestKingRouteSquareA);
}
TKingRouteMap RebuildKingRouteMapB(TChessboard* board, TSeaSnakeParams& params, TRouteSquareMapHolder& holder) {
  return RebuildKingRouteMap(board, params, holder, TestKingRouteSquareB);
}
TKingRouteMap RebuildKingRouteMapC(TChessboard* board, TSeaSnakeParams& params, TRouteSquareMapHolder& holder) {
  return RebuildKingRouteMap(board, params, holder, TestKingRouteSquareC);
}
