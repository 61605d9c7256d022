#include "engine/search/king_routes.h"

#include <gtest/gtest.h>

#include <queue>
#include <random>

#include "engine/search/king_walk.h"
#include "engine/search/solve_state.h"
#include "problems/problem.h"
#include "tests/position/test_boards.h"

namespace {

// Shortest king path in squares (both ends) over squares with a nonzero code; 0 none.
int BfsRouteLength(const TKingRouteMap& map, Square from, Square to) {
  int dist[64];
  std::fill(dist, dist + 64, -1);
  std::queue<Square> open;
  dist[from] = 0;
  open.push(from);
  while (!open.empty()) {
    const Square s = open.front();
    open.pop();
    if (s == to) return dist[s] + 1;
    for (Square t = 0; t < 64; ++t)
      if (dist[t] < 0 && map[t] != 0 && Chebyshev(s, t) == 1) {
        dist[t] = dist[s] + 1;
        open.push(t);
      }
  }
  return 0;
}

uint8_t Route(TChessboard* board, const TKingRouteMap& map, Square from, Square to, Square* path) {
  return FindKingRoute(board, static_cast<int8_t>(FileOf(from)), static_cast<int8_t>(RankOf(from)),
                       static_cast<int8_t>(FileOf(to)), static_cast<int8_t>(RankOf(to)), map.data(), path, 0,
                       TRouteSquareMapRef{}, -1);
}

TEST(KingRoutesTest, ShortestRoutesMatchPlainBreadthFirstSearch) {
  auto board = ContextBoardFromFen("7k/8/8/8/8/8/8/K7 w - - 0 1", 15);  // 8 king steps: up to 9 squares
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    TKingRouteMap map;
    for (auto& code : map) code = random() % 100 < 30 ? 0 : 1;
    const Square from = random() % 64, to = random() % 64;
    map[from] = map[to] = 1;
    const int expected = BfsRouteLength(map, from, to);
    Square path[kKingRoutePathSize];
    const uint8_t length = Route(board.get(), map, from, to, path);
    if (expected == 0 || expected > 9) {
      EXPECT_EQ(length, kNoKingRoute) << int(from) << "->" << int(to);
      continue;
    }
    ASSERT_EQ(length, expected) << int(from) << "->" << int(to);
    EXPECT_EQ(path[0], from);
    EXPECT_EQ(path[length - 1], to);
    for (int i = 1; i < length; ++i) {
      EXPECT_EQ(Chebyshev(path[i - 1], path[i]), 1);
      EXPECT_NE(map[path[i]], 0);
    }
  }
}

TEST(KingRoutesTest, EdgeCases) {
  auto board = ContextBoardFromFen("7k/8/8/8/3p4/8/8/K7 w - - 0 1", 9);
  TKingRouteMap map;
  map.fill(1);
  Square path[kKingRoutePathSize];
  EXPECT_EQ(Route(board.get(), map, 0, 0, path), 1);
  EXPECT_EQ(Route(board.get(), map, 0, 63, path), kNoKingRoute);  // 7 steps, White has 5 moves
  // c3 (-1) is attacked by the pawn on d4: usable only over d4.
  map.fill(0);
  const Square c2 = MakeSquare(2, 1), c3 = MakeSquare(2, 2), c4 = MakeSquare(2, 3), d4 = MakeSquare(3, 3);
  const Square d3 = MakeSquare(3, 2);
  map[c2] = map[c4] = 1;
  map[c3] = -1;
  EXPECT_EQ(Route(board.get(), map, c2, c4, path), kNoKingRoute);
  map[d3] = map[d4] = 1;
  EXPECT_EQ(Route(board.get(), map, c2, c4, path), 3);  // c2-d3-c4 around c3
  EXPECT_EQ(Route(board.get(), map, d4, c2, path), 3);  // d4-c3-c2 after taking the pawn
}

TEST(KingRoutesTest, StopAndBreakBelowThePausePliesEndTheSearch) {
  TProblem problem(1);
  auto board = ContextBoardFromFen("7k/8/8/8/8/8/8/K7 w - - 0 1", 9);
  board->m_pProblem = &problem;
  TKingRouteMap map;
  map.fill(1);
  Square path[kKingRoutePathSize];
  problem.SetSolveState(SOLVE_STOP, -1);
  EXPECT_EQ(Route(board.get(), map, 0, 9, path), kNoKingRoute);
  problem.SetSolveState(SOLVE_BREAK, -1);
  problem.m_shPausePlies = 20;
  EXPECT_EQ(Route(board.get(), map, 0, 9, path), kNoKingRoute);
  problem.m_shPausePlies = 3;
  EXPECT_EQ(Route(board.get(), map, 0, 9, path), 2);
  problem.SetSolveState(SOLVE_STOP, 5);  // another thread's stop is ignored
  EXPECT_EQ(Route(board.get(), map, 0, 9, path), 2);
}

TEST(KingWalkTest, PromotionMovesAttackingSquare) {
  const auto board = BoardFromFen("k7/3P4/8/8/8/1p6/8/K7 w - - 0 1", 1);
  TChessMove moves[2];
  struct Case {
    int toFile, targetFile, targetRank, count;
    uint8_t second;
  } cases[] = {
      {3, 4, 5, 1, 0},      // d8, e6: knight jump
      {3, 6, 4, 2, BISHOP}, // d8-g5 diagonal, open
      {3, 3, 2, 2, ROOK},   // d8-d3 file; the pawn leaves d7
      {3, 1, 5, 2, BISHOP}, // d8-b6 diagonal
      {3, 0, 4, 2, BISHOP}, // d8-a5 over c7 and b6
      {3, 1, 2, 0, 0},      // no line
  };
  for (const Case& c : cases) {
    const uint8_t n = MakePromotionMovesAttackingSquare(&board, 3, 6, static_cast<int8_t>(c.toFile), 7,
                                                        static_cast<int8_t>(c.targetFile),
                                                        static_cast<int8_t>(c.targetRank), moves);
    ASSERT_EQ(n, c.count) << c.targetFile << c.targetRank;
    if (n == 1) {
      EXPECT_EQ(moves[0].Promotion, KNIGHT);
    }
    if (n == 2) {
      EXPECT_EQ(moves[0].Promotion, QUEEN);
      EXPECT_EQ(moves[1].Promotion, c.second);
    }
  }
  const auto blocked = BoardFromFen("k7/3P4/8/8/8/3p4/8/K7 w - - 0 1", 1);
  EXPECT_EQ(MakePromotionMovesAttackingSquare(&blocked, 3, 6, 3, 7, 3, 1, moves), 0);  // d3 pawn in between
}

TEST(KingWalkTest, WalkReachesTheTargetAndRemembersDeadEnds) {
  auto board = ContextBoardFromFen("7k/8/8/8/8/8/8/K7 w - - 0 1", 21);
  uint8_t attacks[64], open[64];
  std::fill(attacks, attacks + 64, 0xFF);
  std::fill(open, open + 64, 1);
  Square path[66] = {0};
  ASSERT_TRUE(FindWhiteKingWalk(board.get(), 1, path, 0, MakeSquare(5, 5), attacks, open));
  EXPECT_EQ(path[1], MakeSquare(1, 1));
  open[MakeSquare(1, 1)] = 0;
  open[MakeSquare(1, 0)] = 0;
  open[MakeSquare(0, 1)] = 0;
  EXPECT_FALSE(FindWhiteKingWalk(board.get(), 1, path, 0, MakeSquare(5, 5), attacks, open));
  TProblem problem(1);
  board->m_pProblem = &problem;
  problem.SetSolveState(SOLVE_STOP, -1);
  std::fill(open, open + 64, 1);
  EXPECT_FALSE(FindWhiteKingWalk(board.get(), 1, path, 0, MakeSquare(5, 5), attacks, open));
}

}  // namespace
