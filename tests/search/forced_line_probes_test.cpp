#include "engine/search/forced_line_probes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "engine/position/evasions.h"
#include "engine/search/sea_snake_common.h"
#include "tests/position/raw_play.h"
#include "tests/search/short_search_support.h"

namespace {

using namespace short_search_support;
using raw_play::Sq;

bool GivesCheck(const oracle::Position& pos, const oracle::Move& m) { return oracle::InCheck(oracle::Play(pos, m)); }

// Black's replies to the check that do not lose to a mate in two.
int CountRepliesNotLosingQuickly(const oracle::Position& afterCheck) {
  int count = 0;
  for (const oracle::Move& reply : oracle::LegalMoves(afterCheck))
    if (!oracle::WhiteMatesIn(oracle::Play(afterCheck, reply), 2)) ++count;
  return count;
}

// Two heavy White pieces: no single capture leaves White without mating material.
TLinePosition RandomHeavyPiecePosition(std::mt19937& rng, int i, uint16_t plies) {
  return PositionFromFen(RandomPlacement(rng, "QR", 2, "pnbr", 1 + i % 3), plies);
}

TEST(HasCheckWithSingleEscape, AgreesWithOracleForEveryNamedCheck) {
  std::mt19937 rng(2331);
  int singleEscapes = 0, mates = 0;
  for (int i = 0; i < 60; ++i) {
    TLinePosition line = RandomHeavyPiecePosition(rng, i, 5);
    SCOPED_TRACE(line.text);
    std::vector<oracle::Move> checks;
    for (const oracle::Move& m : oracle::LegalMoves(line.reference))
      if (GivesCheck(line.reference, m)) checks.push_back(m);
    bool anyMate = false;
    for (const oracle::Move& m : checks) anyMate = anyMate || oracle::IsCheckmate(oracle::Play(line.reference, m));
    mates += anyMate;
    for (const oracle::Move& m : checks) {
      const bool single = CountRepliesNotLosingQuickly(oracle::Play(line.reference, m)) == 1;
      singleEscapes += single && !anyMate;
      EXPECT_EQ(HasCheckWithSingleEscape(line.position, m.from, m.to), anyMate || single) << oracle::MoveText(m);
    }
    // Naming a square pair that is no check leaves only the mates.
    EXPECT_EQ(HasCheckWithSingleEscape(line.position, 64, 64), anyMate);
  }
  EXPECT_GT(singleEscapes, 3);
  EXPECT_GT(mates, 3);
}

struct TCheckCase {
  const char* fen;
  const char* from;
  const char* to;
  bool expected;
  const char* what;
};

const TCheckCase kCheckCases[] = {
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", "h1", "h2", true, "a mating check whatever the named squares"},
    {"8/8/8/4k3/8/8/8/R3K3 w - -", "a1", "a5", false, "the named check leaves many replies"},
    {"8/8/8/4k3/8/8/8/R3K3 w - -", "a1", "a2", false, "no check at all from the named squares"},
};

TEST(HasCheckWithSingleEscape, EdgeCases) {
  for (const TCheckCase& c : kCheckCases) {
    TLinePosition line = PositionFromFen(c.fen, 3);
    EXPECT_EQ(HasCheckWithSingleEscape(line.position, Sq(c.from), Sq(c.to)), c.expected) << c.what;
  }
}

TEST(RemoveBlackRepliesLosingQuickly, KeepsTheSurvivorsInOrder) {
  std::mt19937 rng(2332);
  int removed = 0, kept = 0;
  for (int i = 0; i < 60; ++i) {
    TLinePosition line = RandomHeavyPiecePosition(rng, i, 5);
    const std::vector<oracle::Move> whiteMoves = oracle::LegalMoves(line.reference);
    if (whiteMoves.empty()) continue;
    const oracle::Move m = whiteMoves[rng() % whiteMoves.size()];
    TChessboard* black = PlayOnEngine(line.position, m);  // Black to move, 4 plies
    const oracle::Position reference = oracle::Play(line.reference, m);
    SCOPED_TRACE(line.text + " " + oracle::MoveText(m));
    TMoveList replies;
    sea_snake::ListBlackReplies(black, replies);
    std::vector<TChessMove> expected;
    for (TChessMove r : replies) {
      const oracle::Move om{r.From, r.To, r.PromotionKind() == QUEEN    ? 'q'
                                          : r.PromotionKind() == ROOK   ? 'r'
                                          : r.PromotionKind() == BISHOP ? 'b'
                                          : r.PromotionKind() == KNIGHT ? 'n'
                                                                        : '\0'};
      const std::vector<oracle::Move> legal = oracle::LegalMoves(reference);
      if (std::find(legal.begin(), legal.end(), om) == legal.end()) continue;
      // After the reply 3 plies are left: a mate in two loses quickly.
      if (!oracle::WhiteMatesIn(oracle::Play(reference, om), 2)) expected.push_back(r);
    }
    const int n = RemoveBlackRepliesLosingQuickly(black, replies.m_aMoves, replies.Size());
    ASSERT_EQ(n, static_cast<int>(expected.size()));
    for (int k = 0; k < n; ++k) {
      EXPECT_EQ(replies[k].From, expected[k].From);
      EXPECT_EQ(replies[k].To, expected[k].To);
      EXPECT_EQ(replies[k].PromotionKind(), expected[k].PromotionKind());
    }
    removed += replies.Size() - n;
    kept += n;
  }
  EXPECT_GT(removed, 10);
  EXPECT_GT(kept, 10);
}

TEST(FindMateWithTrackedFigure, AgreesWithOracleOnRandomPositions) {
  std::mt19937 rng(2333);
  int mates = 0;
  for (int i = 0; i < 80; ++i) {
    TLinePosition line = PositionFromFen(RandomPlacement(rng, i % 2 ? "RBN" : "QR", 1 + i % 2, "pnb", i % 3), 5);
    if (oracle::LegalMoves(line.reference).empty()) continue;
    SCOPED_TRACE(line.text);
    const bool one = oracle::WhiteMatesIn(line.reference, 1);
    const bool three = oracle::WhiteMatesIn(line.reference, 3);
    mates += three && !one;
    // Budget 1: nothing but the mate in one.
    EXPECT_EQ(FindMateWithTrackedFigure(line.position, 1, -1, -1), one);
    // Budget 5 on 5 plies: the probe sees every mate in three.
    EXPECT_EQ(FindMateWithTrackedFigure(line.position, 5, -1, -1), three);
    // Smaller budgets never claim a mate that is not there.
    for (uint16_t budget : {2, 3, 4})
      if (FindMateWithTrackedFigure(line.position, budget, -1, -1)) {
        EXPECT_TRUE(three) << budget;
      }
  }
  EXPECT_GT(mates, 5);
}

struct TTrackCase {
  const char* fen;
  uint16_t plies;
  uint16_t budget;
  int8_t tracked;
  int8_t target;
  bool expected;
  const char* what;
};

const TTrackCase kTrackCases[] = {
    // No mate in two; the black pawn on f2 promoting on f1 answers that branch.
    {"2k5/4K3/1R6/8/8/8/5p2/8 w - -", 3, 3, 13, 5, true, "the tracked pawn reaching the target"},
    {"2k5/4K3/1R6/8/8/8/5p2/8 w - -", 3, 3, -1, -1, false, "the same without tracking"},
    {"2k5/4K3/1R6/8/8/8/5p2/8 w - -", 3, 3, 13, -1, false, "tracking without a target"},
    // Kxe1 takes the tracked knight: tracking ends, so the replies must be mated.
    {"8/8/8/N7/8/8/8/4nK1k w - -", 3, 3, 4, 4, false, "capture of the tracked man clears tracking"},
    // h8=Q stands safe: 6 plies more budget find the mate in four.
    {"k1K5/7P/8/P3p3/8/8/8/8 w - -", 7, 3, -1, -1, true, "safe queen promotion extends the budget"},
    // h8=Q can be taken by the bishop on d4: no extension, the mate in four stays unseen.
    {"8/7P/8/8/R2b4/5K2/8/6k1 w - -", 7, 3, -1, -1, false, "queen promotion Black can take"},
    {"8/7P/8/8/R2b4/5K2/8/6k1 w - -", 7, 9, -1, -1, true, "the same with a budget of 9"},
};

TEST(FindMateWithTrackedFigure, EdgeCases) {
  for (const TTrackCase& c : kTrackCases) {
    TLinePosition line = PositionFromFen(c.fen, c.plies);
    const TChessboard before = *line.position;
    EXPECT_EQ(FindMateWithTrackedFigure(line.position, c.budget, c.tracked, c.target), c.expected) << c.what;
    EXPECT_EQ(std::memcmp(&before, line.position, sizeof(TChessboard)), 0) << c.what;
  }
}

TEST(FindMateWithTrackedFigure, EdgeCasePositionsHaveTheirOracleAnswers) {
  EXPECT_FALSE(oracle::WhiteMatesIn(oracle::FromFen("2k5/4K3/1R6/8/8/8/5p2/8 w - -"), 2));
  EXPECT_FALSE(oracle::WhiteMatesIn(oracle::FromFen("8/8/8/N7/8/8/8/4nK1k w - -"), 2));
  EXPECT_FALSE(oracle::WhiteMatesIn(oracle::FromFen("k1K5/7P/8/P3p3/8/8/8/8 w - -"), 2));
  EXPECT_TRUE(oracle::WhiteMatesIn(oracle::FromFen("k1K5/7P/8/P3p3/8/8/8/8 w - -"), 4));
  EXPECT_TRUE(oracle::WhiteMatesIn(oracle::FromFen("8/7P/8/8/R2b4/5K2/8/6k1 w - -"), 4));
}

}  // namespace
