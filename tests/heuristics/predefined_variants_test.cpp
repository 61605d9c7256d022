// Built-in lines of play and move sequences of known compositions: the keys
// are valid positions and every stored move can be played where it stands.
#include "engine/heuristics/predefined_variants.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

#include "engine/heuristics/predefined_settings.h"
#include "problems/fen.h"
#include "tests/support/oracle.h"

namespace {

const std::string kSortKey = "8/pp1p4/rrbQ4/kp1n4/1p6/8/P1N5/K7";
const std::string kFourLines = "8/pp2p1K1/4p3/3pPp2/1P1BkP2/4Pp2/2PpnP1P/3Nb3";
const std::string kSequenceKey = "8/3p1p1p/3p1p2/3p1B2/8/6pN/5pP1/3K1kbn";

// "Nd4-e2", "b5:a6", "a7-a8Q", "Qc2-c6x" as the oracle's long move text.
std::string ToOracleText(std::string word) {
  while (!word.empty() && (word.back() == '+' || word.back() == 'x')) word.pop_back();
  if (!word.empty() && std::isupper(static_cast<unsigned char>(word[0]))) word.erase(0, 1);
  std::string text = word.substr(0, 2) + word.substr(3, 2);
  if (word.size() > 5) text += static_cast<char>(std::tolower(static_cast<unsigned char>(word[5])));
  return text;
}

// Plays the move on the oracle position; false when it is not legal there.
bool PlayText(oracle::Position& pos, const std::string& word) {
  const std::string text = ToOracleText(word);
  for (const oracle::Move& move : oracle::LegalMoves(pos))
    if (oracle::MoveText(move) == text) {
      pos = oracle::Play(pos, move);
      return true;
    }
  return false;
}

TEST(PredefinedVariants, KeysAreTheSeventyThreeCompositionsInOrder) {
  const TPredefinedVariantsMap& table = PredefinedVariants();
  ASSERT_EQ(table.size(), 73u);
  EXPECT_EQ(table.begin()->first, "1K1R4/Bp1Np2B/4p3/2pkN2p/1q1p4/1r1p3n/2P2Pn1/b2R4");
  EXPECT_EQ(table.rbegin()->first, "rn4b1/2p3p1/1pB5/p1nP3N/R1P1kBpN/2P5/2KP2P1/2b5");
  for (const auto& [placement, lines] : table) EXPECT_TRUE(IsValidFEN(placement + " w - - 0 1")) << placement;
}

TEST(PredefinedVariants, SortIndicationEntryHasNoVariant) {
  const std::set<std::string>* lines = FindPredefinedVariantLines(kSortKey);
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->size(), 1u);
  EXPECT_TRUE(IsPredefinedSortIndicationLine(*lines->begin()));
  EXPECT_EQ(lines->begin()->rfind("1. Ka1-b2, 2. Kb2-c1,", 0), 0u);
  EXPECT_NE(lines->begin()->find(", 21.Nc2-e1"), std::string::npos);
}

TEST(PredefinedVariants, LinesComeInByteOrder) {
  const std::set<std::string>* lines = FindPredefinedVariantLines(kFourLines);
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->size(), 4u);
  EXPECT_NE(lines->begin()->find("a7-a5 2. b5:a6 b7-b5"), std::string::npos);
  EXPECT_EQ(*lines->rbegin(),
            "1. b4-b5 a7-a6 2. b5:a6 b7:a6 3. h2-h4 a6-a5 4. h4-h5 a5-a4 5. h5-h6 a4-a3 6. h6-h7 a3-a2 7. h7-h8N "
            "a2-a1N 8. Nh8-f7 Na1:c2 9. Nf7-g5+ Ke4-d3 10. Nd1-b2x ");
  for (const std::string& line : *lines) EXPECT_FALSE(IsPredefinedSortIndicationLine(line));
}

TEST(PredefinedVariants, EveryStoredLineCanBePlayed) {
  int played = 0;
  for (const auto& [placement, lines] : PredefinedVariants())
    for (const std::string& line : lines) {
      if (IsPredefinedSortIndicationLine(line)) continue;
      SCOPED_TRACE(line);
      oracle::Position pos = oracle::FromFen(placement + " w - - 0 1");
      std::istringstream words(line);
      std::string word;
      while (words >> word) {
        if (word.back() == '.') continue;  // move number
        ASSERT_TRUE(PlayText(pos, word)) << word;
      }
      ++played;
    }
  EXPECT_EQ(played, 7);
}

TEST(PredefinedVariants, UnknownPlacementHasNoLines) {
  EXPECT_EQ(FindPredefinedVariantLines("4k3/8/4K3/8/8/8/8/7R"), nullptr);
}

TEST(PredefinedMoveSequences, OneCompositionWithThirtyFourPlayableRows) {
  const TPredefinedMoveSequencesMap& table = PredefinedMoveSequences();
  ASSERT_EQ(table.size(), 1u);
  const TPredefinedMoveSequence* rows = FindPredefinedMoveSequence(kSequenceKey);
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->size(), 34u);
  for (const auto& [placement, move] : *rows) {
    oracle::Position pos = oracle::FromFen(placement + " w - - 0 1");
    EXPECT_TRUE(PlayText(pos, move)) << placement << " " << move;
  }
}

TEST(PredefinedMoveSequences, LookupByPositionOfTheSolution) {
  EXPECT_EQ(FindPredefinedMove(kSequenceKey, "8/8/8/8/8/5NpB/5pPb/3K1k1n"), "Kd1-d2");
  EXPECT_EQ(FindPredefinedMove(kSequenceKey, "8/8/8/8/3N1p2/6pB/3K1pP1/5kbn"), "Nd4-e2");
  EXPECT_EQ(FindPredefinedMove(kSequenceKey, "8/8/8/8/8/6pB/4NpPb/3K1k1n"), "Ne2-d4");
  EXPECT_EQ(FindPredefinedMove(kSequenceKey, "8/8/8/8/8/5NpB/5pPb/3K1kn1"), "");
  EXPECT_EQ(FindPredefinedMove(kSortKey, "8/8/8/8/8/5NpB/5pPb/3K1k1n"), "");
  EXPECT_EQ(FindPredefinedMoveSequence(kSortKey), nullptr);
}

TEST(PredefinedTables, AnyTableCountsAsAnEntry) {
  BuildPredefinedTables();
  EXPECT_TRUE(HasPredefinedEntry("8/p2p1p1p/p7/8/p3R3/5p2/1n5p/b4K1k"));  // settings only
  EXPECT_EQ(PredefinedVariants().count("8/p2p1p1p/p7/8/p3R3/5p2/1n5p/b4K1k"), 0u);
  EXPECT_TRUE(HasPredefinedEntry(kFourLines));
  EXPECT_TRUE(HasPredefinedEntry(kSequenceKey));
  EXPECT_FALSE(HasPredefinedEntry("4k3/8/4K3/8/8/8/8/7R"));
  EXPECT_FALSE(HasPredefinedEntry("8/8/8/8/8/5NpB/5pPb/3K1k1n"));  // a row, not a start placement
}

}  // namespace
