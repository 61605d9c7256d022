// The progress panel and the clock on the window's thread: reports from a
// searching thread reach the panel only through its repaint poll; what it
// paints (texts and the grabbed image), clicks on it, and the clock's text.
#include "app/gui/progress_panel.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>
#include <deque>
#include <thread>

#include "app/core/progress_receiver.h"
#include "app/core/view_state.h"
#include "engine/heuristics/heuristic_flags.h"
#include "problems/problem.h"
#include "tests/app/reported_line.h"
#include "tests/position/test_boards.h"

namespace {

constexpr int32_t kPanelProblemId = 4242;

// Qb1-b2 Ka8-a7 Qb2-b3 below a root of a problem; the report shows the first two moves.
// The reported line with a heuristic word and progress figures to paint.
struct TPanelLine : TReportedLine {
  TPanelLine() : TReportedLine(kPanelProblemId) {
    plies.back().Heur = SH_ASSERTBLACKKINGSURROUNDED;
    problem.m_fProgressPercent = 50.0f;
    problem.m_nSearchNodes = 987654;
  }
};

class ProgressPanelTest : public testing::Test {
 protected:
  void SetUp() override {
    m_savedId = ViewState().currentId;
    m_savedStatus = ViewState().statusText;
    ViewState().currentId = kPanelProblemId;
    ViewState().statusText.clear();
    m_client.resize(640, 557);
    m_widgets = InstallProgressPanel(&m_client);
    SetPeekedThread(-1);
    SetNumberLabels(false);
    SetProblemResultText(kPanelProblemId, "");
    ClearProgressThreadRows(kPanelProblemId);
    ApplyProgressPanelClick(false, false, 0, 0);
    SetProgressStatusText("Ready");
    m_widgets.panel->PollRepaint();
    ResetProgressReportTime();
  }
  void TearDown() override {
    UninstallProgressReceiver();
    ViewState().currentId = m_savedId;
    ViewState().statusText = m_savedStatus;
    SetProgressCurrentProblem(-1);
  }
  // A report from a searching thread.
  void ReportFromThread(TChessboard* position) {
    std::thread search([position] { ReportProgress(position, nullptr); });
    search.join();
  }
  QImage Grab() { return m_widgets.panel->grab().toImage(); }

  int32_t m_savedId = -1;
  std::string m_savedStatus;
  QWidget m_client;
  TProgressWidgets m_widgets;
};

TEST_F(ProgressPanelTest, AThreadsReportIsPaintedAfterThePoll) {
  TPanelLine line;
  Grab();
  ASSERT_EQ(m_widgets.panel->PaintedTexts(), QStringList{"Ready"});
  ReportFromThread(line.Reporter());
  // The hook touched no widget: the panel still shows what it painted last.
  QCoreApplication::processEvents();
  EXPECT_EQ(m_widgets.panel->PaintedTexts(), QStringList{"Ready"});

  m_widgets.panel->PollRepaint();
  Grab();
  const QStringList expected{"Pass 2 SH(80000h) ", "TR=0MB", "1. ", "Qb1-b2", "Ka8-a7", "50.0%", "987654"};
  EXPECT_EQ(m_widgets.panel->PaintedTexts(), expected);
}

TEST_F(ProgressPanelTest, ResultTextAndNumberLabels) {
  TPanelLine line;
  SetProblemResultText(kPanelProblemId, "Solutions found so far: Qb2");
  SetNumberLabels(true);
  ReportFromThread(line.Reporter());
  m_widgets.panel->PollRepaint();
  Grab();
  const QStringList texts = m_widgets.panel->PaintedTexts();
  ASSERT_GE(texts.size(), 4);
  EXPECT_EQ(texts[0], "Solutions found so far: Qb2... ");
  EXPECT_TRUE(texts.contains("5. "));  // remaining plies + 1 before Qb1-b2
}

TEST_F(ProgressPanelTest, ClicksShowHeuristicsAndSelectAMove) {
  TPanelLine line;
  ReportFromThread(line.Reporter());
  m_widgets.panel->PollRepaint();
  QImage image = Grab();
  const QRect pass = m_widgets.panel->PassItemRect();
  ASSERT_TRUE(pass.isValid());
  const QColor yellow(255, 255, 0);
  EXPECT_NE(image.pixelColor(pass.topLeft() + QPoint(1, 1)), yellow);

  QTest::mouseClick(m_widgets.panel, Qt::LeftButton, {}, pass.center());
  image = Grab();
  EXPECT_TRUE(ProgressPanelState().heuristicsDetail);
  EXPECT_EQ(image.pixelColor(pass.topLeft() + QPoint(1, 1)), yellow);
  EXPECT_TRUE(m_widgets.panel->PaintedTexts().contains("SH_ASSERTBLACKKINGSURROUNDED"));

  // A click on the second move selects it and draws it on yellow.
  auto secondMove = [] {
    TEntryRect rect;
    VisitProgressLineMoves([&](std::vector<ProgressLineMove>& moves) {
      if (moves.size() == 2) rect = EntryRect(moves[1]);
    });
    return rect;
  };
  TEntryRect second = secondMove();
  ASSERT_GT(second.width, 0);
  QTest::mouseClick(m_widgets.panel, Qt::LeftButton, {}, QPoint(second.x + second.width / 2, second.y + 2));
  image = Grab();
  EXPECT_EQ(ProgressPanelState().selected, 1);
  EXPECT_FALSE(ProgressPanelState().heuristicsDetail);
  second = secondMove();  // the line moved up: the heuristics are no longer listed
  ASSERT_GT(second.width, 0);
  EXPECT_EQ(image.pixelColor(second.x + 1, second.y + 1), yellow);
  EXPECT_NE(image.pixelColor(second.x - 3, second.y + 1), yellow);

  // A click outside the panel (in the window's coordinates) clears the selection.
  EXPECT_FALSE(m_widgets.panel->HitTest(QPoint(5, 5)));
  EXPECT_EQ(ProgressPanelState().selected, -1);
  EXPECT_TRUE(m_widgets.panel->HitTest(ProgressPanel::DefaultGeometry().topLeft() + QPoint(1, 1)));
}

TEST_F(ProgressPanelTest, TheWindowsStatusTextReplacesTheProgress) {
  TPanelLine line;
  ReportFromThread(line.Reporter());
  m_widgets.panel->PollRepaint();
  Grab();
  ASSERT_EQ(m_widgets.panel->PaintedTexts().value(0), "Pass 2 SH(80000h) ");
  ViewState().statusText = "Removing temporary data from memory...";
  m_widgets.panel->PollRepaint();
  Grab();
  EXPECT_EQ(m_widgets.panel->PaintedTexts(), QStringList{"Removing temporary data from memory..."});
}

TEST_F(ProgressPanelTest, AReportOfAnotherProblemIsNotShown) {
  TPanelLine line;
  line.problem.m_nId = kPanelProblemId + 1;
  ReportFromThread(line.Reporter());
  m_widgets.panel->PollRepaint();
  Grab();
  EXPECT_EQ(m_widgets.panel->PaintedTexts(), QStringList{"Ready"});
}

TEST_F(ProgressPanelTest, ThreadsReportWhileThePanelPaints) {
  std::deque<TPanelLine> lines(3);
  std::atomic<bool> done{false};
  std::vector<std::thread> searches;
  for (TPanelLine& line : lines)
    searches.emplace_back([&done, &line] {
      while (!done.load()) {
        ResetProgressReportTime();
        ReportProgress(line.Reporter(), nullptr);
      }
    });
  // Paint until the searches have had many reports accepted meanwhile.
  const uint64_t start = ProgressPanelState().acceptedReports;
  int paints = 0;
  while (paints < 30 || ProgressPanelState().acceptedReports < start + 100) {
    m_widgets.panel->PollRepaint();
    Grab();
    ++paints;
  }
  done = true;
  for (std::thread& search : searches) search.join();
  m_widgets.panel->PollRepaint();
  Grab();
  EXPECT_EQ(m_widgets.panel->PaintedTexts().value(0), "Pass 2 SH(80000h) ");
}

TEST_F(ProgressPanelTest, ClockShowsTheCurrentSolvesTime) {
  SolvingClock* clock = m_widgets.clock;
  EXPECT_FALSE(clock->isVisibleTo(&m_client));
  ResetSolvingClock(kPanelProblemId);
  clock->SetClockTimer(kPanelProblemId, true);
  EXPECT_TRUE(clock->IsRunning(kPanelProblemId));
  EXPECT_TRUE(clock->isVisibleTo(&m_client));
  EXPECT_EQ(clock->Text(), "0:00");
  for (int i = 0; i < 61; ++i) clock->OnClockTimer(kPanelProblemId);
  EXPECT_EQ(clock->Text(), "1:01");
  clock->OnClockTimer(kPanelProblemId + 1);  // another solve's clock
  EXPECT_EQ(clock->Text(), "1:01");
  const QImage image = clock->grab().toImage();
  EXPECT_FALSE(image.isNull());
  clock->SetClockTimer(kPanelProblemId, false);
  EXPECT_FALSE(clock->IsRunning());
  EXPECT_FALSE(clock->isVisibleTo(&m_client));
}

}  // namespace

namespace {

TEST(FirstMoveListPainting, CellsAreDrawnInTheirColours) {
  QImage image(640, 557, QImage::Format_RGB32);
  image.fill(Qt::white);
  TFirstMoveList list;
  list.moves = {{12, 28, 0, 0}, {6, 21, 0, 0}};
  list.doneCount = 1;  // the first one grey, the second green (alone in progress)
  list.underAnalysis = 1;
  {
    QPainter painter(&image);
    QFont font = painter.font();
    font.setStyleStrategy(QFont::NoAntialias);  // pure colours to look for
    painter.setFont(font);
    PaintFirstMoveList(painter, 435, 130, list);
  }
  auto cellHas = [&](const QRect& cell, const QColor& colour) {
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      for (int x = cell.left(); x <= cell.right(); ++x)
        if (image.pixelColor(x, y) == colour) return true;
    return false;
  };
  EXPECT_EQ(image.pixelColor(421, 131), QColor(240, 240, 240));  // the list's ground
  EXPECT_TRUE(cellHas(QRect(435, 130, 49, 14), QColor(128, 128, 128)));
  EXPECT_TRUE(cellHas(QRect(435, 145, 49, 14), QColor(0, 128, 0)));
  EXPECT_FALSE(cellHas(QRect(435, 160, 49, 14), QColor(0, 128, 0)));
}

}  // namespace
