// The undo and redo stacks used from two threads at once: the window's
// thread pushes snapshots and takes redo ones back, another thread moves undo
// snapshots to the redo stack and looks at the top.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "storage/registers/undo_snapshots.h"

namespace {

TEST(UndoSnapshotsTsan, PushesAndPopsFromTwoThreadsLoseNothing) {
  ClearSnapshotStacks();
  TProblem problem(1);
  problem.m_shPlies = 5;
  problem.StartPosition()->m_aBoard[4] = WHITE_KING;
  problem.StartPosition()->m_pProblem = &problem;
  problem.m_sDescription = "old";

  constexpr int kSnapshots = 3000;
  std::atomic<bool> windowDone{false};
  std::vector<std::string> takenBack;  // redo snapshots the window took
  std::vector<std::string> moved;      // undo snapshots moved to redo
  std::thread window([&] {
    for (int i = 0; i < kSnapshots; ++i) {
      PushUndoState(problem.StartPosition(), false, std::to_string(i));
      if (i % 3 == 0)
        if (std::optional<TProblemSnapshot> top = PopRedoSnapshot()) takenBack.push_back(top->m_strText);
    }
    windowDone.store(true);
  });
  std::thread other([&] {
    for (;;) {
      const bool last = windowDone.load();
      while (std::optional<TProblemSnapshot> top = PopUndoSnapshot()) {
        moved.push_back(top->m_strText);
        PushRedoSnapshot(std::move(*top));
        CanUndoWhileSolving(&problem);
        CanRedoWhileSolving(&problem);
      }
      if (last) break;
      std::this_thread::yield();
    }
  });
  window.join();
  other.join();

  // Every snapshot is in exactly one place: taken back by the window or on the redo stack.
  EXPECT_EQ(UndoSnapshotCount(), 0u);
  EXPECT_EQ(moved.size(), size_t(kSnapshots));
  std::vector<std::string> everything = takenBack;
  {
    TSnapshotStacksHold hold;
    EXPECT_EQ(hold.Redo().size() + takenBack.size(), size_t(kSnapshots));
    for (const TProblemSnapshot& snapshot : hold.Redo()) everything.push_back(snapshot.m_strText);
  }
  std::vector<int> numbers;
  for (const std::string& text : everything) numbers.push_back(std::stoi(text));
  std::sort(numbers.begin(), numbers.end());
  ASSERT_EQ(numbers.size(), size_t(kSnapshots));
  for (int i = 0; i < kSnapshots; ++i) EXPECT_EQ(numbers[size_t(i)], i);
  ClearSnapshotStacks();
}

}  // namespace
