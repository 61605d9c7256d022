// The engine's progress hook as the window receives it: what a report copies
// into the panel's state, which reports are dropped, the thread rows, the
// texts of the panel and the clock; and reports from several threads while
// the window reads the state.
#include "app/core/progress_receiver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <thread>
#include <vector>

#include "engine/heuristics/heuristic_flags.h"
#include "problems/problem.h"
#include "tests/position/test_boards.h"

namespace {

constexpr int32_t kShownId = 77;

// A problem and a line of records below its root, each one ply deeper.
struct TReportLine {
  TProblem problem{1u};
  ContextBoard root;
  std::deque<TChessboard> plies;  // stable addresses

  explicit TReportLine(int32_t id, const char* fen = "k7/8/1K6/8/8/8/8/1Q6 w - -", uint16_t rootPlies = 5)
      : root(ContextBoardFromFen(fen, rootPlies)) {
    problem.m_nId = id;
    problem.m_nMultithreadingLevels = 1;
    problem.m_nThreadsPerLevel = 1;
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
  // Qb1-b2 Ka8-a7 Qb2-b3: the walk from the last record shows the first two.
  TChessboard* ThreePlies() {
    Play(1, 9);
    Play(56, 48);
    return Play(9, 17);
  }
};

class ProgressReceiverTest : public testing::Test {
 protected:
  void SetUp() override {
    SetProgressCurrentProblem(kShownId);
    SetPeekedThread(-1);
    SetNumberLabels(false);
    SetProgressStatusText("");
    ApplyProgressPanelClick(false, false, 0, 0);
    SetProblemResultText(kShownId, "");
    ClearProgressThreadRows(kShownId);
    ResetProgressReportTime();
    TakePanelRepaintRequest();
    TakeWindowRepaintRequest();
  }
  void TearDown() override { SetProgressCurrentProblem(-1); }
};

TEST_F(ProgressReceiverTest, AReportOfTheShownProblemFillsThePanelState) {
  TReportLine line(kShownId);
  TChessboard* reporter = line.ThreePlies();
  reporter->Heur = SH_ASSERTBLACKKINGSURROUNDED;
  line.problem.m_fProgressPercent = 12.5f;
  line.problem.m_nSearchNodes = 4711;
  SetProblemResultText(kShownId, "Solutions found so far: Qb2");
  const uint64_t before = ProgressPanelState().acceptedReports;

  OnEngineProgress(reporter, nullptr);
  const TProgressPanelState state = ProgressPanelState();
  EXPECT_EQ(state.acceptedReports, before + 1);
  EXPECT_FALSE(state.statusMode);
  EXPECT_EQ(state.pass, 2);
  EXPECT_EQ(state.heur, SH_ASSERTBLACKKINGSURROUNDED);
  EXPECT_FLOAT_EQ(state.percent, 12.5f);
  EXPECT_EQ(state.nodes, 4711u);
  EXPECT_EQ(state.progressText, "Solutions found so far: Qb2");
  ASSERT_EQ(state.heuristicItems.size(), 1u);
  EXPECT_EQ(state.heuristicItems[0].text, "SH_ASSERTBLACKKINGSURROUNDED");
  const std::vector<ProgressLineMove> moves = ProgressLineMovesSnapshot();
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0].m_sText, "Qb1-b2");
  EXPECT_TRUE(TakeWindowRepaintRequest() || TakePanelRepaintRequest());
}

TEST_F(ProgressReceiverTest, ReportsThatChangeNothing) {
  TReportLine shown(kShownId), other(kShownId + 1);
  TChessboard* shownReporter = shown.ThreePlies();
  TChessboard* otherReporter = other.ThreePlies();
  const uint64_t start = ProgressPanelState().acceptedReports;

  // Another problem's report, even long after the last one.
  OnEngineProgress(otherReporter, nullptr);
  EXPECT_EQ(ProgressPanelState().acceptedReports, start);
  EXPECT_FALSE(TakePanelRepaintRequest() || TakeWindowRepaintRequest());

  // Two reports within 500 ms: the second one is dropped.
  OnEngineProgress(shownReporter, nullptr);
  EXPECT_EQ(ProgressPanelState().acceptedReports, start + 1);
  OnEngineProgress(shownReporter, nullptr);
  EXPECT_EQ(ProgressPanelState().acceptedReports, start + 1);
  ResetProgressReportTime();
  OnEngineProgress(shownReporter, nullptr);
  EXPECT_EQ(ProgressPanelState().acceptedReports, start + 2);
}

TEST_F(ProgressReceiverTest, ReportsOfLineRootsDoNotHoldBackTheNextReport) {
  TReportLine line(kShownId);
  TChessboard* reporter = line.ThreePlies();
  const uint64_t start = ProgressPanelState().acceptedReports;
  OnEngineProgress(line.root.get(), nullptr);
  OnEngineProgress(reporter, nullptr);
  EXPECT_EQ(ProgressPanelState().acceptedReports, start + 2);
}

TEST_F(ProgressReceiverTest, WithAPeekedThreadOtherThreadsAreIgnored) {
  TReportLine first(kShownId), second(kShownId);
  TChessboard* a = first.ThreePlies();
  TChessboard* b = second.ThreePlies();
  OnEngineProgress(a, nullptr);  // row 1 (one level: rows in order of arrival)
  ResetProgressReportTime();
  OnEngineProgress(b, nullptr);  // row 2
  ASSERT_EQ(ProgressThreadRow(kShownId, first.root->m_pSearchContext->m_pPlyStack), 1);
  ASSERT_EQ(ProgressThreadRow(kShownId, second.root->m_pSearchContext->m_pPlyStack), 2);

  SetPeekedThread(2);
  const uint64_t start = ProgressPanelState().acceptedReports;
  for (int i = 0; i < 3; ++i) {
    ResetProgressReportTime();  // long after the last report
    OnEngineProgress(a, nullptr);
  }
  EXPECT_EQ(ProgressPanelState().acceptedReports, start);
  OnEngineProgress(b, nullptr);
  EXPECT_EQ(ProgressPanelState().acceptedReports, start + 1);
  EXPECT_EQ(ProgressPanelState().peekedThreadIndex, 0);

  // A worker that ends leaves the rows.
  OnProgressEntryDropped(second.root->m_pSearchContext->m_pPlyStack);
  EXPECT_EQ(ProgressThreadRow(kShownId, second.root->m_pSearchContext->m_pPlyStack), -1);
  OnProgressEntryDropped(first.root->m_pSearchContext->m_pPlyStack);
  EXPECT_EQ(ProgressThreadRowCount(kShownId), 0u);
}

TEST_F(ProgressReceiverTest, StatusTextReplacesTheProgressUntilTheNextReport) {
  TReportLine line(kShownId);
  TChessboard* reporter = line.ThreePlies();
  reporter->Heur = SH_ASSERTBLACKKINGSURROUNDED;
  OnEngineProgress(reporter, nullptr);
  ASSERT_FALSE(ProgressLineMovesSnapshot().empty());
  ApplyProgressPanelClick(true, true, 0, 0);  // the heuristics one by one
  ASSERT_TRUE(ProgressPanelState().heuristicsDetail);
  SetProgressStatusText("Solving stopped");
  TProgressPanelState state = ProgressPanelState();
  EXPECT_TRUE(state.statusMode);
  EXPECT_EQ(state.statusText, "Solving stopped");
  EXPECT_FALSE(state.heuristicsDetail);
  EXPECT_TRUE(ProgressLineMovesSnapshot().empty());
  ResetProgressReportTime();
  OnEngineProgress(reporter, nullptr);
  EXPECT_FALSE(ProgressPanelState().statusMode);
}

TEST_F(ProgressReceiverTest, SelectionFollowsTheLineAndClicks) {
  TReportLine line(kShownId);
  TChessboard* reporter = line.ThreePlies();
  reporter->Heur = SH_ASSERTBLACKKINGSURROUNDED;
  OnEngineProgress(reporter, nullptr);
  TakePanelRepaintRequest();
  TakeWindowRepaintRequest();
  VisitProgressLineMoves([](std::vector<ProgressLineMove>& moves) {
    ASSERT_EQ(moves.size(), 2u);
    SetEntryRect(moves[0], {10, 2, 40, 12});
    SetEntryRect(moves[1], {60, 2, 40, 12});
  });
  // A click on the second move selects it; a click outside the panel clears it.
  EXPECT_TRUE(ApplyProgressPanelClick(true, false, 70, 5));
  EXPECT_EQ(ProgressPanelState().selected, 1);
  EXPECT_FALSE(ApplyProgressPanelClick(true, false, 70, 5));
  // On the pass item: the heuristics one by one, no selection.
  EXPECT_TRUE(ApplyProgressPanelClick(true, true, 1, 1));
  EXPECT_TRUE(ProgressPanelState().heuristicsDetail);
  EXPECT_EQ(ProgressPanelState().selected, -1);
  EXPECT_TRUE(ApplyProgressPanelClick(false, false, 0, 0));
  EXPECT_FALSE(ProgressPanelState().heuristicsDetail);

  // A selection beyond a shorter line is cleared and the window repainted.
  ASSERT_TRUE(ApplyProgressPanelClick(true, false, 70, 5));
  TReportLine shorter(kShownId);
  TChessboard* one = shorter.Play(1, 9);
  TChessboard* two = shorter.Play(56, 48);
  ASSERT_NE(one, two);
  ResetProgressReportTime();
  OnEngineProgress(two, nullptr);  // a line of one move
  EXPECT_EQ(ProgressPanelState().selected, -1);
  EXPECT_TRUE(TakeWindowRepaintRequest());
}

TEST_F(ProgressReceiverTest, ShownContextIsReplacedOnlyWhenItIsTheOldOne) {
  TSearchContext* a = reinterpret_cast<TSearchContext*>(0x1000);
  TSearchContext* b = reinterpret_cast<TSearchContext*>(0x2000);
  TSearchContext* c = reinterpret_cast<TSearchContext*>(0x3000);
  SetShownContext(a);
  ReplaceShownContext(b, c);
  EXPECT_EQ(ShownContext(), a);
  ReplaceShownContext(a, b);
  EXPECT_EQ(ShownContext(), b);
  SetShownContext(nullptr);
}

TEST(ProgressTexts, MemorySizesClockAndItems) {
  const struct {
    uint64_t bytes;
    const char* text;
  } sizes[] = {{0, "0MB"}, {(1ull << 20) - 1, "0MB"}, {999ull << 20, "999MB"}, {1000ull << 20, "1.0GB"},
               {2048ull << 20, "2.0GB"}, {1536ull << 30, "1536.0GB"}};
  for (const auto& c : sizes) EXPECT_EQ(FormatMemorySize(c.bytes), c.text) << c.bytes;

  const struct {
    int32_t seconds;
    const char* text;
  } clocks[] = {{-1, ""}, {0, "0:00"}, {59, "0:59"}, {61, "1:01"}, {3599, "59:59"}, {3600, "1:00:00"},
                {36061, "10:01:01"}};
  for (const auto& c : clocks) EXPECT_EQ(FormatClockText(c.seconds), c.text) << c.seconds;

  TProgressPanelState state;
  state.pass = 1;
  EXPECT_EQ(PassItemText(state), "Pass 1 ");
  state.passLetter = 'b';
  state.heur = 0x80000;
  state.safeModeShown = true;
  EXPECT_EQ(PassItemText(state), "Pass 1b SH(80000h) Safe mode ON ");
  state.pass = 2;  // the letter only below pass 2
  EXPECT_EQ(PassItemText(state), "Pass 2 SH(80000h) Safe mode ON ");

  EXPECT_EQ(MemoryItemText(state), "TR=0MB");
  state.registerItems = 8000000;  // x 96 / 0.73 bytes: 1003 MB
  state.threadsText = "4*4";
  EXPECT_EQ(MemoryItemText(state), "TR=1.0GB Thrds=4*4");
  EXPECT_EQ(PercentText(12.25f), "12.2%");

  ProgressLineMove move;
  move.m_shPliesMade = 3;
  move.m_shPliesBefore = 6;
  EXPECT_EQ(LineLabelText(move, false), "2.");
  EXPECT_EQ(LineLabelText(move, true), "6.");
}

TEST(ProgressTexts, EntryRectanglesRoundTrip) {
  ProgressLineMove move;
  EXPECT_FALSE(EntryRect(move).Contains(0, 0));
  SetEntryRect(move, {5, 6, 70, 14});
  const TEntryRect rect = EntryRect(move);
  EXPECT_TRUE(rect.Contains(5, 6));
  EXPECT_TRUE(rect.Contains(74, 19));
  EXPECT_FALSE(rect.Contains(75, 19));
  EXPECT_FALSE(rect.Contains(4, 10));
}

TEST(SolvingClockCount, TicksAndResets) {
  constexpr int32_t id = 9001;
  RemoveSolvingClock(id);
  EXPECT_EQ(SolvingClockSeconds(id), -1);
  EXPECT_FALSE(ResetSolvingClock(id));
  EXPECT_EQ(SolvingClockSeconds(id), 0);
  for (int i = 0; i < 3; ++i) TickSolvingClock(id);
  EXPECT_EQ(SolvingClockSeconds(id), 3);
  SetRegressionTestRequested(true);
  EXPECT_TRUE(ResetSolvingClock(id));
  SetRegressionTestRequested(false);
  EXPECT_EQ(SolvingClockSeconds(id), 0);
  RemoveSolvingClock(id);
  EXPECT_EQ(SolvingClockSeconds(id), -1);
}

// Several searching threads report while the window reads the state and the
// line; every read sees one whole report.
TEST_F(ProgressReceiverTest, ThreadsReportWhileTheWindowReads) {
  constexpr int kThreads = 4;
  std::vector<std::unique_ptr<TReportLine>> lines;
  std::vector<TChessboard*> reporters;
  for (int t = 0; t < kThreads; ++t) {
    lines.push_back(std::make_unique<TReportLine>(kShownId));
    reporters.push_back(lines.back()->ThreePlies());
    reporters.back()->m_cPass = static_cast<uint8_t>(10 + t);
    reporters.back()->Heur = 0x100u << t;
  }
  std::atomic<bool> done{false};
  std::atomic<int> torn{0}, reads{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      while (reads.load() == 0) std::this_thread::yield();  // the window is reading
      for (int i = 0; i < 200; ++i) {
        ResetProgressReportTime();
        OnEngineProgress(reporters[static_cast<size_t>(t)], nullptr);
        if (i % 50 == 0) OnProgressEntryDropped(lines[static_cast<size_t>(t)]->root->m_pSearchContext->m_pPlyStack);
      }
    });
  std::thread window([&] {
    while (!done.load()) {
      PaintUnderPanelLocks([&](TProgressPanelState& state, std::vector<ProgressLineMove>& moves) {
        if (state.pass >= 10 && state.heur != 0x100u << (state.pass - 10)) torn.fetch_add(1);
        if (!moves.empty() && moves.size() != 2) torn.fetch_add(1);
        for (ProgressLineMove& move : moves) SetEntryRect(move, {1, 1, 10, 10});
      });
      ApplyProgressPanelClick(true, false, 5, 5);
      TakePanelRepaintRequest();
      reads.fetch_add(1);
    }
  });
  for (std::thread& t : threads) t.join();
  done = true;
  window.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_GT(reads.load(), 0);
  const TProgressPanelState state = ProgressPanelState();
  EXPECT_GE(state.pass, 10);
  EXPECT_EQ(state.heur, 0x100u << (state.pass - 10));
}

}  // namespace

namespace {

TEST(FirstMoveListLayout, CellsTextsAndColours) {
  TFirstMoveList list;
  list.moves = {{12, 28, 0, 0},            // e2-e4
                {5, 5, 0, 0},              // a pass: no cell
                {52, 60, QUEEN, 0},        // e7-e8Q
                {52, 60, 3, 0},            // no such promotion: no cell
                {6, 21, 0, 0}, {1, 18, 0, 0}};
  list.doneCount = 1;
  list.underAnalysis = 4;
  const std::vector<TFirstMoveCell> cells = LayOutFirstMoveList(list, 435, 130);
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(cells[0].text, "e2-e4 ");
  EXPECT_EQ(cells[1].text, "e7-e8Q");
  EXPECT_EQ(cells[2].text, "g1-f3 ");
  EXPECT_EQ(cells[0].colour, 0x808080u);  // done
  EXPECT_EQ(cells[1].colour, 0x0080FFu);  // in progress beside others
  EXPECT_EQ(cells[2].colour, 0x0080FFu);
  EXPECT_EQ(cells[3].colour, 0x000000u);  // after the one under analysis
  EXPECT_EQ(cells[1].x, 435);
  EXPECT_EQ(cells[1].y, 145);

  list.hasMarks = true;
  list.analysed = {1, 0, 1, 0, 1, 0};
  list.solved = {0, 0, 1, 0, 0, 0};
  list.scores = {5, 0, 1, 0, 7, 0};
  const std::vector<TFirstMoveCell> marked = LayOutFirstMoveList(list, 0, 0);
  ASSERT_EQ(marked.size(), 4u);
  EXPECT_EQ(marked[0].colour, 0x000000u);  // the lowest score of the open ones
  EXPECT_EQ(marked[1].colour, 0x008000u);  // solved
  EXPECT_EQ(marked[2].colour, 0x808080u);  // a higher score
  EXPECT_EQ(marked[3].colour, 0x000080u);  // not analysed yet
}

TEST(FirstMoveListLayout, AtMost248MovesTwentyACell) {
  TFirstMoveList list;
  for (int i = 0; i < 300; ++i) list.moves.push_back({static_cast<uint8_t>(i % 64), static_cast<uint8_t>((i + 1) % 64), 0, 0});
  list.underAnalysis = 0;
  const std::vector<TFirstMoveCell> cells = LayOutFirstMoveList(list, 10, 20);
  ASSERT_EQ(cells.size(), 248u);
  EXPECT_EQ(cells[19].x, 10);
  EXPECT_EQ(cells[19].y, 20 + 15 * 19);
  EXPECT_EQ(cells[20].x, 60);
  EXPECT_EQ(cells[20].y, 20);
  EXPECT_EQ(cells[247].x, 10 + 50 * 12);
}

}  // namespace
