#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/search/user_prompt.h"
#include "problems/problem.h"
#include "storage/registers/temporary_register.h"
#include "tests/storage/register_test_boards.h"

namespace {

using register_test::NumberedBoard;

// Collects the messages the register raises.
class TRecordingPrompt : public IUserPrompt {
 public:
  TPromptAnswer Ask(TPromptKind kind, const std::string& title, const std::string& text,
                    TPromptAnswer defaultAnswer) override {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_vMessages.push_back(title + "|" + text);
    return defaultAnswer;
  }
  void RequestRepaint() override {}
  std::vector<std::string> Messages() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_vMessages;
  }

 private:
  std::mutex m_Mutex;
  std::vector<std::string> m_vMessages;
};

class TemporaryRegisterTest : public ::testing::Test {
 protected:
  TemporaryRegisterTest() {
    m_Register.SetBucketCount(16384, true);
    m_Register.m_nMaxItems = 1000;
    SetUserPrompt(&m_Prompt);
  }
  ~TemporaryRegisterTest() override { SetUserPrompt(nullptr); }

  TChessboardRegisterEntry Entry(const TChessboard& board) {
    TChessboardRegisterEntry entry{};
    m_Register.FindEntryCopy(&board, &entry);
    return entry;
  }
  // An entry with both depths, written the way the search writes them.
  TChessboard BoardWith(uint32_t id, uint16_t mate, uint16_t noMate) {
    TChessboard board = NumberedBoard(id);
    if (mate != 0) m_Register.Insert(mate, &board, true);
    if (noMate != 0) m_Register.Insert(noMate, &board, false);
    return board;
  }

  TRecordingPrompt m_Prompt;
  TAggregatedTemporaryChessboardRegister m_Register;
};

TEST(RegisterAnswerTables, StoreLookUps) {
  struct TCase {
    uint16_t m, n, d, b;
    uint8_t info, noMate, lowerBound, mateBound;
  };
  const TCase cases[] = {
      {5, 3, 1, 0, 0, 0, 0, 0},       {5, 3, 3, 0, 0, 0, 0, 0},     {5, 3, 4, 3, 254, 254, 2, 1},
      {5, 3, 4, 5, 254, 254, 254, 1}, {5, 3, 5, 0, 1, 254, 1, 1},   {5, 3, 7, 9, 1, 254, 1, 0},
      {0, 3, 5, 3, 254, 254, 254, 0}, {0, 0, 1, 0, 254, 254, 254, 0}, {7, 0, 5, 5, 254, 254, 2, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE("m=" + std::to_string(c.m) + " n=" + std::to_string(c.n) + " d=" + std::to_string(c.d) +
                 " b=" + std::to_string(c.b));
    EXPECT_EQ(MateInfoAnswer(c.m, c.n, c.d), c.info);
    EXPECT_EQ(NoMateAnswer(c.m, c.n, c.d), c.noMate);
    EXPECT_EQ(MateInfoWithLowerBoundAnswer(c.m, c.n, c.d, c.b), c.lowerBound);
    EXPECT_EQ(MateBoundAnswer(c.m, c.n, c.d, c.b), c.mateBound);
  }
}

TEST_F(TemporaryRegisterTest, FindMateInfoAnswersByDepth) {
  const TChessboard board = BoardWith(1, 5, 3);
  const std::pair<uint16_t, uint8_t> expected[] = {{1, 0}, {3, 0}, {4, 254}, {5, 1}, {7, 1}};
  for (auto [d, answer] : expected) EXPECT_EQ(FindMateInfo(&m_Register, d, &board, 0, 0), answer) << d;
  EXPECT_EQ(FindMateInfoWithLowerBound(&m_Register, 4, 3, &board, 0, 0), REGISTER_MATE_BEYOND_DEPTH);
  EXPECT_EQ(FindMateInfoWithLowerBound(&m_Register, 4, 5, &board, 0, 0), REGISTER_NO_ENTRY);
  const TChessboard unknown = NumberedBoard(2);
  EXPECT_EQ(FindMateInfo(&m_Register, 5, &unknown, 0, 0), REGISTER_NO_ENTRY);
  EXPECT_EQ(FindMateInfo(nullptr, 5, &unknown, 0, 0), REGISTER_NO_ENTRY);
}

TEST_F(TemporaryRegisterTest, InsertKeepsShortestMateAndLongestNoMate) {
  TChessboard board = NumberedBoard(3);
  m_Register.Insert(9, &board, true);
  m_Register.Insert(11, &board, true);
  m_Register.Insert(7, &board, true);
  m_Register.Insert(3, &board, false);
  m_Register.Insert(1, &board, false);
  EXPECT_EQ(Entry(board).MovesMate, 7);
  EXPECT_EQ(Entry(board).MovesNoMate, 3);
  EXPECT_EQ(m_Register.GetItemCount(), 1u);
}

TEST_F(TemporaryRegisterTest, IncoherentEntryIsRepairedInFirstPasses) {
  TChessboard board = BoardWith(4, 5, 3);
  m_Register.Insert(5, &board, false);  // pass type 1, quick mode
  EXPECT_EQ(Entry(board).MovesNoMate, 3);
  EXPECT_TRUE(m_Prompt.Messages().empty());
}

TEST_F(TemporaryRegisterTest, IncoherentEntryIsReportedInLaterPasses) {
  TChessboard board = BoardWith(5, 5, 3);
  board.m_cPass = 2;
  m_Register.Insert(5, &board, false);
  EXPECT_EQ(Entry(board).MovesNoMate, 5);
  const std::vector<std::string> messages = m_Prompt.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Error|"), std::string::npos);
  EXPECT_NE(messages[0].find("\n\nnMoves=5, bThereIsMate=0\nMovesMate=5, MovesNoMate=5"), std::string::npos);

  RegisterSettings().CheckTempRegCoherency = 0;  // without the check nothing is shown
  m_Register.Insert(7, &board, false);
  RegisterSettings().CheckTempRegCoherency = 1;
  EXPECT_EQ(m_Prompt.Messages().size(), 1u);
}

TEST_F(TemporaryRegisterTest, SafeModeKeepsTheIncoherenceVisible) {
  TProblem problem(1);
  problem.m_bSafeMode = true;
  TChessboard board = BoardWith(6, 5, 3);
  board.m_pProblem = &problem;
  m_Register.Insert(5, &board, false);
  EXPECT_EQ(Entry(board).MovesNoMate, 5);
  EXPECT_EQ(m_Prompt.Messages().size(), 1u);
}

TEST_F(TemporaryRegisterTest, LoadedEntriesAreAlwaysRepaired) {
  const TChessboard board = NumberedBoard(7);
  const TChessboardRegisterItem item = TChessboardRegisterItem::FromPosition(&board);
  m_Register.InsertLoaded(1, item, true);
  m_Register.InsertLoaded(9, item, false);
  EXPECT_EQ(Entry(board).MovesMate, 1);
  EXPECT_EQ(Entry(board).MovesNoMate, 0);
  EXPECT_TRUE(m_Prompt.Messages().empty());
}

TEST_F(TemporaryRegisterTest, SubRegisterAnswersAreDoubtful) {
  const TChessboard board = NumberedBoard(8);
  InsertIntoSubRegister(&m_Register, 7, &board, 0x12, 0x34);
  EXPECT_EQ(m_Register.GetDoubtfulItemCount(), 1u);
  EXPECT_EQ(m_Register.GetItemCount(), 1u);
  EXPECT_EQ(FindMateInfo(&m_Register, 7, &board, 0x12, 0x34), REGISTER_NO_MATE_UNDER_HEURISTICS);
  EXPECT_EQ(FindMateInfo(&m_Register, 5, &board, 0x12, 0x34), REGISTER_NO_MATE_UNDER_HEURISTICS);
  EXPECT_EQ(FindMateInfo(&m_Register, 9, &board, 0x12, 0x34), REGISTER_NO_ENTRY);
  EXPECT_EQ(FindMateInfo(&m_Register, 7, &board, 0x12, 0x35), REGISTER_NO_ENTRY);
  EXPECT_EQ(FindSubRegisterMateBound(&m_Register, 5, 3, &board, 0x12, 0x34), REGISTER_NO_MATE);
  EXPECT_EQ(FindSubRegisterMateBound(&m_Register, 5, 3, &board, 0x13, 0x34), REGISTER_NO_MATE_UNDER_HEURISTICS);

  InsertIntoSubRegisterWithMateFlag(&m_Register, 9, &board, 0x12, 0x34, false);
  EXPECT_EQ(FindSubRegisterMateBound(&m_Register, 9, 9, &board, 0x12, 0x34), REGISTER_MATE);
  EXPECT_EQ(FindSubRegisterMateBound(&m_Register, 9, 11, &board, 0x12, 0x34), REGISTER_NO_MATE);
  EXPECT_EQ(m_Register.GetDoubtfulItemCount(), 1u);  // the same board

  // The main store answers first.
  TChessboard known = BoardWith(8, 5, 0);
  EXPECT_EQ(FindMateInfo(&m_Register, 7, &known, 0x12, 0x34), REGISTER_MATE);
  EXPECT_EQ(m_Register.SubRegisterCount(), 1u);
}

TEST_F(TemporaryRegisterTest, ShortDepthsAreDroppedOnceSwitchedOff) {
  const TChessboard existing = NumberedBoard(9);
  InsertIntoSubRegister(&m_Register, 5, &existing, 1, 0);
  m_Register.m_bStoreShortDepths = 0;
  m_Register.m_mapSubRegisters.begin()->second->m_bStoreShortDepths = 0;
  TChessboard board = NumberedBoard(10);
  m_Register.Insert(3, &board, true);
  InsertIntoSubRegister(&m_Register, 3, &board, 1, 0);
  EXPECT_EQ(FindMateInfo(&m_Register, 3, &board, 1, 0), REGISTER_NO_ENTRY);
  InsertIntoSubRegisterWithMateFlag(&m_Register, 3, &board, 2, 0, false);  // a mate flag is not filtered here
  EXPECT_EQ(m_Register.SubRegisterCount(), 2u);
  EXPECT_EQ(FindSubRegisterMateBound(&m_Register, 5, 3, &board, 2, 0), REGISTER_MATE);
  ClearRegister(&m_Register, 0, true);
  EXPECT_EQ(m_Register.m_bStoreShortDepths.load(), 1);
  m_Register.SetBucketCount(16384, true);
  m_Register.Insert(3, &board, true);
  EXPECT_EQ(FindMateInfo(&m_Register, 3, &board, 1, 0), REGISTER_MATE);
}

TEST_F(TemporaryRegisterTest, ZeroCapacityStoresNothing) {
  m_Register.m_nMaxItems = 0;
  TChessboard board = NumberedBoard(11);
  InsertRespectingCapacity(&m_Register, 5, &board, true);
  InsertIntoSubRegister(&m_Register, 5, &board, 0, 0);
  EXPECT_EQ(m_Register.GetItemCount(), 0u);
  EXPECT_EQ(FindMateInfo(&m_Register, 5, &board, 0, 0), REGISTER_NO_ENTRY);
}

TEST_F(TemporaryRegisterTest, ShortestMateDepthStepsDownByTwo) {
  const TChessboard five = BoardWith(12, 5, 0);
  const TChessboard four = BoardWith(13, 4, 0);
  const TChessboard unknown = NumberedBoard(14);
  EXPECT_EQ(FindShortestMateDepth(&m_Register, 9, &five, 0, 0), 5);
  EXPECT_EQ(FindShortestMateDepth(&m_Register, 9, &four, 0, 0), 5);
  EXPECT_EQ(FindShortestMateDepth(&m_Register, 9, &unknown, 0, 0), -2);
  const TChessboard one = BoardWith(15, 1, 0);
  EXPECT_EQ(FindShortestMateDepth(&m_Register, 7, &one, 0, 0), 1);
  const TChessboard noMate = BoardWith(16, 0, 9);
  EXPECT_EQ(FindShortestMateDepth(&m_Register, 9, &noMate, 0, 0), 0);
}

TEST_F(TemporaryRegisterTest, NewBucketCountDropsEntriesAndTheirCounts) {
  for (uint32_t id = 100; id < 140; ++id) BoardWith(id, 5, 0);
  const TChessboard doubtful = NumberedBoard(200);
  InsertIntoSubRegister(&m_Register, 9, &doubtful, 1, 1);
  m_Register.SetBucketCount(16384, true);
  EXPECT_EQ(m_Register.GetItemCount(), 41u);
  m_Register.SetBucketCount(524288, true);
  EXPECT_EQ(m_Register.GetItemCount(), 0u);
  EXPECT_EQ(m_Register.GetDoubtfulItemCount(), 0u);
  EXPECT_EQ(m_Register.m_Store.BucketCount(), 524288u);
  EXPECT_EQ(BucketCountForDepth(13), 16384u);
  EXPECT_EQ(BucketCountForDepth(15), 524288u);
}

TEST_F(TemporaryRegisterTest, SwapExchangesContentsAndOwners) {
  TAggregatedTemporaryChessboardRegister scratch;
  TChessboard board = BoardWith(20, 5, 0);
  InsertIntoSubRegister(&m_Register, 9, &board, 3, 0);
  SwapRegisterStores(&m_Register, &scratch);
  EXPECT_EQ(m_Register.GetItemCount(), 0u);
  EXPECT_EQ(FindMateInfo(&scratch, 5, &board, 0, 0), REGISTER_MATE);
  // A sub-register now counts into its new register.
  const TChessboard other = NumberedBoard(21);
  InsertIntoSubRegister(&scratch, 9, &other, 3, 0);
  EXPECT_EQ(scratch.GetDoubtfulItemCount(), 2u);
  EXPECT_EQ(m_Register.GetDoubtfulItemCount(), 0u);
  SwapRegisters(&m_Register, &scratch);
  EXPECT_EQ(m_Register.GetItemCount(), 3u);
  EXPECT_EQ(scratch.GetItemCount(), 0u);
}

TEST(MemoryLimits, QuotaBecomesAnEntryCapacity) {
  const uint64_t gib = 1ull << 30;
  const TRegisterMemoryLimits limits = ComputeRegisterMemoryLimits(16 * gib, 20);
  EXPECT_EQ(limits.m_qwMemoryBudget, (16 * 1024 * 20 / 100) * (1ull << 20));
  EXPECT_EQ(limits.m_qwUsableMemory, limits.m_qwMemoryBudget * 73 / 100);
  EXPECT_EQ(limits.m_nMaxItems, limits.m_qwUsableMemory / 96);
  EXPECT_EQ(ComputeRegisterMemoryLimits(16 * gib, 0).m_nMaxItems, 0u);
  EXPECT_EQ(ComputeRegisterMemoryLimits(16 * gib, 250).m_qwMemoryBudget, 16 * gib);  // never above the machine
  EXPECT_EQ(ComputeRegisterMemoryLimits(1ull << 50, 100).m_nMaxItems, UINT32_MAX);
  TAggregatedTemporaryChessboardRegister reg;
  EXPECT_GT(reg.m_nMaxItems.load(), 0u);
}

}  // namespace
