// Fixed scans of the board and of short square lists.
#include "engine/position/board_scans.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/search_context.h"
#include "tests/position/test_boards.h"

namespace {

Square Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

TEST(BoardScansTest, FilterSquaresHoldingWhiteRook) {
  TChessboard board = BoardFromFen("4k3/8/8/8/8/8/8/R1R1K2B w");
  uint8_t list[] = {static_cast<uint8_t>(Sq("a1") | 0x80), Sq("b1"), static_cast<uint8_t>(Sq("c1") | 0x40), Sq("h1")};
  uint8_t count = 4;
  FilterSquaresHoldingWhiteRook(&board, list, &count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(list[0], Sq("a1") | 0x80);
  EXPECT_EQ(list[1], Sq("c1") | 0x40);
  uint8_t none[] = {Sq("b1"), Sq("h1")};
  count = 2;
  FilterSquaresHoldingWhiteRook(&board, none, &count);
  EXPECT_EQ(count, 0);
}

TEST(BoardScansTest, ListedMenAndRays) {
  TChessboard board = BoardFromFen("4k3/8/8/3q4/8/8/1P6/R3K2N w");
  const uint8_t list[] = {Sq("a1"), static_cast<uint8_t>(Sq("b2") | 0x80), Sq("h1")};
  EXPECT_TRUE(HasListedManCheaperThan(&board, 3, list, 5));    // the knight
  EXPECT_FALSE(HasListedManCheaperThan(&board, 1, list, 5));   // only the rook looked at
  EXPECT_FALSE(HasListedManCheaperThan(&board, 2, list, 5));   // the pawn's entry is skipped
  const uint8_t blackList[] = {Sq("a1"), Sq("d5")};
  EXPECT_TRUE(HasBlackRookOrQueenOnListedSquare(board.m_aBoard, 2, blackList));
  EXPECT_FALSE(HasBlackRookOrQueenOnListedSquare(board.m_aBoard, 1, blackList));

  EXPECT_TRUE(FirstManOnRayIsBlackRookOrQueen(board.m_aBoard, 3, 0, 0, 1));    // d1 up to the queen
  EXPECT_FALSE(FirstManOnRayIsBlackRookOrQueen(board.m_aBoard, 2, 0, -1, 0));  // White rook first
  EXPECT_FALSE(FirstManOnRayIsBlackRookOrQueen(board.m_aBoard, 7, 4, 0, 1));   // empty to the edge
  EXPECT_TRUE(FirstManOnRayIsBlackBishopOrQueen(board.m_aBoard, 0, 1, 1, 1));  // a2 over b3, c4 to d5
}

TEST(BoardScansTest, MainDiagonals) {
  TChessboard board = BoardFromFen("k7/1n6/8/8/8/8/6p1/K7 w");
  EXPECT_EQ(FindFirstBlackManOnMainDiagonal(board.m_aBoard, Sq("d4")), NO_SQUARE);  // a1-h8: nothing black
  EXPECT_EQ(FindFirstBlackManOnMainDiagonal(board.m_aBoard, Sq("c6")), Sq("g2"));   // off both: walks h1-a8
  EXPECT_EQ(FindFirstBlackManOnMainDiagonal(board.m_aBoard, Sq("b7")), Sq("g2"));
  for (const char* on : {"a1", "h8", "h1", "a8", "d4", "e4", "d5", "e5"}) EXPECT_TRUE(IsOnMainDiagonal(Sq(on))) << on;
  for (const char* off : {"c4", "b1", "h2"}) EXPECT_FALSE(IsOnMainDiagonal(Sq(off))) << off;
  const int8_t clamped[8] = {1, 1, 2, 3, 4, 5, 6, 6};
  for (int8_t i = 0; i < 8; ++i) EXPECT_EQ(ClampToInnerLine(i), clamped[i]);
}

TEST(BoardScansTest, BlackKingSurroundings) {
  struct Case {
    const char* fen;
    bool nextToPawn;
    bool nextToProtectedPawn;
  } const cases[] = {
      {"8/8/8/3k4/4P3/8/8/K7 w", true, false},
      {"8/8/8/3k4/4P3/5P2/8/K7 w", true, true},
      {"8/8/8/3k4/8/4P3/8/K7 w", false, false},
      {"8/8/8/8/8/8/3kP3/K7 w", true, false},     // the pawn beside the king stands below the 3rd rank
  };
  for (const Case& c : cases) {
    TChessboard board = BoardFromFen(c.fen);
    EXPECT_EQ(IsBlackKingNextToWhitePawn(&board), c.nextToPawn) << c.fen;
    EXPECT_EQ(IsBlackKingNextToProtectedWhitePawn(&board), c.nextToProtectedPawn) << c.fen;
  }
  TChessboard near = BoardFromFen("k7/8/2n5/8/8/8/8/7K w");
  EXPECT_TRUE(HasBlackManNearBlackKing(&near, 1));
  EXPECT_FALSE(HasBlackManNearBlackKing(&near, 0));
  TChessboard confined = BoardFromFen("k7/8/8/8/8/8/8/7K w");
  confined.Heur = SH_ASSERTBLACKKINGSURROUNDED;
  EXPECT_FALSE(IsBlackKingConfinementActive(&confined, false));
  EXPECT_TRUE(IsBlackKingConfinementActive(&confined, true));
  confined.Heur = SH_KEEPKINGWITHINEXTEDGE;
  EXPECT_TRUE(IsBlackKingConfinementActive(&confined, false));
}

TEST(BoardScansTest, BlackQueenMoves) {
  struct Case {
    const char* fen;
    bool fewerThanThree;
  } const cases[] = {
      {"k7/8/8/8/8/8/pp6/qb5K w", true},    // boxed in by her own men
      {"k7/8/8/8/8/8/pP6/qb5K w", true},    // one capture, nothing else
      {"k7/8/8/8/8/p7/1P6/qb5K w", true},   // a2 free and the capture b2: two moves
      {"k7/8/8/8/8/8/8/qb5K w", false},     // the whole a-file
  };
  for (const Case& c : cases) {
    TChessboard board = BoardFromFen(c.fen);
    EXPECT_EQ(HasBlackQueenFewerThanThreeMoves(&board, Sq("a1")), c.fewerThanThree) << c.fen;
  }
  TChessboard noQueen = BoardFromFen("k7/8/8/8/8/8/pp6/rb5K w");
  EXPECT_FALSE(HasBlackQueenFewerThanThreeMoves(&noQueen, Sq("a1")));
}

TEST(BoardScansTest, PawnScans) {
  struct Case {
    const char* fen;
    bool immobile;
  } const cases[] = {
      {"k7/8/8/8/8/8/8/7K w", true},
      {"k7/8/8/3p4/3P4/8/8/7K w", true},
      {"k7/8/8/3p4/2PP4/8/8/7K w", false},  // it can take c4
      {"k7/8/8/3p4/8/8/8/7K w", false},
      {"k7/8/8/8/8/8/3p4/3N3K w", true},    // blocked on the 2nd rank
  };
  for (const Case& c : cases) {
    TChessboard board = BoardFromFen(c.fen);
    EXPECT_EQ(AreAllBlackPawnsImmobile(&board), c.immobile) << c.fen;
  }
  TChessboard one = BoardFromFen("k7/8/8/8/3P4/8/8/7K w");
  EXPECT_TRUE(HasWhitePawnInRectangle(&one, 2, 2, 4, 4));
  EXPECT_FALSE(HasWhitePawnInRectangle(&one, 4, 0, 7, 7));
  TChessboard two = BoardFromFen("k7/8/8/8/3P4/8/6P1/7K w");
  EXPECT_TRUE(HasWhitePawnInRectangle(&two, 5, 0, 7, 2));
  EXPECT_FALSE(HasWhitePawnInRectangle(&two, 0, 4, 7, 7));
  TChessboard black = BoardFromFen("k7/1p6/8/8/8/8/6p1/7K w");
  EXPECT_TRUE(HasBlackPawnInZone(black.m_aBoard, 0, 5, 2));
  EXPECT_FALSE(HasBlackPawnInZone(black.m_aBoard, 2, 0, 5));
  EXPECT_TRUE(HasBlackPawnInZone(black.m_aBoard, 6, 1, 7));
}

TEST(BoardScansTest, LineClearWithFigurePlacedEmptiesTheSquare) {
  TChessboard board = BoardFromFen("k7/8/8/8/8/8/8/R6K w");
  EXPECT_TRUE(IsLineClearWithFigurePlaced(&board, 0, 0, 0, 7, WHITE_KNIGHT, Sq("h4")));
  EXPECT_FALSE(IsLineClearWithFigurePlaced(&board, 0, 0, 0, 7, WHITE_KNIGHT, Sq("a4")));
  EXPECT_EQ(board.m_aBoard[Sq("a4")], 0);
  EXPECT_TRUE(IsLineClearWithFigurePlaced(&board, 0, 0, 7, 7, BLACK_PAWN, Sq("a4")));  // the long diagonal
  EXPECT_FALSE(IsLineClearWithFigurePlaced(&board, 0, 0, 2, 1, BLACK_PAWN, Sq("h4")));  // no shared line
}

TEST(BoardScansTest, LastMoverBlackPromotedPiece) {
  // b2xa1=Q, Ke1-e2, Qa1-a5; and the same line with a rook that began on a2.
  struct Line {
    const char* fens[4];
    const char* moves[3][2];
    bool expected;
  } const lines[] = {
      {{"4k3/8/8/8/8/8/1p6/R3K3 b", "4k3/8/8/8/8/8/8/q3K3 w", "4k3/8/8/8/8/8/4K3/q7 b", "4k3/8/8/q7/8/8/4K3/8 w"},
       {{"b2", "a1"}, {"e1", "e2"}, {"a1", "a5"}},
       true},
      {{"4k3/8/8/8/8/8/r7/4K3 b", "4k3/8/8/8/8/8/8/r3K3 w", "4k3/8/8/8/8/8/4K3/r7 b", "4k3/8/8/r7/8/8/4K3/8 w"},
       {{"a2", "a1"}, {"e1", "e2"}, {"a1", "a5"}},
       false},
  };
  for (const Line& line : lines) {
    std::vector<TChessboard> boards;
    for (int i = 0; i < 4; ++i) boards.push_back(BoardFromFen(line.fens[i], static_cast<uint16_t>(i % 2 ? 5 : 6)));
    for (int i = 1; i < 4; ++i) {
      boards[i].m_pParent = &boards[i - 1];
      boards[i].m_LastMove = TChessMove{Sq(line.moves[i - 1][0]), Sq(line.moves[i - 1][1]), 0, 0};
    }
    EXPECT_EQ(IsLastMoverBlackPromotedPiece(&boards[3]), line.expected) << line.fens[3];
    EXPECT_FALSE(IsLastMoverBlackPromotedPiece(&boards[0]));
    EXPECT_FALSE(IsLastMoverBlackPromotedPiece(&boards[1]));  // one ply below the root
  }
}

TEST(BoardScansTest, SeaSnakeRunToLastRank) {
  struct Case {
    const char* fen;
    const char* listed;
    const char* captureSquare;
    bool expected;
  } const cases[] = {
      {"3Rk3/8/8/8/8/8/8/K7 w", "d8", "e5", true},    // already on the 8th rank
      {"4k3/8/8/3P4/8/8/8/K7 w", "d5", "e5", true},   // a free run
      {"4k3/3n4/8/3P4/8/8/8/K7 w", "d5", "e5", false},  // a man in the way
      {"4k3/2p5/8/3P4/8/8/8/K7 w", "d5", "e5", false},  // d6 guarded by a Black pawn
      {"4k3/8/8/3P4/8/8/8/K7 w", "d5", "g5", false},  // too far from the capture file
  };
  for (const Case& c : cases) {
    ContextBoard board = ContextBoardFromFen(c.fen, 5);
    board->m_pSearchContext->m_State.p.m_SeaSnakeRootSquares.Append(Sq(c.listed));
    EXPECT_EQ(CanSeaSnakeFigureRunToLastRank(board.get(), Sq(c.captureSquare)), c.expected) << c.fen;
  }
}

}  // namespace
