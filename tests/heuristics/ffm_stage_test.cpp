// The forced-mate stage window set up from a move estimate, and the estimate
// of a special endgame.
#include "engine/heuristics/ffm_stage.h"

#include <gtest/gtest.h>

#include "engine/heuristics/relaxation_tests.h"
#include "tests/heuristics/relaxation_support.h"

using namespace relaxation_test;

namespace {

// A White queen with no black man within two steps of the black king opens
// the king to heavy pieces; a black pawn next to him closes it.
constexpr const char* kOpen = "7k/8/8/8/8/8/8/Q6K w - - 0 1";
constexpr const char* kClosed = "7k/6p1/8/8/8/8/8/Q6K w - - 0 1";

struct TWindowCase {
  uint16_t estimate;
  bool open;
  uint8_t start;
  uint8_t limit;
};

TEST(FFMStageWindow, WindowsFromEstimates) {
  const TWindowCase cases[] = {
      {0, false, 2, 0},      {1, true, 2, 0},       {2, false, 2, 1},     {3, false, 2, 3},
      {4, false, 2, 4},      {4, true, 3, 3},       {0x0105, false, 3, 5}, {0x0105, true, 4, 5},
      {9, true, 3, 6},       {0x0502, false, 7, 2}, {0x0502, true, 8, 1},
  };
  for (const TWindowCase& c : cases) {
    SCOPED_TRACE("estimate " + std::to_string(c.estimate) + (c.open ? " open" : " closed"));
    TRelaxBoard board(c.open ? kOpen : kClosed);
    ASSERT_EQ(IsBlackKingOpenToHeavyPieces(board.position), c.open);
    THeuristicParams& x = board.Params();
    x.m_nFFMOffset = 3;
    SetupFFMStageDepths(board.position, c.estimate);
    EXPECT_EQ(x.FFMStage, c.start);
    EXPECT_EQ(x.m_nFFMStageBase, c.start);
    EXPECT_EQ(x.m_nFFMStageLimit, c.limit);
    EXPECT_EQ(x.m_nFFMOffset, -1);  // the relaxation does not set the window up again
    EXPECT_EQ(x.m_nFFMMode, 1);
  }
}

TEST(FFMStageWindow, StageNames) {
  EXPECT_STREQ(GetFFMStageName(2), "check+excps");
  EXPECT_STREQ(GetFFMStageName(3), "threat #1");
  EXPECT_STREQ(GetFFMStageName(9), "#5");
  EXPECT_STREQ(GetFFMStageName(1), "");
}

TEST(FFMEstimate, SpecialEndgameAddsTwoMoves) {
  // Rook and bishop against a rook and three pawns on the second rank:
  // 2w < b + 3 * t2 gives the special estimate 1, the estimate 3.
  TRelaxBoard board("7k/r7/8/8/3R4/8/ppp5/5B1K w - - 0 1");
  const uint16_t w = WhiteMaterial(board.position), b = BlackMaterial(board.position);
  ASSERT_EQ(w, 8);
  ASSERT_EQ(b, 8);
  EXPECT_EQ(EstimateSpecialEndgame(board.position, w, b, 0), 1);
  EXPECT_EQ(EstimateMovesToMate(board.position, w, b, 0), 3);
}

TEST(FFMEstimate, PromotionThreatsAndMobilePawns) {
  // b2 can push, c2 is blocked by a White man but may take on d1, h2 is blocked.
  TRelaxBoard board("k7/8/8/3p4/3P4/1P6/1pp4p/2N1R1KB w - - 0 1");
  EXPECT_EQ(CountBlackPromotionThreats(board.position, 10), 14);
  EXPECT_EQ(CountMobileWhitePawns(board.position), 1);  // b3 moves, d4 is blocked by a pawn
}

TEST(FFMEstimate, FloodFillStopsAtAttackedSquaresAndBlackMen) {
  // The king in the corner behind a guarded White rook on c2: only b1 is free.
  TRelaxBoard board("8/8/8/8/8/3K4/2R5/k7 w - - 0 1");
  TSquareList64 region;
  FloodFillBlackKingRegion(board.position, board.position->BlackKingSquare(), &region);
  ASSERT_EQ(region.m_nCount, 2);
  EXPECT_EQ(region.m_aSquares[0], 0);
  EXPECT_EQ(region.m_aSquares[1], 1);
  // Without the guard the rook's square is open and the king walks out.
  TRelaxBoard loose("8/8/8/8/8/8/2R5/k6K w - - 0 1");
  TSquareList64 wider;
  FloodFillBlackKingRegion(loose.position, loose.position->BlackKingSquare(), &wider);
  EXPECT_GT(wider.m_nCount, 2);
}

}  // namespace
