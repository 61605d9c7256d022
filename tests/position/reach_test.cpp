// Reach lists, Black takers, capture tests and movers to empty squares.
#include "engine/position/reach.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/heuristics/heuristic_flags.h"
#include "tests/position/test_boards.h"
#include "tests/support/oracle.h"

namespace {

Square Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }
int8_t F(const char* name) { return static_cast<int8_t>(name[0] - 'a'); }
int8_t R(const char* name) { return static_cast<int8_t>(name[1] - '1'); }

std::vector<uint8_t> Entries(const TReachList& list) {
  return std::vector<uint8_t>(list.m_aEntries, list.m_aEntries + list.m_nCount);
}

TEST(ReachListTest, BatteryBehindBishopCarriesBehindFlag) {
  TChessboard board = BoardFromFen("7k/8/8/8/p7/8/2B5/3Q2K1 w");
  TReachList list;
  EXPECT_EQ(ListWhiteFiguresReachingSquare(&board, F("a4"), R("a4"), list), 2);
  EXPECT_EQ(Entries(list), (std::vector<uint8_t>{Sq("c2"), static_cast<uint8_t>(Sq("d1") | REACH_BEHIND)}));
  EXPECT_EQ(ListWhiteFiguresReachingSquareWithPins(&board, F("a4"), R("a4"), list), 1);
  EXPECT_EQ(Entries(list), (std::vector<uint8_t>{Sq("c2")}));
}

TEST(ReachListTest, PawnBatteryAndOrderOfKinds) {
  // King next to d5, pawn c4 with the queen behind it on a2, knight f4, rook d1.
  TChessboard board = BoardFromFen("7k/8/8/3p4/2P1KN2/8/Q7/3R4 w");
  TReachList list;
  ListWhiteFiguresReachingSquare(&board, F("d5"), R("d5"), list);
  EXPECT_EQ(Entries(list), (std::vector<uint8_t>{Sq("e4"), Sq("c4"), static_cast<uint8_t>(Sq("a2") | REACH_BEHIND),
                                                 Sq("f4"), Sq("d1")}));
  ListWhiteFiguresReachingSquareWithPins(&board, F("d5"), R("d5"), list);
  EXPECT_EQ(Entries(list), (std::vector<uint8_t>{Sq("e4"), Sq("c4"), Sq("f4"), Sq("d1")}));
}

TEST(ReachListTest, PinnedRookFlaggedAndNoCandidateForWinning) {
  TChessboard board = BoardFromFen("7k/3n4/8/8/1b6/8/3R4/4K3 w");
  TReachList list;
  ListWhiteFiguresReachingSquare(&board, F("d7"), R("d7"), list);
  EXPECT_EQ(Entries(list), (std::vector<uint8_t>{static_cast<uint8_t>(Sq("d2") | REACH_PINNED)}));
  ListWhiteFiguresReachingSquareWithPins(&board, F("d7"), R("d7"), list);
  EXPECT_EQ(Entries(list), (std::vector<uint8_t>{static_cast<uint8_t>(Sq("d2") | REACH_PINNED)}));
  EXPECT_EQ(CanWhiteWinFigureOnSquare(&board, F("d7"), R("d7")), 0);
}

TEST(ReachListTest, CrowdedBoardNeverOverflows) {
  // Every white man aims at d4 through a full set of batteries; the list stays within bounds.
  TChessboard board = BoardFromFen("QQQQQQQk/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQ1QQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQK w");
  TReachList list;
  const uint8_t n = ListWhiteFiguresReachingSquare(&board, F("d4"), R("d4"), list);
  EXPECT_LE(n, kMaxReachEntries);
  EXPECT_EQ(n, list.m_nCount);
  std::set<uint8_t> squares;
  for (uint8_t e : Entries(list)) squares.insert(e & REACH_SQUARE_MASK);
  EXPECT_EQ(squares.size(), n);
}

TEST(FindLegalBlackMoveTest, SkipsPinnedKnightAndNeverReturnsKing) {
  TChessboard board = BoardFromFen("3k4/8/3n1n2/8/4P3/8/8/3R2K1 b");
  Square taker = 0;
  ASSERT_EQ(FindLegalBlackMoveToSquare(&board, F("e4"), R("e4"), &taker), 1);
  EXPECT_EQ(taker, Sq("f6"));

  TChessboard alone = BoardFromFen("8/8/8/4k3/4P3/8/8/6K1 b");
  EXPECT_EQ(FindLegalBlackMoveToSquare(&alone, F("e4"), R("e4"), &taker), 0);
}

TEST(FindLegalBlackMoveTest, EmptiedSquareOpensALineAndIsRestored) {
  TChessboard board = BoardFromFen("r6k/8/8/8/n7/8/8/R5K1 b");
  Square taker = 0;
  EXPECT_EQ(FindLegalBlackMoveToSquare(&board, F("a1"), R("a1"), &taker), 0);
  ASSERT_EQ(FindLegalBlackMoveToSquareWithSquareEmptied(&board, F("a1"), R("a1"), &taker, Sq("a4")), 1);
  EXPECT_EQ(taker, Sq("a8"));
  EXPECT_EQ(board.m_aBoard[Sq("a4")], BLACK_KNIGHT);
}

// Positions for the comparisons with the reference rules (no side in check).
const char* const kOracleFens[] = {
    "r3k2r/pp1n1ppp/2pbpn2/q7/2BP4/2N1PN2/PP1B1PPP/R2QK2R b",
    "4k3/4p3/8/1b6/8/3N4/4R3/4K3 b",
    "3rk3/8/8/8/q7/8/2R5/1K6 b",
    "4k3/4r3/8/8/4B3/8/8/4K3 b",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 b",
    "4k3/1b6/8/3n4/8/1Q6/6R1/4K1N1 b",
    "7k/1q6/8/3n4/8/5B2/6R1/7K b",
};

oracle::Position OracleWithSide(const char* fen, bool whiteToMove) {
  oracle::Position pos = oracle::FromFen(fen);
  pos.whiteToMove = whiteToMove;
  pos.whiteKingside = pos.whiteQueenside = pos.blackKingside = pos.blackQueenside = false;
  return pos;
}

TEST(FindLegalBlackMoveTest, AgreesWithReferenceRulesOnEveryWhiteMan) {
  for (const char* fen : kOracleFens) {
    TChessboard board = BoardFromFen(fen);
    const oracle::Position pos = OracleWithSide(fen, false);
    ASSERT_FALSE(oracle::InCheck(pos)) << fen;
    for (int sq = 0; sq < 64; ++sq) {
      if (!IsWhite(board.m_aBoard[sq]) || board.m_aBoard[sq] == WHITE_KING) continue;
      bool legal = false;
      for (const oracle::Move& m : oracle::LegalMoves(pos))
        legal |= m.to == sq && pos.board[m.from] != 'k';
      Square taker;
      EXPECT_EQ(FindLegalBlackMoveToSquare(&board, FileOf(sq), RankOf(sq), &taker) != 0, legal)
          << fen << " on " << oracle::SquareName(sq);
    }
  }
}

TEST(CanWhitePawnCaptureTest, AgreesWithReferenceRules) {
  const char* const fens[] = {"4k3/8/8/8/3p1p2/4P3/8/4K3 w", "4k3/8/8/b7/3p4/2P5/8/4K3 w",
                              "4k3/8/8/q7/3r4/2P5/8/4K3 w", "4k3/4r3/8/8/3p4/4P3/4K3/8 w"};
  for (const char* fen : fens) {
    TChessboard board = BoardFromFen(fen);
    const oracle::Position pos = OracleWithSide(fen, true);
    ASSERT_FALSE(oracle::InCheck(pos)) << fen;
    for (int sq = 0; sq < 64; ++sq) {
      if (!IsBlack(board.m_aBoard[sq]) || board.m_aBoard[sq] == BLACK_KING) continue;
      bool legal = false;
      for (const oracle::Move& m : oracle::LegalMoves(pos)) legal |= m.to == sq && pos.board[m.from] == 'P';
      EXPECT_EQ(CanWhitePawnCaptureOnSquare(&board, FileOf(sq), RankOf(sq)) != 0, legal)
          << fen << " on " << oracle::SquareName(sq);
    }
  }
}

TEST(CanWhiteWinFigureTest, RookGuardedOnlyByKing) {
  struct Case {
    const char* fen;
    const char* square;
    uint8_t expected;
  } const cases[] = {
      {"8/8/4k3/4r3/8/8/8/K3R3 w", "e5", 0},      // one attacker, the king stands beside
      {"8/8/4k3/R3r3/8/8/8/K3R3 w", "e5", 1},     // a second attacker
      {"8/8/8/4r3/8/2k5/8/K3R3 w", "e5", 1},      // nobody guards the rook
      {"8/8/4k3/4r3/8/8/4R3/4K3 w", "e5", 0},     // ... a single attacker and the king beside
      {"8/8/3pk3/4r3/8/8/8/K3R3 w", "e5", 0},     // guarded by a pawn
      {"8/8/8/3k4/4r3/4K3/8/8 w", "e4", 0},       // the White king may not take a guarded man
      {"8/8/8/8/4r3/4K3/8/k7 w", "e4", 1},        // ... but takes an unguarded one
      {"4k3/8/8/3pP3/8/8/8/4K3 w", "d5", 0},      // no en passant without a previous position
  };
  for (const Case& c : cases) {
    TChessboard board = BoardFromFen(c.fen);
    EXPECT_EQ(CanWhiteWinFigureOnSquare(&board, F(c.square), R(c.square)), c.expected) << c.fen;
  }
}

TEST(CanWhiteWinFigureTest, EnPassantCaptureWinsTheDoubleSteppedPawn) {
  TChessboard parent = BoardFromFen("4k3/3p4/8/4P3/8/8/8/4K3 b", 2);
  TChessboard board = BoardFromFen("4k3/8/8/3pP3/8/8/8/4K3 w", 1);
  board.m_pParent = &parent;
  board.m_LastMove = TChessMove{Sq("d7"), Sq("d5"), 0, 0};
  EXPECT_EQ(CanWhiteWinFigureOnSquare(&board, F("d5"), R("d5")), 1);
  // The Black king guards d6, and nothing of White's sees d6 once the pawns are gone.
  TChessboard guardedParent = BoardFromFen("8/3p4/2k5/4P3/8/8/8/4K3 b", 2);
  TChessboard guarded = BoardFromFen("8/8/2k5/3pP3/8/8/8/4K3 w", 1);
  guarded.m_pParent = &guardedParent;
  guarded.m_LastMove = TChessMove{Sq("d7"), Sq("d5"), 0, 0};
  EXPECT_EQ(CanWhiteWinFigureOnSquare(&guarded, F("d5"), R("d5")), 0);
  EXPECT_EQ(guarded.m_aBoard[Sq("e5")], WHITE_PAWN);
  EXPECT_EQ(guarded.m_aBoard[Sq("d5")], BLACK_PAWN);
  EXPECT_EQ(guarded.m_nWhitePawns, 1);
}

// A position after `move` with its previous position, built from two FEN texts.
struct LinePair {
  TChessboard parent;
  TChessboard child;
  LinePair(const char* before, const char* after, const char* from, const char* to) {
    const bool whiteToMove = after[std::string(after).find(' ') + 1] == 'w';
    parent = BoardFromFen(before, whiteToMove ? 2 : 3);
    child = BoardFromFen(after, whiteToMove ? 1 : 2);
    child.m_pParent = &parent;
    child.m_LastMove = TChessMove{Sq(from), Sq(to), 0, 0};
  }
};

TEST(CanLastMovedPieceBeCapturedTest, Cases) {
  struct Case {
    const char* before;
    const char* after;
    const char* from;
    const char* to;
    uint8_t expected;
  } const cases[] = {
      // A capture is never answered.
      {"7k/8/8/8/4n3/8/3N4/4R1K1 b", "7k/8/8/8/8/8/3n4/4R1K1 w", "e4", "d2", 0},
      // Double check: the bishop beside the king falls unless Black guards it.
      {"4r2k/8/8/8/8/4b3/8/4K3 b", "4r2k/8/8/8/8/8/3b4/4K3 w", "e3", "d2", 1},
      {"4r2k/8/8/8/8/1n2b3/8/4K3 b", "4r2k/8/8/8/8/1n6/3b4/4K3 w", "e3", "d2", 0},
      // No check: a rook takes the knight; a pawn guard keeps it, the king alone does not.
      {"7k/8/8/3p4/8/6n1/8/K3R3 b", "7k/8/8/3p4/4n3/8/8/K3R3 w", "g3", "e4", 0},
      {"7k/8/8/8/8/6n1/8/K3R3 b", "7k/8/8/8/4n3/8/8/K3R3 w", "g3", "e4", 1},
      {"8/8/8/4k3/8/6n1/8/K3R3 b", "8/8/8/4k3/4n3/8/8/K3R3 w", "g3", "e4", 1},
      // Only the White king attacks: it takes only an unguarded man.
      {"7k/8/8/8/8/3n4/8/K7 b", "7k/8/8/8/8/8/1n6/K7 w", "d3", "b2", 1},
      {"7k/8/8/4b3/8/3n4/8/K7 b", "7k/8/8/4b3/8/8/1n6/K7 w", "d3", "b2", 0},
      // Discovered check by the rook: one White taker of the checker, Black guards it.
      {"6k1/8/8/8/3Q4/8/8/r1n1K3 b", "6k1/8/8/8/3Q4/1n6/8/r3K3 w", "c1", "b3", 0},
      {"6k1/8/8/8/3Q4/8/8/r1n1K3 b", "6k1/8/8/8/3Q4/8/4n3/r3K3 w", "c1", "e2", 1},
      // Black to move: the White man that moved hangs when Black attacks and White does not guard.
      {"7k/8/8/8/8/4N3/8/K7 w", "7k/8/8/5N2/8/8/8/K7 b", "e3", "f5", 0},
      {"7k/8/6p1/8/8/4N3/8/K7 w", "7k/8/6p1/5N2/8/8/8/K7 b", "e3", "f5", 1},
      {"7k/8/6p1/8/8/4N3/8/K4R2 w", "7k/8/6p1/5N2/8/8/8/K4R2 b", "e3", "f5", 0},
  };
  for (const Case& c : cases) {
    LinePair line(c.before, c.after, c.from, c.to);
    EXPECT_EQ(CanLastMovedPieceBeCaptured(&line.child), c.expected) << c.after;
  }
}

TEST(FindTargetWonTest, PrefersTheQueenAndSkipsGuardedEqualMen) {
  struct Case {
    const char* fen;
    const char* square;
    Square expected;
  } const cases[] = {
      {"7k/8/6p1/1b3q2/3N4/8/8/K7 w", "d4", Sq("f5")},
      {"7k/8/6p1/5n2/3N4/8/8/K7 w", "d4", NO_SQUARE},
      {"7k/8/8/5n2/3N4/8/8/K7 w", "d4", Sq("f5")},
      {"7k/8/8/8/8/8/8/K7 w", "c4", NO_SQUARE},  // no White man there
      {"7k/8/8/r2Q3b/8/8/8/1K6 w", "d5", Sq("a5")},  // the rook is worth more than the bishop
      {"7k/8/8/r2Q3r/8/8/8/1K6 w", "d5", Sq("h5")},  // equal values: the first added wins
  };
  for (const Case& c : cases) {
    TChessboard board = BoardFromFen(c.fen);
    EXPECT_EQ(FindTargetWonByWhiteFigure(&board, Sq(c.square)), c.expected) << c.fen;
  }
}

TEST(FindTargetWonTest, SweepingRookKeepsOnlyRookAttackers) {
  // The pawn wins the guarded knight; only the rook counts under SH_SWEEPINGWHITEROOK.
  TChessboard board = BoardFromFen("7k/8/4p3/3n4/2P5/8/8/K2R4 w");
  EXPECT_EQ(FindTargetWonByWhiteFigure(&board, Sq("d1")), Sq("d5"));
  board.Heur |= SH_SWEEPINGWHITEROOK;
  EXPECT_EQ(FindTargetWonByWhiteFigure(&board, Sq("d1")), NO_SQUARE);
}

// ---- men able to move to an empty square ----

std::set<Square> Movers(const TMoverList& list) {
  std::set<Square> squares;
  for (int i = 0; i < list.m_nCount; ++i) squares.insert(list.SquareAt(i));
  return squares;
}

// Non-capturing moves of men other than the king onto empty squares, by the reference rules.
std::set<Square> ReferenceMovers(const oracle::Position& pos, int target) {
  std::set<Square> squares;
  for (const oracle::Move& m : oracle::LegalMoves(pos)) {
    const char man = pos.board[m.from];
    if (m.to != target || man == 'K' || man == 'k') continue;
    if ((man == 'P' || man == 'p') && (m.from % 8) != (m.to % 8)) continue;  // en passant
    squares.insert(static_cast<Square>(m.from));
  }
  return squares;
}

TEST(MoversToSquareTest, AgreeWithReferenceRulesWithoutPins) {
  const char* const fens[] = {
      "4k3/8/8/8/8/8/3P4/4K3",          "4k3/3p4/8/8/8/8/8/4K3",       "1n2k1n1/8/8/2b5/8/5R2/1P1P4/NQ2K1NB",
      "r1b1k2r/p3pppp/8/2q5/3N4/2B5/PP3PPP/R3K2R", "4k3/8/8/8/8/8/RRR5/4K3",  // three rooks: lists invalid
      "4k3/8/8/8/3p4/8/BB1B4/4K3",      "q3k2r/8/2n5/1b6/8/8/6p1/4K3",
  };
  for (const char* fen : fens) {
    const std::string withWhite = std::string(fen) + " w";
    const std::string withBlack = std::string(fen) + " b";
    TChessboard board = BoardFromFen(withWhite.c_str());
    const oracle::Position white = OracleWithSide(withWhite.c_str(), true);
    const oracle::Position black = OracleWithSide(withBlack.c_str(), false);
    for (int sq = 0; sq < 64; ++sq) {
      if (board.m_aBoard[sq] != 0) continue;
      TMoverList list;
      ListWhiteMenMovingToSquare(&board, FileOf(sq), RankOf(sq), list);
      if (!oracle::InCheck(white)) {
        EXPECT_EQ(Movers(list), ReferenceMovers(white, sq)) << fen << " White to " << sq;
      }
      ListBlackMenMovingToSquare(&board, FileOf(sq), RankOf(sq), list);
      if (!oracle::InCheck(black)) {
        EXPECT_EQ(Movers(list), ReferenceMovers(black, sq)) << fen << " Black to " << sq;
      }
    }
  }
}

TEST(MoversToSquareTest, PawnStepsAndListedSliders) {
  TChessboard board = BoardFromFen("4k3/8/8/8/8/4N3/4P3/4K3 w");
  TMoverList list;
  EXPECT_EQ(ListWhiteMenMovingToSquare(&board, F("e4"), R("e4"), list), 0);  // blocked double step (knight on e3 is no mover)
  TChessboard rookAndQueen = BoardFromFen("4k3/8/8/8/8/8/Q7/4K2R w");
  ListWhiteMenMovingToSquare(&rookAndQueen, F("d5"), R("d5"), list);
  EXPECT_EQ(Movers(list), (std::set<Square>{Sq("a2")}));  // the queen by diagonal, the rook shares no line
  ListWhiteMenMovingToSquare(&rookAndQueen, F("h5"), R("h5"), list);
  EXPECT_EQ(Movers(list), (std::set<Square>{Sq("h1")}));
}

TEST(FindLegalBlackMoveToEmptySquareTest, Cases) {
  struct Case {
    const char* fen;
    const char* target;
    const char* expected;  // nullptr: none
  } const cases[] = {
      {"3k4/8/3n1n2/8/8/8/8/3R2K1 b", "e4", "f6"},   // first knight pinned, second returned
      {"8/7b/8/8/4k3/8/8/K7 b", "g8", "h7"},          // bishop on file h: no pin test needed
      {"4k3/4p3/8/8/8/8/8/4R1K1 b", "e5", "e7"},      // a pawn pinned on its file still pushes
      {"4R3/8/8/4p3/8/8/4k3/6K1 b", "e4", "e5"},      // the same with the king below the pawn
      {"4k3/3p4/8/1B6/8/8/8/6K1 b", "d6", nullptr},   // a pawn pinned on a diagonal
      {"4k3/3r4/8/8/Q7/8/8/6K1 b", "d1", nullptr},    // a rook pinned on a diagonal
      {"4k3/8/8/8/8/8/5K2/r7 b", "a4", "a1"},
  };
  for (const Case& c : cases) {
    TChessboard board = BoardFromFen(c.fen);
    int8_t file = -1, rank = -1;
    const uint8_t found = FindLegalBlackMoveToEmptySquare(&board, F(c.target), R(c.target), &file, &rank);
    if (!c.expected) {
      EXPECT_EQ(found, 0) << c.fen;
      continue;
    }
    ASSERT_EQ(found, 1) << c.fen;
    EXPECT_EQ(MakeSquare(file, rank), Sq(c.expected)) << c.fen;
  }
}

TEST(FindLegalBlackMoveToEmptySquareTest, AgreesWithReferenceRules) {
  for (const char* fen : kOracleFens) {
    TChessboard board = BoardFromFen(fen);
    const oracle::Position pos = OracleWithSide(fen, false);
    for (int sq = 0; sq < 64; ++sq) {
      if (board.m_aBoard[sq] != 0) continue;
      int8_t file, rank;
      const bool found = FindLegalBlackMoveToEmptySquare(&board, FileOf(sq), RankOf(sq), &file, &rank) != 0;
      const std::set<Square> reference = ReferenceMovers(pos, sq);
      EXPECT_EQ(found, !reference.empty()) << fen << " to " << oracle::SquareName(sq);
      if (found) {
        EXPECT_TRUE(reference.count(MakeSquare(file, rank))) << fen << " to " << oracle::SquareName(sq);
      }
    }
  }
}

}  // namespace
