#include "tests/problems/sample_collection_support.h"
#include "problems/cp_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace sample_collection;

constexpr int kLongFrom = 4;  // mates in four or more are checked by the long tests

TEST(SampleCollection, LoadsWithEveryKindOfProblem) {
  TProblemCollection collection;
  LoadSamples(collection);
  EXPECT_GE(collection.Size(), 30u);
  int byMoves[8] = {}, selfmates = 0, playedLines = 0;
  for (const auto& [id, problem] : collection.Problems()) {
    SCOPED_TRACE("problem " + std::to_string(id));
    EXPECT_NE(problem->m_sDescription.find("Problemy Szachowe sample"), std::string::npos);
    if (problem->m_nKind == PROBLEM_PLAYED_LINE) {
      ++playedLines;
      continue;
    }
    EXPECT_TRUE(problem->m_nOptionFlags & OPT_ANSWER_GIVEN);
    EXPECT_FALSE(problem->m_vAnswer.Empty());
    if (problem->m_nKind == PROBLEM_SELFMATE) ++selfmates;
    if (problem->m_nKind == PROBLEM_DIRECT_MATE) ++byMoves[std::min(StipulationMoves(*problem), 7)];
  }
  EXPECT_GE(byMoves[2], 1);
  EXPECT_GE(byMoves[3], 1);
  EXPECT_GE(byMoves[4], 1);
  EXPECT_GE(byMoves[5] + byMoves[6] + byMoves[7], 2);
  EXPECT_GE(selfmates, 1);
  EXPECT_GE(playedLines, 1);
}

TEST(SampleCollection, ShortProblemsHaveTheOracleKeyAndNoShorterSolution) {
  TProblemCollection collection;
  LoadSamples(collection);
  int checked = 0;
  for (const auto& [id, problem] : collection.Problems()) {
    if (problem->m_nKind == PROBLEM_PLAYED_LINE || StipulationMoves(*problem) >= kLongFrom) continue;
    ExpectSoundStipulation(*problem);
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// The played line, read back from the reader's ply records, is legal move by
// move for the oracle and ends on the reader's current position.
TEST(SampleCollection, PlayedLinesAreLegalFromTheGameArray) {
  TProblemCollection collection;
  LoadSamples(collection);
  const oracle::Position initial =
      oracle::FromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  for (const auto& [id, problem] : collection.Problems()) {
    if (problem->m_nKind != PROBLEM_PLAYED_LINE) continue;
    SCOPED_TRACE("problem " + std::to_string(id));
    std::vector<TChessMove> line;
    for (const TChessboard* p = problem->m_pCurrentPosition; p != nullptr && p != problem->StartPosition();
         p = p->m_pParent)
      line.push_back(p->m_LastMove);
    std::reverse(line.begin(), line.end());
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(ToOracle(*problem->StartPosition()), initial);
    oracle::Position pos = initial;
    for (const TChessMove& m : line) {
      oracle::Move move = ToOracle(m);
      std::vector<oracle::Move> legal = oracle::LegalMoves(pos);
      ASSERT_NE(std::find(legal.begin(), legal.end(), move), legal.end()) << oracle::MoveText(move);
      pos = oracle::Play(pos, move);
    }
    EXPECT_EQ(std::string(pos.board, 64), std::string(ToOracle(*problem->m_pCurrentPosition).board, 64));
  }
}

}  // namespace

namespace {

// The shipped file is written exactly as the program's own writer writes it,
// so opening and saving it changes nothing.
TEST(SampleCollection, WriterReproducesTheShippedFile) {
  TProblemCollection collection;
  LoadSamples(collection);
  std::ifstream in(SampleFilePath(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(CollectionToFileText(collection, false), bytes);
}

}  // namespace
