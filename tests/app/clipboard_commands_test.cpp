// The clipboard commands on the system clipboard (offscreen): paste of a
// FEN, a move list and a drawn diagram into the current problem, the exact
// texts of the copy commands, copy -> paste round trips, the refusals, and
// the web-page opener's checks.
#include "app/gui/clipboard_commands.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/clipboard_texts.h"
#include "app/core/command_ids.h"
#include "app/core/navigation.h"
#include "app/core/problem_helpers.h"
#include "app/core/start_folder.h"
#include "app/core/view_state.h"
#include "engine/search/user_prompt.h"
#include "problems/fen.h"
#include "problems/problem.h"
#include "storage/registers/undo_snapshots.h"
#include "tests/app/board_edit_support.h"
#include "tests/app/language_guard.h"
#include "tests/app/temp_paths.h"

namespace {

const char kGameStart[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

class ScriptedPrompt : public IUserPrompt {
 public:
  TPromptAnswer Ask(TPromptKind kind, const std::string&, const std::string& text, TPromptAnswer answer) override {
    messages.push_back(text);
    return kind == TPromptKind::Question ? questionAnswer : answer;
  }
  void RequestRepaint() override {}
  std::vector<std::string> messages;
  TPromptAnswer questionAnswer = TPromptAnswer::Ok;
};

QClipboard* Clipboard() { return QGuiApplication::clipboard(); }
std::string ClipboardText() { return Clipboard()->text().toStdString(); }

class ClipboardCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = UniqueTempPath("clipboard_commands_test", ".cp");
    const std::string text = std::string("7 #5\n{\n\tDescription: Opening\n\tFEN: ") + kGameStart + "\n}\n\n";
    ASSERT_NO_FATAL_FAILURE(board_edit_support::OpenCollectionTextFile(path, text));
    SetUserPrompt(&prompt);
    ClearSnapshotStacks();
  }
  void TearDown() override {
    SetUserPrompt(nullptr);
    SetSelectedLineSource(nullptr);
    SetUrlOpenerForTests(nullptr);
    ClearAllRedoLists();
    ClearSnapshotStacks();
    std::filesystem::remove(path);
  }
  TProblem* Problem() { return CurrentProblem().get(); }
  std::string StartFen() { return GetFENString(Problem()->StartPosition(), true); }
  std::string ShownFen() { return GetFENString(ViewState().shownBoard, true); }
  void Paste(const std::string& text, int command = kCmdPaste) {
    Clipboard()->setText(QString::fromStdString(text));
    ASSERT_TRUE(RunClipboardCommand(command));
  }

  std::filesystem::path path;
  ScriptedPrompt prompt;
  LanguageGuard english{1};
};

TEST_F(ClipboardCommandsTest, PasteFenAndMoveListThroughTheClipboard) {
  Paste("1. e2-e4 e7-e5 2. Ng1-f3");
  EXPECT_EQ(ShownFen(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R");
  EXPECT_EQ(StartFen(), kGameStart);
  ASSERT_TRUE(CopyPlayedMovesToClipboard(false));
  EXPECT_EQ(ClipboardText(), "1. e2-e4 e7-e5 2. Ng1-f3 ");
  ASSERT_TRUE(RunClipboardCommand(kCmdCopyMovesShort));
  EXPECT_EQ(ClipboardText(), "1. e4 e5 2. Nf3 ");

  Paste("Nb8-c6 Bf1-e5");  // illegal: nothing changes
  ASSERT_EQ(prompt.messages.size(), 1u);
  EXPECT_EQ(prompt.messages[0].rfind("Operation failed:\n", 0), 0u);
  EXPECT_EQ(ShownFen(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R");
  EXPECT_EQ(UndoSnapshotCount(), 1u);

  Paste("8/8/8/8/8/2k5/8/K1Q5 w - - 0 1", kAccPaste);
  EXPECT_EQ(StartFen(), "8/8/8/8/8/2k5/8/K1Q5");
  EXPECT_EQ(ViewState().shownBoard, Problem()->StartPosition());
  EXPECT_EQ(UndoSnapshotCount(), 2u);
}

TEST_F(ClipboardCommandsTest, CopyTextsAndRoundTrip) {
  ASSERT_TRUE(RunClipboardCommand(kCmdCopyFen));
  EXPECT_EQ(ClipboardText(), kGameStart);
  ASSERT_TRUE(RunClipboardCommand(kCmdCopyFullFen));
  EXPECT_EQ(ClipboardText().rfind(std::string(kGameStart) + " w ", 0), 0u) << ClipboardText();

  ASSERT_TRUE(RunClipboardCommand(kCmdCopy));
  const std::string entry = ClipboardText();
  EXPECT_EQ(entry, std::string("7 #5\n{  Description: Opening\n  FEN: ") + kGameStart + "\n}") << entry;
  Paste("4k3/8/8/8/8/8/8/4K2Q");
  Problem()->m_sDescription = "changed";
  Paste(entry);
  EXPECT_EQ(StartFen(), kGameStart);
  EXPECT_EQ(Problem()->m_sDescription, "Opening");
  EXPECT_TRUE(prompt.messages.empty()) << prompt.messages[0];

  // A position inside the line asks first; Cancel keeps the clipboard.
  Paste("e2-e4");
  Clipboard()->setText("kept");
  prompt.questionAnswer = TPromptAnswer::Cancel;
  ASSERT_TRUE(RunClipboardCommand(kCmdCopyWithoutVariants));
  ASSERT_EQ(prompt.messages.size(), 1u);
  EXPECT_EQ(prompt.messages[0], "Current position is not a starting position of the problem.\nDo you want to continue?");
  EXPECT_EQ(ClipboardText(), "kept");
  prompt.questionAnswer = TPromptAnswer::Ok;
  ASSERT_TRUE(RunClipboardCommand(kCmdCopyWithoutVariantsOrTags));
  EXPECT_EQ(ClipboardText().rfind("7 #5\n", 0), 0u);
  EXPECT_NE(ClipboardText().find("After 1* move(s): Opening"), std::string::npos) << ClipboardText();
}

TEST_F(ClipboardCommandsTest, SelectedProgressLineIsCopiedInsteadOfTheBoard) {
  TSelectedLine line;
  line.index = 0;
  TChessboard scratch{};
  ASSERT_TRUE(SetPositionFromFEN(&scratch, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", nullptr, nullptr));
  std::copy(std::begin(scratch.m_aBoard), std::end(scratch.m_aBoard), line.board.begin());
  SetSelectedLineSource([&] { return std::optional<TSelectedLine>(line); });

  Clipboard()->setText("kept");
  ASSERT_TRUE(RunClipboardCommand(kCmdCopyFullFen));
  ASSERT_EQ(prompt.messages.size(), 1u);
  EXPECT_EQ(prompt.messages[0], "FEN code is unavailable");
  EXPECT_EQ(ClipboardText(), "kept");
  ASSERT_TRUE(RunClipboardCommand(kCmdCopyFen));
  EXPECT_EQ(ClipboardText(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR");
  ASSERT_TRUE(RunClipboardCommand(kCmdBoardCopyFen));
  EXPECT_EQ(ClipboardText(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR");
  ASSERT_TRUE(RunClipboardCommand(kAccCopy));
  EXPECT_NE(ClipboardText().find("FEN: rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR"), std::string::npos)
      << ClipboardText();
  EXPECT_NE(ClipboardText().find("After 1* move(s): Opening"), std::string::npos) << ClipboardText();
}

// A man drawn as a plain silhouette of the kind the recognizer reads.
enum class Shape { kRook, kKing, kPawn };
void DrawShape(QPainter& painter, const QRectF& cell, Shape shape, const QColor& fill) {
  painter.save();
  painter.translate(cell.topLeft());
  painter.scale(cell.width() / 48.0, cell.height() / 48.0);
  QPen pen(Qt::black, 2);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  painter.setBrush(fill);
  const auto polygon = [&](std::initializer_list<QPointF> points) { painter.drawPolygon(QPolygonF(points)); };
  switch (shape) {
    case Shape::kRook:
      polygon({{12, 6}, {36, 6}, {36, 12}, {31, 16}, {31, 34}, {36, 37}, {36, 43}, {12, 43}, {12, 37}, {17, 34},
               {17, 16}, {12, 12}});
      break;
    case Shape::kKing:
      painter.fillRect(QRectF(22, 2, 3, 13), Qt::black);
      painter.fillRect(QRectF(17, 8, 13, 3), Qt::black);
      polygon({{6, 15}, {42, 15}, {36, 43}, {12, 43}});
      painter.setPen(QPen(fill == Qt::black ? Qt::white : Qt::black, 2));
      painter.drawLine(QPointF(24, 18), QPointF(24, 40));
      break;
    case Shape::kPawn:
      polygon({{20, 8}, {28, 8}, {28, 16}, {32, 16}, {36, 42}, {12, 42}, {16, 16}, {20, 16}});
      break;
  }
  painter.restore();
}

QImage DrawDiagram(QImage::Format format) {
  const int square = 48;
  QImage picture(8 * square + 20, 8 * square + 20, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  for (int rank = 0; rank < 8; ++rank)
    for (int file = 0; file < 8; ++file)
      if (((file + rank) & 1) == 0)
        painter.fillRect(QRect(10 + file * square, 10 + (7 - rank) * square, square, square), QColor(160, 160, 160));
  struct Placed {
    int file, rank;
    Shape shape;
    QColor fill;
  };
  for (const Placed& p : {Placed{4, 0, Shape::kKing, Qt::white}, Placed{0, 0, Shape::kRook, Qt::white},
                          Placed{5, 1, Shape::kPawn, Qt::white}, Placed{4, 7, Shape::kKing, Qt::black}}) {
    DrawShape(painter, QRectF(10 + p.file * square, 10 + (7 - p.rank) * square, square, square), p.shape, p.fill);
  }
  painter.end();
  return picture.convertToFormat(format);
}

TEST_F(ClipboardCommandsTest, PasteOfADrawnDiagram) {
  Paste("e2-e4");
  Clipboard()->setImage(DrawDiagram(QImage::Format_RGB32));
  ASSERT_TRUE(RunClipboardCommand(kCmdPaste));
  EXPECT_TRUE(prompt.messages.empty()) << prompt.messages[0];
  EXPECT_EQ(StartFen(), "4k3/8/8/8/8/8/5P2/R3K3");
  EXPECT_EQ(ViewState().shownBoard, Problem()->StartPosition());
  EXPECT_EQ(UndoSnapshotCount(), 2u);

  Clipboard()->setImage(DrawDiagram(QImage::Format_RGB32));
  ASSERT_TRUE(RunClipboardCommand(kCmdPasteMirror));
  EXPECT_EQ(StartFen(), "3k4/8/8/8/8/8/2P5/3K3R");
  ASSERT_EQ(prompt.messages.size(), 1u);
  EXPECT_EQ(prompt.messages[0], "Note: in mirror position possiblities of castling are changed");
}

TEST_F(ClipboardCommandsTest, PictureAndEmptyClipboardRefusals) {
  EXPECT_FALSE(PasteBitmapPosition(DrawDiagram(QImage::Format_RGB888), *Problem()));
  EXPECT_EQ(prompt.messages.back(), "Program is unable handle this format");

  prompt.messages.clear();
  QImage blank(200, 200, QImage::Format_RGB32);
  blank.fill(Qt::white);
  const std::string before = StartFen();
  EXPECT_FALSE(PasteBitmapPosition(blank, *Problem()));
  EXPECT_EQ(prompt.messages.size(), 1u);
  EXPECT_EQ(StartFen(), before);
  // Through the command: the played line stays shown, no undo step is left.
  Paste("e2-e4");
  Clipboard()->setImage(blank);
  ASSERT_TRUE(RunClipboardCommand(kCmdPaste));
  EXPECT_EQ(prompt.messages.size(), 2u);
  EXPECT_EQ(ShownFen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR");
  EXPECT_EQ(UndoSnapshotCount(), 1u);
  // A picture too large for the recognizer is refused with its reason.
  prompt.messages.clear();
  EXPECT_FALSE(PasteBitmapPosition(QImage(40000, 8, QImage::Format_RGB32), *Problem()));
  ASSERT_EQ(prompt.messages.size(), 1u);
  EXPECT_EQ(prompt.messages[0].rfind("Image is too large to be recognized", 0), 0u) << prompt.messages[0];
  EXPECT_EQ(StartFen(), before);

  prompt.messages.clear();
  ClearSnapshotStacks();
  Clipboard()->clear();
  ASSERT_TRUE(RunClipboardCommand(kCmdPaste));
  ASSERT_EQ(prompt.messages.size(), 1u);
  EXPECT_EQ(prompt.messages[0], "Operation failed");
  EXPECT_EQ(UndoSnapshotCount(), 0u);
  EXPECT_EQ(StartFen(), before);
}

TEST_F(ClipboardCommandsTest, VariantsAreCopiedFromTheStartPosition) {
  TVariant main, other;
  ParseVariant(&main, "{Main variant} e2-e4 e7-e5[open game] Ng1-f3", true);
  ParseVariant(&other, "{Other} d2-d4 d7-d5", true);
  Problem()->m_mapVariants = {{main.name, main}, {other.name, other}};
  Paste("e2-e4 c7-c5");
  Clipboard()->setText("kept");
  prompt.questionAnswer = TPromptAnswer::Cancel;
  ASSERT_TRUE(RunClipboardCommand(kCmdCopyVariantsFull));
  EXPECT_EQ(ClipboardText(), "kept");
  EXPECT_EQ(ShownFen(), "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR");
  prompt.questionAnswer = TPromptAnswer::No;
  ASSERT_TRUE(RunClipboardCommand(kCmdCopyVariantsShort));
  EXPECT_EQ(ClipboardText(), "{Main variant} 1.e4 e5 2.Nf3\n{Other} 1.d4 d5\n");
  EXPECT_EQ(ViewState().shownBoard, Problem()->StartPosition());
  EXPECT_EQ(GetRedoList(Problem()->m_nId).size(), 2u);  // the two moves taken back can be redone
}

TEST(ClipboardOutsidePrograms, OnlyCheckedAddressesReachTheDesktop) {
  std::vector<QUrl> opened;
  SetUrlOpenerForTests([&](const QUrl& url) {
    opened.push_back(url);
    return true;
  });
  EXPECT_TRUE(OpenWebPage("https://example.org/manual?lang=en"));
  EXPECT_FALSE(OpenWebPage("file:///etc/passwd"));
  EXPECT_FALSE(OpenWebPage("https://example.org/a b"));
  EXPECT_FALSE(OpenWebPage("; xdg-open https://example.org"));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].toString().toStdString(), "https://example.org/manual?lang=en");
  SetUrlOpenerForTests(nullptr);
}

TEST(ClipboardOutsidePrograms, HelpFilesOpenOnlyWhenPresent) {
  std::vector<QUrl> opened;
  SetUrlOpenerForTests([&](const QUrl& url) {
    opened.push_back(url);
    return true;
  });
  const std::filesystem::path readme = GetReadmePath();
  ASSERT_FALSE(std::filesystem::exists(readme)) << readme;
  EXPECT_FALSE(OpenReadme());
  EXPECT_TRUE(opened.empty());
  {
    std::FILE* file = std::fopen(readme.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
  }
  EXPECT_TRUE(OpenReadme());
  std::filesystem::remove(readme);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(opened[0].isLocalFile());
  EXPECT_EQ(std::filesystem::path(opened[0].toLocalFile().toStdString()), std::filesystem::absolute(readme));
  EXPECT_EQ(GetSampleProblemFilePath(), StartFolder() + "/sample_problems.cp");
  EXPECT_EQ(GetDefaultProblemFilePath(), StartFolder() + "/myChessProblems.cp");
  SetUrlOpenerForTests(nullptr);
}

}  // namespace
