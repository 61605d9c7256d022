#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/search/king_route_cache.h"
#include "problems/problem.h"
#include "tests/position/test_boards.h"

namespace {

// Open board apart from a closed square; the White king and the black king fixed.
TKingRouteMap OpenMapWithClosed(Square closed) {
  TKingRouteMap map;
  map.fill(1);
  map[closed] = 0;
  return map;
}

TEST(KingRouteCacheTest, KeyIgnoresTheWhiteKingAndExtendsInsteadOfCreating) {
  TProblem problem(1);
  auto a = ContextBoardFromFen("7k/8/8/8/8/8/8/K7 w - - 0 1", 21);
  auto b = ContextBoardFromFen("7k/8/8/8/8/8/8/4K3 w - - 0 1", 21);
  a->m_pProblem = b->m_pProblem = &problem;
  TRouteSquareMapHolder holder;
  StoreKingRoutes(problem.m_kingRouteCache, a.get(), OpenMapWithClosed(63), NO_SQUARE, NO_SQUARE, 9, holder);
  const TKingRouteEntryPtr first = GetKingRoutes(a.get(), NO_SQUARE, NO_SQUARE);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->KingSquareCount(), 63);  // everything but the closed square
  EXPECT_EQ(first->Distances()[9], 1);
  EXPECT_EQ(first->Distances()[0], 1);  // next to the approach square
  EXPECT_EQ(first->NextSquares()[MakeSquare(3, 3)], MakeSquare(2, 2));
  EXPECT_EQ(GetKingRoutes(b.get(), NO_SQUARE, NO_SQUARE), first);  // listed already: unchanged
  EXPECT_EQ(problem.m_kingRouteCache.size(), 1u);
}

TEST(KingRouteCacheTest, InsertKeepsCompleteEntriesAndReplacesProvisionalOnes) {
  TProblem problem(1);
  auto deep = ContextBoardFromFen("7k/8/8/8/8/8/8/K7 w - - 0 1", 9);
  auto shallow = ContextBoardFromFen("7k/8/8/8/8/8/8/K7 w - - 0 1", 7);
  deep->m_pProblem = shallow->m_pProblem = &problem;
  TRouteSquareMapHolder holder;
  TKingRouteCache& cache = problem.m_kingRouteCache;
  InsertKingRoutes(cache, shallow.get(), OpenMapWithClosed(63), NO_SQUARE, NO_SQUARE, 9, holder);
  TKingRouteEntryPtr entry = GetKingRoutes(shallow.get(), NO_SQUARE, NO_SQUARE);
  ASSERT_TRUE(entry);
  EXPECT_TRUE(entry->IsProvisional());
  InsertKingRoutes(cache, deep.get(), OpenMapWithClosed(62), NO_SQUARE, NO_SQUARE, 9, holder);
  entry = GetKingRoutes(deep.get(), NO_SQUARE, NO_SQUARE);
  EXPECT_FALSE(entry->IsProvisional());
  EXPECT_EQ(entry->RouteCodes()[62], 0);
  InsertKingRoutes(cache, deep.get(), OpenMapWithClosed(61), NO_SQUARE, NO_SQUARE, 9, holder);
  EXPECT_EQ(GetKingRoutes(deep.get(), NO_SQUARE, NO_SQUARE)->RouteCodes()[61], 1);
  StoreKingRoutes(cache, deep.get(), OpenMapWithClosed(61), NO_SQUARE, NO_SQUARE, 9, holder);
  const TKingRouteEntryPtr replaced = GetKingRoutes(deep.get(), NO_SQUARE, NO_SQUARE);
  EXPECT_EQ(replaced->RouteCodes()[61], 0);
  EXPECT_EQ(entry->RouteCodes()[62], 0);  // the old entry held by a caller is unchanged
  ClearKingRouteCache(&problem);
  EXPECT_FALSE(GetKingRoutes(deep.get(), NO_SQUARE, NO_SQUARE));
}

TEST(KingRouteCacheTest, ThreadsAskingAndRebuildingSeeConsistentEntries) {
  TProblem problem(4);
  constexpr int kThreads = 4, kRounds = 40;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Each thread's White king stands elsewhere, so lookups extend the entry.
      const char* fens[] = {"7k/8/8/8/8/8/8/K7 w - - 0 1", "7k/8/8/8/8/8/8/4K3 w - - 0 1",
                            "7k/8/8/3K4/8/8/8/8 w - - 0 1", "7k/8/8/8/8/8/6K1/8 w - - 0 1"};
      auto board = ContextBoardFromFen(fens[t], 21);
      board->m_pProblem = &problem;
      // Two closed corners: one square cut off from the walk until a rebuild opens it.
      const Square closed = t % 2 ? 62 : 61;
      TRouteSquareMapHolder holder;
      for (int round = 0; round < kRounds; ++round) {
        if (round % 8 == t)
          StoreKingRoutes(problem.m_kingRouteCache, board.get(), OpenMapWithClosed(closed), NO_SQUARE, NO_SQUARE, 9,
                          holder);
        const TKingRouteEntryPtr entry = GetKingRoutes(board.get(), NO_SQUARE, NO_SQUARE);
        if (!entry) continue;
        const Square king = board->WhiteKingSquare();
        const uint8_t* squares = entry->KingSquares();
        const bool listed = std::find(squares, squares + entry->KingSquareCount(), king) !=
                            squares + entry->KingSquareCount();
        const int closedCount = (entry->RouteCodes()[61] == 0) + (entry->RouteCodes()[62] == 0);
        if (!listed || closedCount != 1 || entry->Distances()[9] != 1) ++failures;
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(problem.m_kingRouteCache.size(), 1u);
}

}  // namespace
