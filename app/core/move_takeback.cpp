#include "app/core/move_takeback.h"

#include <cstdint>
#include <optional>

#include "app/core/problem_helpers.h"
#include "app/core/text_conversions.h"
#include "platform/text.h"
#include "app/core/ui_language.h"
#include "app/core/view_state.h"
#include "engine/position/board_moves.h"
#include "engine/position/evasions.h"
#include "engine/position/language.h"
#include "engine/position/notation.h"
#include "engine/position/perft.h"
#include "engine/position/search_context.h"
#include "engine/search/user_prompt.h"
#include "problems/problem.h"

namespace {

std::string Pick(const char* polish, const char* english, const char* ukrainian) {
  return SelectLanguageText(LanguageId.load(), polish, english, ukrainian);
}

std::string InformationCaption() { return Pick("Informacja", "Information", "Інформація"); }

bool IsBlackStalemated(TChessboard* position) {
  if (position->IsWhiteToMove() || position->IsBlackInCheck()) return false;
  TMoveList moves;
  return ListLegalMoves(position, &moves) == 0;
}

uint32_t PackMove(const TChessMove& move) {
  return static_cast<uint32_t>(move.From) | (static_cast<uint32_t>(move.To) << 8) |
         (static_cast<uint32_t>(move.PromotionKind()) << 16);
}

// The position after a legal move on `board`, or null (nothing shown changes).
TChessboard* MakeMoveAfter(TChessboard* board, const TChessMove& move) {
  if (board == nullptr || board->m_pSearchContext == nullptr || board->m_shPliesLeft == 0) return nullptr;
  if (!board->RecountFigures(false)) return nullptr;
  if (MakeMoveIfLegal(board, PackMove(move)) == 0) return nullptr;
  return NextPlyRecord(board);
}

}  // namespace

std::string IllegalMoveText() { return Pick("Nieprawidłowe posunięcie", "Illegal move", "Незаконний хід"); }

void OnMoveBackCommand() { TakeBackMove(true, false); }

void OnRedoMoveCommand() { RedoMove(false); }

void TakeBackMove(bool clearStatus, bool skipQuery) {
  TViewState& view = ViewState();
  const auto problem = CurrentProblem();
  TChessboard* shown = view.shownBoard;
  if (problem == nullptr || shown == nullptr || shown == problem->StartPosition()) return;
  const int played = static_cast<int>(shown->m_shLinePlies) - static_cast<int>(shown->m_shPliesLeft);
  if (played <= 0 || shown->m_pParent == nullptr) return;
  AppendRedoEntry(problem->m_nId, TRedoEntry{shown->m_LastMove, LastMoveToText(shown).second});
  if (played == 1) {
    SetAsCurrentPosition(problem->StartPosition(), false, skipQuery);
    view.positionSettingMode = false;
  } else {
    SetAsCurrentPosition(shown->m_pParent, false, skipQuery);
  }
  if (clearStatus) view.statusText.clear();
  RefreshView();
}

std::string RedoneMoveComment(TChessboard* after, bool whiteMoved, bool directMate) {
  if (!whiteMoved) return std::string();
  if (directMate && IsBlackStalemated(after)) return Pick("Pat", "Stalemate", "Патова ситуація");
  // The threats of a quiet direct-mate move come from the threat search of
  // the solving services, which the window does not have yet.
  const uint8_t quality = IsCheckmated(after, true);
  if (quality != 0) return quality == 2 || quality == 3 ? platform::WideToUtf8(GetMateQualityText(quality)) : std::string();
  return LastMoveToText(after).second;
}

void RedoMove(bool skipQuery) {
  TViewState& view = ViewState();
  const auto problem = CurrentProblem();
  TChessboard* shown = view.shownBoard;
  if (problem == nullptr || shown == nullptr) return;
  const std::optional<TRedoEntry> entry = NewestRedoEntry(problem->m_nId);
  if (!entry) return;
  const bool whiteMoves = shown->IsWhiteToMove();
  TChessboard* child = MakeMoveAfter(shown, entry->move);
  if (child == nullptr) {
    ShowUserMessage(TPromptKind::Information, InformationCaption(), IllegalMoveText());
    return;
  }
  const std::string comment = RedoneMoveComment(child, whiteMoves, problem->m_nKind == PROBLEM_DIRECT_MATE);
  SetAsCurrentPosition(child, false, skipQuery);
  DropNewestRedoEntry(problem->m_nId);
  view.statusText = comment;
  RefreshView();
}

void TakeBackAllMoves(bool clearRedo, bool clearStatus) {
  const auto problem = CurrentProblem();
  if (problem == nullptr) return;
  TViewState& view = ViewState();
  for (TChessboard* shown = view.shownBoard;
       shown != nullptr && shown != problem->StartPosition() && shown->m_shLinePlies != shown->m_shPliesLeft;
       shown = view.shownBoard) {
    const bool skipQuery = shown->m_pParent != nullptr && shown->m_pParent->m_shPliesLeft != shown->m_shLinePlies;
    TakeBackMove(clearStatus, skipQuery);
    if (view.shownBoard == shown) break;  // nothing was taken back
  }
  if (clearRedo) ClearRedoList(problem->m_nId);
}

bool PlayMoveOnShownBoard(const TChessMove& move) {
  const auto problem = CurrentProblem();
  TViewState& view = ViewState();
  TChessboard* child = MakeMoveAfter(view.shownBoard, move);
  if (problem == nullptr || child == nullptr) return false;
  SetAsCurrentPosition(child, false, false);
  SyncRedoListWithMove(child->m_LastMove, problem->m_nId);
  RefreshView();
  return true;
}
