// The stage-3 forced-mate node's full mate search of a reply that its own
// recursion, held to the move budget, does not mate.
#include <gtest/gtest.h>

#include "engine/position/search_context.h"
#include "engine/search/stage3_forced_mate.h"
#include "tests/position/test_boards.h"
#include "tests/support/oracle.h"
#include "tests/support/problem_board.h"

namespace {

oracle::Move FindMove(const oracle::Position& pos, const std::string& text) {
  for (const oracle::Move& m : oracle::LegalMoves(pos))
    if (oracle::MoveText(m) == text) return m;
  ADD_FAILURE() << text;
  return {};
}

// After the capture: how many replies need exactly three moves to mate, and
// how many escape a mate in three.
struct TReplyCounts {
  int needThree = 0;
  int escape = 0;
};
TReplyCounts CountReplies(const oracle::Position& afterCapture) {
  TReplyCounts counts;
  for (const oracle::Move& r : oracle::LegalMoves(afterCapture)) {
    const oracle::Position g = oracle::Play(afterCapture, r);
    if (!oracle::WhiteMatesIn(g, 3)) ++counts.escape;
    else if (!oracle::WhiteMatesIn(g, 2)) ++counts.needThree;
  }
  return counts;
}

// Budget 3 on seven plies, with the capture as the only candidate: the
// recursion on each reply sees mates in two only.
TSearchResult SearchCapture(const char* fen, const char* capture) {
  auto board = ContextBoardFromFen(fen, 7);
  TChessMove handed = ToEngineMove(FindMove(oracle::FromFen(fen), capture));
  TSearchState::Plain& s = board->m_pSearchContext->m_State.p;
  s.m_pHandedMoves = &handed;
  s.m_nHandedMoves = 1;
  s.m_byUseHandedMoves = 1;
  return FindForcedMateStage3(board.get(), 3);
}

TEST(FindForcedMateStage3Rescue, CapturingTheLastQueenIsRescuedByTheFullSearch) {
  const char* fen = "2q4Q/8/8/8/8/2RK4/5k2/B7 w - - 0 1";  // Qxc8 leaves queen, rook and bishop
  const auto pos = oracle::FromFen(fen);
  const TReplyCounts counts = CountReplies(oracle::Play(pos, FindMove(pos, "h8c8")));
  ASSERT_EQ(counts.escape, 0);
  ASSERT_GT(counts.needThree, 0);  // the budget alone would refute the capture
  EXPECT_EQ(SearchCapture(fen, "h8c8"), RESULT_MATE);
}

TEST(FindForcedMateStage3Rescue, ARescuedReplyDoesNotExcuseTheRepliesAfterIt) {
  const char* fen = "8/2Q5/3B4/5k2/8/1qR5/8/2K5 w - - 0 1";  // Rxb3: one reply escapes
  const auto pos = oracle::FromFen(fen);
  const TReplyCounts counts = CountReplies(oracle::Play(pos, FindMove(pos, "c3b3")));
  ASSERT_EQ(counts.escape, 1);
  ASSERT_GT(counts.needThree, 0);
  EXPECT_EQ(SearchCapture(fen, "c3b3"), RESULT_NO_MATE);
}

TEST(FindForcedMateStage3Rescue, TooLittleWhiteMaterialIsNotRescued) {
  // Rxd8 leaves queen and rook with the kings far apart: no full search.
  const char* fen = "3q4/8/8/1K6/3R4/3Q4/8/4k3 w - - 0 1";
  const auto pos = oracle::FromFen(fen);
  const TReplyCounts counts = CountReplies(oracle::Play(pos, FindMove(pos, "d4d8")));
  ASSERT_EQ(counts.escape, 0);
  ASSERT_GT(counts.needThree, 0);
  EXPECT_EQ(SearchCapture(fen, "d4d8"), RESULT_NO_MATE);
}

}  // namespace
