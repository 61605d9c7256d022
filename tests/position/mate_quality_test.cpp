#include "engine/position/mate_quality.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/position/evasions.h"
#include "engine/predicates/mate_quality_helpers.h"
#include "tests/position/test_boards.h"
#include "tests/support/oracle.h"

namespace {

constexpr Square Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

struct MateCase {
  const char* name;
  const char* fen;  // Black to move and checkmated
  uint8_t quality;
};

const MateCase kMates[] = {
    {"flight covered by rook and bishop", "R6k/1R6/8/8/3B4/8/8/4K3 b - - 0 1", MATE_PLAIN},
    {"protected queen's square also guarded twice", "7k/6Q1/7K/8/8/8/8/8 b - - 0 1", MATE_PLAIN},
    {"pure with an idle pawn", "7k/5K2/8/8/8/8/P7/7R b - - 0 1", MATE_MODEL},
    {"pure with an idle king", "7k/8/8/8/8/8/8/K5RR b - - 0 1", MATE_MODEL},
    {"pure with an idle knight", "7k/5K2/8/8/8/8/N7/7R b - - 0 1", MATE_PLAIN},
    {"pure with an idle bishop that pins nothing", "7k/5K2/8/8/8/8/8/B6R b - - 0 1", MATE_PLAIN},
    {"every man covers the field", "7k/5K2/8/8/8/8/8/7R b - - 0 1", MATE_IDEAL},
    {"idle black bishop spoils the ideal mate", "3b3k/4N3/5K2/8/8/8/8/7R b - - 0 1", MATE_MODEL},
    {"idle black pawn spoils the ideal mate", "5K1k/p4Npp/8/8/8/8/8/8 b - - 0 1", MATE_MODEL},
    {"black self-blocks take part", "5K1k/5Npp/8/8/8/8/8/8 b - - 0 1", MATE_IDEAL},
    {"queen next to the king guarded once", "7k/6Q1/5K2/8/8/8/8/8 b - - 0 1", MATE_IDEAL},
    {"bishop pins a knight that would take the rook", "7k/5K2/5n2/7R/3B4/8/8/8 b - - 0 1", MATE_IDEAL},
    {"bishop pins a knight that would interpose", "7k/5K2/5n2/8/3B4/8/8/7R b - - 0 1", MATE_IDEAL},
    {"rook pins a bishop that would take the adjacent queen", "1R3b1k/6Q1/5K2/8/8/8/8/8 b - - 0 1", MATE_IDEAL},
    {"rook pins a knight that cannot take the queen", "1R3n1k/6Q1/5K2/8/8/8/8/8 b - - 0 1", MATE_PLAIN},
    // The knight that attacks the rook stays pinned by the bishop when the
    // rook on a8 is lifted, so that rook's pin of a harmless bishop is idle.
    {"second pin does not free the attacker", "R2b3k/5K2/5n2/7R/3B4/8/8/8 b - - 0 1", MATE_PLAIN},
    {"double check that one check would do", "7k/4N3/8/8/3B4/8/8/K6R b - - 0 1", MATE_PLAIN},
    {"needed double check with an idle king", "K6k/4N3/8/8/8/8/1B6/6rR b - - 0 1", MATE_MODEL},
    {"needed double check with an idle pawn", "K6k/4N3/8/8/8/8/PB6/6rR b - - 0 1", MATE_MODEL},
    {"needed double check with an idle bishop", "K6k/4N3/8/8/8/B7/1B6/6rR b - - 0 1", MATE_PLAIN},
    {"black-held squares are not counted", "5K1k/6p1/8/8/8/8/8/7R b - - 0 1", MATE_IDEAL},
};

class MateQualityTable : public ::testing::TestWithParam<MateCase> {};

TEST_P(MateQualityTable, GradesTheMateAndLeavesThePositionAlone) {
  const MateCase& c = GetParam();
  ASSERT_TRUE(oracle::IsCheckmate(oracle::FromFen(c.fen))) << c.fen;
  TChessboard board = BoardFromFen(c.fen);
  const TChessboard before = board;
  EXPECT_EQ(ClassifyMateQuality(&board), c.quality) << c.fen;
  EXPECT_EQ(std::memcmp(&board, &before, sizeof board), 0);
  EXPECT_EQ(IsCheckmated(&board, true), 1 + c.quality) << c.fen;
  EXPECT_EQ(IsCheckmated(&board, false), 1);
}

INSTANTIATE_TEST_SUITE_P(Mates, MateQualityTable, ::testing::ValuesIn(kMates),
                         [](const ::testing::TestParamInfo<MateCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             name += (*p >= 'a' && *p <= 'z') ? *p : '_';
                           return name;
                         });

TEST(MateQuality, DoubleCheckCasesAreDoubleChecks) {
  for (const MateCase& c : kMates)
    if (std::string(c.name).find("double check") != std::string::npos) {
      EXPECT_EQ(oracle::CountWhiteCheckers(oracle::FromFen(c.fen)), 2) << c.fen;
    }
}

TEST(MateQuality, NoCheckIsNoGrade) {
  const TChessboard board = BoardFromFen("7k/8/5K2/8/8/8/8/6R1 b - - 0 1");
  EXPECT_EQ(ClassifyMateQuality(&board), MATE_PLAIN);
}

TEST(MateQualityHelpers, LinePiecePinsOnlyAlongItsOwnLine) {
  struct Case {
    const char* fen;
    const char* pinner;
    uint8_t pins;
  } const cases[] = {
      {"7k/8/5n2/8/3B4/8/8/K7 w - - 0 1", "d4", 1},   // bishop on the diagonal
      {"7k/8/5n2/8/3Q4/8/8/K7 w - - 0 1", "d4", 1},   // queen on the diagonal
      {"7k/8/5n2/8/3R4/8/8/K7 w - - 0 1", "d4", 0},   // a rook does not move diagonally
      {"7k/8/5n2/4p3/3B4/8/8/K7 w - - 0 1", "d4", 0}, // two men between
      {"7k/8/5N2/8/3B4/8/8/K7 w - - 0 1", "d4", 0},   // the man between is White
      {"7k/8/8/8/3B4/8/8/K7 w - - 0 1", "d4", 0},     // nothing between
      {"1R3n1k/8/8/8/8/8/8/K7 w - - 0 1", "b8", 1},   // rook along the rank
      {"7k/8/5n2/8/3N4/8/8/K7 w - - 0 1", "d4", 0},   // not a line piece
  };
  for (const Case& c : cases) {
    const TChessboard board = BoardFromFen(c.fen);
    EXPECT_EQ(IsLinePiecePinningBlackMan(&board, Sq(c.pinner)) != 0, c.pins != 0) << c.fen;
  }
}

TEST(MateQualityHelpers, InterposerRespectsPinsAndEmptySquares) {
  TChessboard pinned = BoardFromFen("7k/8/5n2/8/3B4/8/8/K6R w - - 0 1");
  Square mover = NO_SQUARE;
  EXPECT_EQ(FindBlackInterposerForSquare(&pinned, FileOf(Sq("h7")), RankOf(Sq("h7")), &mover), 0);

  TChessboard free = BoardFromFen("7k/8/5n2/8/8/8/8/K6R w - - 0 1");
  ASSERT_EQ(FindBlackInterposerForSquare(&free, FileOf(Sq("h7")), RankOf(Sq("h7")), &mover), 1);
  EXPECT_EQ(mover, Sq("f6"));
  EXPECT_EQ(FindBlackInterposerForSquare(&free, FileOf(Sq("f6")), RankOf(Sq("f6")), &mover), 0);  // occupied
  EXPECT_EQ(FindBlackInterposerForSquare(&free, 8, 0, &mover), 0);                                 // off the board
}

}  // namespace
