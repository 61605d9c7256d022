// Many search threads on one register at once: look-ups, insertions into the
// main store and the sub-registers, evictions under a small quota, doubtful
// removals and sub-register clears. Also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "storage/registers/temporary_register.h"
#include "tests/storage/register_test_boards.h"

namespace {

using register_test::NumberedBoard;
using TClock = std::chrono::steady_clock;

constexpr uint32_t kBoards = 6000;
constexpr uint32_t kCapacity = 2500;

// Every board has one mate depth, so that any answer can be checked.
uint16_t MateDepthOf(uint32_t id) { return static_cast<uint16_t>(5 + 2 * (id % 12)); }

struct TStressCounts {
  std::atomic<uint64_t> lookups{0};
  std::atomic<uint64_t> inserts{0};
  std::atomic<uint64_t> wrongAnswers{0};
};

void SearchThread(TAggregatedTemporaryChessboardRegister* reg, int index, TClock::time_point end,
                  TStressCounts* counts) {
  uint32_t state = 2654435761u * static_cast<uint32_t>(index + 1);
  for (uint64_t i = 0; TClock::now() < end; ++i) {
    state = state * 1664525u + 1013904223u;
    const uint32_t id = (state >> 8) % kBoards;
    TChessboard board = NumberedBoard(id);
    const uint16_t depth = MateDepthOf(id);
    const uint32_t heur = (state >> 4) & 3;
    const uint8_t answer = FindMateInfo(reg, depth, &board, heur, 0);
    counts->lookups.fetch_add(1, std::memory_order_relaxed);
    // The main store holds mates only; sub-registers hold no-mate results deeper than any asked depth.
    if (answer != REGISTER_MATE && answer != REGISTER_NO_ENTRY && answer != REGISTER_NO_MATE_UNDER_HEURISTICS)
      counts->wrongAnswers.fetch_add(1, std::memory_order_relaxed);
    if (answer != REGISTER_NO_ENTRY) continue;
    if ((state & 7) == 0)
      InsertIntoSubRegister(reg, static_cast<uint16_t>(depth + 2), &board, heur, 0);
    else
      InsertRespectingCapacity(reg, depth, &board, true);
    counts->inserts.fetch_add(1, std::memory_order_relaxed);
    if (i % 997 == 0) PostponeRemoveDoubtful(reg, heur, 0);
    if (i % 1009 == 0) RemoveDoubtful(reg, heur, 0);
    if (index == 0 && i % 4001 == 4000) ClearRegister(reg, -1, true);
  }
}

// Entries actually held by the stores.
uint64_t CountStoredEntries(TAggregatedTemporaryChessboardRegister* reg) {
  uint64_t total = reg->m_Store.CountEntries();
  for (const auto& [key, sub] : reg->m_mapSubRegisters) total += sub->m_Store.CountEntries();
  return total;
}

class RegisterStressTest : public ::testing::TestWithParam<int> {};

TEST_P(RegisterStressTest, ThreadsShareOneRegister) {
  const int threads = GetParam();
  TAggregatedTemporaryChessboardRegister reg;
  reg.SetBucketCount(1024, true);  // small: buckets fill up and turn sorted
  reg.m_nMaxItems = kCapacity;
  TStressCounts counts;
  const TClock::time_point end = TClock::now() + std::chrono::milliseconds(1200);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) workers.emplace_back(SearchThread, &reg, t, end, &counts);
  for (std::thread& worker : workers) worker.join();

  EXPECT_EQ(counts.wrongAnswers.load(), 0u);
  EXPECT_GT(counts.lookups.load(), 0u);
  EXPECT_GT(counts.inserts.load(), 0u);
  // The counts agree with the stores, and the quota held up to the threads racing past the check.
  EXPECT_EQ(reg.GetItemCount(), CountStoredEntries(&reg));
  EXPECT_LE(reg.GetItemCount(), kCapacity + static_cast<uint32_t>(threads));
  EXPECT_EQ(reg.m_Lock.m_nReaders.load(), 0);
  EXPECT_EQ(reg.m_StoreLock.m_nLocked.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Threads, RegisterStressTest, ::testing::Values(8, 16, 32));

}  // namespace
