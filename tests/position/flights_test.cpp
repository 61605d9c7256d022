// Flight squares, frozen men, move shapes and castling / en passant rights.
#include "engine/position/flights.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/position/search_context.h"
#include "tests/position/raw_play.h"
#include "tests/position/test_boards.h"
#include "tests/support/oracle.h"

namespace {

using raw_play::OracleMove;
using raw_play::PlayRaw;
using raw_play::Sq;

// ---- flight squares ----

struct FlightCase {
  const char* fen;
  int count;        // king in place
  int withLifted;   // HasBlackKingFlightSquare on the king's square
};

TEST(BlackKingFlights, CornerAndRankCheck) {
  const FlightCase cases[] = {
      {"7k/8/6Q1/8/8/8/8/K7 b - -", 0, 0},  // queen on g6 covers g7, g8, h7
      {"R3k3/8/4K3/8/8/8/8/8 b - -", 1, 0},  // f8 counts while the king stands on e8
      {"4k3/8/8/8/8/8/8/4K3 b - -", 5, 1},
      {"k7/8/1K6/8/8/8/8/8 b - -", 1, 1},   // only b8
  };
  for (const FlightCase& c : cases) {
    ContextBoard board = ContextBoardFromFen(c.fen);
    const Square king = board->BlackKingSquare();
    EXPECT_EQ(CountBlackKingFlightSquares(board.get()), c.count) << c.fen;
    EXPECT_EQ(HasBlackKingFlightSquare(board.get(), FileOf(king), RankOf(king)), c.withLifted) << c.fen;
    EXPECT_EQ(board->m_aBoard[king], BLACK_KING) << "king put back";
  }
}

TEST(BlackKingFlights, ListOrderAndContextArray) {
  ContextBoard board = ContextBoardFromFen("R3k3/8/4K3/8/8/8/8/8 b - -");
  EXPECT_EQ(ListBlackKingFlightSquares(board.get()), 1);
  EXPECT_EQ(board->m_pSearchContext->m_State.p.m_aBlackKingFlightSquares[0], Sq("f8"));

  ContextBoard open = ContextBoardFromFen("8/8/8/3k4/8/8/8/K7 b - -");
  ASSERT_EQ(ListBlackKingFlightSquares(open.get()), 8);
  const char* order[8] = {"c4", "c5", "c6", "d4", "d6", "e4", "e5", "e6"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(open->m_pSearchContext->m_State.p.m_aBlackKingFlightSquares[i], Sq(order[i]));
}

// The counts agree with the reference rules: a neighbour free of Black men
// and not attacked by White, with the king standing (count) or lifted.
TEST(BlackKingFlights, AgreeWithOracle) {
  const char* fens[] = {
      "7k/8/6Q1/8/8/8/8/K7 b - -",        "R3k3/8/4K3/8/8/8/8/8 b - -",
      "r3k2r/8/8/8/8/8/8/R3K2R b - -",    "8/8/3k4/2P1N3/8/5B2/8/K7 b - -",
      "8/5p2/4pk2/6R1/3B4/8/8/K7 b - -",  "1r6/1k6/1P6/2Q5/8/8/8/6K1 b - -",
      "8/8/8/8/8/2n5/2k5/K1R5 b - -",      "4k3/3ppp2/8/8/8/8/8/R3K2R b - -",
  };
  for (const char* fen : fens) {
    ContextBoard board = ContextBoardFromFen(fen);
    const oracle::Position pos = oracle::FromFen(fen);
    const int kf = board->m_cBlackKingFile, kr = board->m_cBlackKingRank;
    oracle::Position lifted = pos;
    lifted.board[MakeSquare(kf, kr)] = '.';
    int standing = 0, free = 0;
    for (int df = -1; df <= 1; ++df)
      for (int dr = -1; dr <= 1; ++dr) {
        if ((df == 0 && dr == 0) || !IsOnBoard(kf + df, kr + dr)) continue;
        const int sq = MakeSquare(kf + df, kr + dr);
        if (pos.board[sq] >= 'a' && pos.board[sq] <= 'z') continue;
        standing += !oracle::IsAttacked(pos, sq, true);
        free += !oracle::IsAttacked(lifted, sq, true);
      }
    EXPECT_EQ(CountBlackKingFlightSquares(board.get()), standing) << fen;
    EXPECT_EQ(HasBlackKingFlightSquare(board.get(), kf, kr), free > 0 ? 1 : 0) << fen;
  }
}

// ---- men frozen by a pin ----

struct PinCase {
  const char* fen;
  const char* square;
  uint8_t expected;
};

TEST(PinnedImmobile, BlackMen) {
  const PinCase cases[] = {
      {"4k3/4p3/8/8/8/8/8/K3R3 b - -", "e7", 0},   // pawn may still push
      {"4k3/4p3/4R3/8/8/8/8/K7 b - -", "e7", 1},   // push blocked by the pinner
      {"4k3/4r3/8/8/8/8/8/K3Q3 b - -", "e7", 0},   // rook moves along the file
      {"4k3/4n3/8/8/8/8/8/K3R3 b - -", "e7", 1},
      {"4k3/4n3/8/8/4p3/8/8/K3R3 b - -", "e7", 0},  // black man beyond
      {"4k3/4n3/8/8/4B3/8/8/K3R3 b - -", "e7", 0},  // bishop does not pin on a file
      {"k7/1b6/8/8/8/8/8/K5Q1 b - -", "b7", 0},    // not on the queen's line
      {"k7/1b6/2Q5/8/8/8/8/K7 b - -", "b7", 0},    // bishop slides along the diagonal
      {"k7/1r6/2B5/8/8/8/8/K7 b - -", "b7", 1},
      {"k7/1p6/2B5/8/8/8/8/K7 b - -", "b7", 1},    // may take the pinner, still frozen
      {"kn5R/8/8/8/8/8/8/K7 b - -", "b8", 1},      // rank pin
      {"kq5R/8/8/8/8/8/8/K7 b - -", "b8", 0},
      {"k1n4R/8/8/8/8/8/8/K7 b - -", "c8", 1},
      {"kbn4R/8/8/8/8/8/8/K7 b - -", "c8", 0},     // a man between king and man
  };
  for (const PinCase& c : cases) {
    ContextBoard board = ContextBoardFromFen(c.fen);
    const Square s = Sq(c.square);
    EXPECT_EQ(IsBlackFigurePinnedImmobile(board.get(), FileOf(s), RankOf(s)), c.expected) << c.fen;
  }
}

TEST(PinnedImmobile, WhiteMen) {
  const PinCase cases[] = {
      {"4r2k/8/8/8/8/8/4P3/4K3 w - -", "e2", 1},  // no pawn exception for White
      {"4r2k/8/8/8/8/8/4R3/4K3 w - -", "e2", 0},
      {"7k/8/8/8/8/2b5/3N4/4K3 w - -", "d2", 1},
      {"7k/8/8/8/8/2q5/3B4/4K3 w - -", "d2", 0},
      {"7k/8/8/8/8/8/8/r2NK3 w - -", "d1", 1},
      {"7k/8/8/8/8/8/8/R2NK3 w - -", "d1", 0},
  };
  for (const PinCase& c : cases) {
    ContextBoard board = ContextBoardFromFen(c.fen);
    const Square s = Sq(c.square);
    EXPECT_EQ(IsWhiteFigurePinnedImmobile(board.get(), FileOf(s), RankOf(s)), c.expected) << c.fen;
  }
}

// ---- shape of a stored move ----

struct ShapeCase {
  const char* fen;
  const char* from;
  const char* to;
  uint8_t expected;
};

TEST(MoveGeometry, ShapesOfEveryKind) {
  const ShapeCase cases[] = {
      {"4k3/8/8/8/8/8/8/4K2R w - -", "e1", "g1", 1},
      {"4k3/8/8/8/8/8/8/4K1NR w - -", "e1", "g1", 0},
      {"4k3/8/8/8/8/8/8/R3K3 w - -", "e1", "c1", 1},
      {"4k3/8/8/8/8/8/8/RN2K3 w - -", "e1", "c1", 0},  // b1 must be empty
      {"r3k3/8/8/8/8/8/8/4K3 b - -", "e8", "c8", 1},
      {"4k3/8/8/8/8/8/8/4K3 w - -", "e1", "e3", 0},
      {"4k3/8/8/8/8/8/4P3/4K3 w - -", "e2", "e4", 1},
      {"4k3/8/8/8/8/4P3/8/4K3 w - -", "e3", "e5", 0},  // double step only from the 2nd rank
      {"4k3/8/8/8/8/8/4P3/4K3 w - -", "e2", "d3", 0},  // diagonal onto an empty square
      {"4k3/8/8/8/8/3p4/4P3/4K3 w - -", "e2", "d3", 1},
      {"4k3/8/8/8/8/4p3/4P3/4K3 w - -", "e2", "e3", 0},
      {"4k3/8/8/8/8/8/4P3/4K3 w - -", "e2", "e1", 0},
      {"4k3/4p3/8/8/8/8/8/4K3 b - -", "e7", "e5", 1},
      {"4k3/4p3/8/8/8/8/8/4K3 b - -", "e7", "e8", 0},
      {"4k3/8/8/8/8/8/8/B3K3 w - -", "a1", "h8", 1},
      {"4k3/8/8/8/8/8/1P6/B3K3 w - -", "a1", "h8", 0},
      {"4k3/8/8/8/8/8/8/R3K3 w - -", "a1", "a8", 1},
      {"4k3/8/8/8/8/8/8/R3K3 w - -", "a1", "b2", 0},
      {"4k3/8/8/8/8/8/8/Q3K3 w - -", "a1", "b2", 1},
      {"4k3/8/8/8/8/8/8/Q3K3 w - -", "a1", "b3", 0},
      {"4k3/8/8/8/8/8/8/N3K3 w - -", "a1", "b3", 1},
      {"4k3/8/8/8/8/8/8/N3K3 w - -", "a1", "c3", 0},
      {"4k3/8/8/8/8/8/8/4K3 w - -", "a1", "a2", 0},  // nobody on a1
  };
  for (const ShapeCase& c : cases) {
    ContextBoard board = ContextBoardFromFen(c.fen);
    const TChessMove move{Sq(c.from), Sq(c.to), 0, 0};
    EXPECT_EQ(IsMoveGeometryValid(board.get(), move), c.expected) << c.fen << " " << c.from << c.to;
  }
}

TEST(MoveGeometry, PassOnlyInOneColourMode) {
  ContextBoard board = ContextBoardFromFen("4k3/8/8/8/8/8/8/4K3 b - -");
  const TChessMove pass{Sq("e8"), Sq("e8"), 0, 0};
  EXPECT_EQ(IsMoveGeometryValid(board.get(), pass), 0);
  board->m_cLineState |= 1;
  EXPECT_EQ(IsMoveGeometryValid(board.get(), pass), 1);
}

TEST(MoveGeometry, CastlingShapeIgnoresHistory) {
  ContextBoard root = ContextBoardFromFen("4k3/8/8/8/8/8/8/4K2R w - -", 9);
  TChessboard* p = PlayRaw(root.get(), OracleMove("e1", "f1"));
  p = PlayRaw(p, OracleMove("e8", "d8"));
  p = PlayRaw(p, OracleMove("f1", "e1"));
  p = PlayRaw(p, OracleMove("d8", "e8"));
  EXPECT_EQ(IsMoveGeometryValid(p, TChessMove{Sq("e1"), Sq("g1"), 0, 0}), 1);
  EXPECT_EQ(HasNoCastlingOrEnPassantRights(p), 1);
}

TEST(MoveGeometry, EnPassantShape) {
  ContextBoard root = ContextBoardFromFen("4k3/3p4/8/4P3/8/8/8/4K3 b - -", 4);
  TChessboard* after = PlayRaw(root.get(), OracleMove("d7", "d5"));
  EXPECT_EQ(IsMoveGeometryValid(after, TChessMove{Sq("e5"), Sq("d6"), 0, 0}), 1);
  EXPECT_EQ(IsMoveGeometryValid(after, TChessMove{Sq("e5"), Sq("f6"), 0, 0}), 0);
  // Without a previous position there is no en passant.
  ContextBoard same = ContextBoardFromFen("4k3/8/8/3pP3/8/8/8/4K3 w - -");
  same->m_LastMove = TChessMove{Sq("d7"), Sq("d5"), 0, 0};
  EXPECT_EQ(IsMoveGeometryValid(same.get(), TChessMove{Sq("e5"), Sq("d6"), 0, 0}), 0);
}

// A pawn on the a-file is not "beside" a pawn on the h-file of the rank below.
TEST(MoveGeometry, EnPassantDoesNotWrapAroundTheBoard) {
  ContextBoard root = ContextBoardFromFen("4k3/7p/P7/8/8/8/8/4K3 b - -", 4);
  TChessboard* after = PlayRaw(root.get(), OracleMove("h7", "h5"));
  EXPECT_EQ(IsMoveGeometryValid(after, TChessMove{Sq("a6"), Sq("b7"), 0, 0}), 0);
}

// Every legal move of the reference rules has a valid shape.
TEST(MoveGeometry, EveryLegalMoveIsValid) {
  const char* fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq -",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
  };
  for (const char* fen : fens) {
    ContextBoard board = ContextBoardFromFen(fen);
    for (const oracle::Move& m : oracle::LegalMoves(oracle::FromFen(fen))) {
      const TChessMove move{static_cast<uint8_t>(m.from), static_cast<uint8_t>(m.to), 0, 0};
      EXPECT_EQ(IsMoveGeometryValid(board.get(), move), 1) << fen << " " << oracle::MoveText(m);
    }
  }
}

// ---- castling and en passant rights ----

TEST(CastlingRights, KingWalkAndRookCornerRules) {
  ContextBoard bare = ContextBoardFromFen("4k3/8/8/8/8/8/8/4K3 w - -");
  EXPECT_EQ(HasNoCastlingOrEnPassantRights(bare.get()), 1);
  ContextBoard rights = ContextBoardFromFen("4k3/8/8/8/8/8/8/4K2R w - -", 9);
  EXPECT_EQ(HasNoCastlingOrEnPassantRights(rights.get()), 0);
  ContextBoard black = ContextBoardFromFen("r3k3/8/8/8/8/8/8/4K3 w - -");
  EXPECT_EQ(HasNoCastlingOrEnPassantRights(black.get()), 0);

  TChessboard* p = PlayRaw(rights.get(), OracleMove("h1", "h2"));
  p = PlayRaw(p, OracleMove("e8", "d8"));
  EXPECT_EQ(HasNoCastlingOrEnPassantRights(p), 1);  // rook left its corner
  p = PlayRaw(p, OracleMove("h2", "h1"));
  EXPECT_EQ(HasNoCastlingOrEnPassantRights(p), 1);  // and came back: still lost

  rights->m_cLineState |= 2;
  EXPECT_EQ(HasNoCastlingOrEnPassantRights(rights.get()), 0);
  bare->m_cLineState |= 1;
  EXPECT_EQ(HasNoCastlingOrEnPassantRights(bare.get()), 0);  // one-colour mode
}

TEST(EnPassantRights, DoubleStepBesideAPawn) {
  // The White pawn on e5 is pinned by the rook on e8: pins do not matter.
  ContextBoard pinned = ContextBoardFromFen("4r2k/3p4/8/4P3/8/8/8/4K3 b - -", 4);
  EXPECT_EQ(HasNoCastlingOrEnPassantRights(PlayRaw(pinned.get(), OracleMove("d7", "d5"))), 0);
  // A single step opens nothing.
  ContextBoard single = ContextBoardFromFen("7k/8/3p4/4P3/8/8/8/4K3 b - -", 4);
  EXPECT_EQ(HasNoCastlingOrEnPassantRights(PlayRaw(single.get(), OracleMove("d6", "d5"))), 1);
  // The double step uncovers a check by the rook: no right.
  ContextBoard discovered = ContextBoardFromFen("8/r2p3K/8/4P3/8/8/8/k7 b - -", 4);
  EXPECT_EQ(HasNoCastlingOrEnPassantRights(PlayRaw(discovered.get(), OracleMove("d7", "d5"))), 1);
  // The double step itself gives check: taking it en passant is still open.
  ContextBoard pawnCheck = ContextBoardFromFen("7k/3p4/8/4P3/4K3/8/8/8 b - -", 4);
  EXPECT_EQ(HasNoCastlingOrEnPassantRights(PlayRaw(pawnCheck.get(), OracleMove("d7", "d5"))), 0);
  // Black to move after White's double step next to a Black pawn.
  ContextBoard white = ContextBoardFromFen("4k3/8/8/8/5p2/8/4P3/4K3 w - -", 5);
  EXPECT_EQ(HasNoCastlingOrEnPassantRights(PlayRaw(white.get(), OracleMove("e2", "e4"))), 0);
  ContextBoard edge = ContextBoardFromFen("4k3/8/8/8/8/7p/P7/4K3 w - -", 5);
  EXPECT_EQ(HasNoCastlingOrEnPassantRights(PlayRaw(edge.get(), OracleMove("a2", "a4"))), 1);
}

// The reference rules' rights (castling flags, en passant capture possible
// with pins ignored) follow random lines from positions with all rights.
bool OracleHasRights(const oracle::Position& pos) {
  if (pos.whiteKingside || pos.whiteQueenside || pos.blackKingside || pos.blackQueenside) return true;
  if (pos.epSquare == oracle::kNoSquare) return false;
  const int victim = pos.whiteToMove ? pos.epSquare - 8 : pos.epSquare + 8;
  const char capturer = pos.whiteToMove ? 'P' : 'p';
  const bool beside = (FileOf(victim) > 0 && pos.board[victim - 1] == capturer) ||
                      (FileOf(victim) < 7 && pos.board[victim + 1] == capturer);
  if (!beside) return false;
  if (!oracle::InCheck(pos)) return true;
  oracle::Position without = pos;
  without.board[victim] = '.';
  return !oracle::InCheck(without);
}

TEST(CastlingRights, AgreeWithOracleOnRandomLines) {
  const char* starts[] = {
      "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq -",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "r3k2r/1p4p1/8/2pP4/8/8/1P4P1/R3K2R b KQkq -",
  };
  uint32_t seed = 12345;
  for (const char* start : starts)
    for (int line = 0; line < 30; ++line) {
      oracle::Position pos = oracle::FromFen(start);
      ContextBoard root = ContextBoardFromFen(start, pos.whiteToMove ? 41 : 40);
      TChessboard* board = root.get();
      for (int ply = 0; ply < 24; ++ply) {
        const std::vector<oracle::Move> moves = oracle::LegalMoves(pos);
        if (moves.empty()) break;
        seed = seed * 1103515245u + 12345u;
        const oracle::Move m = moves[(seed >> 8) % moves.size()];
        board = PlayRaw(board, m);
        pos = oracle::Play(pos, m);
        ASSERT_EQ(HasNoCastlingOrEnPassantRights(board), OracleHasRights(pos) ? 0 : 1)
            << oracle::ToFen(pos) << " after " << oracle::MoveText(m);
      }
    }
}

}  // namespace
