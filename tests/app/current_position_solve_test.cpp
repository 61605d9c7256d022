// Solving from a position reached by played moves: the depth schedule, the
// grouping of the found moves by their mating depth, and the thread from the
// window's solve command (result on the board and in the status line,
// stop, a result for a problem no longer shown).
#include "app/core/current_position_solve.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/core/move_takeback.h"
#include "app/core/navigation.h"
#include "app/core/result_texts.h"
#include "app/core/single_instance.h"
#include "app/core/solve_control.h"
#include "app/core/solving_threads.h"
#include "app/core/view_state.h"
#include "app/gui/board_view.h"
#include "app/gui/busy_indicator.h"
#include "app/gui/solve_presenter.h"
#include "engine/position/notation.h"
#include "engine/search/batch_solve.h"
#include "engine/search/user_prompt.h"
#include "problems/fen.h"
#include "problems/problem.h"
#include "storage/precalc/global_register_standin.h"
#include "tests/app/language_guard.h"
#include "tests/app/solve_test_support.h"
#include "tests/app/temp_paths.h"
#include "tests/support/oracle.h"
#include "tests/position/test_boards.h"
#include "tests/support/problem_board.h"

namespace {

// ---- the depth schedule ----

struct TScheduleCase {
  const char* name;
  uint16_t plies;
  int16_t knownDepth;
  bool deepest;
  std::vector<uint16_t> expected;
};

TEST(CurrentPositionSchedule, ShortDepthsComeFirst) {
  const TScheduleCase cases[] = {
      {"mate in one to play", 1, -1, true, {1}},
      {"three plies", 3, -1, true, {1, 3}},
      {"five plies: 3 joins", 5, -1, true, {1, 3, 5}},
      {"seven plies: 5 joins", 7, -1, true, {1, 3, 5, 7}},
      {"nine plies: no 7 yet", 9, -1, true, {1, 3, 5, 9}},
      {"nine plies with a known depth of 7", 9, 7, true, {1, 3, 5, 7, 9}},
      {"a known depth equal to the plies adds nothing", 9, 9, true, {1, 3, 5, 9}},
      {"a known depth of 0 adds nothing", 9, 0, true, {1, 3, 5, 9}},
      {"eleven plies: 7 joins", 11, -1, true, {1, 3, 5, 7, 11}},
      {"seventeen plies", 17, -1, true, {1, 3, 5, 7, 9, 11, 13, 17}},
      {"seventeen plies without the deepest short depth", 17, -1, false, {1, 3, 5, 7, 9, 11, 17}},
  };
  for (const TScheduleCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BuildDepthSchedule(c.plies, c.knownDepth, c.deepest), c.expected);
  }
}

TEST(CurrentPositionTexts, MovesAreGroupedByDepth) {
  EXPECT_EQ(FormatMovesByDepth({}, false), "");
  EXPECT_EQ(FormatMovesByDepth({{3, {"Qa1-a8x", "Qa1-h8x"}}}, false), "Qa1-a8x, Qa1-h8x");
  // Each earlier group is closed by its length in moves; the last one is not.
  EXPECT_EQ(FormatMovesByDepth({{3, {"Qa1-a8"}}, {5, {"Rb1-b7", "Kc1-d2"}}, {7, {"Pe2-e4"}}}, false),
            "Qa1-a8 (#2)  | Rb1-b7, Kc1-d2 (#3)  | Pe2-e4");
  // After the moves known from the registers no marks are written.
  EXPECT_EQ(FormatMovesByDepth({{3, {"Qa1-a8"}}, {5, {"Rb1-b7"}}}, true), "Qa1-a8 | Rb1-b7");
  // A depth left without texts is no group.
  EXPECT_EQ(FormatMovesByDepth({{1, {}}, {3, {"Qa1-a8"}}}, false), "Qa1-a8");
}

TEST(CurrentPositionTexts, NoSolutionBoxInEachLanguage) {
  {
    LanguageGuard english(1);
    EXPECT_EQ(ResultOfAnalysisCaption(), "Result of analysis");
    EXPECT_EQ(NoSolutionFoundText(""), "No solution found");
    EXPECT_EQ(NoSolutionFoundText(" >> #5 Qa1-a8"), "No solution found ( >> #5 Qa1-a8)");
    EXPECT_EQ(FromRegisterText(), " (from register)");
  }
  {
    LanguageGuard polish(0);
    EXPECT_EQ(ResultOfAnalysisCaption(), "Wynik poszukiwania mata");
    EXPECT_EQ(NoSolutionFoundText(""), "Nie znaleziono rozwiązań");
    EXPECT_EQ(FromRegisterText(), " (z rejestru)");
  }
  {
    LanguageGuard ukrainian(2);
    EXPECT_EQ(ResultOfAnalysisCaption(), "Результат аналізу");
    EXPECT_EQ(NoSolutionFoundText("x"), "Рішення не знайдено (x)");
  }
}

// ---- the analysis from the precalculated data ----

// Stored distances as the precalculated data would give them, from the
// oracle, for positions of at most five men besides the kings.
bool OracleMateSource(const TChessboard* position, int16_t* plies) {
  int men = 0;
  for (const FigureCode code : position->m_aBoard) men += code != 0 && (code & KIND_MASK) != KING;
  if (men > 5) return false;
  const int n = oracle::MateDistance(oracle::FromFen(GetFENString(position, false)), 3);
  *plies = static_cast<int16_t>(n > 0 ? 2 * n - 1 : 0);
  return true;
}

// Installs the oracle as the precalculated data for the scope.
struct TOracleDataScope {
  TStandinMateSource previous = SetStandinMateSource(&OracleMateSource);
  ~TOracleDataScope() { SetStandinMateSource(previous); }
};

std::vector<std::string> SortedMoveTexts(const std::vector<TChessMove>& moves) {
  std::vector<std::string> texts;
  for (const TChessMove& m : moves) texts.push_back(oracle::SquareName(m.From) + oracle::SquareName(m.To));
  std::sort(texts.begin(), texts.end());
  return texts;
}

TEST(CurrentPositionQuickAnalysis, DistancesOfTheRepliesGiveTheMatingDepths) {
  TOracleDataScope data;
  const char* fen = "1k6/8/1K6/8/8/8/8/3R4 w";
  ContextBoard board = ContextBoardFromFen(fen, 3);
  board->RecountFiguresAndValidate(false);
  const TQuickAnalysis analysis = AnalyseFromPrecalculatedData(board.get());
  ASSERT_TRUE(analysis.decided);
  const oracle::Position pos = oracle::FromFen(fen);
  const auto depth = [&](uint16_t d) {
    const auto it = analysis.movesByDepth.find(d);
    return it == analysis.movesByDepth.end() ? std::vector<std::string>{} : SortedMoveTexts(it->second);
  };
  EXPECT_EQ(depth(1), sample_collection::SortedTexts(oracle::MatingKeys(pos, 1)));
  std::vector<std::string> withinTwo = depth(1);
  for (const std::string& t : depth(3)) withinTwo.push_back(t);
  std::sort(withinTwo.begin(), withinTwo.end());
  EXPECT_EQ(withinTwo, sample_collection::SortedTexts(oracle::MatingKeys(pos, 2)));
  size_t total = 0;
  for (const auto& entry : analysis.movesByDepth) total += entry.second.size();
  EXPECT_EQ(total, oracle::LegalMoves(pos).size());

  // The texts: the mates in time are the solutions, grouped by depth.
  LanguageGuard english(1);
  const TQuickAnalysisResult described = DescribeQuickAnalysis(board.get(), analysis, 3, 5);
  EXPECT_EQ(SortedMoveTexts(described.solutions), withinTwo);
  // Rd1-d8 mates at once (an ideal mate: the king and the rook take part).
  EXPECT_EQ(described.analysisText.rfind("Rd1-d8x ideal mate | ", 0), 0u) << described.analysisText;
  EXPECT_TRUE(described.noSolutionDetail.empty());
}

TEST(CurrentPositionQuickAnalysis, MatesBeyondThePliesAreCountedFromTheProblemStart) {
  ContextBoard board = ContextBoardFromFen("1k6/8/1K6/8/8/8/8/3R4 w", 3);
  board->RecountFiguresAndValidate(false);
  TQuickAnalysis analysis;
  analysis.decided = true;
  const TChessMove far{MakeSquare(3, 0), MakeSquare(3, 1), 0, 0};   // Rd1-d2
  const TChessMove none{MakeSquare(3, 0), MakeSquare(4, 0), 0, 0};  // Rd1-e1
  analysis.movesByDepth[0] = {none};
  analysis.movesByDepth[5] = {far};
  // A #3 (5 plies) solved from 3 plies left: a mate in 3 plies more is a #4.
  const TQuickAnalysisResult described = DescribeQuickAnalysis(board.get(), analysis, 3, 5);
  EXPECT_TRUE(described.solutions.empty());
  EXPECT_EQ(described.analysisText, " >> #4 Rd1-d2");
  EXPECT_EQ(described.noSolutionDetail, " >> #4 Rd1-d2");
  LanguageGuard english(1);
  EXPECT_EQ(NoSolutionFoundText(described.noSolutionDetail), "No solution found ( >> #4 Rd1-d2)");
}

TEST(CurrentPositionQuickAnalysis, SmallMaterialRules) {
  struct TCase {
    const char* name;
    const char* fen;
    bool captured;
    int expected;  // 0 White cannot mate, -1 undecided
  };
  const TCase cases[] = {
      {"a lone bishop", "8/8/8/3k4/8/8/8/2B1K3 w", false, 0},
      {"a bishop, one black man next to the king away from the corner", "8/8/3p4/3k4/8/8/8/2B1K3 w", false, 0},
      {"a bishop, the king in the corner with a man next to it", "k7/p7/8/8/8/8/8/2B1K3 w", false, -1},
      {"a knight against one pawn away from the rook files", "8/8/8/2p5/4k3/8/8/1N2K3 w", false, 0},
      {"a knight against a rook-file pawn on the king's file", "7k/7p/8/8/8/8/8/1N2K3 w", false, -1},
      {"a knight, the king cornered by its own men", "7k/6pp/8/8/8/8/8/1N2K3 w", false, -1},
      {"a queen is never judged", "8/8/8/3k4/8/8/8/3QK3 w", false, -1},
      {"bishop and knight are not judged", "8/8/8/3k4/8/8/8/1NB1K3 w", false, -1},
      {"a pawn alone is not judged", "8/8/8/3k4/8/8/4P3/4K3 w", false, -1},
      {"no men at all", "8/8/8/3k4/8/8/8/4K3 w", false, 0},
      {"two knights, the king in the middle", "8/8/8/3k4/8/8/8/1N2KN2 w", false, 0},
      {"two knights, the king on the edge", "3k4/8/8/8/8/8/8/1N2KN2 w", false, 0},
      {"two knights, the king on the edge after a capture", "3k4/8/8/8/8/8/8/1N2KN2 w", true, -1},
      {"two knights against a knight", "3k4/8/8/8/8/8/8/1N1nKN2 w", false, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    ContextBoard board = ContextBoardFromFen(c.fen, 5);
    board->RecountFiguresAndValidate(false);
    EXPECT_EQ(JudgeSmallMaterial(board.get(), c.captured), c.expected);
  }
}

// ---- the thread from the window ----

using solve_test_support::AnswerNavigationQuestionsNo;
using solve_test_support::PostGuiWorkToThisThread;
using solve_test_support::SamplePath;
using solve_test_support::SolvePrompt;
using solve_test_support::WaitUntil;

class CurrentPositionSolveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUserPrompt(&prompt);
    savedThreads = ThreadsPerLevel();
    SetThreadsPerLevel(1);
    PostGuiWorkToThisThread();
    board = std::make_unique<BoardView>();
    busy = std::make_unique<BusyIndicator>(board.get());
    presenter = std::make_unique<SolvePresenter>(board.get());
    presenter->SetBusyIndicatorWidget(busy.get());
    presenter->SetAnimationPauseMs(20);
    AnswerNavigationQuestionsNo();
    presentedBefore = CurrentPositionResultsPresented().load();
  }
  void TearDown() override {
    StopAllSolving();
    WaitUntil([] { return CurrentPositionThreadCount().load() == 0 && MovePresentationCount().load() == 0; },
              60000);
    presenter.reset();  // joins the solving threads
    WholeVariantMode() = 0;
    busy.reset();
    board.reset();
    SetGuiThreadPoster(nullptr);
    SetThreadsPerLevel(savedThreads);
    SetUserPrompt(nullptr);
    SetNavigationHooks(TNavigationHooks());
    if (!tempFile.empty()) std::filesystem::remove(tempFile);
  }

  void OpenCollectionText(const std::string& problems) {
    tempFile = solve_test_support::OpenCollectionText("current_position", problems);
  }

  // The thread has ended and its result has been presented completely.
  bool WaitRunEnded(int timeoutMs = 120000) {
    return WaitUntil(
        [this] {
          return CurrentPositionResultsPresented().load() > presentedBefore &&
                 CurrentPositionThreadCount().load() == 0 && RunningSolvingThreadCount() == 0 &&
                 MovePresentationCount().load() == 0 && !IsAnySolveRunning();
        },
        timeoutMs);
  }

  // Plays the key and Black's first legal reply (by the oracle) on the board.
  oracle::Position PlayKeyAndFirstReply(const TProblem& problem) {
    const TChessMove key = problem.m_vAnswer[0];
    const oracle::Position start = oracle::FromFen(GetFENString(problem.StartPosition(), false));
    const oracle::Move keyMove = [&] {
      for (const oracle::Move& m : oracle::LegalMoves(start))
        if (m.from == key.From && m.to == key.To) return m;
      ADD_FAILURE() << "the stored key is not legal";
      return oracle::Move{};
    }();
    const oracle::Position afterKey = oracle::Play(start, keyMove);
    const std::vector<oracle::Move> replies = oracle::LegalMoves(afterKey);
    EXPECT_FALSE(replies.empty());
    EXPECT_TRUE(PlayMoveOnShownBoard(key));
    EXPECT_TRUE(PlayMoveOnShownBoard(ToEngineMove(replies.front())));
    return oracle::Play(afterKey, replies.front());
  }

  SolvePrompt prompt;
  int presentedBefore = 0;
  uint32_t savedThreads = 1;
  std::unique_ptr<BoardView> board;
  std::unique_ptr<BusyIndicator> busy;
  std::unique_ptr<SolvePresenter> presenter;
  std::filesystem::path tempFile;
};

std::string Placement(const std::string& fen) { return fen.substr(0, fen.find(' ')); }

// The texts of the oracle's keys as the status line writes them.
std::vector<std::string> KeyTexts(const TChessboard* position, const std::vector<oracle::Move>& keys) {
  std::vector<std::string> texts;
  for (const oracle::Move& k : keys) {
    const TChessMove m = ToEngineMove(k);
    texts.push_back(MoveToText(m, position->m_aBoard[m.From], position->m_aBoard[m.To] != 0));
  }
  return texts;
}

TEST_F(CurrentPositionSolveTest, AfterTheKeyAndAReplyTheRemainingMateIsFoundAndPlayed) {
  LanguageGuard english(1);
  OpenCollectionFile(SamplePath());
  ASSERT_TRUE(GoToProblem(12, true, true, false));
  const auto problem = CurrentProblem();
  ASSERT_EQ(problem->m_nId, 12);
  ASSERT_EQ(problem->m_shPlies.load(), 5);
  const oracle::Position reached = PlayKeyAndFirstReply(*problem);
  TChessboard* before = ViewState().shownBoard;
  ASSERT_EQ(before->m_shPliesLeft, 3);
  ASSERT_EQ(Placement(GetFENString(before, false)), Placement(oracle::ToFen(reached)));
  const std::vector<oracle::Move> keys = oracle::MatingKeys(reached, 2);
  ASSERT_FALSE(keys.empty());
  const std::vector<std::string> keyTexts = KeyTexts(before, keys);

  StartSolving(false, *presenter);
  EXPECT_TRUE(IsCurrentProblemSolving());
  ASSERT_TRUE(WaitRunEnded());

  // The status line starts with one of the oracle's keys and the time.
  const std::string status = ViewState().statusText;
  const auto named = std::find_if(keyTexts.begin(), keyTexts.end(),
                                  [&](const std::string& t) { return status.rfind(t, 0) == 0; });
  ASSERT_NE(named, keyTexts.end()) << "[" << status << "] " << prompt.Messages().size() << " "
                                    << (prompt.Messages().empty() ? "" : prompt.Messages()[0].text);
  EXPECT_NE(status.find(" sec.)"), std::string::npos) << status;
  // That key is played on the board after the position solved.
  const TChessMove played = ToEngineMove(keys[static_cast<size_t>(named - keyTexts.begin())]);
  const TChessboard* shown = ViewState().shownBoard;
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->m_pParent, before);
  EXPECT_EQ(shown->m_aBoard[played.From], 0);
  EXPECT_EQ(shown->m_aBoard[played.To], before->m_aBoard[played.From]);
  EXPECT_TRUE(prompt.Messages().empty());
  EXPECT_FALSE(IsCurrentProblemSolving());
  EXPECT_FALSE(presenter->IsClockRunning(12));
  EXPECT_EQ(busy->BusyCount(), 0);
}

TEST_F(CurrentPositionSolveTest, AllSolutionsListEveryKeyOfTheReachedPosition) {
  LanguageGuard english(1);
  // After a waiting rook move and Ka8-b8, Rd1-d8 mates at once and several
  // moves mate in two.
  OpenCollectionText("1 #3\n{\n\tDescription: reached\n\tFEN: k7/8/1K6/8/8/8/8/2R5\n}\n");
  const auto problem = CurrentProblem();
  ASSERT_NE(problem, nullptr);
  // White waits with the rook, Black's king goes back and forth.
  ASSERT_TRUE(PlayMoveOnShownBoard(TChessMove{MakeSquare(2, 0), MakeSquare(3, 0), 0, 0}));  // Rc1-d1
  ASSERT_TRUE(PlayMoveOnShownBoard(TChessMove{MakeSquare(0, 7), MakeSquare(1, 7), 0, 0}));  // Ka8-b8
  TChessboard* before = ViewState().shownBoard;
  ASSERT_EQ(before->m_shPliesLeft, 3);
  const oracle::Position reached = oracle::FromFen(GetFENString(before, false));
  const std::vector<oracle::Move> keys = oracle::MatingKeys(reached, 2);
  ASSERT_GE(keys.size(), 2u);
  const std::vector<oracle::Move> mateInOne = oracle::MatingKeys(reached, 1);
  ASSERT_FALSE(mateInOne.empty());

  StartSolving(true, *presenter);
  ASSERT_TRUE(WaitRunEnded());
  const std::string status = ViewState().statusText;
  for (const std::string& text : KeyTexts(before, keys)) EXPECT_NE(status.find(text), std::string::npos) << text;
  // The mates in one come first, closed by their length.
  EXPECT_EQ(status.rfind(KeyTexts(before, mateInOne)[0], 0), 0u) << status;
  EXPECT_NE(status.find(" (#1)  | "), std::string::npos) << status;
  EXPECT_EQ(ViewState().shownBoard->m_pParent, before);
}

TEST_F(CurrentPositionSolveTest, APositionInThePrecalculatedDataIsDecidedWithoutTheEngine) {
  LanguageGuard english(1);
  TOracleDataScope data;
  OpenCollectionText("1 #3\n{\n\tDescription: reached\n\tFEN: k7/8/1K6/8/8/8/8/2R5\n}\n");
  ASSERT_TRUE(PlayMoveOnShownBoard(TChessMove{MakeSquare(2, 0), MakeSquare(3, 0), 0, 0}));  // Rc1-d1
  ASSERT_TRUE(PlayMoveOnShownBoard(TChessMove{MakeSquare(0, 7), MakeSquare(1, 7), 0, 0}));  // Ka8-b8
  TChessboard* before = ViewState().shownBoard;
  const oracle::Position reached = oracle::FromFen(GetFENString(before, false));
  StartSolving(true, *presenter);
  ASSERT_TRUE(WaitRunEnded());
  const std::string status = ViewState().statusText;
  EXPECT_EQ(status.rfind("Rd1-d8x ideal mate | ", 0), 0u) << status;
  for (const std::string& text : KeyTexts(before, oracle::MatingKeys(reached, 2)))
    EXPECT_NE(status.find(text), std::string::npos) << text;
  EXPECT_NE(status.find(" (from register)"), std::string::npos) << status;
  EXPECT_EQ(status.find(" sec.)"), std::string::npos) << status;
  // Neither the clock nor the busy indicator ran.
  EXPECT_EQ(busy->BusyCount(), 0);
  EXPECT_EQ(busy->Picture(), TBusyPicture::Idle);
  EXPECT_EQ(ViewState().shownBoard->m_pParent, before);
}

TEST_F(CurrentPositionSolveTest, NoMateGivesTheResultOfAnalysisBox) {
  LanguageGuard english(1);
  // A lone rook and king cannot mate in two from here: the oracle agrees.
  OpenCollectionText("1 #3\n{\n\tDescription: no mate\n\tFEN: 8/8/8/3k4/8/8/8/R3K3\n}\n");
  ASSERT_TRUE(PlayMoveOnShownBoard(TChessMove{MakeSquare(0, 0), MakeSquare(0, 1), 0, 0}));  // Ra1-a2
  ASSERT_TRUE(PlayMoveOnShownBoard(TChessMove{MakeSquare(3, 4), MakeSquare(3, 3), 0, 0}));  // Kd5-d4
  TChessboard* before = ViewState().shownBoard;
  ASSERT_TRUE(oracle::MatingKeys(oracle::FromFen(GetFENString(before, false)), 2).empty());
  StartSolving(false, *presenter);
  ASSERT_TRUE(WaitRunEnded());
  ASSERT_TRUE(WaitUntil([&] { return !prompt.Messages().empty(); }, 5000));
  const auto messages = prompt.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, "Result of analysis");
  EXPECT_EQ(messages[0].text.rfind("No solution found", 0), 0u) << messages[0].text;
  EXPECT_EQ(ViewState().shownBoard, before);
}

TEST_F(CurrentPositionSolveTest, StopIsReportedAsStoppedNeverAsNoSolution) {
  LanguageGuard english(1);
  // A long stipulation in a full middle-game position keeps the engine busy.
  OpenCollectionText(
      "1 #12\n{\n\tDescription: long\n\tFEN: r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R\n}\n");
  ASSERT_TRUE(PlayMoveOnShownBoard(TChessMove{MakeSquare(5, 0), MakeSquare(2, 3), 0, 0}));  // Bf1-c4
  ASSERT_TRUE(PlayMoveOnShownBoard(TChessMove{MakeSquare(6, 7), MakeSquare(5, 5), 0, 0}));  // Ng8-f6
  TChessboard* before = ViewState().shownBoard;
  ASSERT_EQ(before->m_shPliesLeft, 21);
  StartSolving(false, *presenter);
  ASSERT_TRUE(WaitUntil([] { return CurrentPositionThreadCount().load() == 1; }, 10000));
  QTest::qWait(100);
  StopSolving(*presenter);
  EXPECT_FALSE(IsCurrentProblemSolving());
  ASSERT_TRUE(WaitRunEnded());
  QTest::qWait(50);
  EXPECT_FALSE(prompt.AnyTextContains("No solution")) << ViewState().statusText;
  EXPECT_EQ(ViewState().statusText.rfind(SolveStoppedText(), 0), 0u) << ViewState().statusText;
  EXPECT_EQ(ViewState().shownBoard, before);
  EXPECT_EQ(busy->BusyCount(), 0);
}

TEST_F(CurrentPositionSolveTest, AResultForAProblemNoLongerShownGoesToItsBoardAndBox) {
  LanguageGuard english(1);
  OpenCollectionFile(SamplePath());
  ASSERT_TRUE(GoToProblem(12, true, true, false));
  const auto problem = CurrentProblem();
  const oracle::Position reached = PlayKeyAndFirstReply(*problem);
  TChessboard* before = ViewState().shownBoard;
  const std::vector<oracle::Move> keys = oracle::MatingKeys(reached, 2);
  ASSERT_FALSE(keys.empty());
  StartSolving(false, *presenter);
  // The window goes to another problem before the result arrives.
  ASSERT_TRUE(GoToProblem(1, true, true, false));
  ASSERT_TRUE(WaitRunEnded());
  ASSERT_TRUE(WaitUntil([&] { return !prompt.Messages().empty(); }, 5000));
  const auto messages = prompt.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, "Thread solving problem 12 has completed successfully.");
  EXPECT_NE(messages[0].text.find("1 solution(s) found of the problem 12."), std::string::npos) << messages[0].text;
  // The shown problem is untouched; problem 12 has advanced by the move.
  EXPECT_EQ(CurrentProblem()->m_nId, 1);
  EXPECT_EQ(ViewState().shownBoard, CurrentProblem()->StartPosition());
  const TChessboard* advanced = problem->m_pCurrentPosition;
  ASSERT_NE(advanced, before);
  EXPECT_EQ(advanced->m_pParent, before);
  bool isKey = false;
  for (const oracle::Move& k : keys) {
    const TChessMove m = ToEngineMove(k);
    isKey |= advanced->m_aBoard[m.From] == 0 && advanced->m_aBoard[m.To] == before->m_aBoard[m.From];
  }
  EXPECT_TRUE(isKey);
}

}  // namespace
