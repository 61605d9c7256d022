// King routes: the bounded route search of a king through a square map, and
// the route-map builders of the sea-snake cache (one per route kind).
#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "engine/position/chessboard.h"
#include "engine/position/search_context.h"
#include "storage/registers/locks.h"

// One byte per square: 0 closed; -1 (255) open unless an unpassed black pawn
// attacks it; 1 open; 2 open, inside a king triangle (cache entries only).
using TKingRouteMap = std::array<int8_t, 64>;

// Squares a king may step to from a square, for the squares listed.
using TRouteSquares = std::map<int8_t, TSquareList>;

// A route-square map with the lock its readers take shared.
struct TRouteSquareMapHolder {
  TRouteSquares m_map;
  mutable CReadWriteSpinLock m_Lock;
};

// A read view of a route-square map and its lock; both null for none.
struct TRouteSquareMapRef {
  const TRouteSquares* m_pMap = nullptr;
  CReadWriteSpinLock* m_pLock = nullptr;
};

constexpr uint8_t kNoKingRoute = 0xFF;
// A route never repeats a square, so 64 bytes hold any path.
constexpr int kKingRoutePathSize = 64;

// Shortest king route from (file, rank), written at path[index], to the
// target over the square map, shorter than `best` (-1: any). Below 128 the
// length in squares, both ends included, with the route in path[0..length);
// bit 7 set when no better route exists or the solve stopped.
uint8_t FindKingRoute(TChessboard* position, int8_t file, int8_t rank, int8_t targetFile, int8_t targetRank,
                      const int8_t* squareMap, Square* path, uint8_t index, TRouteSquareMapRef successors,
                      int8_t best);

// Builds the route map of the context's route kind for the position: every
// square tested by the kind's square test (approach square 1, pendulum
// squares 0), pending squares opened through White king routes, the entry
// inserted into the problem's cache and the turn-back square searched. With
// no turn-back square and a sea-snake square map, the kind's rebuild runs.
TKingRouteMap GetCachedKingRouteA(TChessboard* position, TSeaSnakeParams& params, TRouteSquareMapHolder& holder);
TKingRouteMap GetCachedKingRouteB(TChessboard* position, TSeaSnakeParams& params, TRouteSquareMapHolder& holder);
TKingRouteMap GetCachedKingRouteC(TChessboard* position, TSeaSnakeParams& params, TRouteSquareMapHolder& holder);

// The same builders by request kind: kind 2 and above A, 1 B, 0 C.
inline TKingRouteMap ComputeKingRouteMapKind2(TChessboard* position, TSeaSnakeParams& params,
                                              TRouteSquareMapHolder& holder) {
  return GetCachedKingRouteA(position, params, holder);
}
inline TKingRouteMap ComputeKingRouteMapKind1(TChessboard* position, TSeaSnakeParams& params,
                                              TRouteSquareMapHolder& holder) {
  return GetCachedKingRouteB(position, params, holder);
}
inline TKingRouteMap ComputeKingRouteMapKind0(TChessboard* position, TSeaSnakeParams& params,
                                              TRouteSquareMapHolder& holder) {
  return GetCachedKingRouteC(position, params, holder);
}

// Turn-back search by iterative deepening, depths 1 .. min(plies / 2 + 1, 32)
// - 1, stopping at the first square found or once a depth from 16 on took
// 500 ms. Leaves params' turn-back square as it was when no depth runs.
struct TKingRouteCacheEntry;
void SearchTurnBackSquare(TChessboard* position, const TKingRouteCacheEntry& entry, TSeaSnakeParams& params);
