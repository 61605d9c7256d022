// Positions for the mate-in-one and short-search tests: random placements of
// a few men and short random lines from set-ups with castling and en passant
// chances, kept in step between the engine's ply stack and the oracle.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/position/board_moves.h"
#include "engine/position/search_context.h"
#include "tests/position/test_boards.h"
#include "tests/support/oracle.h"

namespace short_search_support {

// Plies the root is given: enough for any line played here and a 7-ply search.
constexpr uint16_t kRootPlies = 41;

struct TLinePosition {
  ContextBoard root;
  TChessboard* position = nullptr;  // the last position of the line, on root's ply stack
  oracle::Position reference;
  std::string text;  // start FEN and moves, for failure messages
};

inline uint8_t PromotionKind(char promo) {
  switch (promo) {
    case 'q': return QUEEN;
    case 'r': return ROOK;
    case 'b': return BISHOP;
    case 'n': return KNIGHT;
    default: return 0;
  }
}

// Plays an oracle move on the engine's next-ply record with the window's
// move makers (every legal move accepted).
inline TChessboard* PlayOnEngine(TChessboard* position, const oracle::Move& m) {
  TChessboard* next = CopyToNextPly(position);
  TChessMove move{static_cast<uint8_t>(m.from), static_cast<uint8_t>(m.to), PromotionKind(m.promo), 0};
  const uint8_t made = next->IsWhiteToMove() ? MakeWhiteMoveOnGuiBoard(next, move) : MakeBlackMoveOnGuiBoard(next, move);
  EXPECT_EQ(made, 1) << oracle::MoveText(m);
  return next;
}

// The start FEN with `plies` random moves played (stops early at a position
// without moves); plies should be even so that White is to move at the end.
inline TLinePosition PlayRandomLine(const std::string& fen, int plies, std::mt19937& rng) {
  TLinePosition line;
  line.root = ContextBoardFromFen(fen.c_str(), kRootPlies);
  line.position = line.root.get();
  line.reference = oracle::FromFen(fen);
  line.text = fen;
  for (int i = 0; i < plies; ++i) {
    const std::vector<oracle::Move> moves = oracle::LegalMoves(line.reference);
    if (moves.empty()) break;
    const oracle::Move m = moves[std::uniform_int_distribution<size_t>(0, moves.size() - 1)(rng)];
    line.position = PlayOnEngine(line.position, m);
    line.reference = oracle::Play(line.reference, m);
    line.text += " " + oracle::MoveText(m);
  }
  return line;
}

// A random legal placement with White to move: both kings, `whiteMen` White
// and `blackMen` Black men drawn from the given letters; the Black king is
// put on an edge square more often than not, and with `kingsClose` the White
// king stands two squares from it.
inline std::string RandomPlacement(std::mt19937& rng, const std::string& whiteLetters, int whiteMen,
                                   const std::string& blackLetters, int blackMen, bool kingsClose = true) {
  for (;;) {
    char board[64];
    std::fill(board, board + 64, '.');
    std::uniform_int_distribution<int> square(0, 63);
    auto placeOn = [&](char letter, bool edgeBias) {
      for (;;) {
        int sq = square(rng);
        if (edgeBias && (rng() % 3) != 0) {
          const int f = sq % 8, r = sq / 8;
          sq = (rng() % 2) ? (r * 8 + ((rng() % 2) ? 0 : 7)) : (((rng() % 2) ? 0 : 56) + f);
        }
        const bool pawn = letter == 'P' || letter == 'p';
        if (board[sq] != '.' || (pawn && (sq < 8 || sq >= 56))) continue;
        board[sq] = letter;
        return;
      }
    };
    placeOn('k', true);
    const int bk = static_cast<int>(std::find(board, board + 64, 'k') - board);
    for (;;) {
      const int sq = square(rng);
      const int d = std::max(std::abs(sq % 8 - bk % 8), std::abs(sq / 8 - bk / 8));
      if (board[sq] != '.' || d < 2 || (kingsClose && d != 2)) continue;
      board[sq] = 'K';
      break;
    }
    for (int i = 0; i < whiteMen; ++i) placeOn(whiteLetters[rng() % whiteLetters.size()], false);
    for (int i = 0; i < blackMen; ++i) placeOn(blackLetters[rng() % blackLetters.size()], false);
    std::string fen;
    for (int r = 7; r >= 0; --r) {
      int empty = 0;
      for (int f = 0; f < 8; ++f) {
        const char c = board[r * 8 + f];
        if (c == '.') {
          ++empty;
          continue;
        }
        if (empty) fen += std::to_string(empty), empty = 0;
        fen += c;
      }
      if (empty) fen += std::to_string(empty);
      if (r) fen += '/';
    }
    fen += " w - -";
    try {
      const oracle::Position pos = oracle::FromFen(fen);
      // Kings side by side pass the oracle's check test; reject them here.
      int wk = -1, bk = -1;
      for (int sq = 0; sq < 64; ++sq) {
        if (pos.board[sq] == 'K') wk = sq;
        if (pos.board[sq] == 'k') bk = sq;
      }
      const bool kingsApart = std::max(std::abs(wk % 8 - bk % 8), std::abs(wk / 8 - bk / 8)) > 1;
      if (kingsApart) return fen;
    } catch (const std::exception&) {
    }
  }
}

// Set-ups with castling rights and pawns ready for double steps and en passant.
inline const std::vector<std::string>& LineStartFens() {
  static const std::vector<std::string> fens = {
      "r3k2r/pp4pp/8/8/8/8/PP4PP/R3K2R w KQkq -", "4k3/3p1p2/8/4P3/8/8/8/R3K2R w KQ -",
      "r3k3/8/8/2p5/8/8/1P1P4/4K2R w Kq -",       "5k2/2pp4/8/3P4/8/6Q1/8/4K3 w - -",
      "4k2r/6pp/8/8/8/8/5PP1/R3K3 w Qk -",         "3k4/1p3p2/8/P1P3P1/8/8/8/R3K3 w Q -",
      "6k1/5ppp/8/8/8/8/8/R3K2R w KQ -",           "2k5/ppp5/8/8/8/8/5PPP/4K2R w K -",
  };
  return fens;
}

inline TLinePosition PositionFromFen(const std::string& fen, uint16_t plies = kRootPlies) {
  TLinePosition line;
  line.root = ContextBoardFromFen(fen.c_str(), plies);
  line.position = line.root.get();
  line.reference = oracle::FromFen(fen);
  line.text = fen;
  return line;
}

}  // namespace short_search_support
