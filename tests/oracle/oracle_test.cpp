#include "tests/support/oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using oracle::FromFen;
using oracle::Move;

constexpr const char* kInitial = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* kKiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";

std::vector<std::string> Texts(const std::vector<Move>& moves) {
  std::vector<std::string> texts;
  for (const Move& m : moves) texts.push_back(oracle::MoveText(m));
  std::sort(texts.begin(), texts.end());
  return texts;
}

bool HasMove(const std::string& fen, const std::string& text) {
  std::vector<std::string> texts = Texts(oracle::LegalMoves(FromFen(fen)));
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

struct PerftCase {
  const char* fen;
  std::vector<uint64_t> counts;  // depth 1, 2, ...
};

TEST(OraclePerft, KnownCounts) {
  const PerftCase cases[] = {
      {kInitial, {20, 400, 8902, 197281}},
      {kKiwipete, {48, 2039, 97862}},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", {14, 191, 2812, 43238}},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 264, 9467}},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379}},
  };
  for (const PerftCase& c : cases) {
    oracle::Position pos = FromFen(c.fen);
    for (size_t depth = 1; depth <= c.counts.size(); ++depth)
      EXPECT_EQ(oracle::Perft(pos, int(depth)), c.counts[depth - 1]) << c.fen << " depth " << depth;
  }
}

TEST(OracleFen, RoundTripAndShortForms) {
  EXPECT_EQ(oracle::ToFen(FromFen(kInitial)), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  EXPECT_EQ(oracle::ToFen(FromFen(kKiwipete)), kKiwipete);
  EXPECT_EQ(oracle::ToFen(FromFen("4k3/8/8/8/8/8/8/4K3 b")), "4k3/8/8/8/8/8/8/4K3 b - -");
  oracle::Position pos = FromFen("rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3");
  EXPECT_EQ(pos.epSquare, 43);
  EXPECT_EQ(pos.board[36], 'P');  // e5
  EXPECT_EQ(pos.board[0], 'R');   // a1
  EXPECT_EQ(pos.board[63], 'r');  // h8
}

TEST(OracleFen, RejectsMalformed) {
  const char* bad[] = {
      "",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",          // no side
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x",        // bad side
      "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w",        // digit too large
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w",                 // seven ranks
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w",       // long rank
      "rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",        // bad letter
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KX -",   // bad castling
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KK -",   // repeated right
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - e3",   // ep on wrong rank
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - z6",   // ep off board
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - x 1",  // bad counter
      "8/8/8/8/8/8/8/4K3 w",                                   // no black king
      "P3k3/8/8/8/8/8/8/4K3 w",                                // pawn on last rank
      "4k3/4R3/8/8/8/8/8/4K3 w",                               // side not to move in check
  };
  for (const char* fen : bad) EXPECT_THROW(FromFen(fen), std::invalid_argument) << fen;
}

TEST(OracleRules, EnPassantAndPins) {
  // Capturing en passant would empty the fifth rank between king and rook.
  EXPECT_FALSE(HasMove("8/8/8/KPp4r/8/8/8/7k w - c6", "b5c6"));
  EXPECT_TRUE(HasMove("8/8/8/KPp5/8/8/8/7k w - c6", "b5c6"));
  // En passant that removes the checking pawn.
  EXPECT_TRUE(HasMove("8/8/8/2k5/3Pp3/8/8/4K3 b - d3", "e4d3"));
  // An en passant square with no pawn behind it allows nothing.
  EXPECT_FALSE(HasMove("4k3/8/8/4P3/8/8/8/4K3 w - d6", "e5d6"));
}

TEST(OracleRules, Castling) {
  EXPECT_TRUE(HasMove("4k3/8/8/8/8/8/8/R3K2R w KQ -", "e1g1"));
  EXPECT_TRUE(HasMove("4k3/8/8/8/8/8/8/R3K2R w KQ -", "e1c1"));
  EXPECT_FALSE(HasMove("4k3/8/8/8/8/8/8/R3K2R w Q -", "e1g1"));      // no right
  EXPECT_FALSE(HasMove("4k3/8/8/8/8/8/5r2/R3K2R w KQ -", "e1g1"));   // passes f1
  EXPECT_FALSE(HasMove("4k3/8/8/8/8/8/6r1/R3K2R w KQ -", "e1g1"));   // lands on g1
  EXPECT_FALSE(HasMove("4k3/8/8/8/8/8/4r3/R3K2R w KQ -", "e1c1"));   // in check
  EXPECT_TRUE(HasMove("4k3/8/8/8/8/8/1r6/R3K2R w KQ -", "e1c1"));    // b1 may be attacked
  EXPECT_FALSE(HasMove("4k3/8/8/8/8/8/8/RN2K2R w KQ -", "e1c1"));    // b1 occupied

  oracle::Position pos = FromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  oracle::Position after = oracle::Play(pos, {4, 6, 0});
  EXPECT_EQ(oracle::ToFen(after), "r3k2r/8/8/8/8/8/8/R4RK1 b kq -");
  after = oracle::Play(pos, {0, 56, 0});  // rook takes rook: both queenside rights go
  EXPECT_EQ(oracle::ToFen(after), "R3k2r/8/8/8/8/8/8/4K2R b Kk -");
}

TEST(OracleRules, PromotionAndDoubleStep) {
  oracle::Position pos = FromFen("3r3k/4P3/8/8/8/8/8/K7 w - -");
  std::vector<std::string> texts = Texts(oracle::LegalMoves(pos));
  for (const char* m : {"e7e8q", "e7e8r", "e7e8b", "e7e8n", "e7d8q", "e7d8n"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), m), texts.end()) << m;
  EXPECT_EQ(oracle::ToFen(oracle::Play(pos, {52, 59, 'n'})), "3N3k/8/8/8/8/8/8/K7 b - -");
  oracle::Position start = FromFen(kInitial);
  EXPECT_EQ(oracle::ToFen(oracle::Play(start, {12, 28, 0})),
            "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
}

TEST(OracleRules, MateAndStalemate) {
  oracle::Position stalemate = FromFen("7k/5Q2/6K1/8/8/8/8/8 b - -");
  EXPECT_TRUE(oracle::IsStalemate(stalemate));
  EXPECT_FALSE(oracle::IsCheckmate(stalemate));
  oracle::Position mate = FromFen("7k/6Q1/6K1/8/8/8/8/8 b - -");
  EXPECT_TRUE(oracle::IsCheckmate(mate));
  EXPECT_FALSE(oracle::IsStalemate(mate));
  EXPECT_TRUE(oracle::InCheck(mate));
  EXPECT_FALSE(oracle::InCheck(stalemate));
  EXPECT_TRUE(oracle::LegalMoves(mate).empty());
}

TEST(OracleMate, BackRankMateInOne) {
  oracle::Position pos = FromFen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
  EXPECT_EQ(Texts(oracle::MatingKeys(pos, 1)), std::vector<std::string>{"a1a8"});
  EXPECT_EQ(oracle::MateDistance(pos, 3), 1);
  EXPECT_TRUE(oracle::WhiteMatesIn(pos, 2));  // "at most n" moves
}

TEST(OracleMate, StalematingMoveIsNoMate) {
  // Qf7 would stalemate; Qg7 mates (protected by the king).
  oracle::Position pos = FromFen("7k/8/6K1/8/8/8/8/5Q2 w - -");
  std::vector<std::string> keys = Texts(oracle::MatingKeys(pos, 1));
  EXPECT_NE(std::find(keys.begin(), keys.end(), "f1f8"), keys.end());
  EXPECT_EQ(std::find(keys.begin(), keys.end(), "f1f7"), keys.end());
  // Black to move, already stalemated: nothing to force.
  EXPECT_EQ(oracle::MateDistance(FromFen("7k/5Q2/6K1/8/8/8/8/8 b - -"), 2), 0);
}

TEST(OracleMate, RookMateInTwo) {
  // Kc6, Rh1 against Ka8. No mate in one (Rh8+ Ka7, Ra1+ Kb8). Kb6 leaves
  // only Kb8, then Rh8#; Kc7 leaves only Ka7, then Ra1#.
  oracle::Position pos = FromFen("k7/8/2K5/8/8/8/8/7R w - - 0 1");
  EXPECT_FALSE(oracle::WhiteMatesIn(pos, 1));
  EXPECT_TRUE(oracle::WhiteMatesIn(pos, 2));
  EXPECT_EQ(oracle::MateDistance(pos, 3), 2);
  std::vector<std::string> keys = Texts(oracle::MatingKeys(pos, 2));
  for (const char* key : {"c6b6", "c6c7"})
    EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
  // Rh8+ lets the king out to a7: not a key.
  EXPECT_EQ(std::find(keys.begin(), keys.end(), "h1h8"), keys.end());
}

TEST(OracleMate, UniqueKeys) {
  struct Case {
    const char* fen;
    int moves;
    const char* key;
  };
  const Case cases[] = {
      // Scholar's mate: only Qxf7.
      {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -", 1, "h5f7"},
      // Kb6 leaves only Kb8, then Rh8#.
      {"k7/8/8/2K5/8/8/8/7R w - -", 2, "c5b6"},
      // The rook holds the seventh rank; the king must reach b6 in two moves:
      // 1.Kc5 Kb8 2.Kb6 Ka8 3.Rc8#. From d4 the king cannot get there sooner.
      {"k7/2R5/8/8/3K4/8/8/8 w - -", 3, "d4c5"},
  };
  for (const Case& c : cases) {
    oracle::Position pos = FromFen(c.fen);
    EXPECT_EQ(oracle::MateDistance(pos, c.moves), c.moves) << c.fen;
    EXPECT_EQ(Texts(oracle::MatingKeys(pos, c.moves)), std::vector<std::string>{c.key}) << c.fen;
  }
}

TEST(OracleMate, BlackToMoveMatesToo) {
  // Mirror of the back-rank mate with colours swapped.
  oracle::Position pos = FromFen("r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1");
  EXPECT_EQ(Texts(oracle::MatingKeys(pos, 1)), std::vector<std::string>{"a8a1"});
}

TEST(OracleMate, LoneKingsHaveNoMate) {
  EXPECT_EQ(oracle::MateDistance(FromFen("4k3/8/8/8/8/8/8/4K3 w - -"), 3), 0);
}

}  // namespace
