// Walks over a line's history: promoted men and returns to earlier positions.
#include <gtest/gtest.h>

#include "engine/position/history.h"
#include "engine/position/make_move.h"
#include "engine/position/search_context.h"
#include "problems/problem.h"
#include "tests/position/test_boards.h"

namespace {

Square Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }
TChessMove Mv(const char* from, const char* to, uint8_t promotion = 0) { return {Sq(from), Sq(to), promotion, 0}; }

TChessboard* PlayLine(TChessboard* position, std::initializer_list<TChessMove> moves) {
  for (TChessMove move : moves) {
    TChessboard* next = CopyToNextPly(position);
    const uint8_t made = position->IsWhiteToMove() ? MakeWhiteMove(next, move) : MakeBlackMove(next, move, 0);
    EXPECT_NE(made, MOVE_REFUSED) << int(move.From) << "-" << int(move.To);
    position = next;
  }
  return position;
}

TEST(DidFigureStartAsBlackPawn, FollowsTheManBackThroughTheLine) {
  ContextBoard root = ContextBoardFromFen("4k3/8/8/8/8/6K1/p6Q/8 b", 8);
  TChessboard* promoted = PlayLine(root.get(), {Mv("a2", "a1", QUEEN)});
  EXPECT_TRUE(DidFigureStartAsBlackPawn(promoted, Sq("a1")));
  // The queen walks on: still a former pawn two moves later.
  TChessboard* later = PlayLine(promoted, {Mv("h2", "h3"), Mv("a1", "b1"), Mv("h3", "h4"), Mv("b1", "c1")});
  EXPECT_TRUE(DidFigureStartAsBlackPawn(later, Sq("c1")));
  EXPECT_FALSE(DidFigureStartAsBlackPawn(later, Sq("e8")));

  ContextBoard knight = ContextBoardFromFen("4k3/8/8/8/8/8/n6Q/4K3 b", 8);
  TChessboard* moved = PlayLine(knight.get(), {Mv("a2", "b4"), Mv("h2", "h3"), Mv("b4", "c6")});
  EXPECT_FALSE(DidFigureStartAsBlackPawn(moved, Sq("c6")));
}

TEST(DidFigureStartAsBlackPawn, LineStartLooksBackOnlyWhenSolvingFromThePlayedLine) {
  // A played line: the black pawn promotes before the line of the search starts.
  ContextBoard game = ContextBoardFromFen("4k3/8/8/8/8/6K1/p6Q/8 b", 8);
  TChessboard* afterPromotion = PlayLine(game.get(), {Mv("a2", "a1", QUEEN)});
  TChessboard lineStart = *afterPromotion;  // the new line starts here, with the game as its parent
  lineStart.m_shLinePlies = lineStart.m_shPliesLeft;
  TProblem problem;
  lineStart.m_pProblem = &problem;
  EXPECT_FALSE(DidFigureStartAsBlackPawn(&lineStart, Sq("a1")));
  problem.m_bSolvingFromCurrentPosition = 1;
  EXPECT_TRUE(DidFigureStartAsBlackPawn(&lineStart, Sq("a1")));

  // A queen that stood on the board from the start is no former pawn.
  ContextBoard start = ContextBoardFromFen("4k3/8/8/8/8/8/7Q/q3K3 w", 7);
  EXPECT_FALSE(DidFigureStartAsBlackPawn(start.get(), Sq("a1")));
}

TEST(IsLineStartPositionRepeated, BoardBackToTheStartApartFromTheTakenPawn) {
  struct RepeatCase {
    const char* name;
    const char* fen;
    const char* blackKingAway;
    const char* blackKingHome;
    bool expected;
  };
  const RepeatCase cases[] = {
      {"pawn next to the black king", "8/8/5k2/4p3/8/8/8/K3R3 w", "f7", "f6", true},
      {"pawn far from the black king (e5, king h8)", "7k/8/8/4p3/8/8/8/K3R3 w", "g8", "h8", false},
  };
  for (const RepeatCase& c : cases) {
    SCOPED_TRACE(c.name);
    ContextBoard root = ContextBoardFromFen(c.fen, 9);
    const char* home = c.blackKingHome;
    TChessboard* line = PlayLine(root.get(), {Mv("e1", "e5"), Mv(home, c.blackKingAway), Mv("e5", "e1"),
                                             Mv(c.blackKingAway, home)});
    EXPECT_EQ(IsLineStartPositionRepeated(line), c.expected);
    // One move earlier the rook still stands on the pawn's square: no repetition.
    EXPECT_FALSE(IsLineStartPositionRepeated(line->m_pParent->m_pParent));
  }
}

TEST(IsLineStartPositionRepeated, FalseAfterOtherCaptures) {
  {
    SCOPED_TRACE("Black took a white man on the line");
    ContextBoard root = ContextBoardFromFen("8/8/5k2/4p3/8/8/K5P1/4R2r w", 11);
    TChessboard* line = PlayLine(root.get(), {Mv("e1", "e5"), Mv("h1", "h2"), Mv("e5", "e1"), Mv("h2", "g2")});
    EXPECT_FALSE(IsLineStartPositionRepeated(line));
  }
  {
    SCOPED_TRACE("the man taken was not a pawn");
    ContextBoard root = ContextBoardFromFen("8/8/5k2/4n3/8/8/8/K3R3 w", 9);
    TChessboard* line = PlayLine(root.get(), {Mv("e1", "e5"), Mv("f6", "f7"), Mv("e5", "e1"), Mv("f7", "f6")});
    EXPECT_FALSE(IsLineStartPositionRepeated(line));
  }
  {
    SCOPED_TRACE("White took two black men");
    ContextBoard root = ContextBoardFromFen("8/8/5k2/4p3/8/8/p7/K3R3 w", 9);
    TChessboard* line = PlayLine(root.get(), {Mv("a1", "a2"), Mv("f6", "f7"), Mv("e1", "e5"), Mv("f7", "f6")});
    EXPECT_FALSE(IsLineStartPositionRepeated(line));
  }
}

TEST(IsLineStartPositionRepeated, ComparesWithPositionsTwoPliesIntoTheLine) {
  // The rook leaves first and comes back; the pawn is taken by a knight that returns.
  ContextBoard root = ContextBoardFromFen("8/8/5k2/4p3/8/3N4/8/K6R w", 11);
  TChessboard* line = PlayLine(root.get(), {Mv("h1", "h2"), Mv("f6", "e6"), Mv("d3", "e5"), Mv("e6", "f6"),
                                           Mv("e5", "d3"), Mv("f6", "e6")});
  // Equal to the position two plies into the line (rook on h2, king on e6) except e5.
  EXPECT_TRUE(IsLineStartPositionRepeated(line));
}

}  // namespace
