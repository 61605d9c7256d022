// The window's line of moves under threads: searching threads replace it
// while the window copies and visits it; every read sees one whole line.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <thread>
#include <vector>

#include "engine/search/progress.h"
#include "problems/problem.h"
#include "tests/position/test_boards.h"

namespace {

// Kings stepping a1-a2 and h8-h7 and back, `count` plies below a root.
struct TShuffleLine {
  TProblem problem{1u};
  ContextBoard root;
  std::deque<TChessboard> plies;  // stable addresses

  TShuffleLine(uint16_t rootPlies, int count) : root(ContextBoardFromFen("7k/8/8/8/8/8/8/K7 w - -", rootPlies)) {
    root->m_pProblem = &problem;
    root->m_cPass = 2;
    static const Square steps[4][2] = {{0, 8}, {63, 55}, {8, 0}, {55, 63}};
    for (int i = 0; i < count; ++i) {
      TChessboard* parent = plies.empty() ? root.get() : &plies.back();
      TChessboard next = *parent;
      next.m_pParent = parent;
      next.m_LastMove = {steps[i % 4][0], steps[i % 4][1], 0, 0};
      next.m_aBoard[steps[i % 4][1]] = parent->m_aBoard[steps[i % 4][0]];
      next.m_aBoard[steps[i % 4][0]] = 0;
      next.m_shPliesLeft = static_cast<uint16_t>(parent->m_shPliesLeft - 1);
      plies.push_back(next);
    }
  }
  TChessboard* Last() { return &plies.back(); }
};

// A whole line: empty, or 4 or 7 moves numbered 1, 2, ... from the root.
bool IsWholeLine(const std::vector<ProgressLineMove>& line) {
  if (!line.empty() && line.size() != 4 && line.size() != 7) return false;
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i].m_shPliesMade != i + 1 || line[i].m_sText.size() != 6) return false;
  return true;
}

TEST(ProgressLineThreads, TheWindowReadsWholeLinesWhileSearchesReplaceThem) {
  TShuffleLine shortLine(9, 5), longLine(9, 8);  // shown: 4 and 7 moves
  ASSERT_EQ(BuildGUIProgressMoves(shortLine.Last()), 0u);
  ASSERT_EQ(ProgressLineMovesSnapshot().size(), 4u);
  ASSERT_EQ(BuildGUIProgressMoves(longLine.Last()), 0u);
  ASSERT_EQ(ProgressLineMovesSnapshot().size(), 7u);

  std::atomic<bool> done{false};
  std::atomic<int> torn{0}, reads{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      TChessboard* reporter = t % 2 == 0 ? shortLine.Last() : longLine.Last();
      while (reads.load() == 0) std::this_thread::yield();  // the window is reading
      for (int i = 0; i < 300; ++i) BuildGUIProgressMoves(reporter);
    });
  std::thread window([&] {
    while (!done.load()) {
      if (!IsWholeLine(ProgressLineMovesSnapshot())) torn.fetch_add(1);
      VisitProgressLineMoves([&](std::vector<ProgressLineMove>& line) {
        if (!IsWholeLine(line)) torn.fetch_add(1);
        for (ProgressLineMove& move : line) move.m_qwWindow1 = 1;  // the window's own marks
      });
      reads.fetch_add(1);
    }
  });
  for (std::thread& t : threads) t.join();
  done = true;
  window.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_GT(reads.load(), 0);
  EXPECT_TRUE(IsWholeLine(ProgressLineMovesSnapshot()));
}

}  // namespace
