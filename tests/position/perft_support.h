// Perft checks of the engine against known counts and the reference rules.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/position/board_moves.h"
#include "engine/position/perft.h"
#include "engine/position/search_context.h"
#include "tests/position/test_boards.h"
#include "tests/support/oracle.h"

namespace perft_support {

// Root with enough plies for `depth` (odd: White to move).
inline ContextBoard PerftRoot(const char* fen, int depth) {
  const bool black = std::string(fen).find(" b") != std::string::npos;
  const uint16_t plies = static_cast<uint16_t>(2 * depth + (black ? 2 : 1));
  return ContextBoardFromFen(fen, plies);
}

inline char PromotionLetter(const TChessMove& m) {
  switch (m.PromotionKind()) {
    case QUEEN: return 'q';
    case ROOK: return 'r';
    case BISHOP: return 'b';
    case KNIGHT: return 'n';
    default: return 0;
  }
}

inline bool SameMove(const TChessMove& m, const oracle::Move& om) {
  return m.From == om.from && m.To == om.to && PromotionLetter(m) == om.promo;
}

// Plays a legal move of `position` on its next-ply record.
inline TChessboard* PlayOnNextPly(TChessboard* position, TChessMove move) {
  TChessboard* next = CopyToNextPly(position);
  const uint8_t made =
      position->IsWhiteToMove() ? MakeWhiteMoveOnGuiBoard(next, move) : MakeBlackMoveOnGuiBoard(next, move, 0);
  return made ? next : nullptr;
}

// Per-move counts that differ from the reference rules, for the failure text.
inline std::string Divide(TChessboard* root, const char* fen, int depth) {
  std::string report;
  const oracle::Position start = oracle::FromFen(fen);
  TMoveList moves;
  ListLegalMoves(root, &moves);
  for (const oracle::Move& om : oracle::LegalMoves(start)) {
    const uint64_t expected = oracle::Perft(oracle::Play(start, om), depth - 1);
    std::string got = "missing";
    for (const TChessMove& m : moves) {
      if (!SameMove(m, om)) continue;
      TChessboard* next = PlayOnNextPly(root, m);
      got = next == nullptr ? "refused" : std::to_string(depth == 1 ? 1 : Perft(next, depth - 1));
    }
    if (got != std::to_string(expected))
      report += oracle::MoveText(om) + ": engine " + got + ", expected " + std::to_string(expected) + "\n";
  }
  if (static_cast<size_t>(moves.Size()) != oracle::LegalMoves(start).size())
    report += "engine lists " + std::to_string(moves.Size()) + " moves\n";
  return report;
}

struct PerftCase {
  const char* name;
  const char* fen;
  int depth;
  uint64_t nodes;
};

inline void ExpectPerft(const PerftCase& c) {
  ContextBoard root = PerftRoot(c.fen, c.depth);
  const uint64_t nodes = Perft(root.get(), c.depth);
  EXPECT_EQ(nodes, c.nodes) << c.name << " depth " << c.depth << "\n"
                            << (nodes != c.nodes ? Divide(root.get(), c.fen, c.depth) : std::string());
}

}  // namespace perft_support
