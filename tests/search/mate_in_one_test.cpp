#include "engine/search/mate_in_one.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "engine/position/board_moves.h"
#include "tests/position/raw_play.h"
#include "tests/search/short_search_support.h"

namespace {

using namespace short_search_support;

// The stored mating move, played by the oracle, mates.
void ExpectStoredMoveMates(const TLinePosition& line) {
  const TChessMove& m = line.root->m_pSearchContext->m_State.p.m_MatingMove;
  const char promo = "\0\0\0\0b\0\0\0r\0\0\0q\0\0\0n"[m.Promotion & KIND_MASK];
  const oracle::Move move{m.From, m.To, promo};
  bool legal = false;
  for (const oracle::Move& candidate : oracle::LegalMoves(line.reference)) legal |= candidate == move;
  ASSERT_TRUE(legal) << oracle::MoveText(move);
  EXPECT_TRUE(oracle::IsCheckmate(oracle::Play(line.reference, move))) << oracle::MoveText(move);
}

void ExpectAgreesWithOracle(TLinePosition& line) {
  SCOPED_TRACE(line.text);
  const bool expected = oracle::WhiteMatesIn(line.reference, 1);
  TChessboard before;
  std::memcpy(static_cast<void*>(&before), line.position, sizeof(TChessboard));
  EXPECT_EQ(IsMateInOne(line.position), expected ? 1 : 0);
  EXPECT_EQ(std::memcmp(&before, line.position, sizeof(TChessboard)), 0) << "position changed";
  ASSERT_EQ(IsMateInOneStoringMove(line.position), expected ? 1 : 0);
  if (expected) ExpectStoredMoveMates(line);
}

TEST(MateInOne, RandomPlacementsAgreeWithOracle) {
  std::mt19937 rng(20240501);
  int mates = 0;
  for (int i = 0; i < 600; ++i) {
    const std::string fen = i % 4 == 0 ? RandomPlacement(rng, "QRBNPP", 1 + i % 3, "pnbr", i % 4, i % 8 != 0)
                            : i % 4 == 1 ? RandomPlacement(rng, "RBNP", 1, "ppp", 1 + i % 5)
                            : i % 4 == 2 ? RandomPlacement(rng, "PPPN", 2 + i % 3, "ppnb", 2 + i % 3)
                                         : RandomPlacement(rng, "QRRBN", 2, "pppnb", 1 + i % 4);
    TLinePosition line = PositionFromFen(fen);
    mates += oracle::WhiteMatesIn(line.reference, 1);
    ExpectAgreesWithOracle(line);
  }
  EXPECT_GT(mates, 40);  // the sample holds real mates, not only refusals
}

TEST(MateInOne, RandomLinesAgreeWithOracle) {
  std::mt19937 rng(77);
  int checked = 0, mates = 0;
  for (int i = 0; i < 300; ++i) {
    const std::vector<std::string>& fens = LineStartFens();
    TLinePosition line = PlayRandomLine(fens[i % fens.size()], 2 * (1 + i % 4), rng);
    if (!line.reference.whiteToMove || oracle::LegalMoves(line.reference).empty()) continue;
    ++checked;
    mates += oracle::WhiteMatesIn(line.reference, 1);
    ExpectAgreesWithOracle(line);
  }
  // Lines end early only at a position without moves: nearly all are checked.
  EXPECT_GE(checked, 280);
  EXPECT_GT(mates, 0);
}

struct TCase {
  const char* fen;
  bool mate;
  const char* what;
};

// Composed positions; every answer is also checked against the oracle.
const TCase kComposed[] = {
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", true, "back-rank rook"},
    {"5k2/8/5K2/8/8/8/8/4R2R w - -", true, "rook to the eighth beside the king"},
    {"3k4/8/3K4/8/8/8/8/7R w - -", true, "rook to the eighth"},
    {"k7/2Q5/2K5/8/8/8/8/8 w - -", true, "queen mate beside a stalemate"},
    {"7k/5Q2/8/6K1/8/8/8/8 w - -", false, "only a stalemate is at hand"},
    {"4k3/4P3/4K3/8/8/8/8/8 w - -", false, "the pawn cannot move"},
    {"4k3/2K1P3/8/8/8/8/8/8 w - -", false, "the promoted man is taken"},
    {"3k4/3P4/3K4/8/8/8/8/8 w - -", false, "king and pawn: no mate"},
    {"2k5/1pP5/1P6/8/8/8/8/3K4 w - -", false, "knight promotion needs the square"},
    {"k7/ppP5/8/8/8/8/8/3K4 w - -", true, "promotion to a queen on the back rank"},
    {"k7/p1P5/K7/1N6/8/8/8/8 w - -", true, "promotion with the knight's help"},
    {"kb6/p1P5/1K6/8/8/8/8/8 w - -", false, "bishop guards the promotion square"},
    {"r1k5/1pP5/1K6/8/8/8/8/8 w - -", false, "rook takes the promotion"},
    {"6rk/6pp/7N/8/8/8/8/6K1 w - -", true, "knight takes on f7"},
    {"6rk/6pp/8/6N1/8/8/8/6K1 w - -", true, "smothered mate"},
    {"7k/8/6K1/8/8/8/8/6B1 w - -", false, "bishop alone"},
    {"k7/8/1K6/2N5/8/8/8/3B4 w - -", false, "minor pieces need two moves"},
    {"7k/7p/5K2/8/8/8/8/1B6 w - -", false, "bishop check, h7 pawn escape"},
    {"4k3/8/3PKP2/8/8/8/8/8 w - -", false, "pawns stalemate"},
    {"8/3ppp2/3pkp2/8/3PK1P1/8/8/8 w - -", true, "pawn mate guarded by the king"},
    {"8/8/8/8/8/5k2/4p3/4K2R w K -", false, "castling into check"},
    {"4k3/8/4K3/8/8/8/8/R7 w - -", true, "rook mate on the a-file line"},
    {"1k6/8/1K6/8/8/8/8/4R3 w - -", true, "rook swings to the eighth"},
    {"7k/6p1/5pKp/8/8/8/8/B7 w - -", false, "the bishop's line is shut"},
    {"6bk/7p/8/4K3/8/8/8/B7 w - -", true, "king steps off the bishop's line"},
    {"7k/8/7K/7N/8/8/8/7R w - -", false, "own king in front of the rook"},
    {"6rk/6p1/8/7N/8/8/8/6KR w - -", true, "knight uncovers the rook"},
    {"7k/8/5K2/8/8/8/7P/7R w - -", false, "pawn in front of the rook"},
    {"k7/8/1K6/8/8/8/8/1R6 w - -", false, "rook on b-file: only stalemate"},
    {"7k/8/6KP/8/8/8/8/8 w - -", false, "pawn push stalemates"},
};

TEST(MateInOne, ComposedPositions) {
  for (const TCase& c : kComposed) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.fen);
    TLinePosition line = PositionFromFen(c.fen);
    ASSERT_EQ(oracle::WhiteMatesIn(line.reference, 1), c.mate);
    ExpectAgreesWithOracle(line);
  }
}

// White in check: only evasions are tried; the knight takes the checker and
// uncovers the rook.
TEST(MateInOne, EvasionThatMates) {
  TLinePosition line = PositionFromFen("rkr5/p1p5/8/8/8/1N6/1R6/r6K w - -");
  ASSERT_TRUE(oracle::InCheck(line.reference));
  ASSERT_TRUE(oracle::WhiteMatesIn(line.reference, 1));
  ExpectAgreesWithOracle(line);
}

TEST(MateInOne, ShortCastlingMateFollowsTheRights) {
  // Black king f8 hemmed in by its own men: O-O (found before Rh1-f1) mates.
  const std::string fen = "4rkr1/p3p1p1/8/8/8/8/8/R3K2R w KQ -";
  TLinePosition fresh = PositionFromFen(fen);
  ASSERT_TRUE(oracle::WhiteMatesIn(fresh.reference, 1));
  ExpectAgreesWithOracle(fresh);
  const TChessMove& stored = fresh.root->m_pSearchContext->m_State.p.m_MatingMove;
  EXPECT_EQ(stored.From, 4);
  EXPECT_EQ(stored.To, 6);

  // The rook went h1-h2-h1: no castling, the rook's own move mates.
  TLinePosition moved = PositionFromFen(fen);
  TChessboard* p = moved.position;
  for (const char* step : {"h1h2", "a7a6", "h2h1", "a6a5"}) {
    const oracle::Move move{raw_play::Sq(step), raw_play::Sq(step + 2), 0};
    p = PlayOnEngine(p, move);
    moved.reference = oracle::Play(moved.reference, move);
  }
  moved.position = p;
  ExpectAgreesWithOracle(moved);
  const TChessMove& after = moved.root->m_pSearchContext->m_State.p.m_MatingMove;
  EXPECT_EQ(after.From, 7);
  EXPECT_EQ(after.To, 5);

  // f1 attacked: no castling, and Rf1 is taken.
  TLinePosition attacked = PositionFromFen("4rkr1/p3p1p1/8/8/2b5/8/8/R3K2R w KQ -");
  EXPECT_FALSE(oracle::WhiteMatesIn(attacked.reference, 1));
  ExpectAgreesWithOracle(attacked);
}

TEST(MateInOne, LongCastlingAgreesWithOracle) {
  const char* fens[] = {
      "2rkr3/2p1p3/8/8/8/8/8/R3K3 w Q -",   // O-O-O (or Ra1-d1) mates
      "2rkr3/2p1p3/8/8/8/8/n7/R3K3 w Q -",  // b1 attacked: still a mate
      "2rkr3/2p1p3/8/8/8/8/4n3/R3K3 w Q -", // the knight guards d1 and c1
  };
  for (const char* fen : fens) {
    TLinePosition line = PositionFromFen(fen);
    ExpectAgreesWithOracle(line);
  }
}

TEST(MateInOne, EnPassantMates) {
  // ...e7-e5 blocks the bishop's check; d5xe6 e.p. opens the diagonal again.
  const struct {
    const char* fen;
    const char* blackMove;
    bool mate;
  } cases[] = {
      {"7k/4pK2/6P1/3P4/8/8/8/B7 b - -", "e7e5", true},
      {"8/4p3/8/3P1k2/8/8/8/2B3KR b - -", "e7e5", false},
      {"8/1p6/8/P7/2k5/8/8/3K4 b - -", "b7b5", false},
      {"8/2p5/3k4/1P1P4/8/8/8/4K3 b - -", "c7c5", false},
      {"3k4/2p5/1P6/3P4/8/8/8/3K4 b - -", "c7c5", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    TLinePosition line = PositionFromFen(c.fen, kRootPlies + 1);
    const oracle::Move move{raw_play::Sq(c.blackMove), raw_play::Sq(c.blackMove + 2), 0};
    line.position = PlayOnEngine(line.position, move);
    line.reference = oracle::Play(line.reference, move);
    EXPECT_EQ(oracle::WhiteMatesIn(line.reference, 1), c.mate);
    ExpectAgreesWithOracle(line);
  }
}

// Without a queen, with at most one rook, bishop or knight, the black king
// off the edge and the White king more than three squares away, the black
// king's free squares decide before any move is tried: too many rule a mate
// out, a few narrow the direct checks to pawn checks. The per-thread counts
// show which way each scan went; the answers still agree with the oracle.
TEST(MateInOne, MaterialShortcut) {
  enum TPath { kFullScan, kRuledOut, kPawnChecksOnly };
  const struct {
    const char* fen;
    TPath path;
    const char* what;
  } cases[] = {
      {"8/8/8/3k4/8/8/3N4/K7 w - -", kRuledOut, "knight, eight free squares"},
      {"8/8/2ppp3/2pk4/4p3/1N6/8/K7 w - -", kRuledOut, "knight, three free squares not on one rank"},
      {"8/8/2ppp3/2pkp3/8/1N6/8/K7 w - -", kPawnChecksOnly, "knight, three free squares on one rank"},
      {"8/8/8/3k4/8/8/8/K6R w - -", kRuledOut, "rook, eight free squares"},
      {"8/8/8/3k4/8/8/2P5/K7 w - -", kRuledOut, "pawns only, a free square"},
      {"8/8/2ppp3/2pkp3/3p4/8/8/K5B1 w - -", kPawnChecksOnly, "bishop, two free squares off a diagonal"},
      {"8/8/8/3k4/8/8/2KN4/8 w - -", kFullScan, "knight, White king three squares away"},
      {"8/8/8/3k4/8/8/3N4/K1B5 w - -", kFullScan, "knight and bishop"},
      {"8/8/8/3k4/8/8/2Q5/K7 w - -", kFullScan, "queen"},
      {"3k4/8/8/8/8/8/3N4/K7 w - -", kFullScan, "black king on the edge"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.fen);
    TLinePosition line = PositionFromFen(c.fen);
    ASSERT_FALSE(oracle::WhiteMatesIn(line.reference, 1));
    ResetMaterialShortcutCounts();
    ExpectAgreesWithOracle(line);  // two scans: plain and storing
    const TMaterialShortcutCounts counts = MaterialShortcutCountsOfThread();
    EXPECT_EQ(counts.ruledOut, c.path == kRuledOut ? 2u : 0u);
    EXPECT_EQ(counts.pawnChecksOnly, c.path == kPawnChecksOnly ? 2u : 0u);
  }
}

TEST(MateInOne, QuietChecksLeaveThePositionAlone) {
  TLinePosition line = PositionFromFen("6k1/5ppp/8/8/1B6/8/2N5/R5K1 w - -");
  TChessboard before;
  std::memcpy(static_cast<void*>(&before), line.position, sizeof(TChessboard));
  EXPECT_EQ(IsMateInOne(line.position), 1);
  EXPECT_EQ(std::memcmp(&before, line.position, sizeof(TChessboard)), 0);
}

TEST(MateInOne, StoringTwinKeepsTheSlotWhenNoMate) {
  TLinePosition line = PositionFromFen("7k/8/8/8/8/8/8/K7 w - -");
  TChessMove& slot = line.root->m_pSearchContext->m_State.p.m_MatingMove;
  slot = TChessMove{1, 2, 3, 4};
  EXPECT_EQ(IsMateInOneStoringMove(line.position), 0);
  EXPECT_EQ(slot.From, 1);
  EXPECT_EQ(slot.Flag, 4);
}

}  // namespace
