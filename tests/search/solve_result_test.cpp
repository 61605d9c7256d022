#include "engine/search/solve_result.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/paths.h"
#include "problems/problem.h"
#include "problems/variants.h"
#include "tests/storage/register_file_fixture.h"

namespace {

namespace fs = std::filesystem;
using register_files_test::LegalBoard;
using register_files_test::ReadAll;
using register_files_test::TempFolderTest;

constexpr TChessMove kE2E4{12, 28, 0, 0};
constexpr TChessMove kD2D4{11, 27, 0, 0};

class ResultRecordTest : public TempFolderTest {
 protected:
  // A register bound to a root whose files live in the test folder.
  void Bind(TChessboardRegister<bool>& reg) {
    fs::create_directories("SolvedProblemsDB");
    TChessboard root = LegalBoard(4242);
    reg.SetRootPosition(&root, nullptr);
  }
  fs::path RecordFile(const TChessboardRegister<bool>& reg) { return platform::ToLocalPath(reg.RootResultPath()); }
  static int32_t Int32At(const std::string& bytes, size_t offset) {
    int32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
  }
};

TEST_F(ResultRecordTest, BothHalvesRoundTripThroughTheFile) {
  TChessboardRegister<bool> reg;
  Bind(reg);
  StoreSingleSolutionResult(&reg, &kE2E4, 7, 1234);
  ASSERT_TRUE(StoreAllSolutionsResult(&reg, {kE2E4, kD2D4}, 7, 5678));

  const std::string bytes = ReadAll(RecordFile(reg));
  ASSERT_EQ(bytes.size(), 48u + 2u * 4u);
  EXPECT_EQ(bytes[0], 7);
  EXPECT_EQ(bytes[2], 1);
  EXPECT_EQ(bytes[3], 1);
  EXPECT_EQ(Int32At(bytes, 12), 1234);
  EXPECT_EQ(Int32At(bytes, 16), 983);
  EXPECT_EQ(bytes[20], 1);
  EXPECT_EQ(bytes.substr(24, 3), std::string("\x0c\x1c\x00", 3));
  EXPECT_EQ(Int32At(bytes, 36), 5678);
  EXPECT_EQ(Int32At(bytes, 40), 983);
  EXPECT_EQ(Int32At(bytes, 44), 2);
  EXPECT_GT(Int32At(bytes, 4), 20000101);  // a local date was stamped

  TChessboardRegister<bool> again;
  Bind(again);
  EXPECT_TRUE(IsRootResultKnownForMoves(&again, 7));
  EXPECT_TRUE(IsRootLineKnownForMoves(&again, 7));
  ASSERT_EQ(again.m_vRootLine.size(), 2u);
  EXPECT_EQ(again.m_vRootLine[1].From, kD2D4.From);
  EXPECT_EQ(again.m_RootResult.m_aFirstMove[1], kE2E4.To);
}

// Storing one half at another depth never relabels the other half: the other
// half is dropped, in memory and in the file.
TEST_F(ResultRecordTest, EachHalfKeepsItsOwnDepth) {
  struct Case {
    bool firstHalfFirst;
    uint16_t firstDepth, secondDepth;
    bool firstHalfValid, allHalfValid;
  };
  const Case cases[] = {
      {true, 7, 7, true, true},    // same depth: both stay
      {true, 7, 9, false, true},   // single at 7, all at 9: the single half goes
      {false, 9, 7, true, false},  // all at 9, single at 7: the all-solutions half goes
      {false, 9, 9, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.firstHalfFirst << " " << c.firstDepth << " " << c.secondDepth);
    fs::remove_all("SolvedProblemsDB");
    TChessboardRegister<bool> reg;
    Bind(reg);
    if (c.firstHalfFirst) {
      StoreSingleSolutionResult(&reg, &kE2E4, c.firstDepth, 1);
      StoreAllSolutionsResult(&reg, {kE2E4}, c.secondDepth, 1);
    } else {
      StoreAllSolutionsResult(&reg, {kE2E4}, c.firstDepth, 1);
      StoreSingleSolutionResult(&reg, &kE2E4, c.secondDepth, 1);
    }
    TChessboardRegister<bool> again;
    Bind(again);
    EXPECT_EQ(IsRootResultKnownForMoves(&again, -1) != 0, c.firstHalfValid);
    EXPECT_EQ(IsRootLineKnownForMoves(&again, -1) != 0, c.allHalfValid);
    EXPECT_EQ(again.m_RootResult.m_shDepth, c.secondDepth);
    EXPECT_EQ(again.m_vRootLine.size(), c.allHalfValid ? 1u : 0u);
  }
}

TEST_F(ResultRecordTest, SameKeyMoveAtSameDepthChangesNothing) {
  TChessboardRegister<bool> reg;
  Bind(reg);
  StoreSingleSolutionResult(&reg, &kE2E4, 7, 10);
  reg.m_RootResult.m_nDateA = 1;  // a mark that a rewrite would replace
  StoreSingleSolutionResult(&reg, &kE2E4, 7, 99);
  EXPECT_EQ(reg.m_RootResult.m_nDateA, 1);
  EXPECT_EQ(reg.m_RootResult.m_nSolveMsA, 10);

  StoreSingleSolutionResult(&reg, &kD2D4, 7, 20);
  EXPECT_NE(reg.m_RootResult.m_nDateA, 1);
  EXPECT_EQ(reg.m_RootResult.m_aFirstMove[0], kD2D4.From);

  StoreSingleSolutionResult(&reg, nullptr, 9, 30);  // no solution within 9 plies
  EXPECT_EQ(reg.m_RootResult.m_bHasFirstMove, 0);
  EXPECT_TRUE(IsRootResultKnownForMoves(&reg, 7));
  EXPECT_FALSE(IsRootResultKnownForMoves(&reg, 11));
}

TEST_F(ResultRecordTest, RegisterWithoutFilesWritesNothing) {
  TChessboardRegister<bool> unbound;  // no root: no file name
  EXPECT_FALSE(StoreAllSolutionsResult(&unbound, {kE2E4}, 5, 1));
  EXPECT_TRUE(IsRootLineKnownForMoves(&unbound, 5));  // kept in memory
  EXPECT_FALSE(SaveResultFile(nullptr));
  EXPECT_TRUE(fs::is_empty(m_Folder));
}

TEST_F(ResultRecordTest, RegressionLogAppends) {
  AppendRegressionLog("one\n");
  AppendRegressionLog("two %s\n");
  EXPECT_EQ(ReadAll("RegressionTest.log"), "one\ntwo %s\n");
  AppendRegressionLogTo((m_Folder / "missing" / "x.log").string(), "lost");  // skipped silently
}

TEST(SolveResult, MoveSetsAndLabels) {
  EXPECT_TRUE(IsSameMoveSet({}, {}));
  EXPECT_TRUE(IsSameMoveSet({kE2E4, kD2D4}, {kD2D4, kE2E4}));
  EXPECT_FALSE(IsSameMoveSet({kE2E4}, {kE2E4, kD2D4}));
  EXPECT_FALSE(IsSameMoveSet({kE2E4, kE2E4}, {kE2E4, kD2D4}) && IsSameMoveSet({kE2E4, kD2D4}, {kE2E4, kE2E4}));
  EXPECT_TRUE(IsSameMoveSet({{12, 28, 0x80 | QUEEN, 5}}, {{12, 28, QUEEN, 0}}));  // marks and fourth byte ignored
  EXPECT_EQ(FormatSolveSettingsLabel(5, 8), "SnglSolution, 8thrd(s)");
  EXPECT_EQ(FormatSolveSettingsLabel(2, 16), "AllSolutions,16thrd(s)");
  EXPECT_EQ(FormatSolveSettingsLabel(0, 1), " 1thrd(s)");
}

class ResultLineTest : public ::testing::Test {
 protected:
  ResultLineTest() {
    uint8_t* board = m_Problem.StartPosition()->m_aBoard;
    std::memset(board, 0, 64);
    board[4] = WHITE_KING;
    board[12] = WHITE_PAWN;   // e2
    board[11] = WHITE_PAWN;   // d2
    board[60] = BLACK_KING;
    board[20] = BLACK_KNIGHT;  // e3: d2xe3 is a capture
    m_Problem.m_nId = 17;
  }
  TResultLineInput Input(std::vector<TChessMove> result, TSolveOutcome outcome) {
    TResultLineInput in;
    in.problem = &m_Problem;
    in.solveMode = 1;
    in.threadCount = 1;
    in.result = std::move(result);
    in.elapsedMs = 42;
    in.outcome = outcome;
    return in;
  }
  TProblem m_Problem{1u};
};

TEST_F(ResultLineTest, WithoutAnswerTheLineNamesTheOutcome) {
  const TChessMove capture{11, 20, 0, 0};
  struct Case {
    std::vector<TChessMove> result;
    TSolveOutcome outcome;
    const char* text;
  };
  const Case cases[] = {
      {{kE2E4}, TSolveOutcome::Finished, "e2-e4"},
      {{kE2E4, capture}, TSolveOutcome::Finished, "e2-e4, d2:e3"},
      {{}, TSolveOutcome::Finished, "No solution"},
      {{}, TSolveOutcome::Stopped, "Stopped"},
      {{}, TSolveOutcome::TimedOut, "Timed out"},
      {{kE2E4}, TSolveOutcome::Stopped, "e2-e4 - stopped"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatResultLine(Input(c.result, c.outcome)),
              std::string("[SnglSolution, 1thrd(s)] Prob.#17 M0 ") + c.text + " (42 msec).\n");
}

TEST_F(ResultLineTest, AnswerIsComparedAsAMoveSet) {
  m_Problem.m_vAnswer.m_vMoves = {kE2E4, kD2D4};
  TResultLineInput in = Input({kD2D4, kE2E4}, TSolveOutcome::Finished);
  in.mirrorMark = 1;
  EXPECT_EQ(FormatResultLine(in), "[SnglSolution, 1thrd(s)] Test #17 M1 ok (42 msec).\n");

  in.result = {kE2E4};
  EXPECT_EQ(FormatResultLine(in),
            "[SnglSolution, 1thrd(s)] Test #17 M1 failed:\n\tfound:\n\n1. e2-e4\n\tshould be:\n\n1. e2-e4\n2. d2-d4\n");

  in.outcome = TSolveOutcome::TimedOut;
  EXPECT_EQ(FormatResultLine(in), "[SnglSolution, 1thrd(s)] Test #17 M1 timed out (42 msec).\n");
  in.result = {};
  in.outcome = TSolveOutcome::Stopped;
  EXPECT_EQ(FormatResultLine(in), "[SnglSolution, 1thrd(s)] Test #17 M1 stopped (42 msec).\n");
}

TEST_F(ResultLineTest, MainVariantFirstMoveWithoutAnswer) {
  TVariant main;
  main.name = CurrentMainVariantName();
  main.moves.push_back(TVariantMove{kE2E4, "e2-e4", ""});
  m_Problem.m_mapVariants[main.name] = main;
  EXPECT_EQ(FormatResultLine(Input({kE2E4}, TSolveOutcome::Finished)),
            "[SnglSolution, 1thrd(s)] Test #17 M0 ok (42 msec).\n");
  EXPECT_NE(FormatResultLine(Input({kE2E4, kD2D4}, TSolveOutcome::Finished)).find("failed:"), std::string::npos);
}

TEST_F(ResultLineTest, ExpectedOrderChecksComeFirst) {
  m_Problem.SetOption(OPT_EXPECTEDSORTWHITEMOVES, true);
  TResultLineInput in = Input({}, TSolveOutcome::Finished);
  in.sortCheckText = "ExpectedSortWhiteMoves failed: move 2";
  EXPECT_EQ(FormatResultLine(in),
            "[SnglSolution, 1thrd(s)] Test #17 M0 failed: ExpectedSortWhiteMoves failed: move 2\n");
  m_Problem.SetOption(OPT_EXPECTEDSORTWHITEMOVESONLY, true);
  in.sortCheckText.clear();
  EXPECT_EQ(FormatResultLine(in),
            "[SnglSolution, 1thrd(s)] Test #17 M0 ok (42 msec) - ExpectedSortWhiteMovesOnly.\n");
}

}  // namespace
