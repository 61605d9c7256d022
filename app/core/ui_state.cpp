#include "app/core/ui_state.h"

#include "app/core/command_ids.h"

namespace {

void SetAll(TUIState& state, std::initializer_list<int> commands, bool enabled) {
  for (int command : commands) state.enabled[command] = enabled;
}

}  // namespace

bool IsSolvingState(const TUIStateInput& input) {
  return input.currentProblemSolving || input.regressionTestRequested;
}

bool IsIdleState(const TUIStateInput& input) {
  return !IsSolvingState(input) && input.wholeVariantMode == 0 && input.variantPresentationState == 0;
}

int PriorityCommandOfNice(int nice) {
  if (nice <= -10) return kCmdPriorityHigh;
  if (nice < 0) return kCmdPriorityAboveNormal;
  if (nice == 0) return kCmdPriorityNormal;
  if (nice <= 10) return kCmdPriorityBelowNormal;
  return kCmdPriorityLow;
}

int NiceOfPriorityCommand(int command) {
  switch (command) {
    case kCmdPriorityHigh: return -15;
    case kCmdPriorityAboveNormal: return -5;
    case kCmdPriorityNormal: return 0;
    case kCmdPriorityBelowNormal: return 5;
    case kCmdPriorityLow: return 19;
    default: return -1000;
  }
}

std::string TagSummaryText(const std::set<std::string>& tags, int languageId) {
  std::string text = SelectLanguageText(languageId, "Tagi", "Tags", "Теги");
  if (tags.empty()) return text;
  text += ": ";
  bool first = true;
  for (const std::string& tag : tags) {
    if (!first) text += ", ";
    text += tag;
    first = false;
  }
  return text;
}

TUIState ComputeUIState(const TUIStateInput& in) {
  TUIState state;
  if (!in.uiReady) return state;
  state.applied = true;

  for (int command = kCmdPriorityHigh; command <= kCmdPriorityLow; ++command)
    state.checked[command] = command == in.priorityCommand;
  if (!in.hasPosition) return state;
  state.positionPart = true;

  // Problem type: only the direct mate and the selfmate can be chosen.
  state.checked[kCmdProblemTypeDirectMate] = in.problemKind == 1;
  state.checked[kCmdProblemTypeSelfmate] = in.problemKind == 2;
  state.enabled[kCmdProblemTypeSelfmate] = false;
  state.enabled[kCmdProblemTypeHelpmate] = false;

  const bool solving = IsSolvingState(in);
  const bool idle = IsIdleState(in);
  const bool pausedForAll = in.solveControlState == 1 && in.solveControlTarget == -1;
  const bool whiteToMove = (in.pliesLeft & 1) != 0;
  const bool atEnd = in.pliesLeft == 0;
  const bool moved = in.pliesLeft != in.linePlies;
  const bool offStart = !solving && !in.atStartPosition;
  const bool redoAvailable = !solving && !in.redoListEmpty;
  const bool anyRunning = solving || in.wholeVariantMode != 0 || in.variantPresentationState != 0;
  const bool eitherPaused = in.wholeVariantMode == 2 || in.variantPresentationState == 2;
  const bool presenting = in.variantPresentationState != 0;

  state.enabled[kCmdSaveChanges] = in.problemChanged;
  state.enabled[kCmdUndoChange] = (idle && !in.undoStackEmpty) || in.canUndoWhileSolving;
  state.enabled[kCmdRedoChange] = (idle && !in.redoStackEmpty) || in.canRedoWhileSolving;
  SetAll(state,
         {kCmdTogglePositionSetting, kCmdIncreaseStipulation, kCmdDecreaseStipulation, kCmdIncreaseStipulationBy10,
          kCmdDecreaseStipulationBy10, kCmdSortIndications, kCmdClearTempRegister, kCmdReadTempRegister,
          kCmdReadTempRegisterFrom, kCmdRegressionTest, kCmdQuickRegressionTest, kCmdNextPositionOfType,
          kCmdPreviousPositionOfType, kCmdVerifyGeneratedData, kCmdVerifyPartialData, kCmdPrecalculate,
          kCmdVerifyPrecalcFiles, kCmdVerifyPrecalcFilesResume, kCmdMaxMateNext, kCmdMaxMatePrevious,
          kCmdPastePositionByIndex, kCmdPositionInformation},
         idle);
  SetAll(state, {kCmdCopyMovesFull, kCmdCopyMovesShort, kCmdMoveBack}, idle && offStart);
  state.enabled[kCmdRedoMove] = idle && redoAvailable;
  SetAll(state, {kCmdCopyVariantsFull, kCmdCopyVariantsShort}, in.hasVariant);
  SetAll(state, {kCmdSolve, kCmdSelectHeuristicsSolve, kCmdSelectHeuristicsAllSolutions}, idle && whiteToMove);
  state.enabled[kCmdFindAllSolutions] = idle && whiteToMove && in.atStartPosition;
  SetAll(state, {kCmdBestDefence, kCmdBestDefenceThorough}, idle && !whiteToMove && !atEnd);
  state.enabled[kCmdSolveShowMainVariant] = idle && !atEnd;
  state.enabled[kCmdStopSolving] = anyRunning;
  state.enabled[kCmdPause] = anyRunning && !pausedForAll && !eitherPaused;
  state.enabled[kCmdPauseOneThread] = solving && !pausedForAll && in.peekedThread != -1 && !eitherPaused;
  state.enabled[kCmdResume] = (pausedForAll || eitherPaused) && anyRunning;
  state.enabled[kCmdSkipCurrentMove] = solving;
  SetAll(state, {kCmdSaveTempRegister, kCmdSaveTempRegisterAs},
         in.wholeVariantMode == 0 && in.variantPresentationState == 0 && (!solving || pausedForAll));
  SetAll(state, {kCmdFindPrevious, kCmdFindNext}, in.lastSearchFoundProblems);
  state.enabled[kCmdCommentLastMove] = idle && moved;
  state.enabled[kCmdPreviousProblem] = !in.firstProblemOfCollection;
  state.enabled[kCmdHistoryBack] = in.historyIndex > 0;
  state.enabled[kCmdHistoryForward] = in.historyIndex + 1 < in.historySize;
  SetAll(state, {kCmdSaveMainVariant, kCmdSaveVariantAs}, !solving && moved && !presenting);
  SetAll(state, {kCmdShowMainVariant, kCmdAnimateMainVariant}, !solving && in.hasMainVariant && !presenting);
  state.enabled[kCmdStopVariantAnimation] = presenting;
  SetAll(state, {kCmdShowVariant, kCmdAnimateVariant, kCmdRemoveVariant}, !solving && in.hasVariant && !presenting);

  // Tooltips of the buttons: Polish texts in every language (the language
  // is in their titles).
  const auto unlessSolving = [solving](const char* text) { return solving ? std::string() : std::string(text); };
  state.tooltips[TTooltipControl::StipulationArrows] = unlessSolving(
      "Kliknij u dołu/u góry, by zmniejszyć/zwiększyć ilość ruchów (w trybie ustawiania pozycji)");
  state.tooltips[TTooltipControl::ProgressAreaButton] =
      unlessSolving("Kliknij, aby zmienić rozmiar panelu postępu");
  state.tooltips[TTooltipControl::MoveBackButton] =
      offStart ? "Cofnij ostatni ruch (prawy klawisz: kilka ruchów)" : "";
  state.tooltips[TTooltipControl::RedoButton] =
      redoAvailable ? "Ponów wykonanie ruchu (prawy klawisz: kilka ruchów)" : "";
  state.tooltips[TTooltipControl::ThreadCountIcon] = unlessSolving(
      "Kliknij u dołu/u góry, by zmniejszyć/zwiększyć ilość wątków (dotyczy tylko analizy pierwszego ruchu)");
  state.tooltips[TTooltipControl::PositionSettingButton] = unlessSolving("Zacznij/zakończ ustawianie pozycji");
  state.tooltips[TTooltipControl::SaveButton] = in.problemChanged ? "Zapisz zmiany do pliku" : "";
  state.tooltips[TTooltipControl::ThreadToPeekIcon] =
      solving && in.solveThreadCount >= 2
          ? "Kliknij u dołu/u góry, aby zmienić podglądany wątek (A = losowo informacja z różnych wątków)"
          : "";
  state.tooltips[TTooltipControl::MainVariantMark] =
      unlessSolving("Oznacz jako wariant główny (prawy klawisz: menu kontekstowe)");
  state.tooltips[TTooltipControl::TagButton] = TagSummaryText(in.tags, in.languageId);

  for (int bit = 0; bit < 64; ++bit)
    state.checked[kCmdAffinityFirst + bit] = ((in.affinityMask >> bit) & 1u) != 0;
  state.showRemainingMovesCheck = solving;
  return state;
}

std::optional<uint64_t> ToggledAffinityMask(uint64_t shownMask, uint64_t currentMask, int processor) {
  if (processor < 0 || processor > 63 || shownMask != currentMask) return std::nullopt;
  return shownMask ^ (uint64_t{1} << processor);
}

std::string RegisterReadReportText(const std::string& path, bool ok, bool clearOnStart) {
  std::string text = (ok ? "File has been read: " : "File has been read with errors: ") + path;
  if (!ok) text += "\n\nNOTE: invalid positions were detected - invalid data?";
  if (clearOnStart) text += "\n\nNote: Option to clear temporary data on start of analysis (first move) is on";
  return text;
}
