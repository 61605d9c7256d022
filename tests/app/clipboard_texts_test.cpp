// Clipboard texts: pasted move lists, FENs and problem entries applied to a
// problem (and refused without a trace), and the exact texts of the copy
// commands, with the round trip copy -> paste.
#include "app/core/clipboard_texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/core/problem_helpers.h"
#include "app/core/view_state.h"
#include "engine/position/board_moves.h"
#include "engine/position/chessboard_id.h"
#include "engine/position/search_context.h"
#include "engine/search/user_prompt.h"
#include "problems/fen.h"
#include "problems/problem.h"
#include "storage/registers/undo_snapshots.h"
#include "tests/app/language_guard.h"

namespace {

const char kGameStart[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

class RecordingPrompt : public IUserPrompt {
 public:
  TPromptAnswer Ask(TPromptKind, const std::string&, const std::string& text, TPromptAnswer answer) override {
    messages.push_back(text);
    return answer;
  }
  void RequestRepaint() override {}
  std::vector<std::string> messages;
};

Square Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

class ClipboardTextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUserPrompt(&prompt);
    ClearSnapshotStacks();
    SetUp(kGameStart, 9, "D1");
  }
  void TearDown() override {
    ViewState().shownBoard = nullptr;
    ClearRedoList(problem.m_nId);
    ClearSnapshotStacks();
    SetUserPrompt(nullptr);
  }
  void SetUp(const char* fen, uint16_t plies, const char* description) {
    ASSERT_TRUE(SetPositionFromFEN(Start(), fen, nullptr, nullptr));
    Start()->m_shPliesLeft = Start()->m_shLinePlies = plies;
    problem.m_shPlies = plies;
    problem.m_sDescription = description;
    problem.m_nId = 12;
    SetAsCurrentPosition(Start(), false, true);
  }
  TChessboard* Start() { return problem.StartPosition(); }
  TChessboard* Shown() { return ViewState().shownBoard; }
  std::string Fen(const TChessboard* board) { return GetFENString(board, true); }
  TChessboard* Play(TChessboard* from, const char* moves) {
    TChessboard* reached = ApplyMoveListText(from, moves);
    EXPECT_NE(reached, nullptr) << moves;
    return reached;
  }

  RecordingPrompt prompt;
  LanguageGuard english{1};
  TProblem problem{1u};
};

TEST(ClipboardTextHelpers, MoveNumbersAndEntryNumbers) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c : {Case{"1. e2-e4 e7-e5 2. Ng1-f3", " e2-e4 e7-e5  Ng1-f3"}, Case{"12.e4 e5", "e4 e5"},
                        Case{"e2-e4 0-0", "e2-e4 0-0"}, Case{"1... e7-e5", ".. e7-e5"}, Case{"", ""}})
    EXPECT_EQ(DropMoveNumbers(c.in), c.out) << c.in;
  for (const Case& c : {Case{"12 #3\n{x}", "#3\n{x}"}, Case{"a12 #3", "a12 #3"}, Case{"#2 {x}", "#2 {x}"},
                        Case{" #2", " #2"}, Case{"1 2 #2", "1 2 #2"}})
    EXPECT_EQ(CutEntryNumber(c.in), c.out) << c.in;
}

TEST(ClipboardTextHelpers, OnlyPlainWebAddressesOpen) {
  EXPECT_TRUE(IsOpenableWebAddress("https://example.org/help"));
  EXPECT_TRUE(IsOpenableWebAddress("http://example.org"));
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://", "https://a b", "ftp://x.org",
                          "https://user@host/", "https://x.org/\"; rm -rf", "xdg-open https://x.org"})
    EXPECT_FALSE(IsOpenableWebAddress(bad)) << bad;
}

TEST_F(ClipboardTextsTest, MoveListPlaysFromTheShownPositionAndKeepsTheStart) {
  ASSERT_TRUE(PasteTextIntoProblem(problem, "1. e2-e4 e7-e5 2. Ng1-f3", false));
  EXPECT_EQ(Fen(Shown()), "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R");
  EXPECT_EQ(Fen(Start()), kGameStart);
  EXPECT_EQ(problem.m_sDescription, "D1");
  EXPECT_EQ(UndoSnapshotCount(), 1u);
  // Short notation goes on from the reached position.
  ASSERT_TRUE(PasteTextIntoProblem(problem, "Nb8-c6 Bb5 a7-a6 Bxc6 dxc6", false));
  ASSERT_TRUE(PasteTextIntoProblem(problem, "O-O", false)) << prompt.messages.back();
  EXPECT_EQ(Fen(Shown()), "r1bqkbnr/1pp2ppp/p1p5/4p3/4P3/5N2/PPPP1PPP/RNBQ1RK1");
  EXPECT_EQ(UndoSnapshotCount(), 3u);
  EXPECT_TRUE(prompt.messages.empty());
}

TEST_F(ClipboardTextsTest, BadPastesChangeNothingAndSayWhy) {
  Play(Start(), "e2-e4");
  SetAsCurrentPosition(NextPlyRecord(Start()), false, true);
  SetRedoList(problem.m_nId, {TRedoEntry{TChessMove{Sq("e7"), Sq("e5"), 0, 0}, "e7-e5"}});
  const std::string shown = Fen(Shown());
  for (const char* text : {"e7-e4", "Nf6 Nf3 Nxx", "k7/8/8/9/8/8/8/7K w - - 0 1", "12 #2\n{ FEN: k7/8/8/8 }",
                           "hello world", "e5 e6 e7 e8 a1 a2 a3 a4 a5 a6"}) {
    prompt.messages.clear();
    EXPECT_FALSE(PasteTextIntoProblem(problem, text, false)) << text;
    ASSERT_EQ(prompt.messages.size(), 1u) << text;
    EXPECT_EQ(prompt.messages[0].rfind("Operation failed:\n", 0), 0u) << prompt.messages[0];
    EXPECT_EQ(Fen(Shown()), shown) << text;
    EXPECT_EQ(Fen(Start()), kGameStart) << text;
    EXPECT_EQ(GetRedoList(problem.m_nId).size(), 1u) << text;
    EXPECT_EQ(UndoSnapshotCount(), 0u) << text;
  }
  prompt.messages.clear();
  EXPECT_FALSE(PasteTextIntoProblem(problem, "   ", false));
  EXPECT_FALSE(PasteTextIntoProblem(problem, std::string(kMaxPastedTextBytes + 1, 'a'), false));
  EXPECT_EQ(prompt.messages.size(), 2u);
  EXPECT_EQ(UndoSnapshotCount(), 0u);
}

TEST_F(ClipboardTextsTest, PasteIsRefusedWhileAVariantIsShown) {
  EXPECT_FALSE(RefusePasteWhileBusy());
  ++ViewState().variantPresentations;
  EXPECT_TRUE(RefusePasteWhileBusy());
  --ViewState().variantPresentations;
  TPasteHooks hooks;
  hooks.wholeVariantMode = [] { return true; };
  SetPasteHooks(hooks);
  EXPECT_TRUE(RefusePasteWhileBusy());
  SetPasteHooks(TPasteHooks());
  ASSERT_EQ(prompt.messages.size(), 2u);
  EXPECT_EQ(prompt.messages[0], "Analysis pending - position cannot be modified");
  LanguageGuard polish(0);
  EXPECT_EQ(OperationFailedText(), "Operacja nie powiodła się");
  LanguageGuard ukrainian(2);
  EXPECT_EQ(OperationFailedText(), "Не вдалося виконати операцію з буфером обміну");
}

TEST_F(ClipboardTextsTest, FenReplacesTheStartPositionAndNotesCastling) {
  Play(Start(), "e2-e4");
  SetAsCurrentPosition(NextPlyRecord(Start()), false, true);
  SetRedoList(problem.m_nId, {TRedoEntry{TChessMove{Sq("e7"), Sq("e5"), 0, 0}, "e7-e5"}});
  ASSERT_TRUE(PasteTextIntoProblem(problem, "  k7/8/8/8/8/8/8/6QK w - - 0 1 ", false));
  EXPECT_EQ(Fen(Start()), "k7/8/8/8/8/8/8/6QK");
  EXPECT_EQ(Shown(), Start());
  EXPECT_TRUE(GetRedoList(problem.m_nId).empty());
  EXPECT_TRUE(prompt.messages.empty());
  EXPECT_EQ(UndoSnapshotCount(), 1u);
  // Castling withheld by the text: the note comes after the paste.
  ASSERT_TRUE(PasteTextIntoProblem(problem, "4k3/8/8/8/8/8/8/R3K2R w - - 0 1", false));
  ASSERT_EQ(prompt.messages.size(), 1u);
  EXPECT_EQ(prompt.messages[0].rfind("Note: Program does not consider additional information", 0), 0u);
  // Text after the FEN's fields, and a position identifier.
  prompt.messages.clear();
  ASSERT_TRUE(PasteTextIntoProblem(problem, "k7/8/8/8/8/8/8/5Q1K w - - 0 1 Smith 1900, #2", false))
      << prompt.messages[0];
  EXPECT_EQ(Fen(Start()), "k7/8/8/8/8/8/8/5Q1K");
  TChessboardId id;
  TChessboard idBoard{};
  ASSERT_TRUE(SetPositionFromFEN(&idBoard, "1k6/8/8/8/8/8/2R5/K7", nullptr, nullptr));
  BuildChessboardId(&id, idBoard.m_aBoard);
  ASSERT_TRUE(PasteTextIntoProblem(problem, ToAlphanum6(id), false));
  EXPECT_EQ(Fen(Start()), "1k6/8/8/8/8/8/2R5/K7");
  // The placement alone is a FEN too.
  prompt.messages.clear();
  ASSERT_TRUE(PasteTextIntoProblem(problem, "4k3/8/8/8/8/8/8/4K2Q", false));
  EXPECT_EQ(Fen(Start()), "4k3/8/8/8/8/8/8/4K2Q");
  EXPECT_TRUE(prompt.messages.empty());
}

TEST_F(ClipboardTextsTest, CopiedEntryPastesBackWithMirrorPrefixes) {
  SetUp("4k3/8/8/7Q/8/8/8/3K4", 3, "Quiet key");
  problem.m_setTags = {"Miniature"};
  const std::string copied = FormatPositionCopyText(Start(), true, true);
  EXPECT_EQ(copied.rfind("12 #2\n", 0), 0u) << copied;

  TProblem other{1u};
  ASSERT_TRUE(SetPositionFromFEN(other.StartPosition(), kGameStart, nullptr, nullptr));
  other.StartPosition()->m_shPliesLeft = other.StartPosition()->m_shLinePlies = 5;
  other.m_nId = 3;
  SetAsCurrentPosition(other.StartPosition(), false, true);
  ASSERT_TRUE(PasteTextIntoProblem(other, copied, false)) << (prompt.messages.empty() ? "" : prompt.messages[0]);
  EXPECT_EQ(Fen(other.StartPosition()), "4k3/8/8/7Q/8/8/8/3K4");
  EXPECT_EQ(other.m_sDescription, "Quiet key");
  EXPECT_EQ(other.m_setTags, problem.m_setTags);
  EXPECT_EQ(other.StartPosition()->m_shPliesLeft, 3);

  ASSERT_TRUE(PasteTextIntoProblem(other, copied, true));
  EXPECT_EQ(Fen(other.StartPosition()), "3k4/8/8/Q7/8/8/8/4K3");
  EXPECT_EQ(other.m_sDescription, "Mirror: Quiet key");
  problem.m_sDescription = "Mirror: Quiet key";
  ASSERT_TRUE(PasteTextIntoProblem(other, FormatPositionCopyText(Start(), true, true), true));
  EXPECT_EQ(other.m_sDescription, "Quiet key");
  EXPECT_EQ(UndoSnapshotCount(), 3u);
  ClearRedoList(other.m_nId);
  SetAsCurrentPosition(Start(), false, true);
}

TEST_F(ClipboardTextsTest, MirrorLeavesAMoveListUnmirroredAndNotesLostCastling) {
  ASSERT_TRUE(PasteTextIntoProblem(problem, "e2-e4", true));
  EXPECT_EQ(Shown()->m_aBoard[Sq("e4")], WHITE_PAWN);
  SetAsCurrentPosition(Start(), false, true);
  ASSERT_TRUE(PasteTextIntoProblem(problem, "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", true));
  EXPECT_EQ(Fen(Start()), "3k4/8/8/8/8/8/8/3K3R");
  ASSERT_EQ(prompt.messages.size(), 1u);
  EXPECT_EQ(prompt.messages[0], "Note: in the mirror position possibilities of castling are changed");
}

TEST_F(ClipboardTextsTest, PlayedMovesTextsWithCheckAndMateMarks) {
  TChessboard* reached = Play(Start(), "e2-e4 e7-e5 Ng1-f3");
  EXPECT_EQ(FormatPlayedMovesText(reached, false), "1. e2-e4 e7-e5 2. Ng1-f3 ");
  EXPECT_EQ(FormatPlayedMovesText(reached, true), "1. e4 e5 2. Nf3 ");
  EXPECT_EQ(FormatPlayedMovesText(Start(), false), "");
  // The text pastes back onto the start position.
  TChessboard* again = ApplyMoveListText(Start(), DropMoveNumbers(FormatPlayedMovesText(reached, true)));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Fen(again), Fen(reached));

  SetUp("4k3/8/4K3/8/8/8/8/7Q", 3, "");
  EXPECT_EQ(FormatPlayedMovesText(Play(Start(), "Qh1-h8"), false), "1. Qh1-h8x ");
  EXPECT_EQ(FormatPlayedMovesText(Play(Start(), "Qh1-h5"), true), "1. Qh5+ ");
  SetUp("4k3/8/8/8/8/8/8/R3K1B1 b - - 0 1", 4, "");
  Start()->m_shPliesLeft = Start()->m_shLinePlies = 4;  // Black to move
  EXPECT_EQ(FormatPlayedMovesText(Play(Start(), "Ke8-f7 Ra1-a7"), false), "1. Ke8-f7 Ra1-a7+ ");
}

TEST_F(ClipboardTextsTest, PositionReadsDifferentlyAlone) {
  EXPECT_FALSE(ReadsDifferentlyAlone(Play(Start(), "e2-e4")));
  SetUp("4k3/8/8/8/3p4/8/4P3/4K3", 5, "");
  EXPECT_TRUE(ReadsDifferentlyAlone(Play(Start(), "e2-e4")));   // d4xe3 e.p.
  EXPECT_FALSE(ReadsDifferentlyAlone(Play(Start(), "e2-e3")));
  SetUp("4k3/8/8/8/8/8/8/4K2R", 7, "");
  TChessboard* back = Play(Start(), "Ke1-f1 Ke8-e7 Kf1-e1");
  EXPECT_TRUE(ReadsDifferentlyAlone(back));
  EXPECT_FALSE(ReadsDifferentlyAlone(Play(Start(), "Ke1-d1")));  // no castling left either way
  EXPECT_FALSE(ReadsDifferentlyAlone(Play(Start(), "Rh1-h2 Ke8-e7")));
}

TEST_F(ClipboardTextsTest, VariantsListedMainFirstThenByTheSharedBeginning) {
  auto add = [&](const char* text) {
    TVariant variant;
    ParseVariant(&variant, text, true);
    problem.m_mapVariants[variant.name] = variant;
  };
  add("{Main variant} e2-e4 e7-e5 Ng1-f3 Nb8-c6");
  add("{A} d2-d4 d7-d5");
  add("{B} e2-e4 e7-e5 Ng1-f3 d7-d6");
  add("{C} e2-e4 c7-c5");
  EXPECT_FALSE(HasVariantComments(problem));
  const std::string text = FormatVariantsText(problem, false, true, nullptr);
  const size_t main = text.find("{Main variant}"), a = text.find("{A}"), b = text.find("{B}"), c = text.find("{C}");
  ASSERT_NE(a, std::string::npos);
  EXPECT_LT(main, b);
  EXPECT_LT(b, c);
  EXPECT_LT(c, a);
  EXPECT_EQ(text.substr(0, text.find('\n')), "{Main variant} 1.e2-e4 e7-e5 2.Ng1-f3 Nb8-c6");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
  problem.m_mapVariants["A"].moves[0].comment = "why";
  EXPECT_TRUE(HasVariantComments(problem));
}

TEST(ClipboardLineTexts, LineFenAndBounds) {
  TChessboard board{};
  ASSERT_TRUE(SetPositionFromFEN(&board, "4k3/8/8/8/8/8/8/4K2R", nullptr, nullptr));
  std::array<FigureCode, 64> squares{};
  std::memcpy(squares.data(), board.m_aBoard, 64);
  EXPECT_EQ(FormatLineFen(squares), "4k3/8/8/8/8/8/8/4K2R");
  EXPECT_EQ(FormatLineCopyText(squares, -1, 5, "x"), "");
  EXPECT_EQ(FormatLineCopyText(squares, 5, 5, "x"), "");
  const std::string entry = FormatLineCopyText(squares, 0, 5, "D");
  EXPECT_NE(entry.find("After 1* move(s): D"), std::string::npos) << entry;
}

}  // namespace
