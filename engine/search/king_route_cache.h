// The king-route cache of a problem: for the board without the White king
// and the pendulum figure, the squares the White king may use on its walk,
// their distances to the approach square and the next step there.
//
// Entries are immutable once published: an extension or a recomputation
// builds a new entry outside the cache's critical section and replaces the
// pointer, so a caller's entry never changes under it.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/position/chessboard.h"
#include "engine/search/king_routes.h"
#include "problems/problem.h"
#include "storage/registers/king_route_cache_entry.h"

using TKingRouteEntry = TKingRouteCacheEntry;
using TKingRouteEntryPtr = std::shared_ptr<const TKingRouteEntry>;

// Positions with fewer plies left give provisional entries.
constexpr uint16_t kProvisionalRoutePlies = 9;

// Turns `key` (the board's 64 bytes) into the cache key in place: the White
// king and the pendulum figure removed. 1 when a pendulum figure was removed.
uint8_t MakeKingRouteKey(const TChessboard* board, TKingRouteKey& key, Square squareA, Square squareB);

// The pendulum figure's square next to a pendulum square, or 0xFF.
Square FindPieceSquareNextTo(const TChessboard* board, const TSeaSnakeParams& params);

// The entry of the board's key, extended to the White king's square when it
// does not list it yet; null when the cache has none.
TKingRouteEntryPtr GetKingRoutes(TKingRouteCache& cache, TChessboard* board, Square squareA, Square squareB);
TKingRouteEntryPtr GetKingRoutes(TChessboard* board, Square squareA, Square squareB);

// GetKingRoutes, building and inserting the route map of the context's route
// kind when there is no entry; null when the builder found no turn-back square.
TKingRouteEntryPtr GetOrComputeKingRoutes(TChessboard* board, Square squareA, Square squareB);

// Computes and stores an entry unless a non-provisional one exists.
void InsertKingRoutes(TKingRouteCache& cache, TChessboard* board, const TKingRouteMap& routeMap, Square squareA,
                      Square squareB, Square approachSquare, const TRouteSquareMapHolder& routeSquares);
// Computes and stores an entry, replacing any existing one.
void StoreKingRoutes(TKingRouteCache& cache, TChessboard* board, const TKingRouteMap& routeMap, Square squareA,
                     Square squareB, Square approachSquare, const TRouteSquareMapHolder& routeSquares);

// Empties the problem's cache (before a solve).
void ClearKingRouteCache(TProblem* problem);

// Adds the White king's reach from its square to the entry and recomputes
// distances, next squares and the king-triangle marks.
void ExtendKingRouteEntry(TChessboard* board, TKingRouteEntry& entry, Square approachSquare);

// Flood fill of the king's reach over positive codes and the -1 squares whose
// attacking black pawns lie on the path taken.
void AddReachableKingSquares(const TChessboard* board, TSquareList64& reach, int8_t file, int8_t rank,
                             const int8_t* codes, Square* path, uint8_t depth);
