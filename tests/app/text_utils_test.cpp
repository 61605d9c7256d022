#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QWidget>

#include <map>
#include <mutex>
#include <thread>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/core/text_utils.h"
#include "app/core/window_geometry.h"
#include "app/gui/window_utils.h"
#include "engine/position/chess_types.h"
#include "engine/position/language.h"
#include "engine/search/user_prompt.h"
#include "tests/app/language_guard.h"

namespace {

TEST(TextUtils, ParseTrimmedInt) {
  struct Row {
    const wchar_t* text;
    int32_t expected;
  };
  const Row rows[] = {
      {L"  42  ", 42},  {L"   ", -1},         {L"", -1},          {L"-17", -17},
      {L"+8", 8},       {L"12abc", 12},       {L"abc", 0},        {L"- 5", 0},
      {L"\t5", 0},      {L"99999999999", INT32_MAX}, {L"-99999999999", INT32_MIN},
      {L"-2147483648", INT32_MIN},
  };
  for (const Row& row : rows) EXPECT_EQ(ParseTrimmedInt(row.text, -1), row.expected) << "'" << row.text << "'";
}

TEST(TextUtils, TrimSearchTextIfFEN) {
  const std::wstring fen = L"8/8/8/8/8/8/8/K6k w - - 0 1";
  std::wstring text = L"  " + fen + L" ";
  TrimSearchTextIfFEN(text);
  EXPECT_EQ(text, fen);
  // Not a FEN: the blanks stay.
  text = L" Kowalski ";
  TrimSearchTextIfFEN(text);
  EXPECT_EQ(text, L" Kowalski ");
  text = L"";
  TrimSearchTextIfFEN(text);
  EXPECT_EQ(text, L"");
}

TEST(TextUtils, AbbreviateGivenNames) {
  const std::pair<const wchar_t*, const wchar_t*> rows[] = {
      {L"Jan Adam Kowalski", L"J. A. Kowalski"},
      {L"Jan van Kowalski", L"J. van Kowalski"},          // lower-case words stay
      {L"Kowalski", L"Kowalski"},                         // a single word stays
      {L"jan kowalski", L"jan kowalski"},                 // no surname
      {L"Jo Kowalski", L"Jo Kowalski"},                   // two letters are no given name
      {L"Anna Nowak-Kowalska", L"A. Nowak-Kowalska"},     // one inner hyphen
      {L"Anna Nowak-Kowalska-Lis", L"Anna Nowak-Kowalska-Lis"},  // two hyphens: only the first word is a surname
      {L"\u0141ukasz \u017b\u00f3\u0142kiewski", L"\u0141. \u017b\u00f3\u0142kiewski"},
      {L"\u041e\u043b\u0435\u043a\u0441\u0430\u043d\u0434\u0440 \u0428\u0435\u0432\u0447\u0435\u043d\u043a\u043e",
       L"\u041e. \u0428\u0435\u0432\u0447\u0435\u043d\u043a\u043e"},
      {L"Jan Kowalski jr", L"J. Kowalski jr"},
      {L" Adam Nowak", L" A. Nowak"},
  };
  for (const auto& [text, expected] : rows) EXPECT_EQ(AbbreviateGivenNames(text), expected);
}

TEST(TextUtils, AbbreviateNameList) {
  EXPECT_EQ(AbbreviateNameList(L"Jan Kowalski, Adam Nowak, 1990"), L"J. Kowalski, A. Nowak, 1990");
  // From the part with a digit on, nothing is shortened.
  EXPECT_EQ(AbbreviateNameList(L"Jan Kowalski, 2nd Prize, Adam Nowak"), L"J. Kowalski, 2nd Prize, Adam Nowak");
  EXPECT_EQ(AbbreviateNameList(L"Jan Kowalski,,Adam Nowak"), L"J. Kowalski,,A. Nowak");
  EXPECT_EQ(AbbreviateNameList(L""), L"");
}

TEST(TextUtils, NameLetters) {
  for (wchar_t c : {L'A', L'Z', L'\u00c9', L'\u0141', L'\u017b', L'\u0404', L'\u0416', L'\u0391'})
    EXPECT_TRUE(IsNameLetter(c) && IsUpperCaseNameLetter(c)) << int(c);
  for (wchar_t c : {L'a', L'\u00e9', L'\u0142', L'\u017c', L'\u0454', L'\u0436', L'\u03b1'})
    EXPECT_TRUE(IsNameLetter(c) && !IsUpperCaseNameLetter(c)) << int(c);
  for (wchar_t c : {L'1', L'-', L' ', L'.', L'\u00d7', L'\u2654'}) EXPECT_FALSE(IsNameLetter(c)) << int(c);
}

TEST(WindowGeometry, Rectangles) {
  const TShellRect rect = TShellRect::InitRectFromSize(10, 20, 5, 3);
  EXPECT_EQ(rect.right, 14);
  EXPECT_EQ(rect.bottom, 22);
  const TShellRect zero = TShellRect::InitRectFromSize(10, 20, 0, -4);
  EXPECT_EQ(zero.right, 10);
  EXPECT_EQ(zero.bottom, 20);
  // right excluded, bottom included
  EXPECT_TRUE(rect.Contains(10, 20));
  EXPECT_TRUE(rect.Contains(13, 22));
  EXPECT_FALSE(rect.Contains(14, 21));
  EXPECT_FALSE(rect.Contains(9, 21));
  EXPECT_FALSE(rect.Contains(12, 23));

  TShellRect shrunk = TShellRect::InitRect(0, 0, 10, 1);
  shrunk.Shrink();
  EXPECT_EQ(shrunk.left, 1);
  EXPECT_EQ(shrunk.right, 9);
  EXPECT_EQ(shrunk.top, 0);  // sides one pixel apart stay
  EXPECT_EQ(shrunk.bottom, 1);
  EXPECT_TRUE(shrunk.Differs(TShellRect::InitRect(0, 0, 10, 1)));
  EXPECT_FALSE(shrunk.Differs(TShellRect::InitRect(1, 0, 9, 1)));
}

bool InCorner(const TShellRect& rect, int x, int y) {
  return (x <= rect.left + 1 || x >= rect.right - 1) && (y <= rect.top + 1 || y >= rect.bottom - 1);
}

TEST(WindowGeometry, DashLength) {
  // width, height, dash: the perimeter 2 * (width + height) decides.
  const int rows[][3] = {
      {400, 400, 16},  // 1600 = 100 * 16
      {8, 8, 16},      // 32
      {15, 15, 15},    // 60: rest 12 by 16, 0 by 15
      {11, 12, 15},    // 46: rest 14 by 16, 1 by 15
      {17, 17, 17},    // 68: rests 4, 8, 0
      {13, 13, 17},    // 52: rests 4, 7, 1
      {10, 10, 16},    // 40: rests 8, 10, 6: none fits, 16
      {12, 13, 16},    // 50: rests 2, 5, 16
  };
  for (const auto& row : rows)
    EXPECT_EQ(DashedFrameDashLength(TShellRect::InitRect(3, 7, 3 + row[0], 7 + row[1])), row[2]) << row[0] << "x" << row[1];
}

// The two-pixel frame is painted along the whole perimeter, in dashes of the
// chosen length that take turns clockwise; only where the inner lines meet
// at a corner may both colours fall on one pixel.
TEST(WindowGeometry, DashedFrameCoversTheFrameOnce) {
  for (const TShellRect rect : {TShellRect::InitRect(0, 30, 400, 430), TShellRect::InitRect(5, 5, 20, 12),
                                TShellRect::InitRect(0, 0, 13, 13)}) {
    const TDashedFrame frame = ComputeDashedFrame(rect);
    std::map<std::pair<int, int>, int> painted;  // pixel -> 1 first colour, 2 second, 3 both
    size_t count = 0;
    const auto paint = [&](const std::vector<TPixelRun>& runs, int colour) {
      for (const TPixelRun& run : runs) {
        ASSERT_TRUE(run.x1 == run.x2 || run.y1 == run.y2);
        const int dx = run.x2 > run.x1 ? 1 : run.x2 < run.x1 ? -1 : 0;
        const int dy = run.y2 > run.y1 ? 1 : run.y2 < run.y1 ? -1 : 0;
        for (int x = run.x1, y = run.y1;; x += dx, y += dy) {
          painted[{x, y}] |= colour;
          ++count;
          if (x == run.x2 && y == run.y2) break;
        }
      }
    };
    paint(frame.first, 1);
    paint(frame.second, 2);
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    EXPECT_EQ(count, static_cast<size_t>(2 * (2 * w + 2 * h)));  // two lines along the perimeter
    for (const auto& [pixel, colours] : painted) {
      const auto [x, y] = pixel;
      if (!InCorner(rect, x, y)) {
        EXPECT_NE(colours, 3) << x << "," << y;
      }
      const bool onFrame = x <= rect.left + 1 || x >= rect.right - 1 || y <= rect.top + 1 || y >= rect.bottom - 1;
      EXPECT_TRUE(onFrame && x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom) << x << "," << y;
    }
    // Along the top edge: half a dash of the second colour, then a whole one of the first.
    const int d = frame.dashLength, half = d / 2;
    for (int x = rect.left; x < rect.left + std::min(w, half + d); ++x)
      EXPECT_EQ(painted[std::make_pair(x, rect.top)], x < rect.left + half ? 2 : 1) << x;
  }
  EXPECT_TRUE(ComputeDashedFrame(TShellRect::InitRect(5, 5, 5, 9)).first.empty());
}

// A recording message interface: what a command would have shown.
class RecordingPrompt : public IUserPrompt {
 public:
  TPromptAnswer Ask(TPromptKind kind, const std::string& title, const std::string& text, TPromptAnswer answer) override {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Messages.push_back({kind, title, text});
    return answer;
  }
  void RequestRepaint() override {}
  struct Message {
    TPromptKind kind;
    std::string title, text;
  };
  std::vector<Message> Messages() {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Messages;
  }

 private:
  std::mutex m_Lock;
  std::vector<Message> m_Messages;
};

class PromptGuard {
 public:
  PromptGuard() { SetUserPrompt(&prompt); }
  ~PromptGuard() { SetUserPrompt(nullptr); }
  RecordingPrompt prompt;
};

TEST(WindowUtils, ClipboardText) {
  PromptGuard guard;
  QClipboard* clipboard = QGuiApplication::clipboard();
  ASSERT_NE(clipboard, nullptr);
  clipboard->setText(QString::fromUtf8("8/8/8/8/8/8/8/K6k w - - 0 1 \xC5\x81"));
  EXPECT_EQ(ReadClipboardText(), "8/8/8/8/8/8/8/K6k w - - 0 1 \xC5\x81");
  EXPECT_TRUE(guard.prompt.Messages().empty());

  // A bitmap but no text.
  for (const int language : {1, 0}) {
    LanguageGuard languageGuard(language);
    auto* data = new QMimeData;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    data->setImageData(image);
    clipboard->setMimeData(data);
    EXPECT_EQ(ReadClipboardText(), "");
  }
  const auto messages = guard.prompt.Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].kind, TPromptKind::Information);
  EXPECT_EQ(messages[0].title, "Information");
  EXPECT_EQ(messages[0].text, "No text data in clipboard");
  EXPECT_EQ(messages[1].title, "Informacja");
  EXPECT_EQ(messages[1].text, "Brak danych tekstowych w schowku");
  clipboard->clear();
}

TEST(WindowUtils, NarrowErrorBox) {
  PromptGuard guard;
  {
    LanguageGuard language(2);
    ShowNarrowError(nullptr, "Error in FindPosFrom()");
  }
  const auto messages = guard.prompt.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].kind, TPromptKind::Warning);
  EXPECT_EQ(messages[0].title, "\xD0\x9F\xD0\xBE\xD0\xBC\xD0\xB8\xD0\xBB\xD0\xBA\xD0\xB0");  // "Помилка"
  EXPECT_EQ(messages[0].text, "Error in FindPosFrom()");
}

TEST(WindowUtils, DashedFramePaintsTheComputedPixels) {
  QImage image(60, 50, QImage::Format_RGB32);
  image.fill(Qt::white);
  const TShellRect rect = TShellRect::InitRect(4, 3, 50, 40);
  {
    QPainter painter(&image);
    painter.setPen(Qt::green);
    DrawDashedFrame(painter, rect, Qt::blue, Qt::red);
    EXPECT_EQ(painter.pen().color(), QColor(Qt::green));  // the painter's own state comes back
  }
  const TDashedFrame frame = ComputeDashedFrame(rect);
  const auto check = [&](const std::vector<TPixelRun>& runs, QColor colour) {
    for (const TPixelRun& run : runs)
      for (const auto& [x, y] : {std::make_pair(run.x1, run.y1), std::make_pair(run.x2, run.y2)})
        if (!InCorner(rect, x, y)) {
          EXPECT_EQ(image.pixelColor(x, y), colour) << x << "," << y;
        }
  };
  check(frame.first, QColor(Qt::blue));
  check(frame.second, QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(25, 20), QColor(Qt::white));  // inside stays
  EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white));    // outside stays
}

TEST(WindowUtils, BoardBitmaps) {
  TBoardBitmaps bitmaps;
  EXPECT_TRUE(LoadBoardBitmaps(bitmaps));
  const std::set<uint8_t> codes = {0,           WHITE_PAWN, WHITE_KNIGHT, WHITE_BISHOP, WHITE_ROOK,
                                   WHITE_QUEEN, WHITE_KING, 0x82,         0x90,         0x84,
                                   0x88,        0x8C,       0x81};
  for (const auto* images : {&bitmaps.light, &bitmaps.dark}) {
    ASSERT_EQ(images->size(), 13u);
    for (uint8_t code : codes) {
      ASSERT_TRUE(images->count(code)) << int(code);
      EXPECT_EQ(images->at(code).size(), QSize(kPieceImageSize, kPieceImageSize));
    }
  }
  const auto countDark = [](const QImage& image) {
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 60;
    return dark;
  };
  const auto countWhite = [](const QImage& image) {
    int white = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) white += qGray(image.pixel(x, y)) > 250;
    return white;
  };
  // The empty square is plain; a piece is drawn on it; a black piece is
  // mostly black, a white one mostly white with a black outline.
  EXPECT_EQ(bitmaps.light.at(0).pixelColor(25, 25), LightSquareColour());
  EXPECT_EQ(bitmaps.dark.at(0).pixelColor(25, 25), DarkSquareColour());
  EXPECT_EQ(countDark(bitmaps.light.at(0)), 0);
  EXPECT_GT(countDark(bitmaps.light.at(0x81)), 200);
  EXPECT_GT(countWhite(bitmaps.dark.at(WHITE_KING)), 150);
  EXPECT_GT(countDark(bitmaps.dark.at(WHITE_KING)), 30);
  EXPECT_GT(countDark(bitmaps.light.at(0x8C)), countDark(bitmaps.light.at(WHITE_QUEEN)));
  EXPECT_NE(bitmaps.light.at(0x82), bitmaps.light.at(0x90));
}

TEST(WindowUtils, FitMainWindowAndToolTips) {
  QWidget window;
  window.move(30, 40);
  window.resize(100, 100);
  FitMainWindow(&window);
  EXPECT_EQ(window.size(), QSize(kMainWindowWidth, kMainWindowHeight));
  EXPECT_EQ(window.pos(), QPoint(30, 40));
  FitMainWindow(&window, 120);
  EXPECT_EQ(window.height(), kMainWindowHeight + 120);

  QWidget control(&window);
  EXPECT_EQ(CreateToolTip(&window, {}, QStringLiteral("Help <text>"), &control), &control);
  EXPECT_TRUE(control.toolTip().contains(QStringLiteral("Help &lt;text&gt;")));
  EXPECT_EQ(control.toolTipDuration(), 32000);
  QObject* area = CreateToolTip(&window, TShellRect::InitRect(0, 0, 10, 10), QStringLiteral("Area"));
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->parent(), &window);
  EXPECT_EQ(CreateToolTip(nullptr, {}, QStringLiteral("x")), nullptr);
}

TEST(WindowUtils, PumpWindowMessagesRunsQueuedWork) {
  bool ran = false;
  QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { ran = true; }, Qt::QueuedConnection);
  PumpWindowMessages();
  EXPECT_TRUE(ran);
  // From another thread it does nothing (and touches nothing of the GUI).
  bool ranElsewhere = false;
  QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { ranElsewhere = true; }, Qt::QueuedConnection);
  std::thread([] { PumpWindowMessages(); }).join();
  EXPECT_FALSE(ranElsewhere);
  PumpWindowMessages();
  EXPECT_TRUE(ranElsewhere);
}

}  // namespace
