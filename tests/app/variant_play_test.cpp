#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/command_ids.h"
#include "app/core/move_takeback.h"
#include "app/core/problem_helpers.h"
#include "app/core/variant_play.h"
#include "app/core/view_state.h"
#include "app/gui/variant_player.h"
#include "engine/search/user_prompt.h"
#include "problems/fen.h"
#include "problems/options_file.h"
#include "problems/problem.h"
#include "storage/registers/undo_snapshots.h"
#include "tests/app/board_edit_support.h"
#include "tests/app/language_guard.h"
#include "tests/app/temp_paths.h"
#include "tests/support/oracle.h"

namespace {

using board_edit_support::RecordingPrompt;

// The first sample problem: mate in two, key Rh4-h8.
constexpr const char* kFen = "2k3b1/5R2/8/8/B6R/8/4P2P/5K2";

// The long text of an oracle move in the position: "Rh4-h8", "e2-e4", "Rh8:g8".
std::string LongText(const oracle::Position& position, const oracle::Move& move) {
  std::string text;
  const char man = position.board[move.from];
  if (std::toupper(man) != 'P') text += static_cast<char>(std::toupper(man));
  text += oracle::SquareName(move.from);
  text += position.board[move.to] == '.' ? "-" : ":";
  text += oracle::SquareName(move.to);
  if (move.promo != 0) text += static_cast<char>(std::toupper(move.promo));
  return text;
}

// A solution of the sample problem found by the oracle: the key, Black's
// first legal reply and a White move that mates after it; with the
// placements of the positions after each move.
struct OracleLine {
  std::vector<std::string> texts;
  std::vector<std::string> placements;
};

OracleLine SolveSample() {
  OracleLine line;
  oracle::Position position = oracle::FromFen(std::string(kFen) + " w - -");
  const std::vector<oracle::Move> keys = oracle::MatingKeys(position, 2);
  EXPECT_FALSE(keys.empty());
  if (keys.empty()) return line;
  auto play = [&](const oracle::Move& move) {
    line.texts.push_back(LongText(position, move));
    position = oracle::Play(position, move);
    const std::string fen = oracle::ToFen(position);
    line.placements.push_back(fen.substr(0, fen.find(' ')));
  };
  play(keys.front());
  play(oracle::LegalMoves(position).front());
  for (const oracle::Move& move : oracle::LegalMoves(position)) {
    if (oracle::IsCheckmate(oracle::Play(position, move))) {
      play(move);
      break;
    }
  }
  EXPECT_EQ(line.texts.size(), 3u);
  EXPECT_TRUE(oracle::IsCheckmate(position));
  return line;
}

std::string Join(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& text : texts) out += (out.empty() ? "" : " ") + text;
  return out;
}

class RecordingHost : public TVariantHost {
 public:
  void ShowVariantNameField(TVariantFieldMode mode) override { modes.push_back(static_cast<int>(mode)); }
  void Redraw() override { ++redraws; }
  bool AnimateVariant(const TVariant& variant) override {
    animated.push_back(variant.name);
    return true;
  }
  bool AnimateMainVariant() override {
    animated.push_back("<main>");
    return true;
  }
  std::vector<int> modes;
  int redraws = 0;
  std::vector<std::string> animated;
};

// The sample problem opened as the window opens a collection, with the
// variants given as "{name} moves" lines, in English.
class VariantPlayTest : public ::testing::Test {
 protected:
  void Open(const std::vector<std::string>& variants) {
    std::string header = "1 #2";
    if (!variants.empty()) {
      header += "\n//!VARIANTS";
      for (const std::string& variant : variants) header += "\n//!" + variant;
      header += "\n//!ENDVARIANTS";
    }
    board_edit_support::OpenOneProblemFile(path_, header, kFen);
    if (::testing::Test::HasFatalFailure()) return;
    ClearAllRedoLists();
    ClearSnapshotStacks();
    ViewState().statusText.clear();
  }
  void SetUp() override {
    SetUserPrompt(&prompt);
    VariantStopRequest() = false;
  }
  void TearDown() override {
    SetUserPrompt(nullptr);
    EndVariantPresentation();
    ClearAllRedoLists();
    ClearSnapshotStacks();
    VariantStopRequest() = false;
    std::filesystem::remove(path_);
  }
  static TProblem& Problem() { return *CurrentProblem(); }
  static std::string ShownPlacement() { return GetFENString(ViewState().shownBoard, true); }
  static bool AtStart() { return ViewState().shownBoard == CurrentProblem()->StartPosition(); }
  static size_t RedoCount() { return GetRedoList(CurrentProblem()->m_nId).size(); }
  static int PliesPlayed() {
    const TChessboard* shown = ViewState().shownBoard;
    return shown->m_shLinePlies - shown->m_shPliesLeft;
  }
  static void PlayTexts(const std::vector<std::string>& texts) {
    TVariant line;
    ParseVariant(&line, Join(texts), false);
    for (const TVariantMove& move : line.moves) ASSERT_TRUE(PlayMoveOnShownBoard(move.move)) << move.text;
  }

  LanguageGuard english_{1};
  RecordingPrompt prompt;
  std::filesystem::path path_ = UniqueTempPath("variant_play_test", ".cp");
};

TEST_F(VariantPlayTest, ShowMainVariantLeavesStartAndRedoReplaysTheOracleSolution) {
  const OracleLine solution = SolveSample();
  ASSERT_EQ(solution.texts.size(), 3u);
  Open({"{Main variant} " + Join(solution.texts)});
  PlayTexts({solution.texts[0]});  // a move on the board first: the show starts from the start position
  ViewState().statusText = "old";
  RecordingHost host;
  ASSERT_TRUE(RunVariantCommand(kCmdShowMainVariant, host));
  EXPECT_TRUE(AtStart());
  EXPECT_EQ(RedoCount(), 3u);
  EXPECT_EQ(ViewState().statusText, "");
  EXPECT_EQ(RunningVariantPlays().load(), 0);
  for (size_t i = 0; i < 3; ++i) {
    OnRedoMoveCommand();
    EXPECT_EQ(ShownPlacement(), solution.placements[i]) << i;
  }
  EXPECT_EQ(RedoCount(), 0u);
  EXPECT_TRUE(prompt.messages.empty());
}

TEST_F(VariantPlayTest, MainVariantGuardPlaysOnlyAtTheStartWithAnEmptyRedoList) {
  Open({"{Main variant} Rh4-h8 Kc8-b8 Rf7-b7"});
  PlayTexts({"Rh4-h8"});
  EXPECT_FALSE(PlayMainVariant(false, true, true).has_value());  // not at the start
  EXPECT_EQ(PliesPlayed(), 1);
  OnMoveBackCommand();
  ASSERT_EQ(RedoCount(), 1u);
  EXPECT_FALSE(PlayMainVariant(false, true, true).has_value());  // a move waits for redo
  EXPECT_EQ(RedoCount(), 1u);
  ClearRedoList(Problem().m_nId);
  const std::optional<bool> played = PlayMainVariant(false, true, true);
  ASSERT_TRUE(played.has_value());
  EXPECT_TRUE(*played);
  EXPECT_EQ(RedoCount(), 3u);

  // Without the guard it plays from anywhere; without take-back the end stays shown.
  ClearRedoList(Problem().m_nId);
  PlayTexts({"Rh4-h8"});
  ASSERT_TRUE(PlayMainVariant(true, false, true).value_or(false));
  EXPECT_EQ(PliesPlayed(), 3);
  EXPECT_EQ(ShownPlacement(), "1k4bR/1R6/8/8/B7/8/4P2P/5K2");
  EXPECT_EQ(RedoCount(), 0u);
}

TEST_F(VariantPlayTest, ShowMainVariantOptionDecidesTheAutomaticShow) {
  Open({"{Main variant} Rh4-h8 Kc8-b8 Rf7-b7"});
  const bool saved = ProblemSettings().ShowMainVariant.load();
  ProblemSettings().ShowMainVariant = false;
  ShowMainVariantIfEnabled();
  EXPECT_EQ(RedoCount(), 0u);
  ProblemSettings().ShowMainVariant = true;
  ShowMainVariantIfEnabled();
  EXPECT_TRUE(AtStart());
  EXPECT_EQ(RedoCount(), 3u);
  ShowMainVariantIfEnabled();  // the guard: the redo list is not empty
  EXPECT_EQ(RedoCount(), 3u);
  ProblemSettings().ShowMainVariant = saved;
}

TEST_F(VariantPlayTest, NoMainVariantMeansNothingPlayed) {
  Open({"{try} Rh4-h8"});
  EXPECT_FALSE(PlayMainVariant(true, true, true).has_value());
  EXPECT_EQ(RedoCount(), 0u);
}

TEST_F(VariantPlayTest, AVariantCutByAnInvalidMoveIsRefusedWithItsText) {
  struct Case {
    const char* moves;
    const char* bad;
  };
  const Case cases[] = {
      {"Rh4-h8 Bc8-b8 Rf7-b7", "Bc8-b8"},   // the letter names another man
      {"Rh4-h8 Kc8-c7 Rf7-b7", "Kc8-c7"},   // the king walks into the rook's line
      {"Rh4-h8 Kc8-d7", "Kc8-d7"},          // d7 is covered by the bishop
      {"Rh4-h8 Bg8-f7", "Bg8-f7"},          // the bishop is pinned on the eighth rank
      {"Rh4-h8 Rf7-f8", "Rf7-f8"},          // a White man when Black is to move
      {"Rh4-h2", "Rh4-h2"},                 // h2 holds White's own pawn
      {"Rh4-h8 Kc8-b8 Rh8-f8", "Rh8-f8"},  // the bishop on g8 stands in the way
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moves);
    Open({std::string("{Main variant} ") + c.moves});
    prompt.messages.clear();
    const std::optional<bool> played = PlayMainVariant(true, true, true);
    ASSERT_TRUE(played.has_value());
    EXPECT_FALSE(*played);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0], std::string("Information|Move ") + c.bad + " in the stored variant is invalid");
    EXPECT_TRUE(AtStart());
    EXPECT_EQ(RedoCount(), 0u);
  }
}

TEST_F(VariantPlayTest, PolishPieceLettersAndCapturesAreAccepted) {
  Open({"{Main variant} Wh4-h8 Kc8-b8 Wh8:g8"});
  ASSERT_TRUE(PlayMainVariant(true, false, true).value_or(false));
  EXPECT_EQ(ShownPlacement(), "1k4R1/5R2/8/8/B7/8/4P2P/5K2");
  EXPECT_TRUE(prompt.messages.empty());
}

TEST_F(VariantPlayTest, AVariantLongerThanTheStipulationPlaysWhatFits) {
  Open({"{Main variant} Rh4-h8 Kc8-b8 Rf7-b7 Kb8-a8 Rb7-a7"});
  ASSERT_TRUE(PlayMainVariant(true, false, true).value_or(false));
  EXPECT_EQ(PliesPlayed(), 3);
  EXPECT_EQ(ViewState().statusText, "The stored variant is too long: 3 moves");
  {
    LanguageGuard polish(0);
    EXPECT_EQ(VariantTooLongText(5), "Zapisany wariant jest za długi: 3 posunięć");
  }
}

TEST_F(VariantPlayTest, StartHeuristicWordsAreRestoredAfterThePlay) {
  Open({"{Main variant} Rh4-h8 Kc8-b8 Rf7-b7"});
  TChessboard* start = Problem().StartPosition();
  start->Heur = 0x1234;
  start->HeurParams = 0x55;
  ASSERT_TRUE(PlayMainVariant(true, true, true).value_or(false));
  EXPECT_EQ(start->Heur, 0x1234u);
  EXPECT_EQ(start->HeurParams, 0x55u);
}

// ---- the step machine ----

TEST_F(VariantPlayTest, AnimationPlaysMoveByMoveAndEmptiesTheRedoList) {
  Open({"{Main variant} Rh4-h8 Kc8-b8 Rf7-b7"});
  TVariantAnimation animation(800);
  ASSERT_TRUE(animation.Start(*Problem().GetMainVariant(), true));
  EXPECT_TRUE(AtStart());
  EXPECT_EQ(RedoCount(), 3u);  // checked at once first
  EXPECT_GT(RunningVariantPlays().load(), 0);
  std::vector<int> plies;
  std::vector<int> highlighted;
  int delay = 0;
  int steps = 0;
  while ((delay = animation.Step()) >= 0 && ++steps < 100) {
    plies.push_back(PliesPlayed());
    highlighted.push_back(AnimatedFromSquare().load());
  }
  EXPECT_TRUE(animation.Succeeded());
  // Highlight, move, after: three half-steps per move, the last ends it.
  EXPECT_EQ(plies, (std::vector<int>{0, 1, 1, 1, 2, 2, 2, 3}));
  EXPECT_EQ(highlighted[0], 31);  // h4
  EXPECT_EQ(highlighted[3], 58);  // c8
  EXPECT_EQ(highlighted[2], -1);
  EXPECT_EQ(PliesPlayed(), 3);
  EXPECT_EQ(RedoCount(), 0u);
  EXPECT_EQ(AnimatedFromSquare().load(), -1);
  EXPECT_EQ(animation.Step(), -1);
}

TEST_F(VariantPlayTest, StopLeavesTheBoardAtTheLastAnimatedMove) {
  Open({"{Main variant} Rh4-h8 Kc8-b8 Rf7-b7"});
  TVariantAnimation animation(10);
  ASSERT_TRUE(animation.Start(*Problem().GetMainVariant(), true));
  animation.Step();  // highlight
  animation.Step();  // move 1
  RecordingHost host;
  RunVariantCommand(kCmdStopVariantAnimation, host);
  EXPECT_EQ(animation.Step(), -1);
  EXPECT_TRUE(animation.Finished());
  EXPECT_EQ(PliesPlayed(), 1);
  EXPECT_EQ(RedoCount(), 2u);  // the rest waits for redo
  EXPECT_EQ(AnimatedFromSquare().load(), -1);
}

TEST_F(VariantPlayTest, PauseHoldsTheAnimationUntilResumed) {
  Open({"{Main variant} Rh4-h8 Kc8-b8 Rf7-b7"});
  ASSERT_TRUE(BeginVariantPresentation());
  EXPECT_FALSE(BeginVariantPresentation());  // one at a time
  EXPECT_EQ(ViewState().variantPresentations.load(), 1);
  TVariantAnimation animation(10);
  ASSERT_TRUE(animation.Start(*Problem().GetMainVariant(), true));
  animation.Step();
  animation.Step();
  ASSERT_TRUE(PauseVariantPresentation());
  EXPECT_EQ(VariantPresentationState().load(), kPresentationPaused);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(animation.Step(), TVariantAnimation::kPausePollMs);
  EXPECT_EQ(PliesPlayed(), 1);
  EXPECT_FALSE(PauseVariantPresentation());
  ASSERT_TRUE(ResumeVariantPresentation());
  EXPECT_EQ(animation.Step(), 0);
  animation.Step();
  animation.Step();
  EXPECT_EQ(PliesPlayed(), 2);
  // A stop request ends a paused animation too.
  animation.Step();
  ASSERT_TRUE(PauseVariantPresentation());
  VariantStopRequest() = true;
  EXPECT_EQ(animation.Step(), -1);
  EndVariantPresentation();
  EXPECT_EQ(VariantPresentationState().load(), kPresentationIdle);
  EXPECT_EQ(ViewState().variantPresentations.load(), 0);
  EXPECT_FALSE(ResumeVariantPresentation());
}

TEST_F(VariantPlayTest, AnimationWithAnInvalidSecondMoveAnimatesNothing) {
  Open({"{Main variant} Rh4-h8 Kc8-c7 Rf7-b7"});
  TVariantAnimation animation(10);
  EXPECT_FALSE(animation.Start(*Problem().GetMainVariant(), true));
  EXPECT_TRUE(animation.Finished());
  EXPECT_EQ(animation.Step(), -1);
  EXPECT_TRUE(AtStart());
  EXPECT_EQ(RedoCount(), 0u);
  EXPECT_EQ(prompt.messages, (std::vector<std::string>{"Information|Move Kc8-c7 in the stored variant is invalid"}));
}

TEST_F(VariantPlayTest, AnimationEndsWhenAnotherProblemIsShown) {
  Open({"{Main variant} Rh4-h8 Kc8-b8 Rf7-b7"});
  TVariantAnimation animation(10);
  ASSERT_TRUE(animation.Start(*Problem().GetMainVariant(), true));
  animation.Step();
  const int32_t id = ViewState().currentId;
  ViewState().currentId = id + 100;
  EXPECT_EQ(animation.Step(), -1);
  ViewState().currentId = id;
  EXPECT_TRUE(AtStart());
}

// ---- the timed player ----

TEST_F(VariantPlayTest, PlayerAnimatesTheMainVariantOnTheTimer) {
  Open({"{Main variant} Rh4-h8 Kc8-b8 Rf7-b7"});
  VariantPlayer player;
  player.SetRegressionTestProbe([] { return true; });  // 100 ms steps
  QSignalSpy finished(&player, &VariantPlayer::presentationFinished);
  ASSERT_TRUE(RunVariantCommand(kCmdAnimateMainVariant, player));
  EXPECT_TRUE(player.IsPresenting());
  EXPECT_EQ(VariantPresentationState().load(), kPresentationPlaying);
  EXPECT_EQ(ViewState().variantPresentations.load(), 1);
  EXPECT_FALSE(player.PresentMainVariant());  // one presentation at a time
  ASSERT_TRUE(finished.wait(5000));
  ASSERT_EQ(finished.count(), 1);
  EXPECT_TRUE(finished.at(0).at(0).toBool());
  EXPECT_FALSE(player.IsPresenting());
  EXPECT_EQ(PliesPlayed(), 3);
  EXPECT_EQ(ShownPlacement(), "1k4bR/1R6/8/8/B7/8/4P2P/5K2");
  EXPECT_EQ(RedoCount(), 0u);
  EXPECT_EQ(VariantPresentationState().load(), kPresentationIdle);
  EXPECT_EQ(ViewState().variantPresentations.load(), 0);
  EXPECT_EQ(RunningVariantPlays().load(), 0);
}

TEST_F(VariantPlayTest, PlayerStepsOnDemandAndStopsOnRequest) {
  Open({"{Main variant} Rh4-h8 Kc8-b8 Rf7-b7"});
  VariantPlayer player;  // 800 ms steps: the test steps by hand
  QSignalSpy finished(&player, &VariantPlayer::presentationFinished);
  ASSERT_TRUE(player.PresentVariant(*Problem().GetMainVariant()));
  player.StepNow();
  player.StepNow();
  EXPECT_EQ(PliesPlayed(), 1);
  QTest::qWait(50);  // the window stays responsive: nothing moves before the delay
  EXPECT_EQ(PliesPlayed(), 1);
  RunVariantCommand(kCmdStopVariantAnimation, player);
  player.StepNow();
  EXPECT_EQ(finished.count(), 1);
  EXPECT_FALSE(player.IsPresenting());
  EXPECT_EQ(PliesPlayed(), 1);
  EXPECT_EQ(RedoCount(), 2u);
  EXPECT_EQ(VariantPresentationState().load(), kPresentationIdle);
}

TEST_F(VariantPlayTest, PlayerRefusesAnInvalidVariantAndEndsTheState) {
  Open({"{Main variant} Rh4-h8 Kc8-c7"});
  VariantPlayer player;
  EXPECT_FALSE(player.PresentMainVariant());
  EXPECT_FALSE(player.IsPresenting());
  EXPECT_EQ(VariantPresentationState().load(), kPresentationIdle);
  EXPECT_EQ(ViewState().variantPresentations.load(), 0);
  EXPECT_EQ(prompt.messages.size(), 1u);
}

// ---- the played line as a variant ----

TEST_F(VariantPlayTest, SaveMovesAsMainVariantKeepsTheMatchingComments) {
  Open({"{Main variant} Rh4-h8[key] Kc8-b8[flight] Rf7-b7", "{other} Rh4-h8[k2] Kc8-d8[d8!]"});
  PlayTexts({"Rh4-h8", "Kc8-d8"});
  prompt.answer = TPromptAnswer::Yes;
  RecordingHost host;
  ASSERT_TRUE(RunVariantCommand(kCmdSaveMainVariant, host));
  const TVariant* main = Problem().GetMainVariant();
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(main->moves.size(), 2u);
  EXPECT_EQ(main->moves[0].text, "Rh4-h8");
  EXPECT_EQ(main->moves[1].text, "Kc8-d8");
  EXPECT_EQ(main->moves[0].comment, "key");  // the main variant agrees for one move
  EXPECT_EQ(main->moves[1].comment, "d8!");  // the other variant agrees for two
  EXPECT_EQ(UndoSnapshotCount(), 1u);
  ASSERT_EQ(prompt.messages.size(), 1u);
  EXPECT_EQ(prompt.messages[0], "Question|Variant \"Main variant\" already exists. Do you want to overwrite it?\n");
}

TEST_F(VariantPlayTest, StoringOverAVariantAsksAndADeclineChangesNothing) {
  Open({"{Main variant} Rh4-h8 Kc8-b8 Rf7-b7"});
  PlayTexts({"Rh4-h8", "Kc8-d8"});
  prompt.answer = TPromptAnswer::No;
  SaveMovesAsMainVariant();
  EXPECT_EQ(Problem().GetMainVariant()->moves.size(), 3u);
  EXPECT_EQ(UndoSnapshotCount(), 0u);
  EXPECT_EQ(prompt.messages.size(), 1u);
}

TEST_F(VariantPlayTest, FieldCommandsOpenTheFieldInTheirModes) {
  Open({});
  RecordingHost host;
  for (int id : {kCmdSaveVariantAs, kCmdShowVariant, kCmdAnimateVariant, kCmdRemoveVariant, kCmdRenameVariant})
    ASSERT_TRUE(RunVariantCommand(id, host)) << id;
  EXPECT_EQ(host.modes, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(VariantPlayTest, SavingAnIdenticalVariantDoesNothingAndLeavesTheFieldOpen) {
  Open({"{line} Rh4-h8 Kc8-b8"});
  PlayTexts({"Rh4-h8", "Kc8-b8"});
  RecordingHost host;
  EXPECT_FALSE(CommitVariantNameField(TVariantFieldMode::SaveAs, "{line} ", "", host));
  EXPECT_EQ(host.redraws, 0);
  EXPECT_TRUE(prompt.messages.empty());
  EXPECT_EQ(UndoSnapshotCount(), 0u);
  // Another name stores the line and closes the field.
  EXPECT_TRUE(CommitVariantNameField(TVariantFieldMode::SaveAs, "  copy ", "", host));
  EXPECT_EQ(host.redraws, 1);
  ASSERT_EQ(Problem().m_mapVariants.count("copy"), 1u);
  EXPECT_EQ(Problem().m_mapVariants["copy"].moves.size(), 2u);
  EXPECT_EQ(Problem().m_mapVariants["copy"].name, "copy");
  EXPECT_EQ(UndoSnapshotCount(), 1u);
}

TEST_F(VariantPlayTest, ShowAndAnimateThroughTheField) {
  Open({"{a} Rh4-h8 Kc8-b8", "{b} Rh4-h8 Kc8-d8 Rf7-f8"});
  RecordingHost host;
  EXPECT_TRUE(CommitVariantNameField(TVariantFieldMode::Show, "b", "", host));
  EXPECT_TRUE(AtStart());
  EXPECT_EQ(RedoCount(), 3u);
  // An unknown name just closes the field.
  EXPECT_TRUE(CommitVariantNameField(TVariantFieldMode::Show, "zzz", "", host));
  EXPECT_EQ(RedoCount(), 3u);
  // Animate hands the variant to the presentation, with the stop request cleared.
  VariantStopRequest() = true;
  EXPECT_TRUE(CommitVariantNameField(TVariantFieldMode::Animate, "{a}", "", host));
  EXPECT_EQ(host.animated, (std::vector<std::string>{"a"}));
  EXPECT_FALSE(VariantStopRequest().load());
}

TEST_F(VariantPlayTest, RemoveAsksAndRetriesANameWithBraces) {
  Open({"{plain} Rh4-h8"});
  Problem().m_mapVariants["x{y}"] = TVariant{"x{y}", Problem().m_mapVariants["plain"].moves};
  RecordingHost host;
  prompt.answer = TPromptAnswer::Yes;
  EXPECT_TRUE(CommitVariantNameField(TVariantFieldMode::Remove, "x{y}", "", host));
  EXPECT_EQ(Problem().m_mapVariants.count("x{y}"), 0u);
  EXPECT_EQ(prompt.messages, (std::vector<std::string>{"Question|Do you really want to delete variant \"x{y}\"?"}));
  EXPECT_EQ(UndoSnapshotCount(), 1u);

  prompt.messages.clear();
  EXPECT_TRUE(CommitVariantNameField(TVariantFieldMode::Remove, "nothing", "", host));
  EXPECT_EQ(prompt.messages, (std::vector<std::string>{"Error|An error occurred"}));

  prompt.messages.clear();
  prompt.answer = TPromptAnswer::No;
  EXPECT_TRUE(CommitVariantNameField(TVariantFieldMode::Remove, "plain", "", host));
  EXPECT_EQ(Problem().m_mapVariants.count("plain"), 1u);
  EXPECT_EQ(UndoSnapshotCount(), 1u);
}

TEST_F(VariantPlayTest, RenameMovesTheVariantUnlessTheNameIsTaken) {
  Open({"{a} Rh4-h8 Kc8-b8", "{b} Rh4-h8 Kc8-d8"});
  PlayTexts({"Rh4-h8", "Kc8-d8"});
  EXPECT_EQ(FollowedVariantName(), "b");
  RecordingHost host;
  EXPECT_TRUE(CommitVariantNameField(TVariantFieldMode::Rename, "a", "b", host));
  EXPECT_EQ(prompt.messages,
            (std::vector<std::string>{"Information|Cannot rename variant \"b\" to \"a\" (such variant already exists)"}));
  EXPECT_EQ(Problem().m_mapVariants.count("b"), 1u);
  EXPECT_TRUE(CommitVariantNameField(TVariantFieldMode::Rename, "b", "b", host));  // same name: nothing
  EXPECT_EQ(UndoSnapshotCount(), 0u);

  EXPECT_TRUE(CommitVariantNameField(TVariantFieldMode::Rename, "{c}", "b", host));
  EXPECT_EQ(Problem().m_mapVariants.count("b"), 0u);
  ASSERT_EQ(Problem().m_mapVariants.count("c"), 1u);
  EXPECT_EQ(Problem().m_mapVariants["c"].name, "c");
  EXPECT_EQ(Problem().m_mapVariants["c"].moves.size(), 2u);
  EXPECT_EQ(UndoSnapshotCount(), 1u);
}

TEST_F(VariantPlayTest, TextsFollowTheLanguage) {
  EXPECT_EQ(InvalidVariantMoveText("e2-e4"), "Move e2-e4 in the stored variant is invalid");
  EXPECT_EQ(RenameVariantRefusedText("a", "b"), "Cannot rename variant \"a\" to \"b\" (such variant already exists)");
  LanguageGuard ukrainian(2);
  EXPECT_EQ(InvalidVariantMoveText("e2-e4"), "Хід e2-e4 у збереженому варіанті недійсний");
}

// ---- moves-list menu of variants and branches ----

TEST_F(VariantPlayTest, BranchMenuListsVariantsAndGroupsTheirMoves) {
  Open({"{a} Rh4-h8 Kc8-b8 Rf7-b7", "{b} Rh4-h8 Kc8-d8 Rf7-f8", "{c} Rh4-h8 Kc8-b8 Rf7-f8"});
  const std::vector<TVariantMenuItem> items = BuildVariantBranchMenu({"a", "b", "c"}, 1);
  std::vector<std::string> texts;
  for (const TVariantMenuItem& item : items) texts.push_back(item.separator ? "-" : item.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Variant a (1...Kb8 e.t.c.)", "Variant b (1...Kd8 e.t.c.)",
                                             "Variant c (1...Kb8 e.t.c.)", "-", "1...Kb8 (a)", "1...Kb8 (c)",
                                             "1...Kd8 (b)"}));
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].command, kCmdVariantBranchFirst + static_cast<int>(i));
  EXPECT_EQ(VariantMenuName(3), "");
  EXPECT_EQ(VariantMenuMove(6), "1...Kd8");

  // A branch item stops right after its move.
  RecordingHost host;
  ASSERT_TRUE(RunVariantCommand(kCmdVariantBranchFirst + 6, host));
  EXPECT_EQ(PliesPlayed(), 2);
  EXPECT_EQ(ShownPlacement(), "3k2bR/5R2/8/8/B7/8/4P2P/5K2");
  EXPECT_EQ(RedoCount(), 1u);
  EXPECT_EQ(ViewState().statusText, "b");
  // A whole-variant item plays it to its end.
  ASSERT_TRUE(RunVariantCommand(kCmdVariantBranchFirst + 0, host));
  EXPECT_EQ(PliesPlayed(), 3);
  EXPECT_EQ(RedoCount(), 0u);
  EXPECT_EQ(ViewState().statusText, "a");
  // The separator does nothing.
  ASSERT_TRUE(RunVariantCommand(kCmdVariantBranchFirst + 3, host));
  EXPECT_EQ(PliesPlayed(), 3);

  // White's first move as a branch.
  BuildVariantBranchMenu({"a"}, 0);
  EXPECT_EQ(VariantMenuMove(2), "1. Rh8");
  ASSERT_TRUE(RunVariantCommand(kCmdVariantBranchFirst + 2, host));
  EXPECT_EQ(PliesPlayed(), 1);
  EXPECT_EQ(RedoCount(), 2u);
}

TEST_F(VariantPlayTest, CommandsOutsideTheRangeAreNotTaken) {
  RecordingHost host;
  for (int id : {269, 272, 273, 281, 1899, 2000}) EXPECT_FALSE(RunVariantCommand(id, host)) << id;
}

}  // namespace
