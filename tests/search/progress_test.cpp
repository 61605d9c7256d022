#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/search/progress.h"
#include "platform/solver_error.h"
#include "problems/problem.h"
#include "tests/position/test_boards.h"

namespace {

// A line of records below a root: each record one ply below the previous one.
struct TLine {
  TProblem problem{1u};
  ContextBoard root;
  std::deque<TChessboard> plies;  // stable addresses

  TLine(const char* fen, uint16_t rootPlies) : root(ContextBoardFromFen(fen, rootPlies)) {
    root->m_pProblem = &problem;
    root->m_cPass = 2;
  }
  TChessboard* Last() { return plies.empty() ? root.get() : &plies.back(); }
  TChessboard* Play(Square from, Square to) {
    TChessboard* parent = Last();
    TChessboard next = *parent;
    next.m_pParent = parent;
    next.m_LastMove = {from, to, 0, 0};
    next.m_aBoard[to] = parent->m_aBoard[from];
    next.m_aBoard[from] = 0;
    next.m_shPliesLeft = static_cast<uint16_t>(parent->m_shPliesLeft - 1);
    plies.push_back(next);
    return &plies.back();
  }
  // Kings stepping a1-a2 and h8-h7 and back.
  void Shuffle(int count) {
    static const Square steps[4][2] = {{0, 8}, {63, 55}, {8, 0}, {55, 63}};
    for (int i = 0; i < count; ++i) Play(steps[i % 4][0], steps[i % 4][1]);
  }
};

size_t CountOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(ProgressLine, RootShowsPassPercentAndNodesOnly) {
  TLine line("7k/8/8/8/8/8/8/K7 w - -", 3);
  line.root->m_cPass = 1;
  line.problem.m_fProgressPercent = 12.5f;
  line.problem.m_nSearchNodes = 4711;
  EXPECT_EQ(FormatProgressLine(line.root.get()), "Pass 1, 12.5% 4711             \r");
}

TEST(ProgressLine, MovesHeuristicsAndThePrintedLine) {
  TLine line("k7/8/1K6/8/8/8/8/1Q6 w - -", 3);
  line.Play(1, 9);                          // Qb1-b2
  TChessboard* reporter = line.Play(56, 57);  // Ka8-b8: the walk starts at its parent
  reporter->Heur = SH_ASSERTBLACKKINGSURROUNDED;
  line.problem.m_fProgressPercent = 50.0f;
  line.problem.m_nSearchNodes = 7;
  const std::string expected = "Pass 2SH:80000h, 3. Qb1-b2, 50.0% 7             \r";
  EXPECT_EQ(FormatProgressLine(reporter), expected);
  testing::internal::CaptureStdout();
  PrintProgressToConsole(reporter, "ignored");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);  // one percent sign
}

TEST(ProgressLine, LongLinesShowAtMost24MovesPerStep) {
  struct TCase {
    uint16_t plies;
    int played;
    size_t shown;
  } const cases[] = {{31, 30, 24}, {51, 50, 48}, {51, 20, 19}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.plies);
    TLine line("7k/8/8/8/8/8/8/K7 w - -", c.plies);
    line.Shuffle(c.played);
    const std::string text = FormatProgressLine(line.Last());
    EXPECT_EQ(CountOf(text, ", ") - 1, c.shown);  // the first comma follows the pass
    EXPECT_EQ(BuildGUIProgressMoves(line.Last()), 0u);
    EXPECT_EQ(ProgressLineMovesSnapshot().size(), c.shown);
  }
}

TEST(ProgressLine, GuiMovesComeRootFirst) {
  TLine line("k7/8/1K6/8/8/8/8/1Q6 w - -", 5);
  line.root->m_pSearchContext->m_State.p.m_nThreadId = 4;
  line.Play(1, 9);
  line.Play(56, 57);
  EXPECT_EQ(BuildGUIProgressMoves(line.Play(9, 10)), 0u);
  const std::vector<ProgressLineMove> moves = ProgressLineMovesSnapshot();
  ASSERT_EQ(moves.size(), 2u);
  const ProgressLineMove& first = moves[0];
  EXPECT_EQ(first.m_sText, "Qb1-b2");
  EXPECT_EQ(first.m_shPliesBefore, 5);
  EXPECT_EQ(first.m_shPliesMade, 1);
  EXPECT_EQ(first.m_nThreadId, 4);
  EXPECT_EQ(first.m_aBoard[9], line.plies[0].m_aBoard[9]);
  EXPECT_EQ(moves[1].m_sText, "Ka8-b8");
  EXPECT_EQ(moves[1].m_shPliesMade, 2);

  // The window keeps its own values in the line it visits.
  VisitProgressLineMoves([](std::vector<ProgressLineMove>& shown) { shown[1].m_qwWindow1 = 77; });
  EXPECT_EQ(ProgressLineMovesSnapshot()[1].m_qwWindow1, 77u);

  line.root->Heur = SH_ASSERTBLACKKINGSURROUNDED;
  EXPECT_EQ(BuildGUIProgressMoves(line.root.get()), SH_ASSERTBLACKKINGSURROUNDED);
  EXPECT_TRUE(ProgressLineMovesSnapshot().empty());
}

TEST(ProgressHook, CallsTheInstalledReceiver) {
  static int calls = 0;
  TLine line("7k/8/8/8/8/8/8/K7 w - -", 3);
  SetProgressCallback([](TChessboard*, const char* text) { calls += text == nullptr ? 1 : 10; });
  EXPECT_TRUE(ReportProgress(line.root.get(), nullptr));
  SetProgressCallback(nullptr);
  EXPECT_FALSE(ReportProgress(line.root.get(), nullptr));
  EXPECT_EQ(calls, 1);
}

// A level's dropped entry reaches the drop hook with its key, never the
// progress hook (whose text stays a text).
TEST(ProgressHook, DroppedEntriesHaveTheirOwnHook) {
  static int progressCalls = 0;
  static const TChessboard* dropped = nullptr;
  TLine line("7k/8/8/8/8/8/8/K7 w - -", 3);
  SetProgressCallback([](TChessboard*, const char*) { ++progressCalls; });
  EXPECT_FALSE(ReportProgressEntryDropped(line.root.get()));  // no drop hook yet
  SetProgressEntryDropCallback([](const TChessboard* key) { dropped = key; });
  EXPECT_TRUE(ReportProgressEntryDropped(line.root.get()));
  SetProgressEntryDropCallback(nullptr);
  SetProgressCallback(nullptr);
  EXPECT_EQ(dropped, line.root.get());
  EXPECT_EQ(progressCalls, 0);
}

// A hook that throws never reaches the search: the report is dropped, the
// error's text goes to the log (the error stream without a window).
TEST(ProgressHook, AThrowingHookIsLoggedAndTheSearchGoesOn) {
  TLine line("7k/8/8/8/8/8/8/K7 w - -", 3);
  SetProgressCallback([](TChessboard*, const char*) { throw SolverError("window gone"); });
  SetProgressEntryDropCallback([](const TChessboard*) { throw std::runtime_error("no such entry"); });
  testing::internal::CaptureStderr();
  EXPECT_TRUE(ReportProgress(line.root.get(), nullptr));
  EXPECT_TRUE(ReportProgressEntryDropped(line.root.get()));
  const std::string log = testing::internal::GetCapturedStderr();
  SetProgressCallback(nullptr);
  SetProgressEntryDropCallback(nullptr);
  EXPECT_NE(log.find("Progress report dropped: window gone\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Progress entry drop failed: no such entry\n"), std::string::npos) << log;
}

}  // namespace
