#include "engine/search/sea_snake_tests.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/heuristics/heuristic_flags.h"
#include "tests/position/raw_play.h"
#include "tests/search/short_search_support.h"

namespace {

using namespace short_search_support;
using raw_play::Sq;

TSearchState::Plain& Context(TChessboard* position) { return position->m_pSearchContext->m_State.p; }

bool Continuous(TChessboard* position, const char* from, const char* to) {
  const Square f = Sq(from), t = Sq(to);
  return IsContinuousCheckAcceptable(position, static_cast<int8_t>(FileOf(f)), static_cast<int8_t>(RankOf(f)),
                                     static_cast<int8_t>(FileOf(t)), static_cast<int8_t>(RankOf(t)));
}

// ---- IsContinuousCheckAcceptable ----

TEST(IsContinuousCheckAcceptable, MatingCheckPassesWithOnePlyAndIsStored) {
  TLinePosition line = PositionFromFen("6k1/5ppp/8/8/8/8/8/R5K1 w - -", 1);
  Context(line.position).m_uOutMove = 0;
  EXPECT_TRUE(Continuous(line.position, "a1", "a8"));
  TChessMove stored;
  std::memcpy(static_cast<void*>(&stored), &Context(line.position).m_uOutMove, sizeof(stored));
  EXPECT_EQ(stored.From, Sq("a1"));
  EXPECT_EQ(stored.To, Sq("a8"));
}

struct TCheckCase {
  const char* fen;
  uint16_t plies;
  const char* from;
  const char* to;
  bool expected;
  const char* what;
};

const TCheckCase kCheckCases[] = {
    {"6k1/R7/8/8/8/8/8/7K w - -", 3, "a7", "g7", false, "the king takes the unguarded checker"},
    {"6k1/R7/8/8/8/8/8/7K w - -", 3, "a7", "a6", false, "no check"},
    {"6k1/8/8/8/8/8/8/R6K w - -", 1, "a1", "a8", false, "a check that does not mate with one ply"},
    {"6k1/8/8/8/8/8/8/R6K w - -", 3, "a1", "a2", false, "a quiet move"},
    {"6k1/8/8/8/8/8/8/R6K w - -", 3, "a1", "z9", false, "a square off the board"},
};

TEST(IsContinuousCheckAcceptable, EdgeCases) {
  for (const TCheckCase& c : kCheckCases) {
    TLinePosition line = PositionFromFen(c.fen, c.plies);
    EXPECT_EQ(Continuous(line.position, c.from, c.to), c.expected) << c.what;
  }
}

// An accepted check mates, or every legal reply to it allows a mate in one;
// a mating check is always accepted.
TEST(IsContinuousCheckAcceptable, AcceptedChecksLeadToMateInTwo) {
  std::mt19937 rng(2341);
  int accepted = 0, quiet = 0;
  for (int i = 0; i < 120; ++i) {
    TLinePosition line = PositionFromFen(RandomPlacement(rng, "QRBN", 1 + i % 2, "pnb", i % 3), 3);
    SCOPED_TRACE(line.text);
    for (const oracle::Move& m : oracle::LegalMoves(line.reference)) {
      if (m.promo) continue;
      const oracle::Position after = oracle::Play(line.reference, m);
      const bool check = oracle::InCheck(after);
      const bool ok = IsContinuousCheckAcceptable(
          line.position, static_cast<int8_t>(m.from % 8), static_cast<int8_t>(m.from / 8),
          static_cast<int8_t>(m.to % 8), static_cast<int8_t>(m.to / 8));
      if (!check) {
        EXPECT_FALSE(ok) << oracle::MoveText(m);
        ++quiet;
        continue;
      }
      if (oracle::IsCheckmate(after)) {
        EXPECT_TRUE(ok) << oracle::MoveText(m);
      }
      if (!ok) continue;
      ++accepted;
      for (const oracle::Move& reply : oracle::LegalMoves(after))
        EXPECT_TRUE(oracle::WhiteMatesIn(oracle::Play(after, reply), 1)) << oracle::MoveText(m);
    }
  }
  EXPECT_GT(accepted, 10);
  EXPECT_GT(quiet, 100);
}

// ---- CanBlackFigureReachFileAbove ----

TEST(CanBlackFigureReachFileAbove, FirstSquareAboveIsSkippedButItsReachCounts) {
  TLinePosition line = PositionFromFen("7k/8/8/8/4r3/8/8/K7 w - -", 1);
  const int8_t e = 4;
  EXPECT_TRUE(CanBlackFigureReachFileAbove(line.position, e, 2, 0xFF));  // the rook on e4 goes to e5
  EXPECT_FALSE(CanBlackFigureReachFileAbove(line.position, e, 2, Sq("e4")));  // excluded
  EXPECT_TRUE(CanBlackFigureReachFileAbove(line.position, e, 1, Sq("e4")));  // e4 two ranks up counts as it stands
  Context(line.position).m_SeaSnakeIgnoredSquares.Append(Sq("e4"));
  EXPECT_FALSE(CanBlackFigureReachFileAbove(line.position, e, 2, 0xFF));  // ignored
  EXPECT_TRUE(CanBlackFigureReachFileAbove(line.position, e, 1, 0xFF));  // a man standing there still counts
  EXPECT_FALSE(CanBlackFigureReachFileAbove(line.position, 3, 2, 0xFF));  // the d-file: nobody
  EXPECT_FALSE(CanBlackFigureReachFileAbove(line.position, 9, 2, 0xFF));  // no such file
}

// ---- DoesBlackPawnThreatenWhitePiece ----

struct TPawnCase {
  const char* fen;  // Black to move
  const char* from;
  const char* to;
  bool expected;
  const char* what;
};

const TPawnCase kPawnCases[] = {
    {"4k3/8/8/3p4/8/2N5/8/4K3 b - -", "d5", "d4", true, "attacks a knight"},
    {"4k3/8/8/3p4/8/2P5/8/4K3 b - -", "d5", "d4", false, "attacks a White pawn only"},
    {"4k3/8/8/4p3/8/3K4/8/8 b - -", "e5", "e4", false, "attacks the White king only"},
    {"4k3/8/8/3p4/8/8/2B5/7K b - -", "d5", "d4", true, "the next step attacks a bishop"},
    {"4k3/8/8/3p4/8/8/2B1K3/8 b - -", "d5", "d4", false, "the king stands next to the square in front"},
    {"4k3/8/8/3n4/8/2N5/8/4K3 b - -", "d5", "b4", false, "the last move was no pawn move"},
};

TEST(DoesBlackPawnThreatenWhitePiece, EdgeCases) {
  for (const TPawnCase& c : kPawnCases) {
    TLinePosition line = PositionFromFen(c.fen, 4);
    TChessboard* after = PlayOnEngine(line.position, raw_play::OracleMove(c.from, c.to));
    EXPECT_EQ(DoesBlackPawnThreatenWhitePiece(after), c.expected) << c.what;
  }
}

// ---- CountMobileBlackPawns ----

struct TMobileCase {
  const char* fen;
  const char* except;
  int expected;
  const char* what;
};

const TMobileCase kMobileCases[] = {
    {"4k3/4p3/8/8/8/8/8/4R2K w - -", "a1", 1, "pinned along its file, the pawn still steps"},
    {"4k3/3p4/8/8/B7/8/8/7K w - -", "a1", 0, "pinned on a diagonal, no step"},
    {"4k3/3p4/2N5/8/B7/8/8/7K w - -", "a1", 1, "a capture along the pinning diagonal"},
    {"4k3/8/8/8/8/3p4/3P4/7K w - -", "a1", 0, "blocked pawn"},
    {"4k3/8/8/8/8/3p4/2NP4/7K w - -", "a1", 1, "blocked pawn that can take"},
    {"4k3/3p4/8/8/8/8/8/7K w - -", "d7", 0, "the excepted pawn"},
};

TEST(CountMobileBlackPawns, EdgeCases) {
  for (const TMobileCase& c : kMobileCases) {
    TLinePosition line = PositionFromFen(c.fen, 3);
    EXPECT_EQ(CountMobileBlackPawns(line.position, Sq(c.except)), c.expected) << c.what;
  }
}

TEST(CountMobileBlackPawns, PendulumSquareCountsOnlyUnderSeaSnake) {
  TLinePosition line = PositionFromFen("4k3/8/8/3p4/8/8/8/7K w - -", 3);
  Context(line.position).m_SeaSnake.m_sqPendulum1 = Sq("d4");
  EXPECT_EQ(CountMobileBlackPawns(line.position, NO_SQUARE), 1);
  line.position->Heur |= SH_SEASNAKE;
  EXPECT_EQ(CountMobileBlackPawns(line.position, NO_SQUARE), 0);
  Context(line.position).m_SeaSnake.m_sqPendulum1 = NO_SQUARE;
  Context(line.position).m_SeaSnake.m_sqPendulum2 = Sq("d4");
  EXPECT_EQ(CountMobileBlackPawns(line.position, NO_SQUARE), 0);
  TLinePosition capture = PositionFromFen("4k3/8/8/3p4/2N5/8/8/7K w - -", 3);
  Context(capture.position).m_SeaSnake.m_sqPendulum2 = Sq("d4");
  capture.position->Heur |= SH_SEASNAKE;
  EXPECT_EQ(CountMobileBlackPawns(capture.position, NO_SQUARE), 1);
}

// ---- CanWhiteForceMateOrSafeQueen / DoAllBlackRepliesLoseToForcedLine ----

// Without White pawns no queen can appear: the test is the forced mate.
TEST(CanWhiteForceMateOrSafeQueen, IsTheForcedMateWithoutPromotions) {
  std::mt19937 rng(2342);
  int mates = 0, longer = 0;
  for (int i = 0; i < 70; ++i) {
    const uint16_t plies = i % 3 == 0 ? 5 : 3;
    TLinePosition line = PositionFromFen(RandomPlacement(rng, "QR", 1 + i % 2, "pnb", i % 3), plies);
    if (oracle::LegalMoves(line.reference).empty()) continue;
    SCOPED_TRACE(line.text);
    const bool mate = oracle::WhiteMatesIn(line.reference, (plies + 1) / 2);
    mates += mate;
    longer += mate && !oracle::WhiteMatesIn(line.reference, 1);
    const TChessboard before = *line.position;
    EXPECT_EQ(CanWhiteForceMateOrSafeQueen(line.position), mate);
    EXPECT_EQ(std::memcmp(&before, line.position, sizeof(TChessboard)), 0);
  }
  EXPECT_GT(mates, 10);
  EXPECT_GT(longer, 5);
}

struct TQueenCase {
  const char* fen;
  uint16_t plies;
  bool expected;
  const char* what;
};

const TQueenCase kQueenCases[] = {
    {"8/P7/8/8/8/7k/8/K7 w - -", 1, true, "a queen far from the black king, no check"},
    {"8/P7/1n6/8/8/7k/8/K7 w - -", 1, false, "the knight takes the new queen"},
    {"8/8/8/8/8/7k/8/KR6 w - -", 1, false, "no mate, no promotion"},
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", 1, true, "a mate in one"},
};

TEST(CanWhiteForceMateOrSafeQueen, EdgeCases) {
  for (const TQueenCase& c : kQueenCases) {
    TLinePosition line = PositionFromFen(c.fen, c.plies);
    EXPECT_EQ(CanWhiteForceMateOrSafeQueen(line.position), c.expected) << c.what;
  }
}

TEST(DoAllBlackRepliesLoseToForcedLine, StalemateFailsMatePasses) {
  TLinePosition stalemate = PositionFromFen("7k/5Q2/6K1/8/8/8/8/8 b - -", 2);
  EXPECT_FALSE(DoAllBlackRepliesLoseToForcedLine(stalemate.position));
  TLinePosition mated = PositionFromFen("7k/6Q1/6K1/8/8/8/8/8 b - -", 2);
  EXPECT_TRUE(DoAllBlackRepliesLoseToForcedLine(mated.position));
  // Kg8 is the only reply and Qb8 mates.
  TLinePosition forced = PositionFromFen("7k/8/6K1/8/8/8/8/1Q6 b - -", 2);
  EXPECT_TRUE(DoAllBlackRepliesLoseToForcedLine(forced.position));
  // Two plies are not enough for a mate after Kh7.
  TLinePosition escape = PositionFromFen("7k/8/5K2/8/8/8/8/6R1 b - -", 2);
  EXPECT_FALSE(DoAllBlackRepliesLoseToForcedLine(escape.position));
}

// ---- HasBlackEscapeAvoidingMateInTwo ----

uint16_t Excluded(const char* from, const char* to) { return static_cast<uint16_t>(Sq(from) * 256 + Sq(to)); }

TEST(HasBlackEscapeAvoidingMateInTwo, EdgeCases) {
  // Kh7, the only reply, gives no check and allows no mate in one.
  TLinePosition quiet = PositionFromFen("7k/8/5K2/8/8/8/8/6R1 b - -", 4);
  EXPECT_TRUE(HasBlackEscapeAvoidingMateInTwo(quiet.position, Excluded("a1", "a1")));
  EXPECT_FALSE(HasBlackEscapeAvoidingMateInTwo(quiet.position, Excluded("h8", "h7")));
  // Kg8, the only reply, is met by Ra8 mate.
  TLinePosition mated = PositionFromFen("7k/8/6K1/8/8/8/8/R7 b - -", 4);
  EXPECT_FALSE(HasBlackEscapeAvoidingMateInTwo(mated.position, Excluded("a1", "a1")));
}

TEST(HasBlackEscapeAvoidingMateInTwo, NoEscapeMeansEveryReplyIsMatedQuickly) {
  std::mt19937 rng(2343);
  int noEscape = 0;
  for (int i = 0; i < 80; ++i) {
    TLinePosition line = PositionFromFen(RandomPlacement(rng, "QR", 2, "pnb", i % 3), 5);
    const std::vector<oracle::Move> moves = oracle::LegalMoves(line.reference);
    if (moves.empty()) continue;
    const oracle::Move m = moves[rng() % moves.size()];
    TChessboard* black = PlayOnEngine(line.position, m);
    const oracle::Position reference = oracle::Play(line.reference, m);
    SCOPED_TRACE(line.text + " " + oracle::MoveText(m));
    if (HasBlackEscapeAvoidingMateInTwo(black, 0xFFFF)) continue;
    ++noEscape;
    for (const oracle::Move& reply : oracle::LegalMoves(reference))
      EXPECT_TRUE(oracle::WhiteMatesIn(oracle::Play(reference, reply), 2)) << oracle::MoveText(reply);
  }
  EXPECT_GT(noEscape, 5);
}

}  // namespace
