// One-move play in positions without stipulation: the reach counts, the
// exchange test, the choice of the move, and the thread from the window's
// solve command.
#include "app/core/one_move_play.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/core/navigation.h"
#include "app/core/solve_control.h"
#include "app/core/solving_threads.h"
#include "app/core/view_state.h"
#include "app/gui/board_view.h"
#include "app/gui/busy_indicator.h"
#include "app/gui/solve_presenter.h"
#include "engine/position/board_moves.h"
#include "engine/position/notation.h"
#include "engine/position/search_context.h"
#include "engine/search/user_prompt.h"
#include "problems/fen.h"
#include "problems/problem.h"
#include "tests/app/language_guard.h"
#include "tests/app/solve_test_support.h"
#include "tests/app/temp_paths.h"
#include "tests/position/test_boards.h"
#include "tests/support/oracle.h"
#include "tests/support/problem_board.h"

namespace {

Square Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

std::string MoveName(const TChessMove& m) {
  return oracle::SquareName(m.From) + oracle::SquareName(m.To);
}

// A position record with its own context at `plies` (odd: White to move).
ContextBoard Board(const char* fen, uint16_t plies) {
  ContextBoard board = ContextBoardFromFen(fen, plies);
  board->RecountFiguresAndValidate(false);
  return board;
}

std::string Chosen(const char* fen, uint16_t plies) {
  ContextBoard board = Board(fen, plies);
  std::vector<TChessMove> moves;
  ChooseMoveToPlay(board.get(), moves);
  if (moves.empty()) return "";
  EXPECT_EQ(moves.size(), 1u);
  // The choice is a legal move by the oracle.
  const oracle::Position pos = oracle::FromFen(fen);
  bool legal = false;
  for (const oracle::Move& m : oracle::LegalMoves(pos)) legal |= m.from == moves[0].From && m.to == moves[0].To;
  EXPECT_TRUE(legal) << MoveName(moves[0]);
  return MoveName(moves[0]);
}

TEST(OneMovePlay, UsableCountOfReachLists) {
  struct TCase {
    const char* name;
    std::vector<uint8_t> entries;
    int expected;
  };
  const TCase cases[] = {
      {"empty", {}, 0},
      {"two free men", {1, 2}, 2},
      {"a pinned man does not count", {1, 2 | REACH_PINNED}, 1},
      {"a man behind a free one counts", {1, 2 | REACH_BEHIND}, 2},
      {"the battery behind a pinned front man is lost",
       {1, 2 | REACH_PINNED | REACH_BEHIND, 3 | REACH_BEHIND, 4 | REACH_BEHIND}, 1},
      {"the run ends at a man whose predecessor is no battery man",
       {1 | REACH_PINNED | REACH_BEHIND, 2, 3}, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TReachList list;
    for (uint8_t e : c.entries) list.Append(e);
    EXPECT_EQ(UsableReachCount(list), c.expected);
  }
}

TEST(OneMovePlay, BlackReachListsKingPawnsKnightsAndBatteries) {
  // The d5 square: Black's king on e6, the pawn c6, the knight b4, the
  // queen d8 with the rook d7 in front of it (d7 first, d8 behind).
  ContextBoard board = Board("3q4/3r4/2p1k3/8/1n6/8/8/4K3 b", 2);
  TReachList list;
  ListBlackMenReachingSquare(board.get(), Sq("d5"), list);
  std::vector<uint8_t> entries(list.m_aEntries, list.m_aEntries + list.m_nCount);
  const std::vector<uint8_t> expected{Sq("e6"), Sq("c6"), Sq("b4"), Sq("d7"),
                                      static_cast<uint8_t>(Sq("d8") | REACH_BEHIND)};
  EXPECT_EQ(entries, expected);
  EXPECT_EQ(UsableReachCount(list), 5);
  // A man pinned to its king is flagged: the rook e5 on the e-file.
  ContextBoard pinned = Board("4k3/8/8/4r3/8/8/8/4R1K1 b", 2);
  ListBlackMenReachingSquare(pinned.get(), Sq("d5"), list);
  ASSERT_EQ(list.m_nCount, 1);
  EXPECT_EQ(list[0], Sq("e5") | REACH_PINNED);
  EXPECT_EQ(UsableReachCount(list), 0);
}

TEST(OneMovePlay, CaptureGainsCountTheRecapture) {
  // The queen d5 hangs: White wins 9.
  ContextBoard hanging = Board("4k3/8/8/3q4/8/8/3R4/4K3 w", 255);
  EXPECT_EQ(GetWhiteCaptureGain(hanging.get()), 9);
  // The pawn d5 is guarded by e6: Qxd5 exd5 is not played, nothing is won.
  ContextBoard guarded = Board("4k3/8/4p3/3p4/8/8/8/3QK3 w", 255);
  EXPECT_EQ(GetWhiteCaptureGain(guarded.get()), 0);
  // Black's view: the rook a1 hangs to the bishop.
  ContextBoard black = Board("4k3/8/8/8/8/8/1b6/R3K3 b", 254);
  EXPECT_EQ(GetBlackCaptureGain(black.get()), 5);
  EXPECT_TRUE(HasNoExposedMen(black.get(), BLACK));
  EXPECT_FALSE(HasNoExposedMen(black.get(), WHITE));
}

TEST(OneMovePlay, TheChosenMoveWinsMaterialAndAvoidsLosingIt) {
  struct TCase {
    const char* name;
    const char* fen;
    uint16_t plies;
    std::string expected;  // empty: any move but `avoided`
    std::string avoided;
  };
  const TCase cases[] = {
      {"White takes the hanging queen", "4k3/8/8/3q4/8/8/3R4/4K3 w", 255, "d2d5", ""},
      {"Black takes the hanging queen", "4k3/8/8/3Q4/8/8/3r4/4K3 b", 254, "d2d5", ""},
      {"late in the line only material counts", "4k3/8/8/3q4/8/8/3R4/4K3 w", 101, "d2d5", ""},
      {"the guarded pawn is not taken by the queen", "4k3/8/4p3/3p4/8/8/8/3QK3 w", 255, "", "d1d5"},
      {"the queen leaves the attack of a pawn", "4k3/8/8/2p5/3Q4/8/8/4K3 w", 101, "", "d4b6"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string chosen = Chosen(c.fen, c.plies);
    ASSERT_FALSE(chosen.empty());
    if (!c.expected.empty()) {
      EXPECT_EQ(chosen, c.expected);
    }
    if (!c.avoided.empty()) {
      EXPECT_NE(chosen, c.avoided);
    }
  }
  // A stalemated or mated side has no move to play.
  EXPECT_EQ(Chosen("k7/2Q5/1K6/8/8/8/8/8 b", 254), "");  // stalemate
  EXPECT_EQ(Chosen("k7/1Q6/1K6/8/8/8/8/8 b", 254), "");  // mate
}

TEST(OneMovePlay, OpeningTermsOnlyInTheFirstPlies) {
  // From the initial position a rook cannot move; a knight move to the
  // centre is worth its control there at 255 plies, nothing at 101.
  ContextBoard early = Board("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", 255);
  TChessboard* next = CopyToNextPly(early.get());
  TChessMove knight{Sq("g1"), Sq("f3"), 0, 0};
  ASSERT_NE(MakeWhiteMoveOnGuiBoard(next, knight), 0);
  const int earlyScore = EvaluateMoveForPlay(next, knight);
  ContextBoard late = Board("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", 101);
  TChessboard* lateNext = CopyToNextPly(late.get());
  TChessMove lateKnight{Sq("g1"), Sq("f3"), 0, 0};
  ASSERT_NE(MakeWhiteMoveOnGuiBoard(lateNext, lateKnight), 0);
  EXPECT_EQ(EvaluateMoveForPlay(lateNext, lateKnight), 0);
  EXPECT_GT(earlyScore, 0);
  // A queen move early costs 10 per rank reached.
  ContextBoard queen = Board("4k3/8/8/8/8/8/8/3QK3 w", 255);
  TChessboard* afterQueen = CopyToNextPly(queen.get());
  TChessMove up{Sq("d1"), Sq("d7"), 0, 0};
  ASSERT_NE(MakeWhiteMoveOnGuiBoard(afterQueen, up), 0);
  ContextBoard queenLate = Board("4k3/8/8/8/8/8/8/3QK3 w", 101);
  TChessboard* afterQueenLate = CopyToNextPly(queenLate.get());
  TChessMove upLate{Sq("d1"), Sq("d7"), 0, 0};
  ASSERT_NE(MakeWhiteMoveOnGuiBoard(afterQueenLate, upLate), 0);
  const int penalty = EvaluateMoveForPlay(afterQueenLate, upLate) - EvaluateMoveForPlay(afterQueen, up);
  // The penalty is 70, less the central control the queen has from d7.
  EXPECT_LE(penalty, 70);
  EXPECT_NE(penalty, 0);
}

// ---- the thread from the window ----

using solve_test_support::AnswerNavigationQuestionsNo;
using solve_test_support::PostGuiWorkToThisThread;
using solve_test_support::SolvePrompt;
using solve_test_support::WaitUntil;

class OneMoveThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every question takes its offered default.
    prompt.questionsTakeDefault = true;
    SetUserPrompt(&prompt);
    PostGuiWorkToThisThread();
    board = std::make_unique<BoardView>();
    presenter = std::make_unique<SolvePresenter>(board.get());
    presenter->SetAnimationPauseMs(20);
    AnswerNavigationQuestionsNo();
    presentedBefore = OneMoveResultsPresented().load();
  }
  void TearDown() override {
    WaitUntil([] { return !OneMoveThreadActive().load() && MovePresentationCount().load() == 0; }, 20000);
    presenter.reset();
    board.reset();
    SetGuiThreadPoster(nullptr);
    SetUserPrompt(nullptr);
    SetNavigationHooks(TNavigationHooks());
    if (!tempFile.empty()) std::filesystem::remove(tempFile);
  }
  void OpenCollectionText(const std::string& problems) {
    tempFile = solve_test_support::OpenCollectionText("one_move", problems);
  }
  // The next result has been presented completely.
  bool WaitDone() {
    const bool done = WaitUntil(
        [this] {
          return OneMoveResultsPresented().load() > presentedBefore && !OneMoveThreadActive().load() &&
                 RunningSolvingThreadCount() == 0 && MovePresentationCount().load() == 0 && !IsAnySolveRunning();
        },
        20000);
    presentedBefore = OneMoveResultsPresented().load();
    return done;
  }

  SolvePrompt prompt;
  int presentedBefore = 0;
  std::unique_ptr<BoardView> board;
  std::unique_ptr<SolvePresenter> presenter;
  std::filesystem::path tempFile;
};

TEST_F(OneMoveThreadTest, TheSolveCommandPlaysALegalMoveOnTheBoard) {
  LanguageGuard english(1);
  OpenCollectionText(
      "1 \n{\n\tDescription: game\n\tFEN: r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R\n}\n"
      "2 \n{\n\tDescription: queen\n\tFEN: 4k3/8/8/3q4/8/8/3R4/4K3\n}\n");
  const auto problem = CurrentProblem();
  ASSERT_NE(problem, nullptr);
  ASSERT_EQ(problem->m_nKind, PROBLEM_PLAYED_LINE);
  TChessboard* before = ViewState().shownBoard;
  const std::vector<oracle::Move> legal = oracle::LegalMoves(oracle::FromFen(GetFENString(before, false)));
  StartSolving(false, *presenter);
  ASSERT_TRUE(WaitDone());
  const TChessboard* shown = ViewState().shownBoard;
  ASSERT_NE(shown, before);
  EXPECT_EQ(shown->m_pParent, before);
  // The move played is a legal move, and the status line names it.
  bool found = false;
  for (const oracle::Move& m : legal) {
    if (shown->m_aBoard[m.from] != 0 || shown->m_aBoard[m.to] != before->m_aBoard[m.from]) continue;
    found = true;
    const TChessMove move = ToEngineMove(m);
    EXPECT_EQ(ViewState().statusText,
              MoveToText(move, before->m_aBoard[move.From], before->m_aBoard[move.To] != 0));
  }
  EXPECT_TRUE(found);
  EXPECT_TRUE(prompt.Messages().empty());

  // The hanging queen of the second problem is taken.
  ASSERT_TRUE(GoToProblem(2, true, true, false));
  TChessboard* second = ViewState().shownBoard;
  StartSolving(false, *presenter);
  ASSERT_TRUE(WaitDone());
  EXPECT_EQ(ViewState().shownBoard->m_pParent, second);
  EXPECT_EQ(ViewState().shownBoard->m_aBoard[Sq("d5")], WHITE_ROOK);
  EXPECT_EQ(ViewState().statusText.find("d2"), 1u) << ViewState().statusText;
}

TEST_F(OneMoveThreadTest, AMoveForAProblemNoLongerShownIsAnnouncedInABox) {
  LanguageGuard english(1);
  OpenCollectionText("7 \n{\n\tDescription: queen\n\tFEN: 4k3/8/8/3q4/8/8/3R4/4K3\n}\n"
                     "8 \n{\n\tDescription: other\n\tFEN: 4k3/8/8/8/8/8/8/4K2R\n}\n");
  TChessboard* before = ViewState().shownBoard;
  StartSolving(false, *presenter);
  ASSERT_TRUE(GoToProblem(8, true, true, false));
  ASSERT_TRUE(WaitDone());
  ASSERT_TRUE(WaitUntil([&] { return !prompt.Messages().empty(); }, 5000));
  const auto messages = prompt.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, "Move made on chessboard of problem no 7");
  EXPECT_EQ(messages[0].text, MoveToText(TChessMove{Sq("d2"), Sq("d5"), 0, 0}, WHITE_ROOK, true));
  // Neither board has moved.
  EXPECT_EQ(ViewState().shownBoard, CurrentProblem()->StartPosition());
  EXPECT_EQ(OpenCollection().Find(7)->m_pCurrentPosition, before);
}

TEST_F(OneMoveThreadTest, WaitTextInEachLanguage) {
  {
    LanguageGuard english(1);
    EXPECT_EQ(WaitStatusText(), "...wait...");
  }
  {
    LanguageGuard polish(0);
    EXPECT_EQ(WaitStatusText(), "...poczekaj...");
  }
  {
    LanguageGuard ukrainian(2);
    EXPECT_EQ(WaitStatusText(), "...чекай...");
  }
}

}  // namespace
