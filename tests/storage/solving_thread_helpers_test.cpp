#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "platform/paths.h"
#include "storage/registers/solving_thread_helpers.h"
#include "tests/position/test_boards.h"

namespace {

constexpr Square sq(int file, int rank) { return MakeSquare(file, rank); }

TEST(SplitByAnyOfTest, SplitsAtEveryDelimiter) {
  struct Case {
    const char* text;
    const char* delimiters;
    std::vector<std::string> tokens;
  } cases[] = {
      {"a,,b,", ",", {"a", "", "b"}},
      {",a", ",", {"", "a"}},
      {"a;b,c", ",;", {"a", "b", "c"}},
      {"", ",", {}},
      {"abc", "", {"abc"}},
  };
  std::vector<std::string> tokens{"stale"};
  for (const Case& c : cases) {
    SplitByAnyOf(c.text, c.delimiters, tokens);
    EXPECT_EQ(tokens, c.tokens) << c.text;
  }
}

TDefenceRecord Record(Square from, Square to, uint8_t promotion, uint8_t flag, const char* text = "") {
  return TDefenceRecord(TMoveWithText{TChessMove{from, to, promotion, 0}, text}, flag);
}

TEST(DefenceRecordTest, FindMatchesSquaresPromotionKindAndFlag) {
  const TDefenceList list = {Record(12, 28, 0, 1), Record(12, 28, 0, 0), Record(52, 60, QUEEN | 0x20, 0),
                             Record(52, 60, KNIGHT, 0)};
  EXPECT_EQ(FindDefenceRecord(list.begin(), list.end(), Record(12, 28, 0, 0)) - list.begin(), 1);
  EXPECT_EQ(FindDefenceRecord(list.begin(), list.end(), Record(52, 60, QUEEN, 0)) - list.begin(), 2);
  EXPECT_EQ(FindDefenceRecord(list.begin(), list.end(), Record(52, 60, ROOK, 0)), list.end());
  EXPECT_EQ(CountUnflaggedDefences(list.begin(), list.end()), 3u);
}

TEST(DefenceRecordTest, SwapExchangesEverythingAndSelfSwapKeepsTheRecord) {
  TDefenceRecord a = Record(1, 2, 0, 1, "a"), b = Record(3, 4, 0, 0, "b");
  swap(a, b);
  EXPECT_EQ(a.m_sText, "b");
  EXPECT_EQ(a.m_Move.From, 3);
  EXPECT_EQ(b.m_bFlag, 1);
  swap(a, a);
  EXPECT_EQ(a.m_sText, "b");
  EXPECT_EQ(a.Key().m_Move.To, 4);
}

TEST(CountKeysOutsideOddGroupsTest, EachGroupCountsOnce) {
  std::map<uint8_t, int> map{{1, 0}, {2, 0}, {3, 0}, {5, 0}, {8, 0}, {9, 0}};
  EXPECT_EQ(CountKeysOutsideOddGroups(map), 6u - 3u);  // 1, {2,3}, {5}
  EXPECT_EQ(CountKeysOutsideOddGroups(std::map<uint8_t, int>{}), 0u);
}

TEST(OnlineAnswerScoreTest, Table) {
  struct Case {
    uint16_t d;
    int8_t w;
    bool white;
    uint16_t score;
  } cases[] = {
      {5, 0, true, 0xFFFB},      {5, 0, false, 5},         {0x8000, -2, false, 0x8000},
      {0x8000, 0, false, 0},     {0x8000, 1, false, 0x7FFF}, {0x8000, -1, false, 0x8001},
      {0x8000, 1, true, 0x8001}, {0x8000, -1, true, 0x7FFF}, {0, -3, true, 0},
      {0, 2, false, 0x7FFF},     {0xFFFC, 1, true, 5},       {0xFFFB, 1, true, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScoreOnlineAnswerMove(c.d, c.w, c.white), c.score) << c.d << " " << int(c.w) << " " << c.white;
}

TEST(OnlineAnswerMapTest, BuildsTextsAndSkipsBadMoves) {
  TChessboard board = BoardFromFen("4k3/8/8/3p4/4P3/8/8/4K3 w", 3);
  CLiChessAnswer answer;
  answer.m_vMoves = {{sq(4, 3), sq(3, 4), 0, 0, 1, 0xFFFC, 7},  // e4xd5: d = -4 -> 5
                     {sq(4, 0), sq(4, 1), 0, 0, 0, 0, 0},       // Ke1-e2: draw
                     {70, 3, 0, 0, 0, 0, 0}};                   // off the board
  answer.m_shMoveCount = 5;  // more than the answer holds
  TOnlineAnswerMoveMap map;
  BuildOnlineAnswerMoveMap(answer, map, &board);
  ASSERT_EQ(map.size(), 2u);
  ASSERT_EQ(map[5].size(), 1u);
  EXPECT_EQ(map[5][0].m_sText, "e4:d5");
  EXPECT_EQ(map[5][0].m_bFlag, 7);
  EXPECT_EQ(map[0][0].m_sText, "Ke1-e2");
  answer.m_shMoveCount = -1;
  TOnlineAnswerMoveMap none;
  BuildOnlineAnswerMoveMap(answer, none, &board);
  EXPECT_TRUE(none.empty());
}

TEST(FindPinnedBlackManTest, Table) {
  struct Case {
    const char* fen;
    Square from;
    Square pinned;
  } cases[] = {
      {"k7/8/8/8/n7/8/8/R3K3 w", sq(0, 0), sq(0, 3)},  // rook pins the knight
      {"k7/8/8/8/r7/8/8/R3K3 w", sq(0, 0), 0},         // a rook may move along the file
      {"k7/8/8/8/8/8/8/R3K3 w", sq(0, 0), 0},          // direct line to the king
      {"k7/8/8/8/n7/n7/8/R3K3 w", sq(0, 0), 0},        // two men in between
      {"k7/8/8/8/n7/8/8/B3K3 w", sq(0, 0), 0},         // a bishop does not pin along a file
      {"7k/8/8/8/3p4/8/8/B3K3 w", sq(0, 0), sq(3, 3)}, // diagonal pin of a pawn
      {"7k/8/5b2/8/8/8/8/Q3K3 w", sq(0, 0), 0},        // a bishop moves along the diagonal
      {"k7/8/8/8/N7/8/8/R3K3 w", sq(0, 0), 0},         // own man in between
  };
  for (const Case& c : cases) {
    const TChessboard board = BoardFromFen(c.fen);
    EXPECT_EQ(FindPinnedBlackMan(&board, c.from), c.pinned) << c.fen;
  }
}

TEST(ResetSearchContextForCurrentPositionTest, KeepsRootsAndResetsTables) {
  ContextBoard board = ContextBoardFromFen("4k3/8/8/8/8/8/8/4K2R w", 3);
  TSearchState::Plain& p = board->m_pSearchContext->m_State.p;
  p.m_pOwnerPosition = board.get();
  p.m_shSpareIndex = 4;
  p.m_aMoveIndexA[7] = 3;
  p.m_aMoveCount[7] = 9;
  p.m_shWorkerNumber = 2;
  p.m_HeurParams.m_nDLFU = 3;
  ResetSearchContextForCurrentPosition(board->m_pSearchContext);
  EXPECT_EQ(p.m_pOwnerPosition, board.get());
  EXPECT_EQ(p.m_pLineStartPosition, board.get());
  EXPECT_EQ(p.m_shSpareIndex, kNoSpareIndex);
  EXPECT_EQ(p.m_aMoveIndexA[7], 0xFF);
  EXPECT_EQ(p.m_aMoveCount[7], 0);
  EXPECT_EQ(p.m_HeurParams.m_nDLFU, 0);
  EXPECT_EQ(p.m_shWorkerNumber, 2);
}

std::atomic<uint32_t> g_regressionRuns{0};
std::atomic<uint32_t> g_regressionFlags{0};

void CountingRegressionProc(uint8_t flagA, uint8_t flagB) {
  g_regressionFlags = uint32_t{flagA} << 8 | flagB;
  ++g_regressionRuns;
}

TEST(StartRegressionTestThreadTest, RunsTheTest) {
  const uint32_t before = g_regressionRuns.load();
  platform::Thread thread;
  StartRegressionTestThread(thread, &CountingRegressionProc, 1, 0);
  thread.Join();
  EXPECT_EQ(g_regressionRuns.load(), before + 1);
  EXPECT_EQ(g_regressionFlags.load(), 0x100u);
}

TEST(TempFileGuardTest, DeletesTheFile) {
  const std::filesystem::path path = platform::DataFolder() / "regmisc_guard_test.tmp";
  std::ofstream(path) << "x";
  ASSERT_TRUE(std::filesystem::exists(path));
  { TTempFileGuard guard(path); }
  EXPECT_FALSE(std::filesystem::exists(path));
  { TTempFileGuard missing(path); }  // a file already gone is no error
}

TEST(ResultNoteTest, KeepsValueAndText) {
  const TResultNote note(7, "solved");
  EXPECT_EQ(note.m_nValue, 7u);
  EXPECT_EQ(note.m_sText, "solved");
  EXPECT_TRUE(note.m_wsText.empty());
  EXPECT_TRUE(TResultNote(0, nullptr).m_sText.empty());
}

}  // namespace
