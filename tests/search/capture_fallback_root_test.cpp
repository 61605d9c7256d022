// The capture fallback's test for a capture that White already had, and had
// safely, in the search's root position.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/position/make_move.h"
#include "engine/position/search_context.h"
#include "engine/search/quicker_mate_internal.h"
#include "tests/position/test_boards.h"

namespace {

constexpr Square kA1 = 0, kF1 = 5, kG1 = 6, kA3 = 16, kA5 = 32, kB5 = 33, kB6 = 41, kD6 = 43, kG8 = 62, kH8 = 63;

// The root and two moves of the line below it (White's, then Black's).
struct TLine {
  ContextBoard root;
  TChessboard* position = nullptr;

  TLine(const char* fen, TChessMove white, TChessMove black) : root(ContextBoardFromFen(fen, 21)) {
    TChessboard* afterWhite = CopyToNextPly(root.get());
    EXPECT_EQ(MakeWhiteMove(afterWhite, white), MOVE_MADE);
    position = CopyToNextPly(afterWhite);
    EXPECT_EQ(MakeBlackMove(position, black, 0), MOVE_MADE);
  }
};

TChessMove Move(Square from, Square to) { return TChessMove{from, to, 0, 0}; }

TEST(CaptureAvailableAtRoot, TableOfCases) {
  struct TCase {
    const char* name;
    const char* fen;
    TChessMove white, black;
    bool available;
  } const cases[] = {
      {"the rook could take the knight at the root", "7k/8/8/n7/8/8/8/R5K1 w - - 0 1", Move(kG1, kF1),
       Move(kH8, kG8), true},
      {"the pawn guarding the knight has moved on since", "7k/8/1p6/n7/8/8/8/R5K1 w - - 0 1", Move(kG1, kF1),
       Move(kB6, kB5), false},
      {"the bishop blocking the file has moved away since", "7k/8/8/n7/8/B7/8/R5K1 w - - 0 1", Move(kA3, kD6),
       Move(kH8, kG8), false},
  };
  for (const TCase& c : cases) {
    TLine line(c.fen, c.white, c.black);
    EXPECT_EQ(quicker_mate_detail::WasCaptureAvailableAtSearchRoot(line.position, Move(kA1, kA5)), c.available)
        << c.name;
  }
}

TEST(CaptureAvailableAtRoot, AManThatArrivedDuringTheLineIsNew) {
  // The knight reached a5 with Black's move of the line.
  TLine line("7k/8/8/8/8/1n6/8/R5K1 w - - 0 1", Move(kG1, kF1), Move(17, kA5));
  EXPECT_FALSE(quicker_mate_detail::WasCaptureAvailableAtSearchRoot(line.position, Move(kA1, kA5)));
}

TEST(CaptureAvailableAtRoot, TheLineBelowTheRootIsLeftAsItWas) {
  TLine line("7k/8/8/n7/8/8/8/R5K1 w - - 0 1", Move(kG1, kF1), Move(kH8, kG8));
  TChessboard* afterWhite = line.position->m_pParent;
  TChessboard savedWhite, savedPosition, savedRoot;
  std::memcpy(static_cast<void*>(&savedWhite), afterWhite, sizeof savedWhite);
  std::memcpy(static_cast<void*>(&savedPosition), line.position, sizeof savedPosition);
  std::memcpy(static_cast<void*>(&savedRoot), line.root.get(), sizeof savedRoot);
  ASSERT_TRUE(quicker_mate_detail::WasCaptureAvailableAtSearchRoot(line.position, Move(kA1, kA5)));
  EXPECT_EQ(std::memcmp(&savedWhite, afterWhite, sizeof savedWhite), 0);
  EXPECT_EQ(std::memcmp(&savedPosition, line.position, sizeof savedPosition), 0);
  EXPECT_EQ(std::memcmp(&savedRoot, line.root.get(), sizeof savedRoot), 0);
}

}  // namespace
