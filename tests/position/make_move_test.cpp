// White's and Black's move makers: legality, derived data, castling through
// the line's history, en passant, one-colour modes and Black's verdicts.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/make_move.h"
#include "engine/position/movegen.h"
#include "engine/position/search_context.h"
#include "tests/position/test_boards.h"
#include "tests/support/oracle.h"

namespace {

Square Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }
TChessMove Mv(const char* from, const char* to, uint8_t promotion = 0) { return {Sq(from), Sq(to), promotion, 0}; }

struct Played {
  TChessboard* board;
  uint8_t result;
  TChessMove move;
};

// Copies the position into its next-ply record and makes the move there.
Played Play(TChessboard* position, TChessMove move, uint8_t trusted = 0) {
  TChessboard* next = CopyToNextPly(position);
  const uint8_t result = position->IsWhiteToMove() ? MakeWhiteMove(next, move) : MakeBlackMove(next, move, trusted);
  return {next, result, move};
}

// Plays a line that must be accepted move by move; returns the last position.
TChessboard* PlayLine(TChessboard* position, std::initializer_list<TChessMove> moves) {
  for (TChessMove move : moves) {
    const Played p = Play(position, move);
    EXPECT_EQ(p.result, MOVE_MADE) << "move " << int(move.From) << "-" << int(move.To);
    position = p.board;
  }
  return position;
}

std::vector<Square> Listed(const Square* list, int count) {
  std::vector<Square> squares(list, list + std::min(count, 2));
  std::sort(squares.begin(), squares.end());
  return squares;
}

// The derived fields equal those of a fresh recount of the same board.
void ExpectDerivedDataExact(const TChessboard& made) {
  TChessboard fresh = made;
  ASSERT_TRUE(fresh.RecountFigures(false));
  EXPECT_EQ(std::string(made.m_aBoard, made.m_aBoard + 64), std::string(fresh.m_aBoard, fresh.m_aBoard + 64));
  const uint8_t* a = &made.m_nWhiteQueens;
  const uint8_t* b = &fresh.m_nWhiteQueens;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a[i], b[i]) << "count " << i;
  EXPECT_EQ(made.WhiteKingSquare(), fresh.WhiteKingSquare());
  EXPECT_EQ(made.BlackKingSquare(), fresh.BlackKingSquare());
  EXPECT_EQ(made.m_cWhiteKingChecker, fresh.m_cWhiteKingChecker);
  EXPECT_EQ(made.m_cBlackKingChecker, fresh.m_cBlackKingChecker);
  EXPECT_EQ(made.m_shHeurState & HS_EDGE_DISTANCE_MASK, fresh.m_shHeurState & HS_EDGE_DISTANCE_MASK);
  if (!made.m_bWhitePieceSquaresValid) return;
  ASSERT_TRUE(fresh.m_bWhitePieceSquaresValid);
  EXPECT_EQ(Listed(made.m_aWhiteRookSquares, made.m_nWhiteRooks), Listed(fresh.m_aWhiteRookSquares, fresh.m_nWhiteRooks));
  EXPECT_EQ(Listed(made.m_aWhiteBishopSquares, made.m_nWhiteBishops),
            Listed(fresh.m_aWhiteBishopSquares, fresh.m_nWhiteBishops));
  EXPECT_EQ(Listed(made.m_aWhiteKnightSquares, made.m_nWhiteKnights),
            Listed(fresh.m_aWhiteKnightSquares, fresh.m_nWhiteKnights));
  if (made.m_nWhiteQueens == 1) {
    EXPECT_EQ(made.m_cWhiteQueenSquare, fresh.m_cWhiteQueenSquare);
  }
}

struct MoveCase {
  const char* name;
  const char* fen;
  TChessMove move;
  uint8_t expected;
};

// ---------------------------------------------------------------------------
// Legality and derived data of single moves
// ---------------------------------------------------------------------------

TEST(MakeMove, SingleMovesAcceptedOrRefused) {
  const MoveCase cases[] = {
      {"pinned rook along the pin", "4k3/8/8/8/4r3/8/4R3/4K3 w", Mv("e2", "e3"), MOVE_MADE},
      {"pinned rook off the pin", "4k3/8/8/8/4r3/8/4R3/4K3 w", Mv("e2", "d2"), MOVE_REFUSED},
      {"pinned bishop off the diagonal", "4k3/8/8/8/b7/8/2B5/3K4 w", Mv("c2", "d3"), MOVE_REFUSED},
      {"king into a rook's file", "4k3/8/8/8/8/8/r7/4K3 w", Mv("e1", "e2"), MOVE_REFUSED},
      {"king steps out of check", "4k3/8/8/8/8/8/8/r3K3 w", Mv("e1", "e2"), MOVE_MADE},
      {"king stays on the checking rank", "4k3/8/8/8/8/8/8/r3K3 w", Mv("e1", "f1"), MOVE_REFUSED},
      {"block a check", "4k3/8/8/8/8/8/3R4/r3K3 w", Mv("d2", "d1"), MOVE_MADE},
      {"ignore a check", "4k3/8/8/8/8/8/3R4/r3K3 w", Mv("d2", "d3"), MOVE_REFUSED},
      {"promotion to a knight", "4k3/1P6/8/8/8/8/8/4K3 w", Mv("b7", "b8", KNIGHT), MOVE_MADE},
      {"capture promotion to a queen", "r3k3/1P6/8/8/8/8/8/4K3 w", Mv("b7", "a8", QUEEN), MOVE_MADE},
      {"black pinned knight", "4k3/8/4n3/8/8/8/8/4RK2 b", Mv("e6", "c5"), MOVE_REFUSED},
      {"black king next to the white king", "8/8/8/8/8/3k4/8/4K3 b", Mv("d3", "d2"), MOVE_REFUSED},
      {"black king takes an undefended rook", "8/8/8/8/8/3k4/3R4/Q6K b", Mv("d3", "d2"), MOVE_MADE},
      {"black king takes a defended rook", "8/8/8/8/8/3k4/3R4/3K4 b", Mv("d3", "d2"), MOVE_REFUSED},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    const bool black = std::string(c.fen).find(" b") != std::string::npos;
    ContextBoard root = ContextBoardFromFen(c.fen, black ? 6 : 5);
    const Played p = Play(root.get(), c.move);
    EXPECT_EQ(p.result, c.expected);
    if (p.result == MOVE_MADE) ExpectDerivedDataExact(*p.board);
  }
}

TEST(MakeMove, CheckerFieldsAfterMoves) {
  struct CheckerCase {
    const char* name;
    const char* fen;
    TChessMove move;
    uint8_t checker;  // of the king of the side not moving
  };
  const CheckerCase cases[] = {
      {"knight check uncovering a bishop: double", "4k3/3N4/8/8/B7/8/8/4K3 w", Mv("d7", "f6"), MULTIPLE_CHECKERS},
      {"knight leaving a diagonal inside its quadrant", "4k3/8/6N1/7B/8/8/8/4K3 w", Mv("g6", "f8"), Sq("h5")},
      {"pawn check", "4k3/8/3P4/8/8/8/8/4K3 w", Mv("d6", "d7"), Sq("d7")},
      {"short castling rook checks down the f-file", "5k2/8/8/8/8/8/8/4K2R w", Mv("e1", "g1"), Sq("f1")},
      {"long castling rook checks down the d-file", "3k4/8/8/8/8/8/8/R3K3 w", Mv("e1", "c1"), Sq("d1")},
      {"rook moving toward the king on its file: direct check only", "4k3/8/8/8/8/8/4R3/K7 w", Mv("e2", "e3"), Sq("e3")},
      {"discovered rook check on the edge file", "k7/8/8/N7/8/8/8/R3K3 w", Mv("a5", "b7"), Sq("a1")},
      {"promotion to a queen checks along the rank", "4k3/P7/8/8/8/8/8/4K3 w", Mv("a7", "a8", QUEEN), Sq("a8")},
      {"promotion to a knight gives no check", "4k3/P7/8/8/8/8/8/4K3 w", Mv("a7", "a8", KNIGHT), NO_CHECKER},
      {"black knight check", "4k3/8/8/4n3/8/8/8/4K3 b", Mv("e5", "f3"), Sq("f3")},
      {"black pawn check", "4k3/8/8/8/8/3p4/8/4K3 b", Mv("d3", "d2"), Sq("d2")},
      {"black bishop discovered by a knight", "4k3/8/8/b7/1n6/8/8/4K3 b", Mv("b4", "c6"), Sq("a5")},
      {"black short castling rook checks", "4k2r/8/8/8/8/8/8/5K2 b", Mv("e8", "g8"), Sq("f8")},
  };
  for (const CheckerCase& c : cases) {
    SCOPED_TRACE(c.name);
    const bool black = std::string(c.fen).find(" b") != std::string::npos;
    ContextBoard root = ContextBoardFromFen(c.fen, black ? 6 : 5);
    const Played p = Play(root.get(), c.move);
    ASSERT_EQ(p.result, MOVE_MADE);
    EXPECT_EQ(black ? p.board->m_cWhiteKingChecker : p.board->m_cBlackKingChecker, c.checker);
    ExpectDerivedDataExact(*p.board);
  }
}

// ---------------------------------------------------------------------------
// En passant: only after a double step made on the line
// ---------------------------------------------------------------------------

TEST(MakeMove, EnPassantExposureAndDiscoveredChecks) {
  {
    SCOPED_TRACE("both pawns leave the king's rank in front of a black rook");
    ContextBoard root = ContextBoardFromFen("4k3/2p5/8/KP5r/8/8/8/8 b", 4);
    TChessboard* after = PlayLine(root.get(), {Mv("c7", "c5")});
    EXPECT_EQ(Play(after, Mv("b5", "c6")).result, MOVE_REFUSED);
    EXPECT_EQ(Play(after, Mv("a5", "a6")).result, MOVE_MADE);
  }
  {
    SCOPED_TRACE("plain en passant capture");
    ContextBoard root = ContextBoardFromFen("4k3/2p5/8/1P6/8/8/8/4K3 b", 4);
    TChessboard* after = PlayLine(root.get(), {Mv("c7", "c5")});
    const Played p = Play(after, Mv("b5", "c6"));
    ASSERT_EQ(p.result, MOVE_MADE);
    EXPECT_EQ(p.board->m_LastMove.Flag, 1);
    EXPECT_EQ(p.board->m_aBoard[Sq("c5")], 0);
    EXPECT_EQ(p.board->BlackMenCapturedOnLine(), 1);
    EXPECT_EQ(root->m_pSearchContext->m_State.p.m_aBlackCapturedSquares[0], Sq("c5"));
    ExpectDerivedDataExact(*p.board);
  }
  {
    SCOPED_TRACE("black en passant");
    ContextBoard root = ContextBoardFromFen("4k3/8/8/8/5p2/8/4P3/Q3K3 w", 5);
    TChessboard* after = PlayLine(root.get(), {Mv("e2", "e4")});
    const Played p = Play(after, Mv("f4", "e3"));
    ASSERT_EQ(p.result, MOVE_MADE);
    EXPECT_EQ(p.board->m_LastMove.Flag, 1);
    EXPECT_EQ(p.board->m_nWhitePawns, 0);  // the queen keeps the line open
    ExpectDerivedDataExact(*p.board);
  }
}

TEST(MakeMove, EnPassantDiscoveredCheckTakesTheRookOnThePawnsLine) {
  // The black king on c8, a white rook on c1: taking c5 en passant opens the c-file.
  ContextBoard root = ContextBoardFromFen("2k5/2p5/8/3P4/8/8/8/2R1K3 b", 4);
  TChessboard* after = PlayLine(root.get(), {Mv("c7", "c5")});
  const Played p = Play(after, Mv("d5", "c6"));
  ASSERT_EQ(p.result, MOVE_MADE);
  // The pawn on c6 stands between rook and king again: no check through c5.
  EXPECT_EQ(p.board->m_cBlackKingChecker, NO_CHECKER);
  ExpectDerivedDataExact(*p.board);

  // Rook on a5 with the king on h5: both pawns leave the fifth rank.
  ContextBoard root2 = ContextBoardFromFen("8/2p5/8/R2P3k/8/8/8/4K3 b", 4);
  TChessboard* after2 = PlayLine(root2.get(), {Mv("c7", "c5")});
  const Played p2 = Play(after2, Mv("d5", "c6"));
  ASSERT_EQ(p2.result, MOVE_MADE);
  EXPECT_EQ(p2.board->m_cBlackKingChecker, Sq("a5"));
  ExpectDerivedDataExact(*p2.board);
}

// ---------------------------------------------------------------------------
// Castling follows the board, the line start and the line's moves
// ---------------------------------------------------------------------------

TEST(MakeMove, CastlingThroughTheLineHistory) {
  const char* fen = "r3k2r/p6p/8/8/8/8/P6P/R3K2R w";
  {
    SCOPED_TRACE("castling at once");
    ContextBoard root = ContextBoardFromFen(fen, 9);
    const Played p = Play(root.get(), Mv("e1", "g1"));
    ASSERT_EQ(p.result, MOVE_MADE);
    EXPECT_EQ(p.board->m_aBoard[Sq("f1")], WHITE_ROOK);
    EXPECT_EQ(p.board->m_aBoard[Sq("h1")], 0);
    ExpectDerivedDataExact(*p.board);
  }
  {
    SCOPED_TRACE("a rook that left its corner and came back has lost the right");
    ContextBoard root = ContextBoardFromFen(fen, 9);
    TChessboard* line =
        PlayLine(root.get(), {Mv("h1", "g1"), Mv("a8", "b8"), Mv("g1", "h1"), Mv("b8", "a8")});
    EXPECT_EQ(Play(line, Mv("e1", "g1")).result, MOVE_REFUSED);
    const Played longCastle = Play(line, Mv("e1", "c1"));
    EXPECT_EQ(longCastle.result, MOVE_MADE);
    EXPECT_EQ(Play(longCastle.board, Mv("e8", "c8")).result, MOVE_REFUSED);
    EXPECT_EQ(Play(longCastle.board, Mv("e8", "g8")).result, MOVE_MADE);
  }
  {
    SCOPED_TRACE("the last move of the line's first position does not count");
    ContextBoard root = ContextBoardFromFen(fen, 9);
    root->m_LastMove = Mv("h2", "h1");
    EXPECT_EQ(Play(root.get(), Mv("e1", "g1")).result, MOVE_MADE);
  }
  {
    SCOPED_TRACE("a corner that differs from the line start refuses");
    ContextBoard root = ContextBoardFromFen(fen, 9);
    TChessboard start = *root;  // a line start without the h1 rook
    start.m_aBoard[Sq("h1")] = 0;
    root->m_pSearchContext->m_State.p.m_pLineStartPosition = &start;
    EXPECT_EQ(Play(root.get(), Mv("e1", "g1")).result, MOVE_REFUSED);
    EXPECT_EQ(Play(root.get(), Mv("e1", "c1")).result, MOVE_MADE);
    root->m_pSearchContext->m_State.p.m_pLineStartPosition = root.get();
  }
}

// ---------------------------------------------------------------------------
// One-colour modes of White's maker
// ---------------------------------------------------------------------------

TEST(MakeMove, OneColourModes) {
  struct ModeCase {
    const char* name;
    uint8_t mode;
    TChessMove move;
    uint8_t expected;
  };
  const ModeCase cases[] = {
      {"mode 1 refuses d4 (even)", 1, Mv("d1", "d4"), MOVE_REFUSED},
      {"mode 1 accepts d5 (odd)", 1, Mv("d1", "d5"), MOVE_MADE},
      {"mode 2 accepts d4", 2, Mv("d1", "d4"), MOVE_MADE},
      {"mode 2 refuses d5", 2, Mv("d1", "d5"), MOVE_REFUSED},
      {"mode 1 accepts a single pawn step to b3", 1, Mv("b2", "b3"), MOVE_MADE},
      {"mode 2 refuses a double step even to an even square", 2, Mv("b2", "b4"), MOVE_REFUSED},
      {"mode 1 refuses the king to an even square", 1, Mv("e1", "f2"), MOVE_REFUSED},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ContextBoard root = ContextBoardFromFen("4k3/8/8/8/8/8/1P6/3QK3 w", 5);
    root->m_cLineState = c.mode;
    const Played p = Play(root.get(), c.move);
    EXPECT_EQ(p.result, c.expected);
  }
}

TEST(MakeMove, OneColourModeThreeRemovesTheBishopAndHonoursTheLists) {
  ContextBoard root = ContextBoardFromFen("2b1k3/8/8/8/8/8/8/3QK3 w", 7);
  root->m_cLineState = 3;
  TSearchState::Plain& p = root->m_pSearchContext->m_State.p;
  p.m_OneColourForbiddenA.Append(Sq("d5"));
  p.m_OneColourForbiddenB.Append(Sq("d3"));
  EXPECT_EQ(Play(root.get(), Mv("d1", "d5")).result, MOVE_REFUSED);  // forbidden target
  EXPECT_EQ(Play(root.get(), Mv("d1", "d4")).result, MOVE_REFUSED);  // crosses d3
  EXPECT_EQ(Play(root.get(), Mv("d1", "d3")).result, MOVE_REFUSED);  // no-cross square as target
  const Played first = Play(root.get(), Mv("d1", "e2"));
  ASSERT_EQ(first.result, MOVE_MADE);
  EXPECT_EQ(first.board->m_aBoard[Sq("c8")], 0);
  EXPECT_EQ(first.board->m_nBlackBishops, 0);
  // Black's last move left a listed square: White's next move is refused.
  p.m_OneColourForbiddenA.Clear();
  p.m_OneColourForbiddenA.Append(Sq("e8"));
  TChessboard* after = PlayLine(first.board, {Mv("e8", "f8")});
  EXPECT_EQ(Play(after, Mv("e2", "e3")).result, MOVE_REFUSED);
  p.m_OneColourForbiddenA.Clear();
  EXPECT_EQ(Play(after, Mv("e2", "e3")).result, MOVE_MADE);
}

// ---------------------------------------------------------------------------
// Captures: bare king, capture records, lists
// ---------------------------------------------------------------------------

TEST(MakeMove, BareBlackKingWithBishops) {
  const MoveCase cases[] = {
      {"one bishop only", "7k/8/8/8/4n3/3B4/8/4K3 w", Mv("d3", "e4"), MOVE_REFUSED},
      {"two bishops of one colour", "7k/8/8/8/4n3/3B4/8/1B2K3 w", Mv("d3", "e4"), MOVE_REFUSED},
      {"bishops of both colours", "7k/8/8/8/4n3/3B4/8/2B1K3 w", Mv("d3", "e4"), MOVE_MADE},
      {"a knight besides the bishop", "7k/8/8/8/4n3/3B4/8/1N2K3 w", Mv("d3", "e4"), MOVE_MADE},
      {"a pawn besides the bishop", "7k/8/8/8/4n3/3B4/P7/4K3 w", Mv("d3", "e4"), MOVE_MADE},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    ContextBoard root = ContextBoardFromFen(c.fen, 5);
    const Played p = Play(root.get(), c.move);
    EXPECT_EQ(p.result, c.expected);
    if (p.result == MOVE_MADE) {
      EXPECT_NE(p.board->m_shHeurFlags & HF_BLACK_KING_ALONE, 0);
      ExpectDerivedDataExact(*p.board);
    }
  }
}

TEST(MakeMove, CaptureRecordsStopAtThree) {
  ContextBoard root = ContextBoardFromFen("k7/8/8/8/8/pppp4/8/R3K3 w", 11);
  root->m_pSearchContext->m_State.p.m_aBlackCapturedSquares[3] = 0x77;  // the fourth capture leaves it
  TChessboard* line = PlayLine(root.get(), {Mv("a1", "a3"), Mv("a8", "b8"), Mv("a3", "b3"), Mv("b8", "a8"),
                                           Mv("b3", "c3"), Mv("a8", "b8"), Mv("c3", "d3")});
  EXPECT_EQ(line->BlackMenCapturedOnLine(), 3);
  const TSearchState::Plain& p = root->m_pSearchContext->m_State.p;
  EXPECT_EQ(p.m_aBlackCapturedSquares[0], Sq("a3"));
  EXPECT_EQ(p.m_aBlackCapturedSquares[2], Sq("c3"));
  EXPECT_EQ(p.m_aBlackCapturedSquares[3], 0x77);
  EXPECT_EQ(p.m_aBlackCapturedCodes[1], BLACK_PAWN);
  EXPECT_EQ(line->m_nBlackPawns, 0);
  ExpectDerivedDataExact(*line);

  ContextBoard black = ContextBoardFromFen("7k/8/8/8/6Q1/PPPP4/7K/r7 b", 10);
  TChessboard* blackLine = PlayLine(black.get(), {Mv("a1", "a3"), Mv("h2", "g2"), Mv("a3", "b3"), Mv("g2", "h2"),
                                                 Mv("b3", "c3"), Mv("h2", "g2"), Mv("c3", "d3")});
  EXPECT_EQ(blackLine->WhiteMenCapturedOnLine(), 3);
  EXPECT_EQ(black->m_pSearchContext->m_State.p.m_aWhiteCapturedSquares[2], Sq("c3"));
  ExpectDerivedDataExact(*blackLine);
}

TEST(MakeMove, BlackCaptureRepairsWhitePieceLists) {
  ContextBoard root = ContextBoardFromFen("4k3/8/8/8/8/8/r7/R3K2R b", 4);
  TChessboard* start = root.get();
  ASSERT_EQ(start->m_aWhiteRookSquares[0], Sq("a1"));
  const Played p = Play(start, Mv("a2", "a1"));
  ASSERT_EQ(p.result, MOVE_MADE);
  EXPECT_EQ(p.board->m_aWhiteRookSquares[0], Sq("h1"));
  EXPECT_EQ(p.board->m_aWhiteRookSquares[1], Sq("h1"));  // the second slot keeps its old value
  ExpectDerivedDataExact(*p.board);

  // Three white knights (lists invalid): taking one rebuilds the lists.
  ContextBoard three = ContextBoardFromFen("4k3/8/8/8/8/8/r6P/NN2K1N1 b", 4);
  ASSERT_EQ(three->m_bWhitePieceSquaresValid, 0);
  const Played q = Play(three.get(), Mv("a2", "a1"));
  ASSERT_EQ(q.result, MOVE_MADE);
  EXPECT_EQ(q.board->m_bWhitePieceSquaresValid, 1);
  ExpectDerivedDataExact(*q.board);
}

// ---------------------------------------------------------------------------
// Black's maker: marked pawns, trust, pass, verdicts
// ---------------------------------------------------------------------------

TEST(MakeBlackMove, MarkedPawnCapturesButDoesNotAdvance) {
  ContextBoard root = ContextBoardFromFen("4k3/8/8/8/8/3p4/2P5/4K2R b", 6);
  root->m_aBoard[Sq("d3")] = BLACK_PAWN_BLOCKED;
  ASSERT_TRUE(root->RecountFigures(false));
  EXPECT_EQ(Play(root.get(), Mv("d3", "d2")).result, MOVE_REFUSED);
  const Played capture = Play(root.get(), Mv("d3", "c2"));
  ASSERT_EQ(capture.result, MOVE_MADE);
  ExpectDerivedDataExact(*capture.board);

  // The marked pawn promotes by a capture without upsetting the counts.
  ContextBoard promo = ContextBoardFromFen("4k3/8/8/8/8/8/3p3R/2N3K1 b", 6);
  promo->m_aBoard[Sq("d2")] = BLACK_PAWN_BLOCKED;
  ASSERT_TRUE(promo->RecountFigures(false));
  EXPECT_EQ(Play(promo.get(), Mv("d2", "d1", QUEEN)).result, MOVE_REFUSED);
  const Played promoted = Play(promo.get(), Mv("d2", "c1", QUEEN));
  ASSERT_EQ(promoted.result, MOVE_MADE);
  EXPECT_EQ(promoted.board->m_nBlackPawns, 0);
  ExpectDerivedDataExact(*promoted.board);

  // White takes a marked pawn: the counts still agree with a recount.
  ContextBoard taken = ContextBoardFromFen("4k3/8/8/3p4/4P3/8/8/4K3 w", 5);
  taken->m_aBoard[Sq("d5")] = BLACK_PAWN_BLOCKED;
  ASSERT_TRUE(taken->RecountFigures(false));
  const Played t = Play(taken.get(), Mv("e4", "d5"));
  ASSERT_EQ(t.result, MOVE_MADE);
  ExpectDerivedDataExact(*t.board);
}

TEST(MakeBlackMove, TrustedKingMoveIntoCheckIsMade) {
  ContextBoard root = ContextBoardFromFen("4k3/8/8/8/8/8/8/3RK3 b", 6);
  EXPECT_EQ(Play(root.get(), Mv("e8", "d8"), 0).result, MOVE_REFUSED);
  EXPECT_EQ(Play(root.get(), Mv("e8", "d8"), 1).result, MOVE_MADE);
}

TEST(MakeBlackMove, PassKeepsTheHeuristicState) {
  ContextBoard root = ContextBoardFromFen("4k3/8/8/8/8/8/8/3QK3 b", 6);
  root->Heur = SH_KEEPKINGONTHEEDGE;
  root->m_shHeurState = 0x0104;
  root->m_cWhiteKingChecker = 7;  // stale value is dropped
  TChessMove pass{Sq("e8"), Sq("e8"), 0, 0};
  const Played p = Play(root.get(), pass);
  ASSERT_EQ(p.result, MOVE_MADE);
  EXPECT_EQ(p.board->m_cWhiteKingChecker, NO_CHECKER);
  EXPECT_EQ(p.board->Heur, SH_KEEPKINGONTHEEDGE);
  EXPECT_EQ(p.board->m_shHeurState, 0x0104);
  EXPECT_EQ(p.board->m_shPliesLeft, 5);
  EXPECT_EQ(p.board->m_LastMove.From, Sq("e8"));
}

TEST(MakeBlackMove, VerdictsOfTheMaterialJudgement) {
  struct VerdictCase {
    const char* name;
    const char* fen;
    TChessMove move;
    uint16_t heurState;  // extra m_shHeurState bits before the move
    uint8_t expected;
  };
  const VerdictCase cases[] = {
      {"two knights vs rook, king in the centre", "8/8/8/3k4/8/7r/7R/1NN1K3 b", Mv("h3", "h2"), 0, MOVE_REFUTES_LINE},
      {"two knights vs bare king off the edge", "8/8/8/3k4/8/8/8/1NN1K3 b", Mv("d5", "d6"), HS_BLACK_MAKER_0400,
       MOVE_REFUTES_LINE},
      {"two knights vs bare king on the edge without a capture", "3k4/8/8/8/8/8/8/1NN1K3 b", Mv("d8", "e8"),
       HS_BLACK_MAKER_0400, MOVE_REFUTES_LINE},
      {"White left with a bare king", "8/8/8/3k4/8/7r/7R/4K3 b", Mv("h3", "h2"), 0, MOVE_REFUTES_LINE},
      {"lone bishop, king alone in the centre", "8/8/8/3k4/8/7r/7R/2B1K3 b", Mv("h3", "h2"), 0, MOVE_REFUTES_LINE},
      {"lone knight, Black with one man", "8/8/8/3k4/8/7r/7R/2N1K3 b", Mv("h3", "h2"), 0, MOVE_REFUTES_LINE},
      {"queen left: no verdict", "8/8/8/3k4/8/7r/7R/Q3K3 b", Mv("h3", "h2"), 0, MOVE_MADE},
      {"two plies left: no verdict", "8/8/8/3k4/8/7r/7R/4K3 b", Mv("h3", "h2"), 0, MOVE_MADE},
  };
  for (const VerdictCase& c : cases) {
    SCOPED_TRACE(c.name);
    const bool shortLine = std::string(c.name).find("two plies") != std::string::npos;
    ContextBoard root = ContextBoardFromFen(c.fen, shortLine ? 2 : 8);
    root->m_shHeurState |= c.heurState;
    const Played p = Play(root.get(), c.move);
    EXPECT_EQ(p.result, c.expected);
  }
}

// The lone-bishop and lone-knight verdicts need the other minor piece count
// to be 0: with bishop and knight together (or two bishops) White can still
// mate, so the line is neither refuted nor marked.
TEST(MakeBlackMove, LoneMinorVerdictsNeedNoOtherMinorPiece) {
  struct MinorCase {
    const char* name;
    const char* fen;  // Black's rook takes White's last rook on h2
    uint8_t expected;
    bool marked;  // HS_BLACK_MAKER_0400 set by the verdict
  };
  const MinorCase cases[] = {
      {"bishop, king alone in the centre", "8/8/8/3k4/8/7r/7R/2B1K3 b", MOVE_REFUTES_LINE, true},
      {"bishop and knight, king alone in the centre", "8/8/8/3k4/8/7r/7R/1NB1K3 b", MOVE_MADE, false},
      {"bishop, cornered king with a man beside it", "k7/p7/8/8/8/7r/7R/2B1K3 b", MOVE_MADE, true},
      {"bishop and knight, cornered king with a man beside it", "k7/p7/8/8/8/7r/7R/1NB1K3 b", MOVE_MADE, false},
      {"two bishops, king alone in the centre", "8/8/8/3k4/8/7r/7R/2BBK3 b", MOVE_MADE, false},
      {"knight, Black with one man", "8/8/8/3k4/8/7r/7R/2N1K3 b", MOVE_REFUTES_LINE, true},
      {"knight and bishop, Black with one man", "8/8/8/3k4/8/7r/7R/2NBK3 b", MOVE_MADE, false},
      {"knight, cornered king with a pawn beside it", "k7/p7/8/8/8/7r/7R/2N1K3 b", MOVE_MADE, true},
      {"knight and bishop, cornered king with a pawn beside it", "k7/p7/8/8/8/7r/7R/2NBK3 b", MOVE_MADE, false},
  };
  for (const MinorCase& c : cases) {
    SCOPED_TRACE(c.name);
    ContextBoard root = ContextBoardFromFen(c.fen, 8);
    ASSERT_EQ(root->m_shHeurState & HS_BLACK_MAKER_0400, 0);
    const Played p = Play(root.get(), Mv("h3", "h2"));
    EXPECT_EQ(p.result, c.expected);
    EXPECT_EQ((p.board->m_shHeurState & HS_BLACK_MAKER_0400) != 0, c.marked);
  }
}

TEST(MakeBlackMove, RookCaptureAgainstTwoKnightsAsksMateInTwo) {
  // Black king cornered: the verdict follows the mate-in-two test. White's
  // knights and king cannot mate here in two, so the line is refuted.
  ContextBoard root = ContextBoardFromFen("k7/8/8/8/8/7r/r6R/1NN1K3 b", 8);
  const Played p = Play(root.get(), Mv("h3", "h2"));
  EXPECT_EQ(p.result, MOVE_REFUTES_LINE);
}

TEST(MakeMove, NullMoveKeepsFlagAndChecker) {
  ContextBoard root = ContextBoardFromFen("4k3/8/8/8/8/8/8/4K3 w", 5);
  root->m_LastMove = TChessMove{1, 2, 0, 1};
  root->m_cBlackKingChecker = 9;
  TChessboard* next = CopyToNextPly(root.get());
  next->m_cBlackKingChecker = 33;
  ASSERT_EQ(MakeNullMove(next), MOVE_MADE);
  EXPECT_EQ(next->m_LastMove.From, Sq("e1"));
  EXPECT_EQ(next->m_LastMove.To, Sq("e1"));
  EXPECT_EQ(next->m_LastMove.Flag, 1);
  EXPECT_EQ(next->m_cBlackKingChecker, 9);
  EXPECT_EQ(next->m_shPliesLeft, 4);
  EXPECT_EQ(root->m_pSearchContext->m_State.p.m_aPlyValue[4], 0);
}

// ---------------------------------------------------------------------------
// The makers against the reference rules along random games
// ---------------------------------------------------------------------------

char PromotionLetter(const TChessMove& m) {
  switch (m.PromotionKind()) {
    case QUEEN: return 'q';
    case ROOK: return 'r';
    case BISHOP: return 'b';
    case KNIGHT: return 'n';
    default: return 0;
  }
}

std::string Text(const TChessMove& m) {
  return oracle::MoveText(oracle::Move{m.From, m.To, PromotionLetter(m)});
}

// Rights as the engine derives them at a line start: men on their home squares.
void SetRightsFromBoard(oracle::Position& pos) {
  const char* b = pos.board;
  pos.whiteKingside = b[4] == 'K' && b[7] == 'R';
  pos.whiteQueenside = b[4] == 'K' && b[0] == 'R';
  pos.blackKingside = b[60] == 'k' && b[63] == 'r';
  pos.blackQueenside = b[60] == 'k' && b[56] == 'r';
  pos.epSquare = oracle::kNoSquare;
}

// Moves of the side to move that the generators list and the makers accept.
std::vector<std::string> AcceptedMoves(TChessboard* position, std::vector<TChessMove>* accepted) {
  std::vector<std::string> texts;
  const bool white = position->IsWhiteToMove();
  for (int sq = 0; sq < 64; ++sq) {
    const FigureCode code = position->m_aBoard[sq];
    if (code == 0 || IsWhite(code) != white) continue;
    TMoveList moves;
    if (white)
      GenerateWhiteFigureMoves(position, static_cast<Square>(sq), moves);
    else
      GenerateBlackFigureMoves(position, static_cast<Square>(sq), moves);
    for (TChessMove m : moves) {
      TChessboard* next = CopyToNextPly(position);
      const uint8_t r = white ? MakeWhiteMove(next, m) : MakeBlackMove(next, m, 0);
      if (r == MOVE_REFUSED) continue;
      texts.push_back(Text(m));
      accepted->push_back(m);
    }
  }
  std::sort(texts.begin(), texts.end());
  return texts;
}

TEST(MakeMove, AcceptedMovesMatchReferenceRulesAlongRandomGames) {
  const char* starts[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w",
      "4k3/8/8/8/8/8/8/R3K2R b",
  };
  std::mt19937 rng(20240611);
  int compared = 0;
  for (const char* fen : starts) {
    SCOPED_TRACE(fen);
    for (int game = 0; game < 6; ++game) {
      const bool black = std::string(fen).find(" b") != std::string::npos;
      ContextBoard root = ContextBoardFromFen(fen, black ? 80 : 79);
      oracle::Position pos = oracle::FromFen(fen);
      SetRightsFromBoard(pos);
      TChessboard* position = root.get();
      for (int ply = 0; ply < 40; ++ply) {
        std::vector<TChessMove> accepted;
        const std::vector<std::string> engine = AcceptedMoves(position, &accepted);
        std::vector<std::string> expected;
        for (const oracle::Move& m : oracle::LegalMoves(pos)) expected.push_back(oracle::MoveText(m));
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(engine, expected) << oracle::ToFen(pos);
        ++compared;
        if (accepted.empty()) break;
        const TChessMove pick = accepted[rng() % accepted.size()];
        const Played p = Play(position, pick);
        ASSERT_NE(p.result, MOVE_REFUSED);
        ExpectDerivedDataExact(*p.board);
        if (::testing::Test::HasFailure()) return;
        position = p.board;
        pos = oracle::Play(pos, oracle::Move{pick.From, pick.To, PromotionLetter(pick)});
      }
    }
  }
  EXPECT_GT(compared, 200);
}

}  // namespace
