#include "app/core/move_outcomes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "problems/fen.h"
#include "tests/position/test_boards.h"
#include "tests/support/oracle.h"

namespace {

// Stored mates reach this many moves; a longer mate is stored as "no mate".
constexpr int kHorizon = 2;

int MenOn(const TChessboard* position) {
  return static_cast<int>(std::count_if(std::begin(position->m_aBoard), std::end(position->m_aBoard),
                                        [](FigureCode c) { return c != 0; }));
}

// Precalculated data for at most five men, computed by the oracle.
bool OracleData(const TChessboard* position, int16_t* plies) {
  if (MenOn(position) > 5) return false;
  *plies = 0;
  if (!position->IsWhiteToMove()) return true;  // the material is held; only White-to-move values are read
  static std::map<std::string, int16_t> cache;
  const std::string fen = GetFENString(position, true) + " w - - 0 1";
  auto it = cache.find(fen);
  if (it == cache.end()) {
    const int n = oracle::MateDistance(oracle::FromFen(fen), kHorizon);
    it = cache.emplace(fen, static_cast<int16_t>(n != 0 ? 2 * n - 1 : 0)).first;
  }
  *plies = it->second;
  return true;
}

class MoveOutcomesTest : public ::testing::Test {
 protected:
  void UseOracleData() { SetStandinMateSource(&OracleData); }
  void TearDown() override { SetStandinMateSource(previous_); }

  // The key of each move, by its long text.
  static std::map<std::string, int16_t> KeysByText(const TMoveOutcomeMap& outcomes) {
    std::map<std::string, int16_t> keys;
    for (const auto& [key, entries] : outcomes)
      for (const TMoveOutcome& entry : entries) keys[entry.text] = key;
    return keys;
  }
  static size_t Count(const TMoveOutcomeMap& outcomes) {
    size_t n = 0;
    for (const auto& [key, entries] : outcomes) n += entries.size();
    return n;
  }

  TStandinMateSource previous_ = SetStandinMateSource(nullptr);
};

TEST_F(MoveOutcomesTest, FewerThanTwoPliesGivesNothing) {
  ContextBoard board = ContextBoardFromFen("7k/8/6K1/8/8/8/8/R7 w", 1);
  TMoveOutcomeMap outcomes;
  EXPECT_EQ(EvaluateMovesByPrecalculatedData(board.get(), nullptr, outcomes), 0);
  EXPECT_TRUE(outcomes.empty());
}

TEST_F(MoveOutcomesTest, WithoutDataShortMatesAndStalemateAreStillTold) {
  const char* fen = "7k/5K2/8/8/8/8/8/6R1 w";
  ContextBoard board = ContextBoardFromFen(fen, 3);
  TMoveOutcomeMap outcomes;
  EXPECT_EQ(EvaluateMovesByPrecalculatedData(board.get(), nullptr, outcomes), 1);
  const auto keys = KeysByText(outcomes);
  EXPECT_EQ(keys.at("Rg1-h1"), 1);             // mates at once
  EXPECT_EQ(keys.at("Rg1-g2"), 2);             // Kh7 only, and Rh2 mates
  EXPECT_EQ(keys.at("Rg1-g7"), kOutcomeDraw);  // stalemate
  EXPECT_EQ(keys.at("Kf7-e7"), kOutcomeUndecided);
  EXPECT_EQ(Count(outcomes), oracle::LegalMoves(oracle::FromFen(fen)).size());
}

TEST_F(MoveOutcomesTest, WhiteMovesAgreeWithTheOracle) {
  UseOracleData();
  for (const char* fen : {"7k/8/6K1/8/8/8/8/R7 w", "8/8/8/8/8/3k4/8/K1Q5 w", "k7/8/1K6/8/8/8/8/6B1 w", "8/8/8/8/8/k7/2K5/1R6 w"}) {
    ContextBoard board = ContextBoardFromFen(fen, 9);
    TMoveOutcomeMap outcomes;
    EXPECT_EQ(EvaluateMovesByPrecalculatedData(board.get(), nullptr, outcomes), 1) << fen;
    const oracle::Position pos = oracle::FromFen(fen);
    ASSERT_EQ(Count(outcomes), oracle::LegalMoves(pos).size()) << fen;
    std::vector<std::vector<oracle::Move>> keysWithin(kHorizon + 2);
    for (int n = 1; n <= kHorizon + 1; ++n) keysWithin[n] = oracle::MatingKeys(pos, n);
    for (const auto& [key, entries] : outcomes)
      for (const TMoveOutcome& entry : entries) {
        const oracle::Move move{static_cast<int>(entry.move & 0xFF), static_cast<int>((entry.move >> 8) & 0xFF), 0};
        auto within = [&](int n) {
          return n >= 1 && std::find(keysWithin[n].begin(), keysWithin[n].end(), move) != keysWithin[n].end();
        };
        if (key == kOutcomeDraw) {
          EXPECT_FALSE(within(kHorizon + 1)) << fen << " " << entry.text;
        } else {
          ASSERT_GE(key, 1) << fen << " " << entry.text;
          EXPECT_TRUE(within(key)) << fen << " " << entry.text << " #" << key;
          EXPECT_FALSE(within(key - 1)) << fen << " " << entry.text << " #" << key;
        }
      }
  }
}

TEST_F(MoveOutcomesTest, BlackMovesAgreeWithTheOracle) {
  UseOracleData();
  const char* fen = "8/8/8/3k4/8/8/1Q6/K7 b";
  ContextBoard board = ContextBoardFromFen(fen, 8);
  TMoveOutcomeMap outcomes;
  EXPECT_EQ(EvaluateMovesByPrecalculatedData(board.get(), nullptr, outcomes), 1);
  const oracle::Position pos = oracle::FromFen(fen);
  ASSERT_EQ(Count(outcomes), oracle::LegalMoves(pos).size());
  for (const oracle::Move& move : oracle::LegalMoves(pos)) {
    const int n = oracle::MateDistance(oracle::Play(pos, move), kHorizon);
    bool found = false;
    for (const auto& [key, entries] : outcomes)
      for (const TMoveOutcome& entry : entries)
        if ((entry.move & 0xFF) == static_cast<uint32_t>(move.from) &&
            ((entry.move >> 8) & 0xFF) == static_cast<uint32_t>(move.to)) {
          found = true;
          EXPECT_EQ(key, n != 0 ? n : kOutcomeDraw) << entry.text;
        }
    EXPECT_TRUE(found) << oracle::MoveText(move);
  }
}

TEST_F(MoveOutcomesTest, BlackMatesAfterEveryWhiteMove) {
  UseOracleData();
  ContextBoard board = ContextBoardFromFen("8/8/8/8/8/5kq1/P7/7K w", 5);
  TMoveOutcomeMap outcomes;
  EXPECT_EQ(EvaluateMovesByPrecalculatedData(board.get(), nullptr, outcomes), 1);
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes.begin()->first, -1);
  EXPECT_EQ(KeysByText(outcomes), (std::map<std::string, int16_t>{{"a2-a3", -1}, {"a2-a4", -1}}));
}

TEST_F(MoveOutcomesTest, LoneBishopCannotMateAKingInTheOpen) {
  ContextBoard board = ContextBoardFromFen("8/8/8/3k4/8/8/2B5/K7 b", 4);
  TMoveOutcomeMap outcomes;
  EXPECT_EQ(EvaluateMovesByPrecalculatedData(board.get(), nullptr, outcomes), 0);  // Black's chances unknown
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes.begin()->first, kOutcomeDraw);
  EXPECT_EQ(Count(outcomes), oracle::LegalMoves(oracle::FromFen("8/8/8/3k4/8/8/2B5/K7 b")).size());
}

TEST_F(MoveOutcomesTest, MaterialRulesSettleBlackMovesWithoutData) {
  struct Case {
    const char* fen;  // Black to move
    int16_t everyKey;
  } const cases[] = {
      {"8/8/8/3k4/8/8/8/K7 b", kOutcomeDraw},         // White has only the king
      {"8/8/8/3k4/8/8/2N5/K7 b", kOutcomeDraw},       // one knight against the lone king
      {"8/8/8/3k4/8/8/1NN5/K7 b", kOutcomeDraw},      // two knights, no capture, king in the open
      {"8/8/8/3k4/8/8/2R5/K7 b", kOutcomeUndecided},  // a rook: only the data could tell
  };
  for (const Case& c : cases) {
    ContextBoard board = ContextBoardFromFen(c.fen, 6);
    TMoveOutcomeMap outcomes;
    EvaluateMovesByPrecalculatedData(board.get(), nullptr, outcomes);
    ASSERT_EQ(outcomes.size(), 1u) << c.fen;
    EXPECT_EQ(outcomes.begin()->first, c.everyKey) << c.fen;
    EXPECT_EQ(Count(outcomes), oracle::LegalMoves(oracle::FromFen(c.fen)).size()) << c.fen;
  }
}

TEST_F(MoveOutcomesTest, CastlingRightsLeaveTheMoveUndecided) {
  UseOracleData();
  ContextBoard board = ContextBoardFromFen("k7/8/8/8/8/8/P7/4K2R w", 3);
  TMoveOutcomeMap outcomes;
  EvaluateMovesByPrecalculatedData(board.get(), nullptr, outcomes);
  const auto keys = KeysByText(outcomes);
  EXPECT_EQ(keys.at("a2-a3"), kOutcomeUndecided);  // White keeps the right to castle
  EXPECT_NE(keys.at("Ke1-d1"), kOutcomeUndecided);
}

TEST_F(MoveOutcomesTest, LookUpAndTexts) {
  ContextBoard board = ContextBoardFromFen("7k/8/6K1/8/8/8/8/R7 w", 3);
  EXPECT_EQ(LookUpMateDistance(board.get()), kNoMateDistance);
  UseOracleData();
  EXPECT_EQ(LookUpMateDistance(board.get()), 1);
  ContextBoard crowded = ContextBoardFromFen("7k/8/6K1/8/8/8/PPP5/R7 w", 3);
  EXPECT_EQ(LookUpMateDistance(crowded.get()), kNoMateDistance);

  EXPECT_EQ(OutcomeText(3, 1, false), "#3");
  EXPECT_EQ(OutcomeText(-2, 1, true), "L#2");
  EXPECT_EQ(OutcomeText(kOutcomeUndecided, 1, true), "n.a.");
  EXPECT_EQ(OutcomeText(kOutcomeDraw, 1, true), "Draw");
  EXPECT_EQ(OutcomeText(kOutcomeDraw, 0, false), "Draw");
  EXPECT_EQ(OutcomeText(kOutcomeDraw, 0, true), "No #");
}

}  // namespace
