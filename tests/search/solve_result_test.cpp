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
// half keeps its own depth through the file, while the plain record (what an
// older reader sees) shows only the half stored last.
TEST_F(ResultRecordTest, EachHalfKeepsItsOwnDepthThroughTheFile) {
  struct Case {
    bool firstHalfFirst;
    uint16_t firstDepth, secondDepth;
    uint16_t singleDepth, allDepth;  // what a new reader finds after reloading
    bool plainSingle, plainAll;      // the halves the plain record shows
  };
  const Case cases[] = {
      {true, 7, 7, 7, 7, true, true},
      {true, 7, 9, 7, 9, false, true},   // the single half stays at 7
      {false, 9, 7, 7, 9, true, false},  // the all-solutions half stays at 9
      {false, 9, 9, 9, 9, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.firstHalfFirst << " " << c.firstDepth << " " << c.secondDepth);
    fs::remove_all("SolvedProblemsDB");
    TChessboardRegister<bool> reg;
    Bind(reg);
    if (c.firstHalfFirst) {
      StoreSingleSolutionResult(&reg, &kE2E4, c.firstDepth, 11);
      ASSERT_TRUE(StoreAllSolutionsResult(&reg, {kE2E4, kD2D4}, c.secondDepth, 22));
    } else {
      ASSERT_TRUE(StoreAllSolutionsResult(&reg, {kE2E4, kD2D4}, c.firstDepth, 22));
      StoreSingleSolutionResult(&reg, &kE2E4, c.secondDepth, 11);
    }
    const std::string bytes = ReadAll(RecordFile(reg));
    EXPECT_EQ(bytes[0], char(c.secondDepth));
    EXPECT_EQ(bytes[2] != 0, c.plainSingle);
    EXPECT_EQ(bytes[3] != 0, c.plainAll);
    const bool hidden = !(c.plainSingle && c.plainAll);
    EXPECT_EQ(bytes.size(), 48u + 2u * 4u + (hidden ? 12u : 0u));

    TChessboardRegister<bool> again;
    Bind(again);
    EXPECT_EQ(IsRootResultKnownForMoves(&again, -1) != 0, c.plainSingle);
    EXPECT_EQ(IsRootLineKnownForMoves(&again, -1) != 0, c.plainAll);
    const TResultRecordDepths depths = GetResultRecordDepths(&again);
    EXPECT_EQ(depths.firstSolution, c.singleDepth);
    EXPECT_EQ(depths.allSolutions, c.allDepth);
    EXPECT_TRUE(IsAllSolutionsResultKnown(&again, c.allDepth));
    EXPECT_FALSE(IsAllSolutionsResultKnown(&again, c.allDepth + 2));
    EXPECT_TRUE(IsFirstSolutionResultKnown(&again, c.singleDepth));
    EXPECT_FALSE(IsFirstSolutionResultKnown(&again, c.singleDepth - 2));  // a key within 7 says nothing about 5
    EXPECT_EQ(again.m_vRootLine.size(), 2u);
    EXPECT_EQ(again.m_RootResult.m_nSolveMsA, 11);
    EXPECT_EQ(again.m_RootResult.m_nSolveMsB, 22);
  }
}

TEST_F(ResultRecordTest, HiddenHalfIsShownAgainAtItsDepthAndSurvivesAThirdDepth) {
  TChessboardRegister<bool> reg;
  Bind(reg);
  StoreSingleSolutionResult(&reg, &kE2E4, 7, 1);
  StoreAllSolutionsResult(&reg, {kD2D4}, 9, 2);
  StoreAllSolutionsResult(&reg, {kD2D4}, 11, 3);  // the single half keeps 7
  EXPECT_EQ(GetResultRecordDepths(&reg).firstSolution, 7);
  EXPECT_EQ(GetResultRecordDepths(&reg).allSolutions, 11);
  StoreAllSolutionsResult(&reg, {kD2D4}, 7, 4);  // both at 7 again: the plain record
  const std::string bytes = ReadAll(RecordFile(reg));
  EXPECT_EQ(bytes.size(), 48u + 4u);
  EXPECT_EQ(bytes[2], 1);
  EXPECT_EQ(bytes[3], 1);
  EXPECT_EQ(GetResultRecordDepths(&reg).firstSolution, 7);
}

TEST_F(ResultRecordTest, TrailerThatDoesNotBelongToTheRecordIsIgnored) {
  TChessboardRegister<bool> reg;
  Bind(reg);
  StoreSingleSolutionResult(&reg, &kE2E4, 7, 1);
  StoreAllSolutionsResult(&reg, {kD2D4}, 9, 2);
  const fs::path file = RecordFile(reg);
  std::string bytes = ReadAll(file);
  ASSERT_EQ(bytes.size(), 48u + 4u + 12u);
  const std::string good = bytes;
  bytes[bytes.size() - 1] ^= 0x40;  // a damaged check
  register_files_test::WriteAll(file, bytes);
  TChessboardRegister<bool> damaged;
  Bind(damaged);
  EXPECT_EQ(GetResultRecordDepths(&damaged).firstSolution, 0);
  EXPECT_EQ(GetResultRecordDepths(&damaged).allSolutions, 9);

  register_files_test::WriteAll(file, good);
  TChessboardRegister<bool> changed;
  Bind(changed);
  changed.m_RootResult.m_nSolveMsA = 99;  // the register's record is no longer the file's
  EXPECT_EQ(GetResultRecordDepths(&changed).firstSolution, 0);
}

TEST_F(ResultRecordTest, SameKeyMoveAtSameOrGreaterDepthChangesNothing) {
  TChessboardRegister<bool> reg;
  Bind(reg);
  StoreSingleSolutionResult(&reg, &kE2E4, 7, 10);
  reg.m_RootResult.m_nDateA = 1;  // a mark that a rewrite would replace
  StoreSingleSolutionResult(&reg, &kE2E4, 7, 99);
  EXPECT_EQ(reg.m_RootResult.m_nDateA, 1);
  EXPECT_EQ(reg.m_RootResult.m_nSolveMsA, 10);
  StoreSingleSolutionResult(&reg, &kE2E4, 9, 99);  // a mate within 7 plies is also one within 9
  EXPECT_EQ(reg.m_RootResult.m_nDateA, 1);
  EXPECT_EQ(reg.m_RootResult.m_shDepth, 7);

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
      {{}, TSolveOutcome::ThreadError, "Failed: a thread has completed with error"},
      {{kE2E4}, TSolveOutcome::ThreadError, "e2-e4 - failed: a thread has completed with error"},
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
  // A thread error fails the test even when the answer was found.
  in.result = {kE2E4, kD2D4};
  in.outcome = TSolveOutcome::ThreadError;
  EXPECT_EQ(FormatResultLine(in),
            "[SnglSolution, 1thrd(s)] Test #17 M1 failed: a thread has completed with error (42 msec).\n");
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
