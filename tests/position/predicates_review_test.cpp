// Cases found in a second reading of the position predicates.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/position/search_context.h"
#include "engine/position/single_queen.h"
#include "tests/position/test_boards.h"

namespace {

constexpr Square sq(int file, int rank) { return MakeSquare(file, rank); }
constexpr Square kA8 = 56;

// The drive score of a queen move onto S (the square one step from the Black
// king away from the target) is 30 when nothing but the queen guards S. The
// queen must be found on the board: while White's piece lists are incomplete
// (three knights here) the queen's list entry may name another man or an
// empty square.
struct TDriveCase {
  const char* name;
  const char* fen;
  Square staleQueenEntry;  // written over the list entry; NO_SQUARE keeps it
  bool listsValid;
  int8_t expectedScore;
};

const TDriveCase kDriveCases[] = {
    {"lists complete", "8/8/2k5/8/8/8/8/3Q3K w - -", NO_SQUARE, true, 30},
    {"stale entry names a knight", "8/8/2k5/8/8/8/8/NNNQ3K w - -", sq(2, 0), false, 30},
    {"stale entry names an empty square", "8/8/2k5/8/8/8/8/NNNQ3K w - -", sq(4, 3), false, 30},
};

TEST(SingleQueenDriveScore, QueenIsLiftedFromHerOwnSquare) {
  for (const TDriveCase& c : kDriveCases) {
    SCOPED_TRACE(c.name);
    ContextBoard board = ContextBoardFromFen(c.fen, 5);
    ASSERT_EQ(board->m_bWhitePieceSquaresValid != 0, c.listsValid);
    ASSERT_EQ(board->m_nWhiteQueens, 1);
    if (c.staleQueenEntry != NO_SQUARE) board->m_cWhiteQueenSquare = c.staleQueenEntry;
    TSearchState::Plain& state = board->m_pSearchContext->m_State.p;
    state.m_bSingleQueenMateFlag = 0;  // targets fixed: the drive ordering
    state.m_uiSingleQueenTargets = kA8;
    state.m_cSingleQueenTargetIndex = 0;
    uint8_t before[64];
    std::copy(board->m_aBoard, board->m_aBoard + 64, before);
    // King c6 driven toward a8: S = d5, which only the queen on d1 guards.
    TChessMove moves[1] = {{sq(3, 0), sq(3, 4), 0, 0}};
    EXPECT_FALSE(ScoreMovesForSingleQueenMate(board.get(), 1, moves, kA8));
    EXPECT_EQ(static_cast<int>(moves[0].Score()), static_cast<int>(c.expectedScore));
    EXPECT_TRUE(std::equal(before, before + 64, board->m_aBoard));
    EXPECT_EQ(board->m_nWhiteKnights, c.listsValid ? 0 : 3);
  }
}

}  // namespace
