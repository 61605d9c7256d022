// Perft of the legal-move generation: the move generators and the window's
// move makers (which accept every legal move), counted on the ply stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>

#include "platform/solver_error.h"
#include "tests/position/perft_support.h"

namespace {

using perft_support::ExpectPerft;
using perft_support::PerftCase;

constexpr const char* kInitial = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* kKiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
constexpr const char* kPosition3 = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";
constexpr const char* kPosition4 = "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1";
constexpr const char* kPosition5 = "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8";
constexpr const char* kPosition6 = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";

TEST(Perft, InitialPosition) {
  for (const PerftCase& c : {PerftCase{"initial", kInitial, 1, 20}, PerftCase{"initial", kInitial, 2, 400},
                             PerftCase{"initial", kInitial, 3, 8902}, PerftCase{"initial", kInitial, 4, 197281}})
    ExpectPerft(c);
}

TEST(Perft, KnownPositionsToDepthThree) {
  const PerftCase cases[] = {
      {"kiwipete", kKiwipete, 1, 48},     {"kiwipete", kKiwipete, 2, 2039},     {"kiwipete", kKiwipete, 3, 97862},
      {"position 3", kPosition3, 1, 14},  {"position 3", kPosition3, 2, 191},   {"position 3", kPosition3, 3, 2812},
      {"position 4", kPosition4, 1, 6},   {"position 4", kPosition4, 2, 264},   {"position 4", kPosition4, 3, 9467},
      {"position 5", kPosition5, 1, 44},  {"position 5", kPosition5, 2, 1486},  {"position 5", kPosition5, 3, 62379},
      {"position 6", kPosition6, 1, 46},  {"position 6", kPosition6, 2, 2079},
  };
  for (const PerftCase& c : cases) ExpectPerft(c);
}

TEST(Perft, BlackToMoveAndMirroredPosition4) {
  // Position 4 with colours exchanged: the same counts with Black to move.
  const char* mirrored = "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1";
  for (const PerftCase& c : {PerftCase{"position 4 mirrored", mirrored, 1, 6},
                             PerftCase{"position 4 mirrored", mirrored, 2, 264},
                             PerftCase{"position 4 mirrored", mirrored, 3, 9467}})
    ExpectPerft(c);
}

TEST(Perft, RefusesMissingContextAndTooFewPlies) {
  TChessboard lone = BoardFromFen(kInitial);
  EXPECT_THROW(Perft(&lone, 1), SolverError);
  ContextBoard root = ContextBoardFromFen(kInitial, 1);
  EXPECT_THROW(Perft(root.get(), 2), SolverError);
  EXPECT_EQ(Perft(root.get(), 0), 1u);
}

// The engine's legal moves equal the reference rules' along random games
// played on the ply stack (so castling and en passant follow the line).
TEST(LegalMoves, MatchReferenceRulesAlongRandomGames) {
  std::mt19937 rng(2024);
  int positionsChecked = 0;
  const char* starts[] = {kInitial, kKiwipete, kPosition3, kPosition4, kPosition5, kPosition6,
                          "r3k2r/8/8/8/3pP3/8/8/R3K2R b KQkq e3 0 1", "4k3/1P6/8/8/8/8/6p1/4K3 w - - 0 1"};
  for (int game = 0; game < 24; ++game) {
    const char* fen = starts[game % std::size(starts)];
    const bool blackFirst = std::string(fen).find(" b ") != std::string::npos;
    ContextBoard root = ContextBoardFromFen(fen, blackFirst ? 202 : 201);
    oracle::Position reference = oracle::FromFen(fen);
    reference.epSquare = oracle::kNoSquare;  // the engine takes en passant from the line only
    TChessboard* position = root.get();
    for (int ply = 0; ply < 120; ++ply) {
      const std::vector<oracle::Move> expected = oracle::LegalMoves(reference);
      TMoveList moves;
      ListLegalMoves(position, &moves);
      std::set<std::string> engineSet, referenceSet;
      for (const TChessMove& m : moves)
        engineSet.insert(oracle::MoveText({m.From, m.To, perft_support::PromotionLetter(m)}));
      for (const oracle::Move& m : expected) referenceSet.insert(oracle::MoveText(m));
      ASSERT_EQ(engineSet, referenceSet) << oracle::ToFen(reference) << " after " << ply << " plies of game " << game;
      ++positionsChecked;
      if (expected.empty()) break;
      const oracle::Move chosen = expected[rng() % expected.size()];
      TChessMove move{static_cast<uint8_t>(chosen.from), static_cast<uint8_t>(chosen.to), 0, 0};
      for (const TChessMove& m : moves)
        if (perft_support::SameMove(m, chosen)) move = m;
      position = perft_support::PlayOnNextPly(position, move);
      ASSERT_NE(position, nullptr);
      reference = oracle::Play(reference, chosen);
    }
  }
  EXPECT_GT(positionsChecked, 300);
}

}  // namespace
