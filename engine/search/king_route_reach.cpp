// Filling a king-route entry: the White king's reach, the distances to the
// approach square and the king-triangle marks.
#include <algorithm>

#include "engine/predicates/sea_snake_predicates_standin.h"
#include "engine/search/king_route_cache.h"

namespace {

bool IsBlackPawnAt(const TChessboard* board, int file, int rank) {
  return IsOnBoard(file, rank) && IsBlackPawn(board->m_aBoard[MakeSquare(file, rank)]);
}

bool OnPath(const Square* path, int n, Square sq) { return std::find(path, path + n, sq) != path + n; }

// Every black pawn attacking the square stands on the path (taken on the way).
bool ArePawnAttackersOnPath(const TChessboard* board, Square sq, const Square* path, int n) {
  for (int df : {-1, 1}) {
    const int f = FileOf(sq) + df, r = RankOf(sq) + 1;
    if (IsBlackPawnAt(board, f, r) && !OnPath(path, n, MakeSquare(f, r))) return false;
  }
  return true;
}

void MergeReach(TKingRouteEntry& entry, const TSquareList64& reach) {
  uint8_t* squares = entry.KingSquares();
  for (int i = 0; i < reach.m_nCount; ++i) {
    const Square sq = reach.m_aSquares[i];
    if (std::find(squares, squares + entry.m_bValid, sq) == squares + entry.m_bValid && entry.m_bValid < 64)
      squares[entry.m_bValid++] = sq;
  }
}

void ComputeDistances(TChessboard* board, TKingRouteEntry& entry, const TSquareList64& reach, Square approach) {
  if (approach >= 64) return;
  TRouteSquareMapRef routeSquares{&entry.m_mapRouteSquares, &entry.m_Lock};
  Square path[kKingRoutePathSize];
  for (int i = 0; i < reach.m_nCount; ++i) {
    const Square s = reach.m_aSquares[i];
    const int8_t d = AnalyseKingRoute(board, static_cast<int8_t>(FileOf(s)), static_cast<int8_t>(RankOf(s)),
                                      static_cast<int8_t>(FileOf(approach)), static_cast<int8_t>(RankOf(approach)),
                                      entry.RouteCodes(), path, 0, routeSquares, kNoKingRoute);
    entry.Distances()[s] = d < 0 ? -1 : d;
    if (d > 0) entry.NextSquares()[s] = d == 1 ? approach : path[1];
  }
}

bool IsOpen(const int8_t* codes, int file, int rank) { return IsOnBoard(file, rank) && codes[MakeSquare(file, rank)] > 0; }

// The third square of a king triangle on X and its neighbour Y; NO_SQUARE for none.
Square ThirdTriangleSquare(const int8_t* codes, Square x, Square y) {
  const int xf = FileOf(x), xr = RankOf(x), yf = FileOf(y), yr = RankOf(y);
  auto open = [codes](int f, int r) { return IsOpen(codes, f, r) ? MakeSquare(f, r) : NO_SQUARE; };
  if (xf == yf) {
    if (xf > 0 && open(xf - 1, xr) != NO_SQUARE) return open(xf - 1, xr);
    if (xf > 0 && open(yf - 1, yr) != NO_SQUARE) return open(yf - 1, yr);
    if (xf < 7 && open(xf + 1, xr) != NO_SQUARE) return open(xf + 1, xr);
    if (xf < 7) return open(yf + 1, yr);
    return NO_SQUARE;
  }
  if (xr == yr) {
    if (xr > 0 && open(xf, xr - 1) != NO_SQUARE) return open(xf, xr - 1);
    if (xr > 0 && open(yf, yr - 1) != NO_SQUARE) return open(yf, yr - 1);
    if (xr < 7 && open(xf, xr + 1) != NO_SQUARE) return open(xf, xr + 1);
    if (xr < 7) return open(yf, yr + 1);
    return NO_SQUARE;
  }
  if (open(xf, yr) != NO_SQUARE) return open(xf, yr);
  return open(yf, xr);
}

void MarkTriangle(TKingRouteEntry& entry, Square x, Square y, Square z) {
  const int8_t* d = entry.Distances();
  const int8_t smallest = std::min({d[x], d[y], d[z]});
  int8_t* codes = entry.RouteCodes();
  const bool allEqual = d[x] == smallest && d[y] == smallest && d[z] == smallest;
  for (Square sq : {x, y, z})
    if (allEqual || d[sq] != smallest) codes[sq] = 2;
}

void MarkKingTriangles(TKingRouteEntry& entry) {
  int8_t* codes = entry.RouteCodes();
  for (int xf = 0; xf < 8; ++xf)
    for (int xr = 0; xr < 8; ++xr) {
      const Square x = MakeSquare(xf, xr);
      if (codes[x] <= 0) continue;
      for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
          if ((df == 0 && dr == 0) || !IsOnBoard(xf + df, xr + dr)) continue;
          const Square y = MakeSquare(xf + df, xr + dr);
          if (codes[y] != 1) continue;
          const Square z = ThirdTriangleSquare(codes, x, y);
          if (z != NO_SQUARE) MarkTriangle(entry, x, y, z);
        }
    }
}

}  // namespace

void AddReachableKingSquares(const TChessboard* board, TSquareList64& reach, int8_t file, int8_t rank,
                             const int8_t* codes, Square* path, uint8_t depth) {
  const Square sq = MakeSquare(file, rank);
  if (!reach.Contains(sq)) reach.Append(sq);
  if (depth >= kKingRoutePathSize) return;
  path[depth] = sq;
  for (int df = -1; df <= 1; ++df)
    for (int dr = -1; dr <= 1; ++dr) {
      const int f = file + df, r = rank + dr;
      if ((df == 0 && dr == 0) || !IsOnBoard(f, r)) continue;
      const Square next = MakeSquare(f, r);
      if (reach.Contains(next)) continue;
      const int8_t code = codes[next];
      if (code == -1 && !ArePawnAttackersOnPath(board, next, path, depth + 1)) continue;
      if (code >= 1 || code == -1)
        AddReachableKingSquares(board, reach, static_cast<int8_t>(f), static_cast<int8_t>(r), codes, path,
                                static_cast<uint8_t>(depth + 1));
    }
}

void ExtendKingRouteEntry(TChessboard* board, TKingRouteEntry& entry, Square approachSquare) {
  if (!board->HasWhiteKing()) return;
  TSquareList64 reach;
  Square path[kKingRoutePathSize];
  AddReachableKingSquares(board, reach, board->m_cWhiteKingFile, board->m_cWhiteKingRank, entry.RouteCodes(), path,
                          0);
  MergeReach(entry, reach);
  ComputeDistances(board, entry, reach, approachSquare);
  MarkKingTriangles(entry);
}
