#include "app/core/position_setting.h"

#include "app/core/move_takeback.h"
#include "app/core/problem_helpers.h"
#include "app/core/ui_language.h"
#include "app/core/view_state.h"
#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/flights.h"
#include "engine/position/language.h"
#include "engine/predicates/make_move_predicates_standin.h"
#include "engine/predicates/single_queen_lock_standin.h"
#include "engine/search/solve_preparation.h"
#include "engine/search/user_prompt.h"
#include "platform/solver_error.h"
#include "problems/problem.h"
#include "storage/precalc/global_register_standin.h"
#include "storage/registers/undo_snapshots.h"

namespace {

TWholeVariantModeQuery g_wholeVariantMode = nullptr;

std::string Pick(const char* polish, const char* english, const char* ukrainian) {
  return SelectLanguageText(LanguageId.load(), polish, english, ukrainian);
}

std::string QuestionCaption() { return Pick("Pytanie", "Question", "Питання"); }
std::string InformationCaption() { return Pick("Informacja", "Information", "Інформація"); }
std::string ErrorCaption() { return Pick("Błąd", "Error", "Помилка"); }

bool Confirm(const std::string& text) {
  return AskUser(TPromptKind::Question, QuestionCaption(), text, TPromptAnswer::Ok) == TPromptAnswer::Ok;
}

// Whether the move that led to the position took a man or promoted.
bool LastMoveCapturedOrPromoted(const TChessboard* position) {
  const TChessboard* parent = position->m_pParent;
  const TChessMove& move = position->m_LastMove;
  if (parent == nullptr || move.From == move.To || move.To > 63) return false;
  return parent->m_aBoard[move.To] != 0 || move.Flag == 1 || move.PromotionKind() != 0;
}

Square FindWhiteQueen(const TChessboard* position) {
  for (int sq = 0; sq < 64; ++sq)
    if (position->m_aBoard[sq] == WHITE_QUEEN) return static_cast<Square>(sq);
  return NO_SQUARE;
}

// Many men: only the locked single-queen set-ups have precalculated data.
bool QualifiesWithManyMen(TChessboard* position) {
  if ((position->Heur & SH_SINGLEQUEENMATE) != 0) return true;
  if (!position->IsLineRoot() && !LastMoveCapturedOrPromoted(position)) return false;
  const int blackPieces = position->BlackPieceCount();
  if (position->m_shPliesLeft > 7 && position->m_nWhiteQueens == 1 && blackPieces >= 2) {
    const Square queen = FindWhiteQueen(position);
    if (queen != NO_SQUARE) {
      TFigureLift lift(position, queen);
      if (AreBlackFiguresLocked(position) && AreWhiteFiguresBlockedByBlackPawns(position)) return true;
    }
  }
  return AreBlackFiguresLockedWithoutWhiteQueen(position, 0) != 0;
}

bool ShouldLookUp(TChessboard* position) {
  const int men = position->WhitePieceCount() + position->BlackPieceCount() + position->m_nWhitePawns +
                  position->m_nBlackPawns;
  if (men == 0) return false;
  if (men <= 5) return true;
  if (!QualifiesWithManyMen(position)) return false;
  if (position->IsLineRoot()) return true;
  return position->m_nWhiteQueens > 0 && !LastMoveCapturedOrPromoted(position);
}

// Plies to mate of the precalculated data, 0 no mate, -1 unknown.
int LookUpVerdict(TChessboard* position) {
  TGlobalRegister* reg = GetGlobalRegister(position);
  if (reg == nullptr) {
    position->m_shHeurFlags = static_cast<int16_t>(position->m_shHeurFlags & ~HF_GLOBAL_REGISTER);
    return -1;
  }
  position->m_shHeurFlags = static_cast<int16_t>(position->m_shHeurFlags | HF_GLOBAL_REGISTER);
  int verdict = -1;
  if (HasNoCastlingOrEnPassantRights(position)) verdict = IsMateByIndex(reg, position);
  ReleaseGlobalRegister(GlobalRegisterSet(), reg);
  return verdict < 0 ? -1 : verdict;
}

// The frame of the three transformations: refusal, the question, taking the
// line back and the undo state. False when the command ends here.
bool BeginStartPositionChange(const char* question) {
  const auto problem = CurrentProblem();
  TViewState& view = ViewState();
  if (problem == nullptr || problem->StartPosition() == nullptr) return false;
  if (IsCurrentProblemSolving() || (g_wholeVariantMode != nullptr && g_wholeVariantMode()) ||
      view.variantPresentations.load() > 0) {
    ShowUserMessage(TPromptKind::Information, "Informacja", ModificationRefusedText());
    return false;
  }
  if (view.shownBoard != problem->StartPosition()) {
    if (!Confirm(question)) return false;
    TakeBackAllMoves(false, true);
  }
  ClearRedoList(problem->m_nId);
  PushUndoState(problem->StartPosition(), true);
  RefreshView();
  return true;
}

void FinishStartPositionChange() {
  const auto problem = CurrentProblem();
  if (problem != nullptr && ViewState().shownBoard != problem->StartPosition())
    SetAsCurrentPosition(problem->StartPosition(), false, true);
  RefreshView();
}

}  // namespace

std::string ToolUnavailableWhileAnalysingText() { return "The tool is unavailable when engine is analysing a position"; }

std::string ModificationRefusedText() { return "Analiza problemu w toku - modyfikacja pozycji nie jest możliwa."; }

void SetWholeVariantModeQuery(TWholeVariantModeQuery query) { g_wholeVariantMode = query; }

void OnTogglePositionSettingCommand() { TogglePositionSettingMode(); }
void OnSwapColoursCommand() { SwapColours(); }
void OnRotate90Command() { RotatePosition(); }
void OnShiftLeftCommand() { ShiftPosition(255); }
void OnShiftRightCommand() { ShiftPosition(1); }
void OnShiftUpCommand() { ShiftPosition(8); }
void OnShiftDownCommand() { ShiftPosition(248); }

bool TogglePositionSettingMode() {
  TViewState& view = ViewState();
  const auto problem = CurrentProblem();
  if (problem == nullptr || problem->StartPosition() == nullptr) return !view.positionSettingMode;
  TChessboard* start = problem->StartPosition();
  if (IsCurrentProblemSolving()) {
    ShowUserMessage(TPromptKind::Information, InformationCaption(), ToolUnavailableWhileAnalysingText());
    return view.positionSettingMode ? view.shownBoard != start : true;
  }
  if (view.positionSettingMode && view.shownBoard == start) {
    const uint16_t plies = problem->m_shPlies.load();
    bool valid = true;
    try {
      PrepareStartPosition(start, (plies & 1) != 0 ? plies : static_cast<uint16_t>(plies - 1));
    } catch (const SolverError& error) {
      ShowUserMessage(TPromptKind::Warning, ErrorCaption(), error.Message());
      valid = false;
    }
    view.positionSettingMode = false;
    problem->m_mapRegister.SetRootPosition(start, problem.get());
    view.statusText.clear();
    RefreshView();
    return valid;
  }
  view.positionSettingMode = true;
  ClearRedoList(problem->m_nId);
  if (problem->m_nKind == PROBLEM_PLAYED_LINE) {
    const std::string question =
        "Do you really want to start editting current position?\n(all the moves made so far will be lost in such "
        "case)";
    if (AskUser(TPromptKind::Question, QuestionCaption(), question, TPromptAnswer::Ok) == TPromptAnswer::Ok) {
      const TChessboard* shown = view.shownBoard != nullptr ? view.shownBoard : start;
      for (int sq = 0; sq < 64; ++sq) start->m_aBoard[sq] = shown->m_aBoard[sq];
      start->RecountFigures(false);
      SetAsCurrentPosition(start, false, false);
    }
  } else {
    SetAsCurrentPosition(start, false, false);
  }
  ShowPositionStatus(start);
  RefreshView();
  return false;
}

std::string PositionStatusText(TChessboard* position) {
  int white = 0, black = 0;
  for (int sq = 0; sq < 64; ++sq) {
    const FigureCode man = position->m_aBoard[sq];
    if (man == 0) continue;
    if (IsWhite(man))
      ++white;
    else
      ++black;
  }
  bool recounted = true;
  try {
    position->RecountFiguresAndValidate(false);
  } catch (const SolverError&) {
    recounted = false;
  }
  int verdict = -1;
  if (recounted && !position->IsBlackInCheck()) {
    TViewState& view = ViewState();
    view.statusText = "Odczyt danych prekalkulowanych dla tego typu pozycji...";
    RefreshView();
    if (ShouldLookUp(position)) verdict = LookUpVerdict(position);
    view.statusText.clear();
    RefreshView();
  }
  std::string text = std::to_string(white) + "+" + std::to_string(black);
  if (verdict > 0) text += "  DB: #" + std::to_string(verdict / 2 + 1);
  if (verdict == 0) text += "  DB: Brak mata w tej pozycji";
  return text;
}

void ShowPositionStatus(TChessboard* position) {
  if (position == nullptr) return;
  const std::string text = PositionStatusText(position);
  ViewState().statusText = text;
  RefreshView();
}

void ShiftPosition(uint8_t delta) {
  if (!BeginStartPositionChange("Operacja będzie wykonana na pozycji startowej problemu. Czy chcesz kontynuować?"))
    return;
  CurrentProblem()->ShiftBoard(static_cast<int8_t>(delta));
  FinishStartPositionChange();
}

void RotatePosition() {
  if (!BeginStartPositionChange("Obrót będzie wykonany na pozycji startowej problemu. Czy chcesz kontynuować?")) return;
  CurrentProblem()->Rotate90();
  FinishStartPositionChange();
}

void SwapColours() {
  if (!BeginStartPositionChange("Zmiana będzie wykonana na pozycji startowej problemu. Czy chcesz kontynuować?")) return;
  CurrentProblem()->SwapColours();
  FinishStartPositionChange();
}
