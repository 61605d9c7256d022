#include "app/core/ui_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/core/command_ids.h"

namespace {

// Mate in 2, White to move on the start position, nothing running.
TUIStateInput IdleAtStart() {
  TUIStateInput in;
  in.hasPosition = true;
  in.pliesLeft = 3;
  in.linePlies = 3;
  in.atStartPosition = true;
  return in;
}

TUIStateInput Solving(uint8_t control, int32_t target, int32_t peek) {
  TUIStateInput in = IdleAtStart();
  in.currentProblemSolving = true;
  in.solveControlState = control;
  in.solveControlTarget = target;
  in.peekedThread = peek;
  return in;
}

struct TCase {
  const char* name;
  std::function<TUIStateInput()> input;
  std::vector<int> on;   // enabled
  std::vector<int> off;  // greyed
};

TEST(UIStateTable, ItemsEnabledForEachState) {
  const std::vector<TCase> cases = {
      {"idle, White to move at the start",
       IdleAtStart,
       {kCmdSolve, kCmdFindAllSolutions, kCmdSelectHeuristicsSolve, kCmdSelectHeuristicsAllSolutions,
        kCmdSolveShowMainVariant, kCmdTogglePositionSetting, kCmdIncreaseStipulation, kCmdPrecalculate,
        kCmdSaveTempRegister, kCmdSaveTempRegisterAs, kCmdClearTempRegister, kCmdPositionInformation},
       {kCmdBestDefence, kCmdBestDefenceThorough, kCmdMoveBack, kCmdCopyMovesFull, kCmdCopyMovesShort,
        kCmdRedoMove, kCmdStopSolving, kCmdPause, kCmdResume, kCmdPauseOneThread, kCmdSkipCurrentMove,
        kCmdCommentLastMove, kCmdSaveMainVariant, kCmdSaveVariantAs, kCmdStopVariantAnimation, kCmdSaveChanges,
        kCmdUndoChange, kCmdRedoChange, kCmdFindNext, kCmdFindPrevious, kCmdPreviousProblem, kCmdHistoryBack,
        kCmdHistoryForward, kCmdShowVariant, kCmdCopyVariantsFull, kCmdShowMainVariant,
        kCmdProblemTypeSelfmate, kCmdProblemTypeHelpmate}},
      {"Black to move at the start of a played line",
       [] {
         TUIStateInput in = IdleAtStart();
         in.pliesLeft = in.linePlies = 4;
         return in;
       },
       {kCmdBestDefence, kCmdBestDefenceThorough, kCmdSolveShowMainVariant},
       {kCmdSolve, kCmdFindAllSolutions, kCmdSelectHeuristicsSolve, kCmdSelectHeuristicsAllSolutions}},
      {"Black to move with no plies left",
       [] {
         TUIStateInput in = IdleAtStart();
         in.pliesLeft = in.linePlies = 0;
         return in;
       },
       {},
       {kCmdBestDefence, kCmdBestDefenceThorough, kCmdSolveShowMainVariant, kCmdSolve}},
      {"a move played with moves to redo",
       [] {
         TUIStateInput in = IdleAtStart();
         in.pliesLeft = 1;
         in.atStartPosition = false;
         in.redoListEmpty = false;
         in.firstProblemOfCollection = false;
         return in;
       },
       {kCmdMoveBack, kCmdCopyMovesFull, kCmdCopyMovesShort, kCmdRedoMove, kCmdCommentLastMove,
        kCmdSaveMainVariant, kCmdSaveVariantAs, kCmdSolve, kCmdPreviousProblem},
       {kCmdFindAllSolutions}},
      {"solve paused for every thread",
       [] { return Solving(1, -1, 0); },
       {kCmdResume, kCmdStopSolving, kCmdSkipCurrentMove, kCmdSaveTempRegister, kCmdSaveTempRegisterAs},
       {kCmdPause, kCmdPauseOneThread, kCmdSolve, kCmdTogglePositionSetting, kCmdClearTempRegister,
        kCmdReadTempRegister, kCmdSaveMainVariant, kCmdShowVariant}},
      {"solve paused for one thread",
       [] { return Solving(1, 2, 0); },
       {kCmdPause, kCmdPauseOneThread, kCmdStopSolving},
       {kCmdResume, kCmdSaveTempRegister, kCmdSaveTempRegisterAs}},
      {"solve with the peek on every thread",
       [] { return Solving(0, -1, -1); },
       {kCmdPause, kCmdStopSolving, kCmdSkipCurrentMove},
       {kCmdPauseOneThread, kCmdResume, kCmdSaveTempRegister}},
      {"solve with an analysis change pending (not a pause)",
       [] { return Solving(2, -1, 1); },
       {kCmdStopSolving, kCmdPause, kCmdPauseOneThread},
       {kCmdResume}},
      {"regression test requested counts as solving",
       [] {
         TUIStateInput in = IdleAtStart();
         in.regressionTestRequested = true;
         return in;
       },
       {kCmdStopSolving, kCmdSkipCurrentMove},
       {kCmdSolve, kCmdPrecalculate}},
      {"variant presentation running",
       [] {
         TUIStateInput in = IdleAtStart();
         in.variantPresentationState = 1;
         in.pliesLeft = 1;
         in.atStartPosition = false;
         in.hasVariant = in.hasMainVariant = true;
         return in;
       },
       {kCmdStopVariantAnimation, kCmdStopSolving, kCmdPause, kCmdCopyVariantsFull, kCmdCopyVariantsShort},
       {kCmdSaveMainVariant, kCmdSaveVariantAs, kCmdShowMainVariant, kCmdAnimateMainVariant, kCmdShowVariant,
        kCmdAnimateVariant, kCmdRemoveVariant, kCmdResume, kCmdSkipCurrentMove, kCmdMoveBack, kCmdSolve}},
      {"variant presentation paused",
       [] {
         TUIStateInput in = IdleAtStart();
         in.variantPresentationState = 2;
         return in;
       },
       {kCmdResume, kCmdStopSolving},
       {kCmdPause, kCmdSaveTempRegister}},
      {"whole-variant mode running",
       [] {
         TUIStateInput in = IdleAtStart();
         in.wholeVariantMode = 1;
         return in;
       },
       {kCmdStopSolving, kCmdPause},
       {kCmdSaveTempRegister, kCmdSolve, kCmdUndoChange}},
      {"idle with variants, history in the middle, search results, changes and undo",
       [] {
         TUIStateInput in = IdleAtStart();
         in.hasVariant = in.hasMainVariant = true;
         in.historyIndex = 1;
         in.historySize = 3;
         in.lastSearchFoundProblems = true;
         in.problemChanged = true;
         in.undoStackEmpty = false;
         in.redoStackEmpty = false;
         return in;
       },
       {kCmdShowMainVariant, kCmdAnimateMainVariant, kCmdShowVariant, kCmdAnimateVariant, kCmdRemoveVariant,
        kCmdCopyVariantsFull, kCmdHistoryBack, kCmdHistoryForward, kCmdFindNext, kCmdFindPrevious,
        kCmdSaveChanges, kCmdUndoChange, kCmdRedoChange},
       {kCmdStopVariantAnimation}},
      {"solving with undo: only a description or tag change may be undone",
       [] {
         TUIStateInput in = Solving(0, -1, -1);
         in.undoStackEmpty = false;
         in.redoStackEmpty = false;
         in.canRedoWhileSolving = true;
         return in;
       },
       {kCmdRedoChange},
       {kCmdUndoChange}},
      {"variants without the main one, history at its end",
       [] {
         TUIStateInput in = IdleAtStart();
         in.hasVariant = true;
         in.historyIndex = 2;
         in.historySize = 3;
         return in;
       },
       {kCmdShowVariant, kCmdHistoryBack},
       {kCmdShowMainVariant, kCmdAnimateMainVariant, kCmdHistoryForward}},
  };
  for (const TCase& c : cases) {
    const TUIState state = ComputeUIState(c.input());
    ASSERT_TRUE(state.applied) << c.name;
    for (int command : c.on) {
      ASSERT_EQ(state.enabled.count(command), 1u) << c.name << ": " << command;
      EXPECT_TRUE(state.enabled.at(command)) << c.name << ": " << command;
    }
    for (int command : c.off) {
      ASSERT_EQ(state.enabled.count(command), 1u) << c.name << ": " << command;
      EXPECT_FALSE(state.enabled.at(command)) << c.name << ": " << command;
    }
  }
}

TEST(UIStateTable, NothingBeforeStartUpEndsAndOnlyThePriorityWithoutAPosition) {
  TUIStateInput in = IdleAtStart();
  in.uiReady = false;
  const TUIState before = ComputeUIState(in);
  EXPECT_FALSE(before.applied);
  EXPECT_TRUE(before.enabled.empty());
  EXPECT_TRUE(before.checked.empty());

  in.uiReady = true;
  in.hasPosition = false;
  in.priorityCommand = kCmdPriorityBelowNormal;
  const TUIState without = ComputeUIState(in);
  EXPECT_TRUE(without.applied);
  EXPECT_FALSE(without.positionPart);
  EXPECT_TRUE(without.enabled.empty());
  EXPECT_EQ(without.checked.size(), 5u);
  EXPECT_TRUE(without.checked.at(kCmdPriorityBelowNormal));
  EXPECT_FALSE(without.checked.at(kCmdPriorityNormal));
}

TEST(UIStateTable, ChecksOfKindPriorityAndAffinity) {
  TUIStateInput in = IdleAtStart();
  in.problemKind = 2;
  in.priorityCommand = kCmdPriorityHigh;
  in.affinityMask = (uint64_t{1} << 0) | (uint64_t{1} << 5) | (uint64_t{1} << 63);
  const TUIState state = ComputeUIState(in);
  EXPECT_FALSE(state.checked.at(kCmdProblemTypeDirectMate));
  EXPECT_TRUE(state.checked.at(kCmdProblemTypeSelfmate));
  for (int command = kCmdPriorityHigh; command <= kCmdPriorityLow; ++command)
    EXPECT_EQ(state.checked.at(command), command == kCmdPriorityHigh) << command;
  for (int bit = 0; bit < 64; ++bit)
    EXPECT_EQ(state.checked.at(kCmdAffinityFirst + bit), bit == 0 || bit == 5 || bit == 63) << bit;
  in.problemKind = 1;
  EXPECT_TRUE(ComputeUIState(in).checked.at(kCmdProblemTypeDirectMate));
  in.problemKind = 4;
  const TUIState line = ComputeUIState(in);
  EXPECT_FALSE(line.checked.at(kCmdProblemTypeDirectMate));
  EXPECT_FALSE(line.checked.at(kCmdProblemTypeSelfmate));
}

TEST(UIStateTable, PriorityOfNiceAndBack) {
  const struct {
    int nice;
    int command;
  } cases[] = {{-20, 200}, {-10, 200}, {-9, 201}, {-1, 201}, {0, 202}, {1, 203}, {10, 203}, {11, 204}, {19, 204}};
  for (const auto& c : cases) EXPECT_EQ(PriorityCommandOfNice(c.nice), c.command) << c.nice;
  for (int command = kCmdPriorityHigh; command <= kCmdPriorityLow; ++command)
    EXPECT_EQ(PriorityCommandOfNice(NiceOfPriorityCommand(command)), command);
  EXPECT_EQ(NiceOfPriorityCommand(199), -1000);
}

TEST(UIStateTable, TooltipsAndTheRemainingMovesBox) {
  TUIStateInput in = IdleAtStart();
  TUIState idle = ComputeUIState(in);
  EXPECT_EQ(idle.tooltips.at(TTooltipControl::TagButton), "Tags");
  EXPECT_EQ(idle.tooltips.at(TTooltipControl::PositionSettingButton), "Zacznij/zakończ ustawianie pozycji");
  EXPECT_EQ(idle.tooltips.at(TTooltipControl::MoveBackButton), "");
  EXPECT_EQ(idle.tooltips.at(TTooltipControl::SaveButton), "");
  EXPECT_EQ(idle.tooltips.at(TTooltipControl::ThreadToPeekIcon), "");
  EXPECT_FALSE(idle.showRemainingMovesCheck);

  in.tags = {"zugzwang", "Bristol"};
  in.languageId = 0;
  in.atStartPosition = false;
  in.redoListEmpty = false;
  in.problemChanged = true;
  TUIState edited = ComputeUIState(in);
  EXPECT_EQ(edited.tooltips.at(TTooltipControl::TagButton), "Tagi: Bristol, zugzwang");
  EXPECT_EQ(edited.tooltips.at(TTooltipControl::MoveBackButton), "Cofnij ostatni ruch (prawy klawisz: kilka ruchów)");
  EXPECT_EQ(edited.tooltips.at(TTooltipControl::RedoButton), "Ponów wykonanie ruchu (prawy klawisz: kilka ruchów)");
  EXPECT_EQ(edited.tooltips.at(TTooltipControl::SaveButton), "Zapisz zmiany do pliku");

  TUIStateInput solving = Solving(0, -1, -1);
  solving.solveThreadCount = 2;
  solving.atStartPosition = false;
  const TUIState running = ComputeUIState(solving);
  EXPECT_TRUE(running.showRemainingMovesCheck);
  EXPECT_EQ(running.tooltips.at(TTooltipControl::StipulationArrows), "");
  EXPECT_EQ(running.tooltips.at(TTooltipControl::PositionSettingButton), "");
  EXPECT_EQ(running.tooltips.at(TTooltipControl::MoveBackButton), "");  // off the start counts only when idle
  EXPECT_EQ(running.tooltips.at(TTooltipControl::ThreadToPeekIcon),
            "Kliknij u dołu/u góry, aby zmienić podglądany wątek (A = losowo informacja z różnych wątków)");
  solving.solveThreadCount = 1;
  EXPECT_EQ(ComputeUIState(solving).tooltips.at(TTooltipControl::ThreadToPeekIcon), "");
}

TEST(UIStateTable, TagSummaryInEachLanguage) {
  EXPECT_EQ(TagSummaryText({}, 1), "Tags");
  EXPECT_EQ(TagSummaryText({}, 0), "Tagi");
  EXPECT_EQ(TagSummaryText({}, 2), "Теги");
  EXPECT_EQ(TagSummaryText({"a"}, 7), "Tags: a");
}

}  // namespace

namespace {

TEST(UIStateAffinity, ToggleAgainstTheMaskInForce) {
  EXPECT_EQ(ToggledAffinityMask(0b1011, 0b1011, 2), std::optional<uint64_t>(0b1111));
  EXPECT_EQ(ToggledAffinityMask(0b1011, 0b1011, 0), std::optional<uint64_t>(0b1010));
  EXPECT_EQ(ToggledAffinityMask(uint64_t{1} << 63, uint64_t{1} << 63, 63), std::optional<uint64_t>(0));
  EXPECT_EQ(ToggledAffinityMask(0b1011, 0b0011, 2), std::nullopt);  // changed outside the program
  EXPECT_EQ(ToggledAffinityMask(1, 1, 64), std::nullopt);
  EXPECT_EQ(ToggledAffinityMask(1, 1, -1), std::nullopt);
}

}  // namespace

namespace {

TEST(UIStateTexts, RegisterReadReport) {
  EXPECT_EQ(RegisterReadReportText("/d/a.tmpReg", true, false), "File has been read: /d/a.tmpReg");
  EXPECT_EQ(RegisterReadReportText("/d/a.tmpReg", false, false),
            "File has been read with errors: /d/a.tmpReg\n\nNOTE: invalid positions were detected - invalid data?");
  EXPECT_EQ(RegisterReadReportText("x", true, true),
            "File has been read: x\n\nNote: Option to clear temporary data on start of analysis (first move) is on");
}

}  // namespace
