#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/core/plain_white_move.h"
#include "engine/position/board_moves.h"
#include "engine/position/notation.h"
#include "engine/position/search_context.h"
#include "tests/position/test_boards.h"
#include "tests/problems/sample_collection_support.h"
#include "tests/support/oracle.h"
#include "tests/support/random_positions.h"

namespace {

constexpr Square Sq(char file, int rank) { return static_cast<Square>((file - 'a') + 8 * (rank - 1)); }
TChessMove Move(Square from, Square to, uint8_t promotion = 0) { return TChessMove{from, to, promotion, 0}; }

// White's moves by the men's patterns alone (no castling, no en passant),
// whether they leave the king safe or not.
std::vector<TChessMove> PatternMoves(const TChessboard& board) {
  std::vector<TChessMove> out;
  auto target = [&](Square from, int file, int rank) {
    if (!IsOnBoard(file, rank)) return false;
    const FigureCode there = board.m_aBoard[MakeSquare(file, rank)];
    if (there == 0 || (IsBlack(there) && (there & KIND_MASK) != KING)) out.push_back(Move(from, MakeSquare(file, rank)));
    return there == 0;
  };
  for (int s = 0; s < 64; ++s) {
    const Square from = static_cast<Square>(s);
    const FigureCode man = board.m_aBoard[s];
    if (!IsWhite(man)) continue;
    const int f = FileOf(from), r = RankOf(from), kind = man & KIND_MASK;
    if (kind == PAWN) {
      std::vector<TChessMove> pawn;
      if (board.m_aBoard[s + 8] == 0) {
        pawn.push_back(Move(from, static_cast<Square>(s + 8)));
        if (r == 1 && board.m_aBoard[s + 16] == 0) pawn.push_back(Move(from, static_cast<Square>(s + 16)));
      }
      for (int df : {-1, 1}) {
        if (!IsOnBoard(f + df, r + 1)) continue;
        const FigureCode there = board.m_aBoard[MakeSquare(f + df, r + 1)];
        if (IsBlack(there) && (there & KIND_MASK) != KING) pawn.push_back(Move(from, MakeSquare(f + df, r + 1)));
      }
      for (const TChessMove& m : pawn) {
        if (RankOf(m.To) != 7) {
          out.push_back(m);
          continue;
        }
        for (uint8_t kindOf : {QUEEN, ROOK, BISHOP, KNIGHT}) out.push_back(Move(m.From, m.To, kindOf));
      }
      continue;
    }
    if (kind == KNIGHT || kind == KING) {
      static const int knight[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
      static const int king[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
      for (const auto& d : kind == KNIGHT ? knight : king) target(from, f + d[0], r + d[1]);
      continue;
    }
    for (int df = -1; df <= 1; ++df)
      for (int dr = -1; dr <= 1; ++dr) {
        if (df == 0 && dr == 0) continue;
        const bool diagonal = df != 0 && dr != 0;
        if (diagonal ? (kind & BISHOP) == 0 : (kind & ROOK) == 0) continue;
        for (int i = 1; target(from, f + i * df, r + i * dr); ++i) {
        }
      }
  }
  return out;
}

std::string Placement(const oracle::Position& pos) { return oracle::ToFen(pos).substr(0, oracle::ToFen(pos).find(' ')); }

// On random positions: the moves the function accepts are the oracle's legal
// moves (castling and en passant aside), and the position after each one is
// the oracle's, with the same check of the Black king.
TEST(PlainWhiteMoveTest, AgreesWithTheOracleOnRandomPositions) {
  int compared = 0, refused = 0;
  for (const std::string& fen : oracle::RandomSmallPositions(3000, 20261218u)) {
    SCOPED_TRACE(fen);
    ContextBoard root = ContextBoardFromFen(fen.c_str(), 5);
    const oracle::Position pos = sample_collection::ToOracle(*root);
    std::vector<oracle::Move> legal;
    for (const oracle::Move& m : oracle::LegalMoves(pos)) {
      const bool castling = pos.board[m.from] == 'K' && (m.to - m.from == 2 || m.from - m.to == 2);
      if (!castling) legal.push_back(m);
    }
    std::vector<oracle::Move> accepted;
    for (TChessMove move : PatternMoves(*root)) {
      TChessboard* child = CopyToNextPly(root.get());
      const oracle::Move m = sample_collection::ToOracle(move);
      if (MakeWhiteMoveWithoutHeuristics(child, move) == 0) {
        ++refused;
        continue;
      }
      accepted.push_back(m);
      SCOPED_TRACE(oracle::MoveText(m));
      const oracle::Position after = oracle::Play(pos, m);
      EXPECT_EQ(Placement(sample_collection::ToOracle(*child)), Placement(after));
      EXPECT_EQ(child->IsBlackInCheck(), oracle::InCheck(after));
      EXPECT_EQ(child->m_cBlackKingChecker == MULTIPLE_CHECKERS, oracle::CountWhiteCheckers(after) == 2);
      EXPECT_EQ(child->m_shPliesLeft, 4);
      EXPECT_TRUE(IsSameMove(child->m_LastMove, move));
      ++compared;
    }
    auto key = [](const oracle::Move& m) { return oracle::MoveText(m); };
    std::vector<std::string> a, b;
    for (const auto& m : accepted) a.push_back(key(m));
    for (const auto& m : legal) b.push_back(key(m));
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
  }
  EXPECT_GT(compared, 1000);
  EXPECT_GT(refused, 20);  // pinned men and king moves into check were met
}

struct FixedCase {
  const char* name;
  const char* fen;
  TChessMove lastMove;  // Black's move before (en passant)
  uint8_t lineMode;     // bits 0-1 of the mode byte
  TChessMove move;
  bool made;
};

TEST(PlainWhiteMoveTest, ModesEnPassantAndPins) {
  const FixedCase cases[] = {
      {"one-colour 1: even square refused", "4k3/8/8/8/8/8/8/R3K3", {}, 1, Move(Sq('a', 1), Sq('a', 3)), false},
      {"one-colour 1: odd square made", "4k3/8/8/8/8/8/8/R3K3", {}, 1, Move(Sq('a', 1), Sq('a', 2)), true},
      {"one-colour 2: even square made", "4k3/8/8/8/8/8/8/R3K3", {}, 2, Move(Sq('a', 1), Sq('a', 3)), true},
      {"one-colour 1: double step refused", "4k3/8/8/8/8/8/3P4/4K3", {}, 1, Move(Sq('d', 2), Sq('d', 4)), false},
      {"one-colour 2: double step refused", "4k3/8/8/8/8/8/4P3/4K3", {}, 2, Move(Sq('e', 2), Sq('e', 4)), false},
      {"en passant opening the rank refused", "8/8/8/r2pP1K1/8/8/8/4k3", Move(Sq('d', 7), Sq('d', 5)), 0,
       Move(Sq('e', 5), Sq('d', 6)), false},
      {"en passant made", "4k3/8/8/3pP3/8/8/8/4K3", Move(Sq('d', 7), Sq('d', 5)), 0, Move(Sq('e', 5), Sq('d', 6)),
       true},
      {"pinned bishop refused", "4k3/8/8/q7/8/8/3B4/4K3", {}, 0, Move(Sq('d', 2), Sq('e', 3)), false},
      {"pinned bishop along the pin made", "4k3/8/8/q7/8/8/3B4/4K3", {}, 0, Move(Sq('d', 2), Sq('c', 3)), true},
  };
  for (const FixedCase& c : cases) {
    SCOPED_TRACE(c.name);
    ContextBoard root = ContextBoardFromFen(c.fen, 5);
    root->m_LastMove = c.lastMove;
    root->m_cLineState = static_cast<uint8_t>((root->m_cLineState & ~LS_ONE_COLOUR_MASK) | c.lineMode);
    TChessboard* child = CopyToNextPly(root.get());
    TChessMove move = c.move;
    EXPECT_EQ(MakeWhiteMoveWithoutHeuristics(child, move), c.made ? 1 : 0);
    if (c.made && std::string(c.name) == "en passant made") {
      EXPECT_EQ(move.Flag, 1);
      EXPECT_EQ(child->m_LastMove.Flag, 1);
      EXPECT_EQ(child->m_aBoard[Sq('d', 5)], 0);
      EXPECT_EQ(child->m_nBlackPawns, 0);
      EXPECT_NE(child->m_shHeurFlags & HF_BLACK_KING_ALONE, 0);
      EXPECT_EQ(child->BlackMenCapturedOnLine(), 1);
    }
  }
}

TEST(PlainWhiteMoveTest, RestrictedSquaresStopRooksButNotKnightJumps) {
  ContextBoard root = ContextBoardFromFen("4k3/8/8/8/8/8/8/RN2K3", 5);
  root->m_cLineState = static_cast<uint8_t>(root->m_cLineState | 3);
  TSearchState::Plain& lists = root->m_pSearchContext->m_State.p;
  lists.m_OneColourForbiddenA.Clear();
  lists.m_OneColourForbiddenB.Clear();
  lists.m_OneColourForbiddenB.Append(Sq('a', 3));
  lists.m_OneColourForbiddenB.Append(Sq('b', 2));
  lists.m_OneColourForbiddenA.Append(Sq('d', 2));
  struct {
    TChessMove move;
    bool made;
  } cases[] = {
      {Move(Sq('b', 1), Sq('c', 3)), true},   // the knight jumps over b2
      {Move(Sq('b', 1), Sq('a', 3)), false},  // but may not land on a barrier
      {Move(Sq('b', 1), Sq('d', 2)), false},  // nor on a target
      {Move(Sq('a', 1), Sq('a', 2)), true},
      {Move(Sq('a', 1), Sq('a', 5)), false},  // the rook may not pass a3
  };
  for (auto& c : cases) {
    TChessboard* child = CopyToNextPly(root.get());
    TChessMove move = c.move;
    EXPECT_EQ(MakeWhiteMoveWithoutHeuristics(child, move), c.made ? 1 : 0) << int(c.move.From) << "-" << int(c.move.To);
  }
}

TEST(PlainWhiteMoveTest, QueenMoveWithDirectAndDiscoveredCheckIsADoubleCheck) {
  ContextBoard root = ContextBoardFromFen("7k/8/8/8/3Q4/8/8/B1K5", 5);
  TChessboard* child = CopyToNextPly(root.get());
  TChessMove move = Move(Sq('d', 4), Sq('d', 8));
  ASSERT_EQ(MakeWhiteMoveWithoutHeuristics(child, move), 1);
  EXPECT_EQ(child->m_cBlackKingChecker, MULTIPLE_CHECKERS);
  EXPECT_EQ(child->m_cWhiteQueenSquare, Sq('d', 8));
  EXPECT_EQ(child->m_shPliesLeft, 4);
}

TEST(PlainWhiteMoveTest, CastlingNeedsARookThatNeverLeftItsCorner) {
  // Rh1-h2, a Black move, Rh2-h1, a Black move: the rook is back, the right is gone.
  ContextBoard root = ContextBoardFromFen("4k3/p7/8/8/8/8/8/4K2R", 9);
  TChessboard* p = root.get();
  const TChessMove line[] = {Move(Sq('h', 1), Sq('h', 2)), Move(Sq('a', 7), Sq('a', 6)), Move(Sq('h', 2), Sq('h', 1)),
                             Move(Sq('a', 6), Sq('a', 5))};
  for (int i = 0; i < 4; ++i) {
    TChessboard* next = CopyToNextPly(p);
    TChessMove m = line[i];
    ASSERT_EQ(i % 2 == 0 ? MakeWhiteMoveWithoutHeuristics(next, m) : MakeBlackMoveOnGuiBoard(next, m), 1) << i;
    p = next;
  }
  TChessMove castle = Move(Sq('e', 1), Sq('g', 1));
  EXPECT_EQ(MakeWhiteMoveWithoutHeuristics(CopyToNextPly(p), castle), 0);

  TChessboard* fresh = CopyToNextPly(root.get());
  castle = Move(Sq('e', 1), Sq('g', 1));
  ASSERT_EQ(MakeWhiteMoveWithoutHeuristics(fresh, castle), 1);
  EXPECT_EQ(fresh->m_aBoard[Sq('f', 1)], WHITE_ROOK);
  EXPECT_EQ(fresh->m_aBoard[Sq('h', 1)], 0);
  EXPECT_EQ(fresh->WhiteKingSquare(), Sq('g', 1));
}

TEST(PlainWhiteMoveTest, PromotionsCountTheNewMan) {
  ContextBoard root = ContextBoardFromFen("1r2k3/P7/8/8/8/8/8/4K3", 5);
  for (uint8_t kind : {QUEEN, KNIGHT}) {
    TChessboard* child = CopyToNextPly(root.get());
    TChessMove move = Move(Sq('a', 7), Sq('b', 8), kind);
    ASSERT_EQ(MakeWhiteMoveWithoutHeuristics(child, move), 1);
    EXPECT_EQ(child->m_aBoard[Sq('b', 8)], WHITE | kind);
    EXPECT_EQ(child->m_nWhitePawns, 0);
    EXPECT_EQ(child->m_nBlackRooks, 0);
    EXPECT_EQ(kind == QUEEN ? child->m_nWhiteQueens : child->m_nWhiteKnights, 1);
    EXPECT_EQ((child->m_shHeurState & HS_WHITE_PROMOTED_QUEEN) != 0, kind == QUEEN);
  }
}

}  // namespace

namespace {

// The wrong-bishop mark follows captures only: a quiet rook-pawn step leaves it alone.
TEST(PlainWhiteMoveTest, WrongBishopMarkAfterCaptures) {
  struct {
    const char* fen;
    TChessMove move;
    bool marked;
  } cases[] = {
      {"4k3/7n/6P1/8/2B5/8/8/K7", Move(Sq('g', 6), Sq('h', 7)), true},   // light bishop, h-pawn: wrong
      {"4k3/7n/6P1/8/3B4/8/8/K7", Move(Sq('g', 6), Sq('h', 7)), false},  // dark bishop covers h8
      {"4k3/8/8/7P/2B5/8/8/K7", Move(Sq('h', 5), Sq('h', 6)), false},    // no capture
      {"4k3/8/8/7P/2B5/8/n7/K7", Move(Sq('a', 1), Sq('a', 2)), true},    // another man takes
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.fen);
    ContextBoard root = ContextBoardFromFen(c.fen, 5);
    root->m_shHeurState = static_cast<uint16_t>(root->m_shHeurState & ~HS_WRONG_ROOK_PAWN);
    TChessboard* child = CopyToNextPly(root.get());
    TChessMove move = c.move;
    ASSERT_EQ(MakeWhiteMoveWithoutHeuristics(child, move), 1);
    EXPECT_EQ((child->m_shHeurState & HS_WRONG_ROOK_PAWN) != 0, c.marked);
  }
}

}  // namespace
