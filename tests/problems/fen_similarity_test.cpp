// Distance of a position to a typed FEN placement, with and without the
// mirror and shift transformations.
#include "problems/fen_similarity.h"

#include <gtest/gtest.h>

#include <string>

#include "problems/fen.h"

namespace {

TChessboard Board(const char* placement) {
  TChessboard board(false);
  EXPECT_TRUE(SetPositionFromFEN(&board, placement, nullptr, nullptr)) << placement;
  return board;
}

TEST(GetFENDistance, Table) {
  const struct {
    const char* own;
    const char* typed;
    uint8_t plain;
    uint8_t transformed;
  } table[] = {
      {"k7/8/8/8/8/8/8/R6K", "k7/8/8/8/8/8/8/R6K", 0, 0},
      {"k7/8/8/8/8/8/8/R6K", "k7/8/8/8/8/8/R7/7K", 1, 1},          // rook moved a1-a2
      {"k7/8/8/8/8/8/8/R6K", "7k/8/8/8/8/8/8/K6R", 3, 1},          // mirrored a<->h
      {"k7/8/8/8/8/8/8/R5K1", "1k6/8/8/8/8/8/8/1R5K", 3, 0},       // one file toward h
      {"k7/8/8/8/8/8/8/R5K1", "8/k7/8/8/8/8/8/R5K1", 1, 1},        // king moved
      {"8/k7/8/8/8/8/R5K1/8", "k7/8/8/8/8/R5K1/8/8", 3, 0},        // one rank too high
      {"k7/8/8/8/8/8/8/R6K", "k7/8/8/8/8/8/8/W6K", 0, 0},          // Polish rook letter
      {"k7/8/8/8/8/8/8/R6K", "k7/8/8/8/8/8/8/Q6K", 1, 1},          // another man on a1
      {"k7/8/8/8/8/8/8/R6K", "k7/8/8/8/8/8/8/7K", 1, 1},           // man missing
      {"k7/8/8/8/8/8/8/R6K", "kq6/8/8/8/8/8/8/R6K", 1, 1},         // man extra
  };
  for (const auto& row : table) {
    const TChessboard board = Board(row.own);
    EXPECT_EQ(GetFENDistance(&board, row.typed, false), row.plain) << row.own << " ~ " << row.typed;
    EXPECT_EQ(GetFENDistance(&board, row.typed, true), row.transformed) << row.own << " ~ " << row.typed;
  }
}

TEST(GetFENDistance, TwoFileShiftChargesTheMenPushedOff) {
  // Two files toward a: nothing is pushed off.
  const TChessboard board = Board("k7/8/8/8/8/8/8/R4K2");
  EXPECT_EQ(GetFENDistance(&board, "2k5/8/8/8/8/8/8/2R4K", true), 0);
  const TChessboard other = Board("k7/8/8/8/8/8/8/R5K1");
  EXPECT_EQ(GetFENDistance(&other, "2k5/8/8/8/8/8/8/2R4K", true), 1);  // king one file off after the shift
}

TEST(GetFENDistance, TextAfterThePlacementIsIgnored) {
  const TChessboard board = Board("k7/8/8/8/8/8/8/R6K");
  EXPECT_EQ(GetFENDistance(&board, "k7/8/8/8/8/8/8/R6K w - - 0 1", true), 0);
}

TEST(FENShifts, RanksAndPenalties) {
  uint8_t penalty = 9;
  EXPECT_EQ(ShiftFENPlacementRight("k7/8/8/8/8/8/8/7K", &penalty), "1k6/8/8/8/8/8/8/8");
  EXPECT_EQ(penalty, 1);
  EXPECT_EQ(ShiftFENPlacementLeft("7k/8/8/8/8/8/8/8", &penalty), "6k1/8/8/8/8/8/8/8");
  EXPECT_EQ(penalty, 0);
  EXPECT_EQ(ShiftFENPlacementLeft("k7/8/8/8/8/8/8/8", &penalty), "8/8/8/8/8/8/8/8");
  EXPECT_EQ(penalty, 1);
  EXPECT_EQ(ShiftFENPlacementRight("1k4K1/8/8/8/8/8/8/6r1", &penalty), "2k4K/8/8/8/8/8/8/7r");
  EXPECT_EQ(penalty, 0);
  EXPECT_EQ(ShiftFENPlacementLeft("kK6/8/8/8/8/8/8/44", &penalty), "K7/8/8/8/8/8/8/35");
  EXPECT_EQ(penalty, 1);
  EXPECT_EQ(ShiftFENPlacementDown("k7/8/8/8/8/8/8/RN5K", &penalty), "8/k7/8/8/8/8/8/8");
  EXPECT_EQ(penalty, 3);
  EXPECT_EQ(ShiftFENPlacementUp("kq6/8/8/8/8/8/8/7K", &penalty), "8/8/8/8/8/8/7K/8");
  EXPECT_EQ(penalty, 2);
}

TEST(DecodeFENRank, NeverFillsMoreThanEightSquares) {
  const struct {
    std::string placement;
    size_t next;
    const char* letters;  // 8 FEN letters, '.' empty
  } table[] = {
      {"k7/8", 3, "k......."},
      {"1W2s3/8", 6, ".R..n..."},
      {"kkkkkkkkkkk", 8, "kkkkkkkk"},
      {"9x", 1, "........"},
      {"x", 1, "........"},
      {"k3/8", 3, "k......."},  // a short rank stops at its slash
      {"", 0, "........"},
  };
  for (const auto& row : table) {
    FigureCode out[8];
    EXPECT_EQ(DecodeFENRank(row.placement, 0, out), row.next) << row.placement;
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(out[i] ? FigureCodeToFENLetter(out[i]) : '.', row.letters[i]) << row.placement << " " << i;
  }
}

TEST(GetFENDistance, MalformedTypedTextsStayBounded) {
  const TChessboard board = Board("k7/8/8/8/8/8/8/R6K");
  for (const char* typed : {"", "////////////////", "99999999/9", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkk", "1", "8/8/8"}) {
    EXPECT_LE(GetFENDistance(&board, typed, true), 64) << typed;
    EXPECT_LE(GetFENDistance(&board, typed, false), 64) << typed;
  }
  EXPECT_EQ(GetFENDistance(&board, nullptr, false), 3);
}

}  // namespace
