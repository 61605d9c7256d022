// Texts of squares, moves and board identifiers.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "engine/position/chessboard_id.h"
#include "platform/solver_error.h"
#include "engine/position/notation.h"
#include "tests/position/test_boards.h"

namespace {

template <class Exception, class F>
std::string ThrownText(F&& f) {
  try {
    f();
  } catch (const Exception& e) {
    if constexpr (std::is_same_v<Exception, std::string>)
      return e;
    else
      return e.what();
  }
  return "<nothing thrown>";
}

TChessMove Move(Square from, Square to, uint8_t promotion = 0) { return TChessMove{from, to, promotion, 0}; }

constexpr Square sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

TEST(String2Square, ReadsFirstTwoCharactersEitherCase) {
  EXPECT_EQ(String2Square("H8"), 63);
  EXPECT_EQ(String2Square("a1"), 0);
  EXPECT_EQ(String2Square("e4 "), 28);
  EXPECT_EQ(String2Square("e4xyz"), 28);
}

TEST(String2Square, RefusesLettersAndDigitsOffTheBoard) {
  for (const char* text : {"i1", "a9", "a0", "", "e", "4e", "z9"})
    EXPECT_EQ(ThrownText<SolverError>([&] { String2Square(text); }), std::string("Error in String2Square() ") + text)
        << text;
}

TEST(MoveToText, LongNotationTable) {
  struct Case {
    TChessMove move;
    FigureCode mover;
    bool capture;
    const char* text;
  } cases[] = {
      {Move(sq("e2"), sq("e4")), WHITE_PAWN, false, "e2-e4"},
      {Move(sq("g1"), sq("f3")), WHITE_KNIGHT, false, "Ng1-f3"},
      {Move(sq("g1"), sq("f3")), WHITE_KNIGHT, true, "Ng1:f3"},
      {Move(sq("c4"), sq("f7")), WHITE_BISHOP, true, "Bc4:f7"},
      {Move(sq("e7"), sq("d8"), QUEEN), WHITE_PAWN, true, "e7:d8Q"},
      {Move(sq("e7"), sq("e8"), KNIGHT | PROMOTION_MARK_HIGH), WHITE_PAWN, false, "e7-e8N"},
      {Move(sq("e1"), sq("c1")), WHITE_KING, false, "0-0-0"},
      {Move(sq("e1"), sq("g1")), WHITE_KING, false, "0-0"},
      {Move(sq("e8"), sq("g8")), BLACK_KING, false, "0-0"},
      {Move(sq("e1"), sq("f1")), WHITE_KING, false, "Ke1-f1"},
      {Move(sq("d7"), sq("d5")), BLACK_PAWN_BLOCKED, false, "d7-d5"},
      {Move(sq("d1"), sq("h5")), BLACK_QUEEN, false, "Qd1-h5"},
      {Move(sq("a1"), sq("a2")), 0, false, "Ea1-a2"},
      {Move(sq("e4"), sq("e4")), WHITE_KING, false, "-"},
      {Move(64, sq("e4")), WHITE_KING, false, ""},
      {Move(sq("b7"), sq("b8"), 1), WHITE_PAWN, false, "b7-b8K"},
      {Move(sq("b7"), sq("b8"), 3), WHITE_PAWN, false, "b7-b8E"},
  };
  for (const Case& c : cases) {
    char buffer[kMoveTextSize];
    std::memset(buffer, 'x', sizeof buffer);
    MoveToText(c.move, buffer, c.mover, c.capture);
    EXPECT_STREQ(buffer, c.text);
    EXPECT_EQ(MoveToText(c.move, c.mover, c.capture), c.text);
  }
}

TEST(LastMoveToText, UsesParentForMoverAndCaptures) {
  auto root = ContextBoardFromFen("4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", 3);
  // The parent had a black pawn on d5 that just arrived; e5:d6 is en passant.
  TChessboard* next = CopyToNextPly(root.get());
  next->m_aBoard[sq("e5")] = 0;
  next->m_aBoard[sq("d6")] = WHITE_PAWN;
  next->m_aBoard[sq("d5")] = 0;
  next->m_LastMove = Move(sq("e5"), sq("d6"));
  EXPECT_EQ(LastMoveToText(next).second, "e5:d6");
  char buffer[kMoveTextSize];
  LastMoveToBuffer(next, buffer);
  EXPECT_STREQ(buffer, "e5:d6");

  // Without a parent the man now on To is named and nothing is a capture.
  TChessboard lone = BoardFromFen("4k3/8/8/8/8/5N2/8/4K3 b - - 0 1");
  lone.m_LastMove = Move(sq("g1"), sq("f3"));
  EXPECT_EQ(LastMoveToText(&lone).second, "Ng1-f3");
}

TEST(ParseMoveText, ReadsLongNotation) {
  struct Case {
    const char* text;
    int white;
    TChessMove expected;
  } cases[] = {
      {" e2-e4 ", 1, Move(sq("e2"), sq("e4"))},
      {"e7-e8q", 1, Move(sq("e7"), sq("e8"), QUEEN)},
      {"E7:D8N", 1, Move(sq("e7"), sq("d8"), KNIGHT)},
      {"Ng1-f3", 1, Move(sq("g1"), sq("f3"))},
      {"Pe7xe8S", 1, Move(sq("e7"), sq("e8"), KNIGHT)},
      {"0-0", 1, Move(sq("e1"), sq("g1"))},
      {"0-0-0", 1, Move(sq("e1"), sq("c1"))},
      {"0-0", 0, Move(sq("e8"), sq("g8"))},
      {"0-0-0", 0, Move(sq("e8"), sq("c8"))},
  };
  for (const Case& c : cases) {
    TChessMove move{1, 2, 3, 4};
    ParseMoveText(&move, c.text, c.white);
    EXPECT_EQ(move.From, c.expected.From) << c.text;
    EXPECT_EQ(move.To, c.expected.To) << c.text;
    EXPECT_EQ(move.Promotion, c.expected.Promotion) << c.text;
    EXPECT_EQ(move.Flag, 0) << c.text;
  }
}

TEST(ParseMoveText, ErrorTexts) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "Empty string"},
      {"e2e4", "Improper string length"},
      {"   ", "Improper string length"},
      {"Nbg1-f3", "Improper string length"},
      {"e2-4e", "Improper full description of move"},
      {"a9-a1", "Improper full description of move"},
      {"i2-i4", "Improper full description of move"},
      {"e0-e1", "Improper full description of move"},
  };
  for (const Case& c : cases) {
    TChessMove move;
    EXPECT_EQ(ThrownText<SolverError>([&] { ParseMoveText(&move, c.text, 1); }), c.error) << c.text;
  }
  TChessMove move;
  EXPECT_EQ(ThrownText<SolverError>([&] { ParseMoveText(&move, "e7-e8x", 1); }), "Unknown figure letter: x");
}

TEST(IsSameMove, ComparesSquaresAndPromotionKindOnly) {
  EXPECT_TRUE(IsSameMove(TChessMove{12, 28, QUEEN | PROMOTION_MARK_HIGH, 7}, TChessMove{12, 28, QUEEN, 0}));
  EXPECT_FALSE(IsSameMove(Move(12, 28, QUEEN), Move(12, 28, ROOK)));
  EXPECT_FALSE(IsSameMove(Move(12, 28), Move(12, 20)));
}

TEST(CountLetters, CountsAsciiLetters) {
  EXPECT_EQ(CountLetters("Ng1-f3"), 3);
  EXPECT_EQ(CountLetters("0-0"), 0);
  EXPECT_EQ(CountLetters(""), 0);
}

TEST(ShortNotation, ThrowsItsText) {
  EXPECT_EQ(ThrownText<SolverError>([] { ThrowShortNotationNotSupported(); }), "Short notation not supported.");
}

// ---- board identifiers ----

TEST(ChessboardId, EmptyBoardIsSixtyFourZeroBits) {
  FigureCode board[64] = {};
  TChessboardId id;
  BuildChessboardId(&id, board);
  EXPECT_EQ(id.m_shBitCount, 64);
  EXPECT_EQ(ToAlphanum6(id), "00000000000");
}

TEST(ChessboardId, InitialArrayHas192BitsAnd32Characters) {
  TChessboard board = BoardFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w");
  TChessboardId id;
  BuildChessboardId(&id, board.m_aBoard);
  EXPECT_EQ(id.m_shBitCount, 192);
  EXPECT_EQ(ToAlphanum6(id).size(), 32u);
}

TEST(ChessboardId, ShortCodesAndBitOrder) {
  // White king on a1: bit 1 then short code 0; black knight on b1: bit 1, code 11.
  FigureCode board[64] = {};
  board[0] = WHITE_KING;
  board[1] = BLACK_KNIGHT;
  TChessboardId id;
  BuildChessboardId(&id, board);
  EXPECT_EQ(id.m_shBitCount, 64 + 8);
  // bits 0..9: 1 0000 1 1101 (code 11 least significant bit first).
  EXPECT_EQ(id.m_aBits[0], 0xE1);
  EXPECT_EQ(id.m_aBits[1], 0x02);
}

TEST(ChessboardId, RoundTripsThroughTextForRandomBoards) {
  std::mt19937 rng(12345);
  const FigureCode men[] = {WHITE_PAWN, BLACK_PAWN, WHITE_QUEEN, BLACK_QUEEN, WHITE_ROOK, BLACK_ROOK,
                            WHITE_BISHOP, BLACK_BISHOP, WHITE_KNIGHT, BLACK_KNIGHT, WHITE_KING, BLACK_KING};
  for (int trial = 0; trial < 300; ++trial) {
    FigureCode board[64] = {};
    const int count = static_cast<int>(rng() % 40);
    for (int i = 0; i < count; ++i) board[rng() % 64] = men[rng() % 12];
    TChessboardId id;
    BuildChessboardId(&id, board);
    const std::string text = ToAlphanum6(id);
    TChessboardId parsed;
    ASSERT_TRUE(ParseChessboardId(&parsed, text)) << text;
    EXPECT_EQ(parsed.m_shBitCount, static_cast<int>(6 * text.size()));
    FigureCode restored[64];
    ChessboardIdToBoard(parsed, restored);
    EXPECT_EQ(0, std::memcmp(board, restored, 64)) << text;
  }
}

TEST(ChessboardId, FullBoardFillsAllBits) {
  FigureCode board[64];
  for (int i = 0; i < 64; ++i) board[i] = BLACK_KNIGHT;
  TChessboardId id;
  BuildChessboardId(&id, board);
  EXPECT_EQ(id.m_shBitCount, kChessboardIdBits);
  EXPECT_EQ(ThrownText<SolverError>([&] { AppendChessboardIdBit(&id, 1); }), "Exception in TChessboardId");
  FigureCode restored[64];
  ChessboardIdToBoard(id, restored);
  EXPECT_EQ(0, std::memcmp(board, restored, 64));
}

TEST(ChessboardId, MarkedBlackPawnIsNamedAsBlackPawn) {
  FigureCode marked[64] = {}, plain[64] = {};
  marked[sq("d5")] = BLACK_PAWN_BLOCKED;
  plain[sq("d5")] = BLACK_PAWN;
  TChessboardId a, b;
  BuildChessboardId(&a, marked);
  BuildChessboardId(&b, plain);
  EXPECT_EQ(a, b);
}

TEST(ChessboardId, ErrorTexts) {
  FigureCode board[64] = {};
  board[5] = 0x43;
  TChessboardId id;
  EXPECT_EQ(ThrownText<SolverError>([&] { BuildChessboardId(&id, board); }), "Unknown figure code");

  // Short code 12 on a1: bits 1, 0011.
  ClearChessboardId(&id);
  for (int bit : {1, 0, 0, 1, 1}) AppendChessboardIdBit(&id, bit);
  for (int i = 1; i < 64; ++i) AppendChessboardIdBit(&id, 0);
  FigureCode out[64];
  EXPECT_EQ(ThrownText<SolverError>([&] { ChessboardIdToBoard(id, out); }), "Unknown figure short code");

  ClearChessboardId(&id);
  for (int i = 0; i < 63; ++i) AppendChessboardIdBit(&id, 0);
  EXPECT_EQ(ThrownText<SolverError>([&] { ChessboardIdToBoard(id, out); }), "Wrong chessboard id");
}

TEST(ChessboardId, ParseRefusesForeignCharactersAndOverlongText) {
  TChessboardId id;
  EXPECT_FALSE(ParseChessboardId(&id, "000-0"));
  EXPECT_FALSE(ParseChessboardId(&id, std::string(54, '0')));
  EXPECT_TRUE(ParseChessboardId(&id, std::string(53, ')')));
  EXPECT_EQ(id.m_shBitCount, 318);
  EXPECT_TRUE(ParseChessboardId(&id, ""));
  FigureCode out[64];
  EXPECT_EQ(ThrownText<SolverError>([&] { ChessboardIdToBoard(id, out); }), "Wrong chessboard id");
}

}  // namespace
