// FEN reader and writer, figure letters and position identifiers; the board
// field and the derived castling and en passant fields are checked against
// the independent oracle.
#include "problems/fen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "engine/position/board_moves.h"
#include "engine/position/chessboard_id.h"
#include "engine/position/notation.h"
#include "engine/position/search_context.h"
#include "platform/solver_error.h"
#include "tests/support/oracle.h"

namespace {

const char kInitial[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

using RootBoard = TContextBoard;

// A root position with its own search context, set from a FEN.
RootBoard Root(const std::string& fen, uint16_t plies = 201) {
  RootBoard root = NewContextBoard();
  EXPECT_TRUE(SetPositionFromFEN(root.get(), fen.c_str(), nullptr, nullptr)) << fen;
  root->m_shPliesLeft = root->m_shLinePlies = plies;
  return root;
}

Square Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

TChessboard* Play(TChessboard* position, const char* from, const char* to, uint8_t promotion = 0) {
  TChessMove move{Sq(from), Sq(to), promotion, 0};
  TChessboard* next = CopyToNextPly(position);
  const uint8_t made =
      position->IsWhiteToMove() ? MakeWhiteMoveOnGuiBoard(next, move) : MakeBlackMoveOnGuiBoard(next, move);
  EXPECT_NE(made, 0) << from << "-" << to;
  return next;
}

std::string Fields(const std::string& fen, int count) {
  size_t end = 0;
  for (int i = 0; i < count && end != std::string::npos; ++i) end = fen.find(' ', end + (i > 0 ? 1 : 0));
  return fen.substr(0, end);
}

// ---- figure letters ----

TEST(FigureLetters, EnglishAndPolishLettersInEitherCase) {
  const struct {
    const char* letters;
    uint8_t kind;
  } table[] = {{"Kk", KING}, {"Pp", PAWN}, {"BbGg", BISHOP}, {"RrWw", ROOK}, {"QqHh", QUEEN}, {"NnSs", KNIGHT}};
  for (const auto& row : table)
    for (const char* c = row.letters; *c; ++c) EXPECT_EQ(FigureLetterToPieceCode(*c), row.kind) << *c;
}

TEST(FigureLetters, OtherCharactersThrowTheLetter) {
  for (const char c : std::string("XxEeAz1 /*")) {
    try {
      FigureLetterToPieceCode(c);
      ADD_FAILURE() << c;
    } catch (const SolverError& e) {
      EXPECT_EQ(e.Message(), std::string("Unknown figure letter: ") + c);
    }
  }
}

TEST(FigureLetters, MoveTextsReadPolishPromotionLetters) {
  TChessMove move;
  ParseMoveText(&move, "e7-e8H", 1);
  EXPECT_EQ(move.Promotion, QUEEN);
  ParseMoveText(&move, "e7-e8S", 1);
  EXPECT_EQ(move.Promotion, KNIGHT);
}

// ---- reader ----

struct ReadCase {
  std::string text;
  bool accepted;
  bool castlingRestricted;
  bool enPassantGiven;
  const char* failure;  // nullptr: not checked
};

TEST(SetPositionFromFEN, AcceptanceAndFlags) {
  const std::string initial = kInitial;
  const ReadCase table[] = {
      {initial + " w KQkq - 0 1", true, false, false, nullptr},
      {initial + " w - - 0 1", true, true, false, nullptr},
      {initial + " w Kq - 0 1", true, true, false, nullptr},
      {"k7/8/8/8/8/8/8/7K", true, false, false, nullptr},
      {"   k7/8/8/8/8/8/8/7K w - - 0 1  ", true, false, false, nullptr},
      {"k7/8/8/8/8/8/8/7K w - e3 0 1", true, false, true, nullptr},
      {"k7/8/8/8/8/8/8/7K   b   -   -", true, false, false, nullptr},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true, false, nullptr},
      {"8/8/8/8/8/8/8/8", false, false, false, "Illegal number of kings."},
      {"k7/8/8/8/8/8/8/7K/8", false, false, false, "Invalid FEN: more than 8 ranks."},
      {"k7/8/8/8/8/8/8", false, false, false, "Invalid FEN: fewer than 8 ranks."},
      {"k6/8/8/8/8/8/8/7K", false, false, false, "Invalid FEN: rank 8 has fewer than 8 squares."},
      {"k8/8/8/8/8/8/8/7K", false, false, false, "Invalid FEN: rank 8 has more than 8 squares."},
      {"k7/8/8/8/8/8/8/7KQ", false, false, false, "Invalid FEN: rank 1 has more than 8 squares."},
      {"k7/8/8/8/8/8/8/44K", false, false, false, "Invalid FEN: rank 1 has more than 8 squares."},
      {"k7/8/8/8/8/8/8/K07", false, false, false, nullptr},
      {"k7/8/8/8/8/8/8/K9", false, false, false, nullptr},
      {"k7/8/8/8/8/8/8/Kx6", false, false, false, "Unknown figure letter: x"},
      {"k7/8/8/8/8/8/8/K-6", false, false, false, "Invalid FEN: unexpected character '-'."},
      {"k7/8/8/8/8/8/8/K6\xC3", false, false, false, "Invalid FEN: unexpected character 0xC3."},
      {"k7/8/8/8/8/8/{/7K", false, false, false, nullptr},
      {"k7", false, false, false, nullptr},
      {"", false, false, false, nullptr},
      {"k7/8/8/8/8/8/8/P6K", false, false, false, "Pawns cannot occupy 1st nor 8th line of the chessboard."},
      {"kp6/8/8/8/8/8/8/7K", false, false, false, "Pawns cannot occupy 1st nor 8th line of the chessboard."},
      {"k7/8/8/8/8/8/8/6KK", false, false, false, "Illegal number of kings."},
      {"8/8/8/8/8/8/8/7K", false, false, false, "Illegal number of kings."},
      {"k6R/8/8/8/8/8/8/r6K", false, false, false, "Both kings attacked."},
  };
  for (const ReadCase& row : table) {
    TContextBoard board = NewContextBoard();
    bool castling = true, enPassant = false;
    std::string failure;
    EXPECT_EQ(SetPositionFromFEN(board.get(), row.text.c_str(), &castling, &enPassant, &failure), row.accepted)
        << row.text;
    EXPECT_EQ(castling, row.castlingRestricted) << row.text;
    EXPECT_EQ(enPassant, row.enPassantGiven) << row.text;
    if (row.failure) {
      EXPECT_EQ(failure, row.failure) << row.text;
    }
    if (!row.accepted) {
      EXPECT_FALSE(failure.empty()) << row.text;
    }
    EXPECT_EQ(IsValidFEN(row.text), row.accepted) << row.text;
  }
}

TEST(SetPositionFromFEN, EnPassantFlagIsNeverCleared) {
  TChessboard board(false);
  bool castling = false, enPassant = true;
  EXPECT_TRUE(SetPositionFromFEN(&board, "k7/8/8/8/8/8/8/7K w - - 0 1", &castling, &enPassant));
  EXPECT_TRUE(enPassant);
}

TEST(SetPositionFromFEN, PolishLettersGiveTheirKinds) {
  TChessboard board(false);
  ASSERT_TRUE(SetPositionFromFEN(&board, "kW6/8/8/8/8/8/8/7K", nullptr, nullptr));
  EXPECT_EQ(board.m_aBoard[Sq("b8")], WHITE_ROOK);
  EXPECT_EQ(board.m_nWhiteRooks, 1);
  EXPECT_EQ(board.BlackKingSquare(), Sq("a8"));
  ASSERT_TRUE(SetPositionFromFEN(&board, "k7/8/8/8/8/8/8/w6K", nullptr, nullptr));
  EXPECT_EQ(board.m_aBoard[Sq("a1")], BLACK_ROOK);
  EXPECT_EQ(board.m_nBlackRooks, 1);
  EXPECT_EQ(board.m_nWhiteRooks, 0);
  ASSERT_TRUE(SetPositionFromFEN(&board, "kgHs4/8/8/8/8/8/8/7K", nullptr, nullptr));
  EXPECT_EQ(GetFENString(&board, true), "kbQn4/8/8/8/8/8/8/7K");
}

TEST(SetPositionFromFEN, SyntaxRefusalLeavesThePositionUntouched) {
  TChessboard board(false);
  ASSERT_TRUE(SetPositionFromFEN(&board, "k7/8/8/8/8/8/8/7K", nullptr, nullptr));
  TChessboard before;
  std::memcpy(static_cast<void*>(&before), &board, sizeof(before));
  EXPECT_FALSE(SetPositionFromFEN(&board, "q7/8/8/8/8/8/8/7K9", nullptr, nullptr));
  EXPECT_FALSE(SetPositionFromFEN(&board, nullptr, nullptr, nullptr));
  EXPECT_EQ(0, std::memcmp(&before, &board, sizeof(board)));
}

TEST(SetPositionFromFEN, ValidationRefusalLeavesTheNewBoard) {
  TChessboard board(false);
  ASSERT_TRUE(SetPositionFromFEN(&board, "k7/8/8/8/8/8/8/7K", nullptr, nullptr));
  EXPECT_FALSE(SetPositionFromFEN(&board, "k7/8/8/8/8/8/8/Q7", nullptr, nullptr));
  EXPECT_EQ(board.m_aBoard[Sq("a1")], WHITE_QUEEN);
  EXPECT_EQ(board.m_aBoard[Sq("h1")], 0);
}

// Castling judged against the root of the line: a rook that has already
// left in the line's history gives the flag no right to complain about.
TEST(SetPositionFromFEN, CastlingCheckUsesTheLineOfThePosition) {
  RootBoard root = Root("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  TChessboard* line = Play(Play(Play(root.get(), "h1", "h2"), "a8", "a7"), "h2", "h1");
  bool castling = false, enPassant = false;
  // The rook's return to h1 ended a move there: K is not demanded.
  ASSERT_TRUE(SetPositionFromFEN(line, "r3k2r/8/8/8/8/8/8/R3K2R b Qkq - 0 2", &castling, &enPassant));
  EXPECT_FALSE(castling);
  // No move ended on a8, so the rook put back there keeps q.
  ASSERT_TRUE(SetPositionFromFEN(line, "r3k2r/8/8/8/8/8/8/R3K2R b Qk - 0 2", &castling, &enPassant));
  EXPECT_TRUE(castling);
}

// ---- writer ----

TEST(GetFEN, InitialArrayAndTheFirstMoves) {
  RootBoard root = Root(std::string(kInitial) + " w KQkq - 0 1", 5);
  EXPECT_EQ(GetFENString(root.get(), false), std::string(kInitial) + " w KQkq - 0 1");
  TChessboard* e4 = Play(root.get(), "e2", "e4");
  EXPECT_EQ(GetFENString(e4, false), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  TChessboard* e5 = Play(e4, "e7", "e5");
  EXPECT_EQ(GetFENString(e5, false), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2");
  TChessboard* nf3 = Play(root.get(), "g1", "f3");
  EXPECT_EQ(GetFENString(nf3, false), "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 0 1");
  EXPECT_EQ(GetFENString(nf3, true), "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R");
}

TEST(GetFEN, RookBackOnItsCornerHasNoRight) {
  RootBoard root = Root("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  TChessboard* back = Play(Play(Play(root.get(), "h1", "h2"), "a8", "a7"), "h2", "h1");
  EXPECT_EQ(GetFENString(back, false), "4k2r/r7/8/8/8/8/8/R3K2R b Qk - 0 2");
  TChessboard* kingBack = Play(Play(back, "e8", "d8"), "a1", "b1");
  EXPECT_EQ(Fields(GetFENString(Play(kingBack, "d8", "e8"), false), 3), "4k2r/r7/8/8/8/8/8/1R2K2R w -");
}

TEST(GetFEN, SideNotRootGivesNoRight) {
  // Rights need the men at home in the root position too.
  RootBoard root = Root("4k3/8/8/8/8/8/8/R3K1R1 w - - 0 1");
  TChessboard* moved = Play(Play(root.get(), "g1", "h1"), "e8", "e7");
  EXPECT_EQ(Fields(GetFENString(moved, false), 3), "8/4k3/8/8/8/8/8/R3K2R w Q");
}

TEST(GetFEN, FullMoveNumberAndBuffer) {
  RootBoard root = Root("k7/8/8/8/8/8/8/7K b - - 0 1", 8);
  char buffer[kFenBufferSize];
  EXPECT_STREQ(GetFEN(root.get(), buffer, false, 64), "k7/8/8/8/8/8/8/7K b - - 0 64");
  EXPECT_STREQ(GetFEN(root.get(), buffer, false, 0), "k7/8/8/8/8/8/8/7K b - - 0 1");
  EXPECT_STREQ(GetFEN(root.get(), buffer, true, 64), "k7/8/8/8/8/8/8/7K");
}

TEST(GetFEN, LongestTextFitsTheBuffer) {
  TChessboard board(false);
  for (int sq = 0; sq < 64; ++sq) board.m_aBoard[sq] = (sq % 2) ? WHITE_KNIGHT : BLACK_BISHOP;
  board.m_shLinePlies = 0;
  board.m_shPliesLeft = 65535;
  char buffer[kFenBufferSize + 8];
  std::memset(buffer, 'Z', sizeof(buffer));
  GetFEN(&board, buffer, false, 0);
  EXPECT_LE(std::strlen(buffer), static_cast<size_t>(kFenMaxLength));
  EXPECT_EQ(buffer[kFenBufferSize], 'Z');
}

TEST(GetFEN, UnknownCodesNeverSplitTheFields) {
  TChessboard board(false);
  board.m_aBoard[Sq("a1")] = 0x02;  // a pawn kind without colour
  board.m_aBoard[Sq("b1")] = 0xC2;  // both colours
  board.m_aBoard[Sq("c1")] = BLACK_PAWN_BLOCKED;
  board.m_aBoard[Sq("d1")] = 0x60;
  const std::string placement = GetFENString(&board, true);
  EXPECT_EQ(placement.find(' '), std::string::npos);
  EXPECT_EQ(placement, "8/8/8/8/8/8/8/EeeE4");
}

// ---- against the oracle ----

TEST(FenOracle, BoardFieldRoundTrips) {
  const char* table[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "7k/8/8/8/8/8/8/K7 b - - 0 1",
      "1k6/8/8/8/8/8/8/6QK w - - 0 1",
  };
  for (const char* fen : table) {
    const oracle::Position expected = oracle::FromFen(fen);
    TChessboard board(false);
    ASSERT_TRUE(SetPositionFromFEN(&board, fen, nullptr, nullptr)) << fen;
    for (int sq = 0; sq < 64; ++sq) {
      const char want = expected.board[sq] == '.' ? 0 : expected.board[sq];
      const char got = board.m_aBoard[sq] == 0 ? 0 : FigureCodeToFENLetter(board.m_aBoard[sq]);
      EXPECT_EQ(got, want) << fen << " square " << sq;
    }
    EXPECT_EQ(GetFENString(&board, true), Fields(oracle::ToFen(expected), 1)) << fen;
  }
}

TChessMove EngineMove(const oracle::Move& m) {
  uint8_t promotion = 0;
  if (m.promo) promotion = FigureLetterToPieceCode(m.promo);
  return TChessMove{static_cast<uint8_t>(m.from), static_cast<uint8_t>(m.to), promotion, 0};
}

// Random lines played by both: board, side, castling rights and en passant
// square of the writer match the oracle's after every ply.
TEST(FenOracle, DerivedFieldsAlongRandomLines) {
  const char* starts[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1",
  };
  std::mt19937 random(20240611);
  for (const char* start : starts) {
    for (int game = 0; game < 12; ++game) {
      oracle::Position expected = oracle::FromFen(start);
      RootBoard root = Root(start, 201);
      TChessboard* position = root.get();
      for (int ply = 0; ply < 60; ++ply) {
        const std::vector<oracle::Move> moves = oracle::LegalMoves(expected);
        if (moves.empty()) break;
        const oracle::Move pick = moves[random() % moves.size()];
        TChessMove move = EngineMove(pick);
        TChessboard* next = CopyToNextPly(position);
        const uint8_t made =
            position->IsWhiteToMove() ? MakeWhiteMoveOnGuiBoard(next, move) : MakeBlackMoveOnGuiBoard(next, move);
        ASSERT_NE(made, 0) << start << " " << oracle::MoveText(pick);
        expected = oracle::Play(expected, pick);
        position = next;
        ASSERT_EQ(Fields(GetFENString(position, false), 4), oracle::ToFen(expected))
            << start << " game " << game << " ply " << ply << " after " << oracle::MoveText(pick);
      }
    }
  }
}

// ---- position identifiers ----

TEST(SetBoardFromChessboardId, RestoresTheBoardAndRefusesGarbage) {
  TChessboard source(false);
  ASSERT_TRUE(SetPositionFromFEN(&source, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R", nullptr, nullptr));
  TChessboardId id;
  BuildChessboardId(&id, source.m_aBoard);
  const std::string text = ToAlphanum6(id);
  TChessboard target(false);
  ASSERT_TRUE(SetBoardFromChessboardId(&target, text.c_str()));
  EXPECT_EQ(0, std::memcmp(target.m_aBoard, source.m_aBoard, 64));
  TChessboard before;
  std::memcpy(static_cast<void*>(&before), &target, sizeof(before));
  EXPECT_FALSE(SetBoardFromChessboardId(&target, "abc!"));
  EXPECT_FALSE(SetBoardFromChessboardId(&target, "zzzz"));
  EXPECT_FALSE(SetBoardFromChessboardId(&target, std::string(200, 'a').c_str()));
  EXPECT_FALSE(SetBoardFromChessboardId(&target, nullptr));
  EXPECT_EQ(0, std::memcmp(&before, &target, sizeof(target)));
}

}  // namespace
