// Reply, capture and flight tests.
#include "engine/position/replies.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/position/search_context.h"
#include "tests/position/raw_play.h"
#include "tests/position/test_boards.h"
#include "tests/support/oracle.h"

namespace {

using raw_play::PlayRaw;
using raw_play::Sq;

// Reference answer: mated, or legal replies that each allow mate in one.
bool OracleAllRepliesAllowMateInOne(const char* fen) {
  const oracle::Position pos = oracle::FromFen(fen);
  const auto replies = oracle::LegalMoves(pos);
  if (replies.empty()) return oracle::InCheck(pos);
  for (const oracle::Move& m : replies)
    if (!oracle::WhiteMatesIn(oracle::Play(pos, m), 1)) return false;
  return true;
}

TEST(AllRepliesAllowMateInOne, AgreesWithOracle) {
  struct Case {
    const char* fen;
    bool expected;
  } cases[] = {
      {"7k/5Q2/6K1/8/8/8/8/8 b - -", false},      // stalemate
      {"7k/6Q1/6K1/8/8/8/8/8 b - -", true},       // checkmate
      {"k7/8/1K6/8/8/8/8/7R b - -", true},        // Kb8 Rh8#
      {"6k1/8/6K1/8/8/8/8/R7 b - -", false},      // Kf8 escapes
      {"k7/8/1K6/8/8/8/8/6R1 b - -", true},
      {"1k6/8/1K6/8/8/8/8/7R b - -", false},
      {"k7/p7/2K5/8/8/8/8/7R b - -", false},      // a pawn move escapes
      {"6rk/6pp/8/6N1/8/8/8/6K1 b - -", false},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(OracleAllRepliesAllowMateInOne(c.fen), c.expected) << c.fen;
    ContextBoard board = ContextBoardFromFen(c.fen, 4);
    EXPECT_EQ(DoAllBlackRepliesAllowMateInOne(board.get()), c.expected) << c.fen;
  }
}

TEST(AllRepliesAllowMateInOne, PassCountsInOneColourMode) {
  const char* stalemate = "7k/5Q2/6K1/8/8/8/8/8 b - -";
  ContextBoard board = ContextBoardFromFen(stalemate, 4);
  TMoveList replies;
  BuildBlackReplies(board.get(), &replies);
  board->m_cLineState |= 1;
  TMoveList withPass;
  BuildBlackReplies(board.get(), &withPass);
  ASSERT_EQ(withPass.Size(), replies.Size() + 1);
  EXPECT_EQ(withPass[withPass.Size() - 1].From, Sq("h8"));
  EXPECT_EQ(withPass[withPass.Size() - 1].To, Sq("h8"));
  EXPECT_TRUE(DoAllBlackRepliesAllowMateInOne(board.get()));  // the pass, then Qh7#

  // After the pass White has no mate in one.
  ASSERT_FALSE(oracle::WhiteMatesIn(oracle::FromFen("k7/2Q5/8/1K6/8/8/8/8 w - -"), 1));
  ContextBoard noMate = ContextBoardFromFen("k7/2Q5/8/1K6/8/8/8/8 b - -", 4);
  EXPECT_FALSE(DoAllBlackRepliesAllowMateInOne(noMate.get()));
  noMate->m_cLineState |= 1;
  EXPECT_FALSE(DoAllBlackRepliesAllowMateInOne(noMate.get()));
}

TEST(PawnMoveMateInTwo, MatchesOracleKeys) {
  const char* fens[] = {"k7/8/1K6/8/8/8/4P3/7R w - -", "k7/2P5/1K6/8/8/8/8/8 w - -",
                        "5k2/8/4PK2/8/8/8/8/8 w - -"};
  for (const char* fen : fens) {
    const auto keys = oracle::MatingKeys(oracle::FromFen(fen), 2);
    ContextBoard board = ContextBoardFromFen(fen, 5);
    for (int target = 16; target < 64; ++target) {
      bool expected = false;
      for (const oracle::Move& k : keys)
        expected |= k.to == target && board->m_aBoard[k.from] == WHITE_PAWN;
      EXPECT_EQ(CanWhitePawnMoveToSquareMateInTwo(board.get(), static_cast<Square>(target)), expected)
          << fen << " target " << target;
    }
  }
}

TEST(CaptureCheckingMover, DoubleStepCheckerAndDiscoveredCheck) {
  // d7-d5+ against the king on e4: the king takes an unguarded pawn.
  ContextBoard free = ContextBoardFromFen("7k/3p4/8/8/4K3/8/8/8 b - -", 4);
  EXPECT_TRUE(CanWhiteCaptureCheckingMover(PlayRaw(free.get(), "d7", "d5")));
  // Guarded by c6: the king may not, and no other man can.
  ContextBoard guarded = ContextBoardFromFen("7k/3p4/2p5/8/4K3/8/8/8 b - -", 4);
  TChessboard* p = PlayRaw(guarded.get(), "d7", "d5");
  EXPECT_FALSE(CanWhiteCaptureCheckingMover(p));
  EXPECT_EQ(p->m_aBoard[Sq("e4")], WHITE_KING);
  // A knight on f4 takes it.
  ContextBoard knight = ContextBoardFromFen("7k/3p4/2p5/8/4KN2/8/8/8 b - -", 4);
  EXPECT_TRUE(CanWhiteCaptureCheckingMover(PlayRaw(knight.get(), "d7", "d5")));
  // Discovered check: the rook gives check, the pawn moved.
  ContextBoard discovered = ContextBoardFromFen("8/r2p3K/8/8/8/8/8/k7 b - -", 4);
  EXPECT_FALSE(CanWhiteCaptureCheckingMover(PlayRaw(discovered.get(), "d7", "d5")));
  // No check at all.
  ContextBoard quiet = ContextBoardFromFen("7k/3p4/8/8/8/8/8/4K3 b - -", 4);
  EXPECT_FALSE(CanWhiteCaptureCheckingMover(PlayRaw(quiet.get(), "d7", "d5")));
}

// A neighbour free of White men and not attacked by Black once the White king is lifted.
bool OracleWhiteKingFlight(const char* fen) {
  oracle::Position pos = oracle::FromFen(fen);
  int king = 0;
  while (pos.board[king] != 'K') ++king;
  pos.board[king] = '.';
  for (int df = -1; df <= 1; ++df)
    for (int dr = -1; dr <= 1; ++dr) {
      const int f = FileOf(king) + df, r = RankOf(king) + dr;
      if ((df == 0 && dr == 0) || !IsOnBoard(f, r)) continue;
      const char c = pos.board[MakeSquare(f, r)];
      if (c >= 'A' && c <= 'Z') continue;
      if (!oracle::IsAttacked(pos, MakeSquare(f, r), false)) return true;
    }
  return false;
}

TEST(WhiteKingFlight, AgreesWithOracle) {
  const char* fens[] = {
      "4k3/8/8/8/8/8/8/r3K3 w - -",       "4k3/8/8/8/8/8/3PPP2/r3K3 w - -",
      "4k3/8/8/8/8/8/r7/1r2K3 w - -",     "4k3/8/8/8/8/8/3npP2/3QKB2 w - -",  // e2 pawn takeable
      "4k3/8/8/8/8/8/3ppP2/3QKB2 w - -",  "7k/8/8/8/8/1q6/8/K7 w - -",
      "7k/8/8/8/8/8/1q6/K7 w - -",        "4k3/8/8/8/8/5n2/3PPP2/3QKB2 w - -",
  };
  for (const char* fen : fens) {
    ContextBoard board = ContextBoardFromFen(fen, 5);
    EXPECT_EQ(HasWhiteKingFlightSquare(board.get()), OracleWhiteKingFlight(fen)) << fen;
    EXPECT_EQ(board->m_aBoard[board->WhiteKingSquare()], WHITE_KING) << fen;
  }
}

TEST(SoleUndefendedPawnCapturer, Cases) {
  struct Case {
    const char* fen;
    const char* square;
    const char* expected;  // nullptr: 0
  } cases[] = {
      {"7k/8/8/3p4/4N3/8/8/4K3 w - -", "e4", "d5"},
      {"7k/8/2p5/3p4/4N3/8/8/4K3 w - -", "e4", nullptr},    // the pawn is defended
      {"7k/8/8/3p1p2/4N3/8/8/4K3 w - -", "e4", nullptr},    // two capturers
      {"7k/8/3n4/8/4N3/8/8/4K3 w - -", "e4", nullptr},      // not a pawn
      {"7k/8/8/8/4N3/8/8/4K3 w - -", "e4", nullptr},
  };
  for (const auto& c : cases) {
    ContextBoard board = ContextBoardFromFen(c.fen, 5);
    EXPECT_EQ(FindSoleUndefendedBlackPawnCapturer(board.get(), Sq(c.square)), c.expected ? Sq(c.expected) : 0)
        << c.fen;
  }
}

TEST(ImmobilisedWhitePieces, ListedOnceWithoutClearing) {
  // Rook d2 pinned on a diagonal, knight e2 on the file and bishop f1 on the
  // rank are frozen; the rook c1 is not pinned.
  const char* fen = "k3r3/8/8/8/1b6/8/3RN3/2R1KB1r w - -";
  ContextBoard board = ContextBoardFromFen(fen, 5);
  ASSERT_TRUE(board->m_bWhitePieceSquaresValid);
  TSquareList list;
  list.Append(Sq("a1"));
  ListImmobilisedWhitePieces(board.get(), &list);
  ASSERT_EQ(list.m_nCount, 4);
  EXPECT_EQ(list.m_aSquares[0], Sq("a1"));
  EXPECT_TRUE(list.Contains(Sq("d2")));
  EXPECT_TRUE(list.Contains(Sq("e2")));
  EXPECT_TRUE(list.Contains(Sq("f1")));
  ListImmobilisedWhitePieces(board.get(), &list);
  EXPECT_EQ(list.m_nCount, 4);  // no square twice

  // The board scan (lists marked invalid) finds the same men in square order.
  ContextBoard scanned = ContextBoardFromFen("k3r3/8/8/8/1b6/8/3RN3/2R1KB1r w - -", 5);
  scanned->m_bWhitePieceSquaresValid = 0;
  TSquareList fromScan;
  ListImmobilisedWhitePieces(scanned.get(), &fromScan);
  ASSERT_EQ(fromScan.m_nCount, 3);
  EXPECT_EQ(fromScan.m_aSquares[0], Sq("f1"));
  EXPECT_EQ(fromScan.m_aSquares[1], Sq("d2"));
  EXPECT_EQ(fromScan.m_aSquares[2], Sq("e2"));
}

TEST(LastCaptureSafeFromRecapture, Cases) {
  // The knight d2 is pinned by the bishop b4; the queen takes it with check.
  ContextBoard onlyKing = ContextBoardFromFen("3q3k/8/8/8/1b6/8/3N4/4K3 b - -", 4);
  TChessboard* p = PlayRaw(onlyKing.get(), "d8", "d2");
  EXPECT_TRUE(IsLastCaptureSafeFromRecapture(p));  // only the king, and the bishop guards d2
  ContextBoard rook = ContextBoardFromFen("3q3k/8/8/8/1b6/8/3N4/3RK3 b - -", 4);
  EXPECT_FALSE(IsLastCaptureSafeFromRecapture(PlayRaw(rook.get(), "d8", "d2")));
  // The knight is not frozen by a pin.
  ContextBoard free = ContextBoardFromFen("3q3k/8/8/8/8/8/3N4/4K3 b - -", 4);
  EXPECT_TRUE(IsLastCaptureSafeFromRecapture(PlayRaw(free.get(), "d8", "d2")));
  // Knight d1 frozen by the rook a1; the queen takes it and the rook guards d1.
  ContextBoard rankPin = ContextBoardFromFen("3q3k/8/8/8/8/8/8/r2NK3 b - -", 4);
  EXPECT_TRUE(IsLastCaptureSafeFromRecapture(PlayRaw(rankPin.get(), "d8", "d1")));
  // The pinner takes it himself: only the king can retake, on an unguarded square.
  ContextBoard pinnerTakes = ContextBoardFromFen("7k/8/8/8/8/8/8/r2NK3 b - -", 4);
  EXPECT_FALSE(IsLastCaptureSafeFromRecapture(PlayRaw(pinnerTakes.get(), "a1", "d1")));
  ContextBoard strict = ContextBoardFromFen("3q3k/8/8/8/1b6/8/3N4/3RK3 b - -", 4);
  strict->m_pSearchContext->m_State.p.m_HeurParams.m_bPromotedMoveStrict = 1;
  EXPECT_TRUE(IsLastCaptureSafeFromRecapture(PlayRaw(strict.get(), "d8", "d2")));
}

TEST(WinManAfterMove, ResultsAndBoardRestored) {
  struct Case {
    const char* fen;
    const char* from;
    const char* to;
    const char* target;
    int16_t heurFlags;
    bool expected;
  } cases[] = {
      {"7k/8/2n5/8/8/8/8/R3K3 w - -", "a1", "a6", "c6", 0, true},     // undefended knight
      {"7k/1p6/2n5/8/8/8/8/R3K3 w - -", "a1", "a6", "c6", 0, false},  // defended by b7
      {"7k/1p6/2n5/1P6/8/8/8/R3K3 w - -", "a1", "a6", "c6", 0, true}, // the pawn b5 is cheaper
      {"7k/1p6/2n5/1P6/8/8/8/R3K3 w - -", "a1", "a6", "c6", HF_FILTER_MARK, false},  // rooks only
      {"7k/8/2n5/8/8/8/8/R3K3 w - -", "a1", "a5", "c6", 0, false},    // no attacker after the move
      {"8/8/2n5/2k5/8/8/8/R3K3 w - -", "a1", "a6", "c6", 0, false},   // single attacker, king beside
      {"7k/8/2n5/8/8/8/8/Q3K3 w - -", "a1", "a6", "c6", 0, true},
      {"7k/8/2q5/8/8/8/8/Rr2K3 w - -", "a1", "b1", "c6", 0, false},   // rook takes the rook on b1
  };
  for (const auto& c : cases) {
    ContextBoard board = ContextBoardFromFen(c.fen, 5);
    board->m_shHeurFlags = c.heurFlags;
    const TChessboard before = *board;
    const Square target = Sq(c.target);
    EXPECT_EQ(CanWhiteWinManAfterMove(board.get(), FileOf(target), RankOf(target), Sq(c.from), Sq(c.to)),
              c.expected)
        << c.fen << " " << c.from << c.to;
    EXPECT_EQ(std::memcmp(board->m_aBoard, before.m_aBoard, 64), 0) << c.fen;
    EXPECT_EQ(board->m_nWhiteRooks, before.m_nWhiteRooks);
    EXPECT_EQ(board->m_nBlackRooks, before.m_nBlackRooks);
    EXPECT_EQ(board->m_nWhiteQueens, before.m_nWhiteQueens);
    EXPECT_EQ(board->m_nBlackKnights, before.m_nBlackKnights);
    EXPECT_EQ(board->m_bWhitePieceSquaresValid, before.m_bWhitePieceSquaresValid);
  }
}

}  // namespace
