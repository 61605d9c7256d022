// The regression test from the window: problems of the sample collection
// solved through the solve command with their results in the log, mirrored
// runs, preconditions, a wrong stored answer, and a stop in the middle.
#include "app/core/regression_test.h"

#include "tests/app/regression_test_support.h"

namespace {

TEST_F(RegressionTestTest, QuickRunReproducesTheStoredAnswersOfTheFirstProblems) {
  LanguageGuard english(1);
  OpenCollectionText(SampleProblems(1, 4));
  const std::string oldLog = "an earlier run\n";
  std::ofstream(logPath) << oldLog;
  const uint32_t limitBefore = SolvingThreadSettings().SolveTimeLimit.load();

  RunTest(true, TPromptAnswer::No);

  // The earlier log was kept as the backup; the question was asked once.
  EXPECT_EQ(ReadFile(logPath.string() + ".BAK"), oldLog);
  const std::vector<std::string> texts = prompt.Texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], RegressionTestQuestionText());
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 4u) << ReadFile(logPath);
  for (int id = 1; id <= 4; ++id) ExpectOkLine(lines[id - 1], "SnglSolution", id, 0);
  EXPECT_EQ(host->solvesStarted.load(), 4);
  // The window hears of the end after the thread has gone.
  EXPECT_TRUE(WaitUntil([&] { return host->stateChanges.load() == 2; }, 5000));
  // Flags and the time limit are back; each problem was left at its start.
  EXPECT_FALSE(IsRegressionTestRunning());
  EXPECT_EQ(SolvingThreadSettings().SolveTimeLimit.load(), limitBefore);
  const auto problem = CurrentProblem();
  ASSERT_NE(problem, nullptr);
  EXPECT_EQ(problem->m_nId, 4);
  EXPECT_EQ(ViewState().shownBoard, problem->StartPosition());
}

TEST_F(RegressionTestTest, MirroredRunsFollowTheMirrorOptionsAndPutTheProblemBack) {
  LanguageGuard english(1);
  // Problem 4 can castle: its mirrored run is skipped.
  OpenCollectionText(SampleProblems(1, 3, {{2, "2 #2 NOMIRROR"}, {3, "3 #2 MIRRORONLY"}}) +
                     "4 #2\n{\n\tDescription: castling\n\tFEN: 4k3/8/8/8/8/8/8/4K2R\n}\n");
  const auto castling = OpenCollection().Find(4);
  ASSERT_NE(castling, nullptr);
  const std::vector<uint8_t> castlingBefore(castling->StartPosition()->m_aBoard,
                                            castling->StartPosition()->m_aBoard + 64);
  const auto first = OpenCollection().Find(1);
  ASSERT_NE(first, nullptr);
  const std::vector<uint8_t> boardBefore(first->StartPosition()->m_aBoard, first->StartPosition()->m_aBoard + 64);
  const std::vector<TChessMove> answerBefore = first->m_vAnswer.m_vMoves;
  const std::string descriptionBefore = first->m_sDescription;

  RunTest(true, TPromptAnswer::Yes);

  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 5u) << ReadFile(logPath);
  ExpectOkLine(lines[0], "SnglSolution", 1, 0);
  ExpectOkLine(lines[1], "SnglSolution", 1, 1);
  ExpectOkLine(lines[2], "SnglSolution", 2, 0);  // NoMirror: solved once
  ExpectOkLine(lines[3], "SnglSolution", 3, 1);  // MirrorOnly: only the mirrored run
  EXPECT_TRUE(std::regex_match(lines[4], std::regex("\\[SnglSolution, 1thrd\\(s\\)\\] Prob\\.#4 M0 No solution "
                                                    "\\([0-9]+ msec\\)\\.")))
      << lines[4];
  EXPECT_EQ(std::vector<uint8_t>(castling->StartPosition()->m_aBoard, castling->StartPosition()->m_aBoard + 64),
            castlingBefore);
  // The mirrored problem is as it was.
  const std::vector<uint8_t> boardAfter(first->StartPosition()->m_aBoard, first->StartPosition()->m_aBoard + 64);
  EXPECT_EQ(boardAfter, boardBefore);
  ASSERT_EQ(first->m_vAnswer.m_vMoves.size(), answerBefore.size());
  EXPECT_EQ(first->m_vAnswer.m_vMoves[0].From, answerBefore[0].From);
  EXPECT_EQ(first->m_vAnswer.m_vMoves[0].To, answerBefore[0].To);
  EXPECT_EQ(first->m_sDescription, descriptionBefore);
  EXPECT_EQ(first->m_nMirrorState[0].load(), 0);
  EXPECT_EQ(first->m_nMirrorState[1].load(), 0);

  // Without mirrored runs a MirrorOnly problem is not solved at all.
  RunTest(true, TPromptAnswer::No);
  const std::vector<std::string> second = LogLines();
  ASSERT_EQ(second.size(), 3u) << ReadFile(logPath);
  ExpectOkLine(second[0], "SnglSolution", 1, 0);
  ExpectOkLine(second[1], "SnglSolution", 2, 0);
}

TEST_F(RegressionTestTest, WrongStoredAnswerAndMissingDataAreReported) {
  LanguageGuard english(1);
  std::string problems = SampleProblems(1, 3, {{2, "2 #2 REQUIRES QR"}, {3, "3 #2 ALLSOLUTIONS ALLSOLUTIONSREQUIRES q"}});
  const std::string right = "Answer:  Rh4-h8", wrong = "Answer:  Rf7-f8";
  ASSERT_NE(problems.find(right), std::string::npos);
  problems.replace(problems.find(right), right.size(), wrong);
  OpenCollectionText(problems);

  RunTest(false, TPromptAnswer::No);

  // The found and the stored key, then one line per missing data and the
  // result of problem 3, solved for one solution.
  const std::string expected =
      "[SnglSolution, 1thrd(s)] Test #1 M0 failed:\n\tfound:\n\n1. Rh4-h8\n\tshould be:\n\n1. Rf7-f8\n"
      "Requires clause not satisfied\n"
      "AllSolutionsRequires clause not satisfied\n";
  const std::string text = ReadFile(logPath);
  EXPECT_EQ(text.substr(0, expected.size()), expected);
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 10u) << text;
  ExpectOkLine(lines[9], "SnglSolution", 3, 0);
  EXPECT_EQ(host->solvesStarted.load(), 2);  // problem 2 is skipped
  EXPECT_FALSE(OpenCollection().Find(3)->HasOption(OPT_ALLSOLUTIONS));
}

// After the key Re4-e7 Black has only Kb8-c8, and Ra1-a8 is White's only mate.
std::string GuiCheckProblem(int id, const std::string& mainVariant) {
  return std::to_string(id) + " #2 GUICHECK\n//!VARIANTS\n//!{Main variant} " + mainVariant +
         "\n//!ENDVARIANTS\n{\n\tFEN: 1k6/8/8/8/4R3/8/8/R1K5\n}\n";
}

TEST_F(RegressionTestTest, MainVariantIsPlayedAgainstTheEngine) {
  LanguageGuard english(1);
  OpenCollectionText(GuiCheckProblem(1, "Re4-e7 Kb8-c8 Ra1-a8") + GuiCheckProblem(2, "Re4-e7 Kb8-a8 Ra1-a7"));

  RunTest(false, TPromptAnswer::No);

  const std::string text = ReadFile(logPath);
  const std::string defence = BestDefenceErrorLine("Kb8-a8", "Kb8-c8");
  const std::string auxMate = AuxMateErrorLine("Ra1-a7", "Ra1-a8");
  // Problem 1 agrees with the engine; problem 2 differs in both moves.
  const size_t second = text.find("Test #2 M0 ok");
  ASSERT_NE(text.find("Test #1 M0 ok"), std::string::npos) << text;
  ASSERT_NE(second, std::string::npos) << text;
  EXPECT_EQ(text.find("Failed:"), text.find(defence)) << text;
  EXPECT_GT(text.find(defence), second) << text;
  EXPECT_GT(text.find(auxMate), text.find(defence)) << text;
  EXPECT_EQ(text.find("Failed:", text.find(auxMate) + 1), std::string::npos) << text;
  // Black's defence and White's continuation were solved from the board.
  EXPECT_EQ(host->solvesStarted.load(), 6);
  EXPECT_EQ(ViewState().shownBoard, CurrentProblem()->StartPosition());
}

TEST_F(RegressionTestTest, StopInTheMiddleEndsWithoutAPassedLine) {
  LanguageGuard english(1);
  OpenCollectionText(SampleProblems(1, 3));
  SetSolveDriverOverride(&RunsUntilStopped);
  prompt.answer = TPromptAnswer::No;
  RunRegressionTestCommand(true);
  ASSERT_TRUE(WaitUntil([] { return g_driverRunning.load(); }, 30000));
  EXPECT_TRUE(IsRegressionTestRunning());
  // The quick run's time limit, as the solving thread reports a solve it ended.
  EXPECT_EQ(SolvingThreadSettings().SolveTimeLimit.load(), kQuickRegressionTimeLimit);
  LogSolvingTimeLimitHit();
  // A second test is refused while this one runs.
  RunRegressionTestCommand(true);
  EXPECT_EQ(prompt.Texts().back(), SolvingPendingText());

  // The stop command: the request is cleared, then the solve is stopped.
  StopRegressionTest();
  StopSolving(*presenter);
  ASSERT_TRUE(WaitUntil([] { return !IsBackgroundWorkRunning(); }, 30000));
  JoinRegressionThread();

  EXPECT_EQ(ReadFile(logPath), "Solving time limit hit: 64 seconds\n");
  EXPECT_EQ(host->solvesStarted.load(), 1);
  EXPECT_FALSE(IsAnySolveRunning());
  const auto problem = CurrentProblem();
  ASSERT_NE(problem, nullptr);
  EXPECT_EQ(problem->m_nId, 1);
  EXPECT_EQ(ViewState().shownBoard, problem->StartPosition());
}

TEST_F(RegressionTestTest, WindowGoingAwayDoesNotKeepTheTestWaiting) {
  LanguageGuard english(1);
  OpenCollectionText(SampleProblems(1, 2));
  // A window that takes work but no longer runs it.
  std::mutex lock;
  std::vector<std::function<void()>> held;
  SetGuiThreadPoster([&](std::function<void()> work) {
    std::lock_guard<std::mutex> guard(lock);
    held.push_back(std::move(work));
  });
  RunRegressionTestCommand(true);
  ASSERT_TRUE(WaitUntil(
      [&] {
        std::lock_guard<std::mutex> guard(lock);
        return !held.empty();
      },
      10000));
  // What the window's destructor does: stop, detach the host, join.
  StopRegressionTest();
  SetRegressionTestHost(nullptr);
  std::future<void> joined = std::async(std::launch::async, [] { JoinRegressionThread(); });
  ASSERT_EQ(joined.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_FALSE(IsBackgroundWorkRunning());
  EXPECT_EQ(host->solvesStarted.load(), 0);
  SetGuiThreadPoster(nullptr);
  std::lock_guard<std::mutex> guard(lock);
  held.clear();  // dropped unrun
}

TEST_F(RegressionTestTest, EmptyCollectionEndsAtOnceAndCancelStartsNothing) {
  LanguageGuard english(1);
  OpenCollectionText("");
  SolvingThreadSettings().SolveTimeLimit = 1234;
  RunTest(true, TPromptAnswer::No);
  EXPECT_EQ(ReadFile(logPath), "");
  EXPECT_EQ(SolvingThreadSettings().SolveTimeLimit.load(), 1234u);
  EXPECT_EQ(host->solvesStarted.load(), 0);
  EXPECT_FALSE(IsRegressionTestRunning());

  std::ofstream(logPath) << "kept\n";
  prompt.answer = TPromptAnswer::Cancel;
  RunRegressionTestCommand(false);
  EXPECT_FALSE(IsBackgroundWorkRunning());
  EXPECT_EQ(ReadFile(logPath), "kept\n");
  SolvingThreadSettings().SolveTimeLimit = savedTimeLimit;
}

}  // namespace
