// What the board view paints besides the board: the buttons under the
// progress panel, the enlarged progress area, the highlight of an animated
// move, the description line with its links, the moves list's marks and the
// moves/details tabs. Each painted control is checked where the mouse
// handler looks for it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTest>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/core/mouse_input.h"
#include "app/core/move_takeback.h"
#include "app/core/problem_helpers.h"
#include "app/core/variant_play.h"
#include "app/core/view_state.h"
#include "app/gui/board_view.h"
#include "app/gui/progress_panel.h"
#include "problems/links.h"
#include "problems/problem.h"
#include "problems/variants.h"
#include "storage/precalc/global_register_standin.h"
#include "storage/registers/undo_snapshots.h"
#include "tests/app/board_edit_support.h"
#include "tests/app/language_guard.h"
#include "tests/app/temp_paths.h"

namespace {

using board_edit_support::Move;
using board_edit_support::Sq;

const QColor kButtonFace(225, 236, 246);
const QColor kWhite(255, 255, 255);

QRect FromShell(const TShellRect& rect) {
  return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top + 1);
}

bool IsEmptyShell(const TShellRect& rect) { return !rect.Differs(TShellRect()); }

int CountPixels(const QImage& image, const QRect& area, const std::function<bool(const QColor&)>& test) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) count += test(image.pixelColor(x, y)) ? 1 : 0;
  return count;
}

int CountColour(const QImage& image, const QRect& area, const QColor& colour) {
  return CountPixels(image, area, [&colour](const QColor& c) { return c == colour; });
}

int CountNotWhite(const QImage& image, const QRect& area) {
  return CountPixels(image, area, [](const QColor& c) { return c != kWhite; });
}

// Records the links the view opens.
class LinkRecordingHost : public BoardMouseHost {
 public:
  using BoardMouseHost::BoardMouseHost;
  void OpenLink(const std::string& url) override { opened.push_back(url); }
  std::vector<std::string> opened;
};

bool NoMateAnywhere(const TChessboard*, int16_t* plies) {
  *plies = 0;
  return true;
}

class BoardPaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUserPrompt(&prompt);
    ResetMouseInputState();
    SetMouseLayout(TMouseLayout());
  }
  void TearDown() override {
    SetUserPrompt(nullptr);
    SetStandinMateSource(previousSource);
    AnimatedFromSquare().store(-1);
    ViewState().progressAreaLarge = false;
    ViewState().boardViewRotated = false;
    ClearAllRedoLists();
    ClearSnapshotStacks();
    ResetMouseInputState();
    SetMouseLayout(TMouseLayout());
    std::filesystem::remove(path);
  }
  void Open(const std::string& header, const std::string& fen) {
    board_edit_support::OpenOneProblemFile(path, header, fen);
    ClearAllRedoLists();
    ClearSnapshotStacks();
    view.FitToProgressArea();
  }
  QImage Paint() { return view.grab().toImage(); }
  void Click(const QPoint& point) { QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, point); }

  board_edit_support::RecordingPrompt prompt;
  BoardView view;
  TStandinMateSource previousSource = SetStandinMateSource(nullptr);
  std::filesystem::path path = UniqueTempPath("board_view_paint_test", ".cp");
};

TEST_F(BoardPaintTest, ButtonsUnderTheProgressPanelAreDrawnWhereTheyAreHit) {
  Open("1 #2", "k7/8/2K5/8/8/8/8/7R");
  const QImage image = Paint();
  const TMouseLayout layout = MouseLayout();
  const struct {
    TShellRect recorded;
    QRect painted;
    TMouseTarget target;
  } buttons[] = {
      {layout.rotate, BoardView::RotateButtonRect(), TMouseTarget::Rotate},
      {layout.progressSize, BoardView::ProgressSizeButtonRect(), TMouseTarget::ProgressSize},
  };
  for (const auto& button : buttons) {
    EXPECT_EQ(FromShell(button.recorded), button.painted);
    // The button's face fills it; its edge lies on its border; outside is white.
    EXPECT_GT(CountColour(image, button.painted, kButtonFace), button.painted.width() * button.painted.height() / 3);
    EXPECT_EQ(CountNotWhite(image, button.painted.adjusted(-2, -2, 2, 2)) , CountNotWhite(image, button.painted));
    EXPECT_EQ(HitTestClientPoint(layout, button.painted.center().x(), button.painted.center().y(), false, false),
              button.target);
  }
  // Both lie below the progress panel, inside the view.
  EXPECT_GT(BoardView::RotateButtonRect().top(), BoardView::ProgressAreaRect().bottom());
  EXPECT_LE(BoardView::RotateButtonRect().bottom(), view.height() - 1);
  // The painted rotate button turns the board.
  Click(BoardView::RotateButtonRect().center());
  EXPECT_TRUE(ViewState().boardViewRotated);
}

TEST_F(BoardPaintTest, EnlargedProgressAreaMakesTheViewTallerAndFramesThePanel) {
  const struct {
    const char* header;
    int height;
  } cases[] = {{"1 #2", 639}, {"1 #30", 639}, {"1 #31", 709}, {"1 #64", 709}, {"1 #65", 959}};
  auto* panel = new ProgressPanel(&view);
  for (const auto& c : cases) {
    ViewState().progressAreaLarge = false;
    Open(c.header, "k7/8/2K5/8/8/8/8/7R");
    EXPECT_EQ(view.height(), 557) << c.header;
    const QImage small = Paint();
    ViewState().progressAreaLarge = true;
    view.FitToProgressArea();
    const QImage large = Paint();
    ASSERT_EQ(large.height(), c.height) << c.header;
    EXPECT_EQ(panel->geometry(), QRect(55, 470, 555, 32 + c.height - 557)) << c.header;
    // The frame of the enlarged panel runs along its new bottom edge.
    const int bottom = 502 + c.height - 557;
    EXPECT_GT(CountPixels(large, QRect(60, bottom, 540, 1), [](const QColor& p) { return p != kWhite; }), 500)
        << c.header;
    EXPECT_EQ(CountPixels(small, QRect(60, 503, 540, 1), [](const QColor& p) { return p != kWhite; }), 0);
    // The buttons moved down with it, and the mouse handler looks for them there.
    EXPECT_EQ(BoardView::RotateButtonRect().top(), 510 + c.height - 557);
    EXPECT_EQ(FromShell(MouseLayout().progressSize), BoardView::ProgressSizeButtonRect());
  }
  // Back to the small area: the view shrinks after the next paint.
  ViewState().progressAreaLarge = false;
  Paint();
  QTRY_COMPARE_WITH_TIMEOUT(view.height(), 557, 2000);
  EXPECT_EQ(panel->geometry(), QRect(55, 470, 555, 32));
}

TEST_F(BoardPaintTest, TheSquareAnAnimationIsAboutToMoveIsFramed) {
  Open("1 #2", "k7/8/2K5/8/8/8/4P3/7R");
  const QColor green(34, 204, 34);
  for (const bool rotated : {false, true}) {
    ViewState().boardViewRotated = rotated;
    const QRect e2 = BoardView::SquareRect(Sq('e', 2), rotated);
    AnimatedFromSquare().store(-1);
    EXPECT_EQ(CountColour(Paint(), e2, green), 0);
    AnimatedFromSquare().store(Sq('e', 2));
    const QImage framed = Paint();
    EXPECT_GT(CountColour(framed, e2, green), 4 * 40) << rotated;  // three pixels deep on four sides
    EXPECT_EQ(CountColour(framed, BoardView::SquareRect(Sq('e', 3), rotated), green), 0);
    AnimatedFromSquare().store(64);  // off the board: nothing
    EXPECT_EQ(CountColour(Paint(), e2, green), 0);
  }
}

TEST_F(BoardPaintTest, ALongDescriptionIsCutAndItsLinkIsDrawnAndOpens) {
  Open("1 #2", "k7/8/2K5/8/8/8/8/7R");
  LinkRecordingHost host(&view);
  view.SetMouseInputHost(&host);
  const std::string filler(40, 'w');
  const std::string texts[] = {
      "Y123 " + filler + " " + filler + " " + filler + " " + filler,
      "Source Y123 and P1234567 " + filler + " " + filler + " " + filler,
  };
  for (const std::string& text : texts) {
    CurrentProblem()->m_sDescription = text;
    std::vector<TLinkSegment> segments;
    const std::wstring wide = QString::fromStdString(text).toStdWString();
    if (!SplitTextIntoProblemLinks(wide, segments)) SplitTextAtFirstUrl(wide, segments);
    std::vector<std::string> addresses;
    for (const TLinkSegment& segment : segments)
      if (segment.IsLink()) addresses.push_back(segment.m_sAddress);
    ASSERT_FALSE(addresses.empty()) << text;

    const QImage image = Paint();
    const TMouseLayout layout = MouseLayout();
    ASSERT_EQ(view.LinkRects().size(), addresses.size()) << text;
    ASSERT_EQ(layout.links.size(), addresses.size());
    for (size_t i = 0; i < addresses.size(); ++i) {
      EXPECT_EQ(layout.links[i].address, addresses[i]);
      const QRect link = view.LinkRects()[i];
      EXPECT_EQ(FromShell(layout.links[i].rect), link);
      EXPECT_GT(CountPixels(image, link.adjusted(0, 0, 0, 2),
                            [](const QColor& c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; }),
                link.width());  // blue text and underline
      EXPECT_EQ(HitTestClientPoint(layout, link.center().x(), link.center().y(), false, false), TMouseTarget::Link);
    }
    // Cut to the strip: nothing of the text reaches the next-problem button.
    const int textRight = [&image] {
      for (int x = 598; x > 0; --x)
        for (int y = 2; y < 28; ++y)
          if (image.pixelColor(x, y).lightness() < 120) return x;
      return 0;
    }();
    EXPECT_LT(textRight, 598);
    EXPECT_GT(textRight, view.LinkRects().back().right());
    EXPECT_LE(layout.description.right, 540);
    const QRect link = view.LinkRects().back();
    host.opened.clear();
    Click(link.center());
    EXPECT_EQ(host.opened, std::vector<std::string>{addresses.back()});
  }
  // Without a description the editor's hit area is the fixed one.
  CurrentProblem()->m_sDescription.clear();
  Paint();
  EXPECT_TRUE(view.LinkRects().empty());
  EXPECT_EQ(FromShell(MouseLayout().description), QRect(120, 0, 469, 30));
  view.SetMouseInputHost(nullptr);
}

TEST_F(BoardPaintTest, MovesListMarksFollowTheVariants) {
  LanguageGuard english(1);
  Open("1 #3", "k7/8/2K5/8/8/8/8/7R");
  auto problem = CurrentProblem();
  ParseVariant(&problem->m_mapVariants["Main variant"], "{Main variant} h1-h7 a8-b8 h7-h8", false);
  ParseVariant(&problem->m_mapVariants["Other"], "{Other} c6-b6 a8-b8 h1-h8", false);
  const QColor gold(240, 190, 30), otherFill(200, 215, 245), darkGreen(0, 64, 0);
  const auto expectMark = [this](const QImage& image, const TMouseLayout& layout) {
    const QRect mark = view.MainVariantMarkRect();
    EXPECT_EQ(FromShell(layout.markMainVariant), mark);
    EXPECT_EQ(mark.size(), QSize(16, 16));
    EXPECT_GT(CountNotWhite(image, mark), 10);
    EXPECT_EQ(HitTestClientPoint(layout, mark.center().x(), mark.center().y(), false, false),
              TMouseTarget::MarkMainVariant);
  };

  // At the start both variants go on: one branch mark where the first move goes.
  QImage image = Paint();
  TMouseLayout layout = MouseLayout();
  ASSERT_EQ(layout.branchIcons.size(), 1u);
  ASSERT_EQ(view.BranchMarkRects().size(), 1u);
  EXPECT_EQ(FromShell(layout.branchIcons[0].rect), view.BranchMarkRects()[0]);
  EXPECT_EQ(view.BranchMarkRects()[0], QRect(461, 132, 13, 13));
  EXPECT_EQ(layout.branchIcons[0].variants, (std::vector<std::string>{"Main variant", "Other"}));
  EXPECT_GT(CountNotWhite(image, view.BranchMarkRects()[0]), 10);
  const QPoint branch = view.BranchMarkRects()[0].center();
  EXPECT_EQ(HitTestClientPoint(layout, branch.x(), branch.y(), false, false), TMouseTarget::BranchIcon);
  expectMark(image, layout);
  EXPECT_EQ(view.MainVariantMarkRect().topLeft(), QPoint(607, 131));
  EXPECT_EQ(CountColour(image, view.MainVariantMarkRect(), gold), 0);  // the start: hollow

  // The main variant's first move: drawn dark green, the other variant branches off there.
  ASSERT_TRUE(PlayMoveOnShownBoard(Move(Sq('h', 1), Sq('h', 7))));
  image = Paint();
  layout = MouseLayout();
  ASSERT_EQ(layout.branchIcons.size(), 1u);
  EXPECT_EQ(layout.branchIcons[0].variants, std::vector<std::string>{"Other"});
  EXPECT_EQ(FromShell(layout.branchIcons[0].rect), QRect(461, 132, 13, 13));
  EXPECT_GT(CountColour(image, QRect(475, 130, 75, 25), darkGreen), 5);
  expectMark(image, layout);
  EXPECT_GT(CountColour(image, view.MainVariantMarkRect(), gold), 20);

  // Leaving the main variant: the mark turns to "other", level with the last move's row.
  ASSERT_TRUE(PlayMoveOnShownBoard(Move(Sq('a', 8), Sq('b', 8))));
  ASSERT_TRUE(PlayMoveOnShownBoard(Move(Sq('c', 6), Sq('b', 6))));
  image = Paint();
  layout = MouseLayout();
  expectMark(image, layout);
  EXPECT_EQ(view.MainVariantMarkRect().top(), 131 + 25);
  EXPECT_EQ(CountColour(image, view.MainVariantMarkRect(), gold), 0);
  EXPECT_GT(CountColour(image, view.MainVariantMarkRect(), otherFill), 10);
  // Two plies of the main variant stay green; the third is black.
  EXPECT_GT(CountColour(image, QRect(555, 130, 75, 25), darkGreen), 5);
  EXPECT_EQ(CountColour(image, QRect(475, 155, 75, 25), darkGreen), 0);
  // The main variant leaves the line at White's second move.
  ASSERT_EQ(layout.branchIcons.size(), 2u);
  EXPECT_EQ(layout.branchIcons[1].variants, std::vector<std::string>{"Main variant"});
  EXPECT_EQ(FromShell(layout.branchIcons[1].rect), QRect(461, 157, 13, 13));

  // The position-setting mode shows no moves list and no marks.
  ViewState().positionSettingMode = true;
  Paint();
  ViewState().positionSettingMode = false;
  EXPECT_TRUE(MouseLayout().branchIcons.empty());
  EXPECT_TRUE(IsEmptyShell(MouseLayout().markMainVariant));
}

TEST_F(BoardPaintTest, TabsAppearWithPrecalculatedDataAndTheActiveOneIsOpenBelow) {
  Open("1 #2", "k7/8/2K5/8/8/8/8/7R");
  QImage image = Paint();
  EXPECT_FALSE(view.MovesTabRect().isValid());  // no data: the palette
  EXPECT_TRUE(IsEmptyShell(MouseLayout().movesTab));

  SetStandinMateSource(&NoMateAnywhere);
  image = Paint();
  TMouseLayout layout = MouseLayout();
  ASSERT_TRUE(view.MovesTabRect().isValid());
  EXPECT_EQ(FromShell(layout.movesTab), QRect(430, 37, 96, 41));
  EXPECT_EQ(FromShell(layout.detailsTab), QRect(527, 37, 95, 41));
  const QColor active(62, 176, 247), other(160, 174, 184);
  // The moves tab is active: top, left and right edges only.
  EXPECT_EQ(image.pixelColor(478, 37), active);
  EXPECT_EQ(image.pixelColor(430, 60), active);
  EXPECT_EQ(image.pixelColor(526, 60), active);
  EXPECT_NE(image.pixelColor(478, 77), active);
  EXPECT_EQ(image.pixelColor(574, 77), other);  // the details tab is framed all round

  Click(FromShell(layout.detailsTab).center());
  EXPECT_TRUE(MouseInputState().detailsView);
  image = Paint();
  layout = MouseLayout();
  EXPECT_EQ(image.pixelColor(574, 37), active);
  EXPECT_NE(image.pixelColor(574, 77), active);
  EXPECT_EQ(image.pixelColor(478, 77), other);
  // The details list: one cell per legal move, each hit where it is drawn.
  ASSERT_FALSE(view.DetailTexts().empty());
  EXPECT_EQ(layout.detailCells.size(), view.DetailTexts().size());
  EXPECT_EQ(FromShell(layout.detailCells[0].rect), QRect(440, 130, 96, 16));
  EXPECT_TRUE(IsEmptyShell(MouseLayout().markMainVariant));  // no moves list meanwhile

  // Without data the tabs go and the moves view comes back.
  SetStandinMateSource(nullptr);
  Paint();
  EXPECT_FALSE(view.MovesTabRect().isValid());
  EXPECT_FALSE(MouseInputState().detailsView);
}

}  // namespace
