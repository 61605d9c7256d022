#include "app/core/window_utilities.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QWidget>

#include <bit>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/core/fen_check.h"
#include "app/core/progress_receiver.h"
#include "app/core/view_state.h"
#include "app/gui/window_utilities_gui.h"
#include "engine/search/user_prompt.h"
#include "tests/app/board_edit_support.h"
#include "tests/app/language_guard.h"
#include "tests/app/temp_paths.h"

namespace {

class RecordingPrompt : public IUserPrompt {
 public:
  RecordingPrompt() { SetUserPrompt(this); }
  ~RecordingPrompt() override { SetUserPrompt(nullptr); }
  TPromptAnswer Ask(TPromptKind kind, const std::string& title, const std::string& text, TPromptAnswer) override {
    boxes.push_back(title + "|" + text);
    return kind == TPromptKind::Question ? TPromptAnswer::Yes : TPromptAnswer::Ok;
  }
  void RequestRepaint() override {}
  std::vector<std::string> boxes;
};

// Every character is 7 pixels wide.
int SevenPerChar(const std::wstring& text) { return static_cast<int>(text.size()) * 7; }

TEST(WindowUtilities, ProgressAreaHeights) {
  EXPECT_EQ(ProgressAreaClientHeight(false, 200), 557);
  EXPECT_EQ(ProgressAreaClientHeight(true, 0), 639);
  EXPECT_EQ(ProgressAreaClientHeight(true, 60), 639);
  EXPECT_EQ(ProgressAreaClientHeight(true, 61), 709);
  EXPECT_EQ(ProgressAreaClientHeight(true, 128), 709);
  EXPECT_EQ(ProgressAreaClientHeight(true, 129), 959);
  EXPECT_EQ(FrameAllowance(5), 0);
  EXPECT_EQ(FrameAllowance(4), 3);
  EXPECT_EQ(FrameAllowance(8), 11);
}

TEST(WindowUtilities, ToggleProgressAreaResizesTheWindow) {
  TViewState& view = ViewState();
  const bool saved = view.progressAreaLarge;
  view.progressAreaLarge = false;
  QWidget window;
  window.resize(300, 300);
  // Not enlarged: a refit leaves the window as it is.
  EXPECT_TRUE(ToggleProgressArea(&window, false));
  EXPECT_EQ(window.size(), QSize(300, 300));
  RefitProgressArea(&window);
  EXPECT_EQ(window.size(), QSize(300, 300));

  const int large = ProgressAreaClientHeight(true, CurrentProblemLinePlies());
  EXPECT_TRUE(ToggleProgressArea(&window, true));
  EXPECT_TRUE(view.progressAreaLarge);
  EXPECT_EQ(window.size(), QSize(640, large));
  window.resize(640, 100);
  RefitProgressArea(&window);  // enlarged: fitted again
  EXPECT_EQ(window.size(), QSize(640, large));
  EXPECT_TRUE(ToggleProgressArea(&window, true));
  EXPECT_FALSE(view.progressAreaLarge);
  EXPECT_EQ(window.size(), QSize(640, 557));
  view.progressAreaLarge = saved;
}

TEST(WindowUtilities, FitTextToWidthCutsInStepsOfSevenPixels) {
  EXPECT_EQ(FitTextToWidth(L"abcdef", SevenPerChar, 42, nullptr), L"abcdef");
  // 140 px into 70: 10 characters go, then 3 more, leaving 7 and "...".
  EXPECT_EQ(FitTextToWidth(L"abcdefghijklmnopqrst", SevenPerChar, 70, nullptr), L"abcdefg...");
  // Never fewer than 6 characters; a text of 6 is not cut at all.
  EXPECT_EQ(FitTextToWidth(L"abcdefghijkl", SevenPerChar, 10, nullptr), L"abcdef...");
  EXPECT_EQ(FitTextToWidth(L"abcdef", SevenPerChar, 10, nullptr), L"abcdef");
}

TEST(WindowUtilities, FitTextToWidthAbbreviatesNamesBeforeCutting) {
  std::vector<TLinkSegment> items = {{L"Jan Kowalski, 1990 ", ""}, {L"P0001", "https://example.org/P0001"}};
  const std::wstring text = L"Jan Kowalski, 1990 P0001";
  const std::wstring fitted = FitTextToWidth(text, SevenPerChar, 7 * 23, &items);
  EXPECT_EQ(fitted, L"J. Kowalski, 1990 P0001");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].m_sText, L"J. Kowalski, 1990 ");
  EXPECT_EQ(items[0].m_sFullText, L"Jan Kowalski, 1990 ");
  EXPECT_EQ(items[1].m_sText, L"P0001");
}

TEST(WindowUtilities, FitTextToWidthShortensLinksBeforeDroppingThem) {
  // The cut falls in "Title ": the link behind it would be dropped, so the
  // links are shortened first; when even that does not fit, the cut wins.
  std::vector<TLinkSegment> items = {{L"Source ", ""}, {L"Title ", ""}, {L"P1", "https://example.org/P1"}};
  EXPECT_EQ(FitTextToWidth(L"Source Title P1", SevenPerChar, 7 * 12, &items), L"Source Ti...");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].m_sText, L"Ti...");

  // Shortened links that fit are kept.
  items = {{L"Ab ", ""}, {L"Cd ", ""}, {L"P0001", "https://example.org/P0001"}, {L" x", ""}};
  std::wstring joined;
  ShortenTextItems(items, joined, false);
  EXPECT_EQ(joined, L"Ab Cd P... x");
  EXPECT_EQ(items[2].m_sFullText, L"P0001");
}

TEST(WindowUtilities, DescriptionLinksAreMeasuredAndClipped) {
  std::vector<TLinkSegment> items = {{L"ab", ""}, {L"P1", "u1"}, {L"cd", ""}};
  for (int i = 2; i <= 7; ++i) items.push_back({L"Pxxxxx", "u" + std::to_string(i)});
  const auto links = LayoutDescriptionLinks(items, SevenPerChar, TShellRect::InitRect(100, 5, 180, 25));
  EXPECT_EQ(links[0].address, "u1");
  EXPECT_FALSE(links[0].rect.Differs(TShellRect::InitRect(114, 5, 128, 25)));
  EXPECT_FALSE(links[1].rect.Differs(TShellRect::InitRect(142, 5, 180, 25)));  // clipped at the right edge
  EXPECT_EQ(links[4].address, "u5");  // five links at most
  EXPECT_EQ(DescriptionLinkAt(links, 120, 10), "u1");
  EXPECT_EQ(DescriptionLinkAt(links, 130, 10), "");
  EXPECT_EQ(DescriptionLinkAt(links, 120, 26), "");
}

TEST(WindowUtilities, ToolTipsAreEmptiedOnlyWhenTheyHaveText) {
  std::vector<std::string> updates;
  TToolTipTables tables([&](int index, bool first, const std::string& text) {
    updates.push_back((first ? "A" : "B") + std::to_string(index) + "=" + text);
  });
  tables.SetFirst(3, "move 3");
  tables.ClearToolTip(3);
  tables.ClearToolTip(3);  // already empty: no update
  tables.ClearToolTip(4);
  EXPECT_EQ(updates, (std::vector<std::string>{"A3=move 3", "A3="}));
  updates.clear();
  EXPECT_EQ(tables.AddSecond("x"), 0);
  EXPECT_EQ(tables.AddSecond(""), 1);
  EXPECT_EQ(tables.AddSecond("z"), 2);
  tables.ClearAllToolTips();
  EXPECT_EQ(tables.SecondUsed(), 0);
  EXPECT_EQ(updates, (std::vector<std::string>{"B0=x", "B1=", "B2=z", "B0=", "B2="}));
  for (int i = 0; i < TToolTipTables::kSecondCount; ++i) tables.AddSecond("t");
  EXPECT_EQ(tables.AddSecond("over"), -1);
}

TEST(WindowUtilities, PrecalcThreadCount) {
  struct Case {
    int perLevel, levels, cores, threads;
  };
  const Case cases[] = {{4, 2, 8, 8}, {4, 1, 8, 4}, {8, 2, 8, 8}, {2, 2, 8, 4}, {3, 3, 8, 8}, {2, 3, 16, 8}, {1, 4, 8, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(GetPrecalcThreadCount(c.perLevel, c.levels, c.cores), c.threads)
        << c.perLevel << " " << c.levels << " " << c.cores;
}

TEST(WindowUtilities, PrecalcProgressTexts) {
  EXPECT_EQ(MemorySizeText(999.9), "999MB");
  EXPECT_EQ(MemorySizeText(1000.0), "1.0GB");
  const std::string big = PrecalcProgressText(10000000, 0, 5, 12.5, false, -1, 1);
  EXPECT_EQ(big, "TR=1.2GB Searching for #5: 12.50%");
  EXPECT_EQ(PrecalcProgressText(1000, uint64_t{2} << 30, 7, 99.994, true, 3, 1),
            "TR=0MB GR=2.0GB Searching for #7 (b) (of at least #3) : 99.99%");
  EXPECT_EQ(PrecalcProgressText(0, 0, 2, 0, true, -1, 0), "TR=0MB Szukanie #2 (b): 0.00%");

  LanguageGuard english(1);
  ReportPrecalcProgress(9, 50, false, -1);
  const std::string status = ProgressPanelState().statusText;
  EXPECT_EQ(status.rfind("TR=", 0), 0u);
  EXPECT_NE(status.find(" Searching for #9: 50.00%"), std::string::npos);
}

TEST(WindowUtilities, AffinityToggleRefusesAMenuChangedOutside) {
  RecordingPrompt prompt;
  LanguageGuard english(1);
  const uint64_t current = AffinityMaskInForce();
  ASSERT_NE(current, 0u);
  const TAffinityToggle toggle = ToggleProcessorAffinity(0, current ^ 1u);
  EXPECT_TRUE(toggle.outsideChange);
  EXPECT_FALSE(toggle.changed);
  EXPECT_EQ(AffinityMaskInForce(), current);
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0],
            "Information|Settings were changed outside the program.\nRetry the attempt to change settings.");
}

// In a child process: the toggles change the process's own affinity.
TEST(WindowUtilities, AffinityToggleSetsTheMaskOrIsRefusedWhenEmpty) {
  EXPECT_EXIT(
      {
        const uint64_t allowed = AffinityMaskInForce();
        const uint64_t lowest = allowed & (~allowed + 1);
        const int first = std::countr_zero(lowest);
        bool good = platform::SetProcessAffinityMask(lowest);
        // Unchecking the only checked processor: an empty mask, refused.
        const TAffinityToggle empty = ToggleProcessorAffinity(first, lowest);
        good = good && !empty.changed && !empty.outsideChange && !empty.error.empty() &&
               AffinityMaskInForce() == lowest;
        const uint64_t others = allowed & ~lowest;
        if (others != 0) {
          const int second = std::countr_zero(others);
          const TAffinityToggle added = ToggleProcessorAffinity(second, lowest);
          good = good && added.changed && AffinityMaskInForce() == (lowest | (uint64_t{1} << second));
        }
        _exit(good ? 0 : 1);  // no exit handlers in the child
      },
      ::testing::ExitedWithCode(0), "");
}

// Without privileges (a superuser gives them up in the child), lowering is
// taken and a raise is either taken or reported; the menu item in force
// follows what the system holds.
TEST(WindowUtilities, PriorityCommandsReportTheRefusedRaise) {
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && setuid(65534) != 0) _exit(2);
        RecordingPrompt prompt;
        LanguageGuard english(1);
        const platform::TPriorityChange lowered = SetPriorityCommand(203);
        bool good = lowered.ok && PriorityCommandInForce() == 203 && prompt.boxes.empty();
        const platform::TPriorityChange raised = SetPriorityCommand(200);
        if (raised.ok)
          good = good && PriorityCommandInForce() == 200 && prompt.boxes.empty();
        else
          good = good && PriorityCommandInForce() == 203 && prompt.boxes.size() == 1 &&
                 prompt.boxes[0].rfind("Information|The priority could not be changed: ", 0) == 0;
        good = good && !SetPriorityCommand(199).ok;
        _exit(good ? 0 : 1);  // no exit handlers in the child
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(WindowUtilitiesGui, OpenFrameLeavesTheBottomOpen) {
  QImage image(20, 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    DrawOpenFrame(painter, TShellRect::InitRect(2, 2, 10, 10), QBrush(Qt::black));
  }
  EXPECT_EQ(image.pixel(5, 2), qRgb(0, 0, 0));    // top
  EXPECT_EQ(image.pixel(2, 7), qRgb(0, 0, 0));    // left
  EXPECT_EQ(image.pixel(10, 7), qRgb(0, 0, 0));   // right
  EXPECT_EQ(image.pixel(5, 10), qRgb(255, 255, 255));  // bottom stays open
  EXPECT_EQ(image.pixel(11, 7), qRgb(255, 255, 255));
}

TEST(WindowUtilitiesGui, TrayMenuOpensOnClicksAboveTheCursor) {
  EXPECT_EQ(TrayMenuPosition(QPoint(100, 300), QSize(80, 50)), QPoint(100, 250));
  QMenu menu;
  menu.addAction("Show program");
  menu.addAction("Close program");
  EXPECT_FALSE(ShowTrayMenu(&menu, QSystemTrayIcon::DoubleClick, QPoint(200, 400)));
  EXPECT_FALSE(menu.isVisible());
  EXPECT_TRUE(ShowTrayMenu(&menu, QSystemTrayIcon::Context, QPoint(200, 400)));
  EXPECT_TRUE(menu.isVisible());
  menu.hide();
  EXPECT_TRUE(ShowTrayMenu(&menu, QSystemTrayIcon::Trigger, QPoint(200, 400)));
  menu.hide();
}

TEST(WindowUtilitiesGui, CheckFenCommandCancelsOrReportsTheChosenFile) {
  RecordingPrompt prompt;
  LanguageGuard english(1);
  RunCheckFenCodesCommand(nullptr, [] { return std::string(); });
  EXPECT_TRUE(prompt.boxes.empty());
  RunCheckFenCodesCommand(nullptr, [] { return std::string("/nonexistent_dir_u1/list.txt"); });
  EXPECT_EQ(prompt.boxes, std::vector<std::string>{"Information|Error opening file /nonexistent_dir_u1/list.txt"});
}

// The command looks in the open collection, and a larger progress area
// follows the line of its current problem.
TEST(WindowUtilitiesGui, CheckFenCommandAndProgressAreaUseTheOpenCollection) {
  const std::filesystem::path collection = UniqueTempPath("window_utilities_open", ".cp");
  const std::filesystem::path list = UniqueTempPath("window_utilities_list", ".txt");
  board_edit_support::OpenOneProblemFile(collection, "1 #31", "4k3/8/8/8/8/8/8/R3K3");
  {
    std::ofstream out(list, std::ios::binary);
    out << "1. 4k3/8/8/8/8/8/8/R3K3 w - - 0 1\r\n";
  }
  RecordingPrompt prompt;
  LanguageGuard english(1);
  RunCheckFenCodesCommand(nullptr, [&] { return list.string(); });
  ASSERT_EQ(prompt.boxes.size(), 2u);  // the question, then the summary
  EXPECT_EQ(prompt.boxes[1],
            "Information|All FEN codes found in this file are already present in the current .cp file opened in "
            "program window.");

  EXPECT_EQ(CurrentProblemLinePlies(), 61);
  TViewState& view = ViewState();
  const bool saved = view.progressAreaLarge;
  view.progressAreaLarge = false;
  QWidget window;
  ToggleProgressArea(&window, true);
  EXPECT_EQ(window.height(), 709);
  view.progressAreaLarge = saved;
  std::filesystem::remove(list);
  std::filesystem::remove(FenNotFoundFilePath(list.string()));
  std::filesystem::remove(collection);
}

}  // namespace
