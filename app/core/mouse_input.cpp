#include "app/core/mouse_input.h"

#include <algorithm>
#include <utility>

#include "app/core/move_takeback.h"
#include "app/core/navigation.h"
#include "app/core/position_setting.h"
#include "app/core/problem_helpers.h"
#include "app/core/progress_receiver.h"
#include "app/core/single_instance.h"
#include "app/core/solve_control.h"
#include "app/core/variant_play.h"
#include "app/core/text_conversions.h"
#include "app/core/ui_language.h"
#include "app/core/view_state.h"
#include "engine/position/board_moves.h"
#include "engine/position/evasions.h"
#include "engine/position/flights.h"
#include "engine/position/language.h"
#include "engine/position/movegen.h"
#include "engine/position/notation.h"
#include "engine/position/perft.h"
#include "engine/position/search_context.h"
#include "engine/search/mate_in_one.h"
#include "engine/search/user_prompt.h"
#include "platform/solver_error.h"
#include "platform/text.h"
#include "problems/problem.h"
#include "storage/precalc/global_register_standin.h"
#include "storage/registers/temporary_register.h"
#include "storage/registers/undo_snapshots.h"

namespace {

std::mutex g_layoutLock;
TMouseLayout g_layout;

std::string Pick(const char* polish, const char* english, const char* ukrainian) {
  return SelectLanguageText(LanguageId.load(), polish, english, ukrainian);
}

std::string InformationCaption() { return Pick("Informacja", "Information", "Інформація"); }
std::string ErrorCaption() { return Pick("Błąd", "Error", "Помилка"); }

bool InUpperHalf(const TShellRect& rect, int y) { return y - rect.top <= (rect.bottom - rect.top) / 2; }

bool IsOwnMan(const TChessboard* board, uint8_t square) {
  const FigureCode man = board->m_aBoard[square];
  if (man == 0) return false;
  return board->IsWhiteToMove() ? IsWhite(man) : IsBlack(man);
}

bool IsBlackStalemated(TChessboard* position) {
  if (position->IsWhiteToMove() || position->IsBlackInCheck()) return false;
  TMoveList moves;
  return ListLegalMoves(position, &moves) == 0;
}

int MenCount(const TChessboard* board) {
  int men = 0;
  for (int sq = 0; sq < 64; ++sq)
    if (board->m_aBoard[sq] != 0) ++men;
  return men;
}

// Plays the move on the record after `board`: 0 not legal there, 255 the
// engine refuses it, 1 made (the record is the next ply's).
uint8_t MakeUserMove(TChessboard* board, const TChessMove& wanted) {
  if (wanted.From > 63 || wanted.To > 63 || board->m_pSearchContext == nullptr || board->m_shPliesLeft == 0) return 0;
  if (!IsOwnMan(board, wanted.From)) return 0;
  TMoveList moves;
  if (board->IsWhiteToMove())
    GenerateWhiteFigureMoves(board, wanted.From, moves);
  else
    GenerateBlackFigureMoves(board, wanted.From, moves);
  const TChessMove* found = nullptr;
  for (const TChessMove& m : moves) {
    if (m.To == wanted.To && m.PromotionKind() == wanted.PromotionKind()) {
      found = &m;
      break;
    }
  }
  if (found == nullptr) return 0;
  TChessMove move = *found;
  move.Flag = 0;
  TChessboard* next = CopyToNextPly(board);
  if (board->IsWhiteToMove()) return MakeWhiteMoveOnGuiBoard(next, move) != 0 ? 1 : 0;
  return MakeBlackMoveOnGuiBoard(next, move, 0);
}

// The status line after White's move in a direct mate.
std::string TextAfterWhiteMove(TChessboard* after, TMouseInputHost& host) {
  if (IsBlackStalemated(after)) return Pick("Pat", "Stalemate", "Пат");
  std::string text = host.ThreatText(after);
  if (!text.empty()) return text;
  const uint8_t quality = IsCheckmated(after, true);
  if (quality != 0) return platform::WideToUtf8(GetMateQualityText(quality));
  return LastMoveToText(after).second;
}

// The status line after Black's move: what the precalculated data, a mate in
// one or the problem's temporary register know of the position.
std::string TextAfterBlackMove(TChessboard* after, const TProblem& problem) {
  if (MenCount(after) <= 7 && HasNoCastlingOrEnPassantRights(after)) {
    TGlobalRegister* reg = GetGlobalRegister(after);
    if (reg != nullptr) {
      const int16_t value = IsMateByIndex(reg, after);
      ReleaseGlobalRegister(GlobalRegisterSet(), reg);
      if (value == 0) return Pick("Brak mata w tej pozycji", "No mate in this position", "Немає мату в цій позиції");
      if (value > 0) {
        const std::string n = std::to_string(value / 2 + 1);
        return Pick(("#" + n + " w bieżącej pozycji").c_str(), ("#" + n + " in current position").c_str(),
                    ("#" + n + " у поточній позиції").c_str());
      }
      return std::string();
    }
  }
  if (IsMateInOne(after) != 0) return Pick("#1 w bieżącej pozycji", "#1 in current position", "#1 у поточній позиції");
  if (problem.m_pRegister != nullptr) {
    const int16_t depth = FindShortestMateDepth(problem.m_pRegister, 601, after, after->Heur, after->HeurParams);
    if (depth > 0) {
      const std::string n = std::to_string(depth / 2 + 1);
      return Pick(("Rej.tymcz.: #" + n + " (lub mniej) w bieżącej pozycji").c_str(),
                  ("Temp.reg.: #" + n + " (or less) in current position").c_str(),
                  ("Тимч.реєстр: #" + n + " (або менше) у поточній позиції").c_str());
    }
  }
  return std::string();
}

class TNestingGuard {
 public:
  explicit TNestingGuard(int& count) : m_count(count) { ++m_count; }
  ~TNestingGuard() { --m_count; }
  TNestingGuard(const TNestingGuard&) = delete;
  TNestingGuard& operator=(const TNestingGuard&) = delete;

 private:
  int& m_count;
};

void StartDrag(uint8_t square, TMouseInputHost& host) {
  MouseInputState().dragSquare = square;
  host.InvalidateSquare(square);
  host.SetDragCursor(true);
}

void EndDrag(TMouseInputHost& host) {
  TMouseInputState& state = MouseInputState();
  const uint8_t square = state.dragSquare;
  if (square == kNoSquare) return;
  state.dragSquare = kNoSquare;
  host.InvalidateSquare(square);
  host.SetDragCursor(false);
}

bool IsIdle(TMouseInputHost& host) {
  return !IsCurrentProblemSolving() && host.WholeVariantMode() == 0 && host.VariantPresentationState() == 0;
}

// The user's move on the shown board, with the status line of its outcome.
void PlayUserMove(const TChessMove& move, TMouseInputHost& host) {
  TViewState& view = ViewState();
  const auto problem = CurrentProblem();
  TChessboard* board = view.shownBoard;
  if (problem == nullptr || board == nullptr) return;
  if (board->IsLineRoot()) {
    try {
      board->RecountFiguresAndValidate(false);
    } catch (const SolverError& error) {
      view.statusText = Pick("Nieprawidłowa pozycja: ", "Invalid position: ", "Неправильна позиція: ") + error.Message();
      return;
    } catch (...) {
      view.statusText = Pick("Nieprawidłowa pozycja", "Invalid position", "Неправильна позиція");
      return;
    }
    if (board->IsBlackInCheck()) {
      view.statusText = Pick("Nieprawidłowa pozycja: Czarny król nie może być szachowany w pozycji startowej.",
                             "Invalid position: Black king cannot be checked in starting position.",
                             "Неправильна позиція: Чорний король не може бути під шахом у початковій позиції.");
      return;
    }
  }
  const bool whiteMoves = board->IsWhiteToMove();
  const uint8_t result = MakeUserMove(board, move);
  if (result == 0) return;
  if (result == 255) {
    ShowUserMessage(TPromptKind::Information, InformationCaption(), EngineRefusesMoveText());
    return;
  }
  TChessboard* after = NextPlyRecord(board);
  std::string text;
  if (whiteMoves) {
    if (problem->m_nKind == PROBLEM_DIRECT_MATE) text = TextAfterWhiteMove(after, host);
  } else {
    text = TextAfterBlackMove(after, *problem);
  }
  const TChessMove made = after->m_LastMove;
  SetAsCurrentPosition(after, false, false);
  SyncRedoListWithMove(made, problem->m_nId);
  view.statusText = text;
  if (problem->m_nKind == PROBLEM_PLAYED_LINE) host.ScheduleEngineReply();
  host.RefreshUIState();
}

// A move of the position-details view.
void PlayDetailsMove(const TChessMove& move, TMouseInputHost& host) {
  TViewState& view = ViewState();
  const auto problem = CurrentProblem();
  TChessboard* board = view.shownBoard;
  if (problem == nullptr || board == nullptr) return;
  if (board->m_shPliesLeft == 0) {
    const int moves = board->m_shLinePlies / 2 + 1;
    view.statusText = NoMoreMovesText(moves);
    host.Redraw();
    return;
  }
  const bool whiteMoves = board->IsWhiteToMove();
  if (MakeUserMove(board, move) != 1) return;
  TChessboard* after = NextPlyRecord(board);
  std::string text;
  if (whiteMoves && problem->m_nKind == PROBLEM_DIRECT_MATE)
    text = IsBlackStalemated(after) ? Pick("Pat", "Stalemate", "Пат") : host.ThreatText(after);
  const TChessMove made = after->m_LastMove;
  SetAsCurrentPosition(after, false, false);
  SyncRedoListWithMove(made, problem->m_nId);
  view.statusText = text;
  host.Redraw();
  host.RefreshUIState();
}

// A click on the moves list: replays or takes back moves up to the clicked one.
void GoToMovesCell(int cell, TMouseInputHost& host) {
  const auto problem = CurrentProblem();
  TChessboard* board = ViewState().shownBoard;
  if (problem == nullptr || board == nullptr || problem->StartPosition() == nullptr) return;
  const TChessboard* start = problem->StartPosition();
  const int made = board == start ? 0 : static_cast<int>(start->m_shPliesLeft) - static_cast<int>(board->m_shPliesLeft);
  const int redo = static_cast<int>(GetRedoList(problem->m_nId).size());
  const int shownRedo = ComputeMovesListWindow(made, redo).shownRedo;
  const int startCell = start->IsWhiteToMove() ? 0 : 1;  // a list from Black's move leaves White's cell empty
  const int ply = cell - startCell;
  if (ply >= made + shownRedo) return;
  const int d = ply - (made - 1);
  for (int i = 0; i < d; ++i) {
    const size_t before = GetRedoList(problem->m_nId).size();
    RedoMove(false);
    if (GetRedoList(problem->m_nId).size() == before) break;  // refused
  }
  for (int i = 0; i < -d && ViewState().shownBoard != problem->StartPosition(); ++i) TakeBackMove(true, false);
  host.RefreshUIState();
}

// Position-setting mode: a release on the board or the palette.
void SettingModeClick(int x, int y, TMouseInputHost& host) {
  TViewState& view = ViewState();
  const auto problem = CurrentProblem();
  TChessboard* start = problem->StartPosition();
  TMouseInputState& state = MouseInputState();
  const uint8_t square = BoardSquareAt(x, y, view.boardViewRotated);
  const uint8_t dragged = state.dragSquare;
  if (dragged != kNoSquare && square != kNoSquare && square != dragged) {
    PushUndoState(start, true);
    start->m_aBoard[square] = start->m_aBoard[dragged];
    start->m_aBoard[dragged] = 0;
    EndDrag(host);
    ShowPositionStatus(start);
    host.Redraw();
    host.RefreshUIState();
    return;
  }
  if (dragged != kNoSquare && square == kNoSquare) {
    PushUndoState(start, true);
    start->m_aBoard[dragged] = 0;
    EndDrag(host);
    ShowPositionStatus(start);
    host.Redraw();
    host.RefreshUIState();
    return;
  }
  if (square != kNoSquare) {
    EndDrag(host);
    const FigureCode man = start->m_aBoard[square];
    if (man != 0 && view.selectedFigure == 0) {
      PushUndoState(start, true);
      view.selectedFigure = man;
      host.Redraw();
    } else if (man == 0 && view.selectedFigure != 0) {
      PushUndoState(start, true);
      start->m_aBoard[square] = view.selectedFigure;
      ShowPositionStatus(start);
      host.Redraw();
      host.RefreshUIState();
    }
    return;
  }
  const FigureCode figure = PaletteFigureAt(x, y);
  if (figure != 0) {
    view.selectedFigure = figure;
    host.Redraw();
  }
}

void StartStopClick(int x, bool middle, TMouseInputHost& host) {
  if (host.IsStopInProgress()) return;
  const bool stopPart = x <= 17;
  const int wholeVariant = host.WholeVariantMode();
  const int presentation = host.VariantPresentationState();
  if (IsCurrentProblemSolving() || wholeVariant != 0 || presentation != 0) {
    if (IsCurrentProblemSolving() && host.SolveControlState() == 1) {
      if (stopPart)
        host.StopSolving();
      else
        host.ResumeSolving();
    } else if (wholeVariant > 1 || presentation > 1) {
      if (stopPart)
        host.StopSolving();
      else
        host.StartSolving(false);
    } else {
      host.StopSolving();
    }
    if (host.IsRegressionTestRequested()) host.ClearRegressionTestRequest();
  } else if (host.IsRegressionTestRequested()) {
    host.ClearRegressionTestRequest();
  } else {
    if (host.IsControlHeld() && !host.AskHeuristics()) return;
    host.SetWholeVariantMode(middle ? 1 : 0);
    host.StartSolving(host.IsShiftHeld());
  }
  host.RefreshUIState();
}

// Calls the host's `action` when the point lies in `area`; true when it did.
bool CallIfInside(const TShellRect& area, int x, int y, TMouseInputHost& host, void (TMouseInputHost::*action)()) {
  if (!area.Contains(x, y)) return false;
  (host.*action)();
  return true;
}

}  // namespace

// ---- geometry ----

uint8_t BoardSquareAt(int x, int y, bool rotated) {
  if (x < 0 || x >= 400 || y < 31 || y > 430) return kNoSquare;
  int file = std::min(x / 50, 7);
  int rank = std::min((430 - y) / 50, 7);
  if (rotated) {
    file = 7 - file;
    rank = 7 - rank;
  }
  return static_cast<uint8_t>(rank * 8 + file);
}

FigureCode PromotionKindAt(int x, int y) {
  const int screenRank = std::min((430 - y) / 50, 7);
  const bool upper = (430 - y) - 50 * screenRank >= 25;
  const bool left = x % 50 < 25;
  if (upper) return left ? QUEEN : ROOK;
  return left ? BISHOP : KNIGHT;
}

FigureCode PaletteFigureAt(int x, int y) {
  if (x < 430 || x > 623 || y < 30 || y > 95) return 0;
  const int column = std::min((x - 430) / 32, 6);
  return static_cast<FigureCode>(ColumnToPiece(static_cast<uint8_t>(column)) | (y < 58 ? WHITE : BLACK));
}

bool IsOnStartStopButton(int x, int y) { return x >= 0 && x <= 51 && y >= 462 && y <= 501; }
bool IsOnStopPart(int x, int y) { return IsOnStartStopButton(x, y) && x <= 17; }

int TopBarEndAt(int x, int y) {
  if (y < 0 || y > 30) return 0;
  if (x >= 0 && x < 31) return -1;
  if (x > 597) return 1;
  return 0;
}

bool IsStartButtonCorner(int x, int y) { return x >= 0 && x < 52 && y >= 462 && y <= 501 && x < 15 && y < 477; }

int ProgressCellIndexAt(int x, int y, int rowHeight, int firstShownRow) {
  if (rowHeight <= 0 || x < 440 || x >= 600 || y < 130 || y >= 130 + 21 * rowHeight) return -1;
  return ProgressCellPoint((y - 130) / rowHeight, (x - 440) / 80, firstShownRow);
}

int ProgressCellPoint(int row, int column, int firstShownRow) { return (row + firstShownRow) * 2 + column; }

// ---- layout and state ----

void SetMouseLayout(TMouseLayout layout) {
  std::lock_guard<std::mutex> lock(g_layoutLock);
  g_layout = std::move(layout);
}

TMouseLayout MouseLayout() {
  std::lock_guard<std::mutex> lock(g_layoutLock);
  return g_layout;
}

TMouseInputState& MouseInputState() {
  static TMouseInputState state;
  return state;
}

void ResetMouseInputState() { MouseInputState() = TMouseInputState(); }

namespace {

// Buttons of the client area with what a click on each addresses.
struct TAreaTarget {
  TShellRect TMouseLayout::*area;
  TMouseTarget target;
};
// Above the moves panel, in the click handler's order.
const TAreaTarget kTopAreas[] = {
    {&TMouseLayout::progressSize, TMouseTarget::ProgressSize},
    {&TMouseLayout::peekSelector, TMouseTarget::PeekSelector},
    {&TMouseLayout::rotate, TMouseTarget::Rotate},
    {&TMouseLayout::addTag, TMouseTarget::AddTag},
    {&TMouseLayout::markMainVariant, TMouseTarget::MarkMainVariant},
    {&TMouseLayout::threadCount, TMouseTarget::ThreadCount},
    {&TMouseLayout::problemSelector, TMouseTarget::ProblemSelector},
};
// After the description's links.
const TAreaTarget kDescriptionAreas[] = {
    {&TMouseLayout::description, TMouseTarget::Description},
    {&TMouseLayout::options, TMouseTarget::Options},
};
// After the board.
const TAreaTarget kButtonAreas[] = {
    {&TMouseLayout::movesTab, TMouseTarget::MovesTab},
    {&TMouseLayout::detailsTab, TMouseTarget::DetailsTab},
    {&TMouseLayout::handTool, TMouseTarget::HandTool},
    {&TMouseLayout::redoMove, TMouseTarget::RedoMove},
    {&TMouseLayout::moveBack, TMouseTarget::MoveBack},
    {&TMouseLayout::save, TMouseTarget::Save},
    {&TMouseLayout::stipulation, TMouseTarget::Stipulation},
};

// The first area of `areas` holding the point, None when none does.
template <size_t N>
TMouseTarget AreaTargetAt(const TAreaTarget (&areas)[N], const TMouseLayout& layout, int x, int y) {
  for (const TAreaTarget& area : areas)
    if ((layout.*area.area).Contains(x, y)) return area.target;
  return TMouseTarget::None;
}

}  // namespace

TMouseTarget HitTestClientPoint(const TMouseLayout& layout, int x, int y, bool settingMode, bool detailsView) {
  TMouseTarget target = AreaTargetAt(kTopAreas, layout, x, y);
  if (target != TMouseTarget::None) return target;
  for (const TDescriptionLink& link : layout.links)
    if (link.rect.Contains(x, y)) return TMouseTarget::Link;
  target = AreaTargetAt(kDescriptionAreas, layout, x, y);
  if (target != TMouseTarget::None) return target;
  if (!detailsView) {
    for (const TBranchIcon& icon : layout.branchIcons)
      if (icon.rect.Contains(x, y)) return TMouseTarget::BranchIcon;
  } else {
    for (const TDetailsCell& cell : layout.detailCells)
      if (cell.rect.Contains(x, y)) return TMouseTarget::DetailsCell;
  }
  if (!detailsView && !settingMode && ProgressCellIndexAt(x, y, layout.movesRowHeight, layout.firstShownRow) >= 0)
    return TMouseTarget::MovesCell;
  if (BoardSquareAt(x, y, false) != kNoSquare) return TMouseTarget::Board;
  target = AreaTargetAt(kButtonAreas, layout, x, y);
  if (target != TMouseTarget::None) return target;
  if (settingMode && PaletteFigureAt(x, y) != 0) return TMouseTarget::Palette;
  if (IsOnStartStopButton(x, y)) return TMouseTarget::StartStop;
  const int end = TopBarEndAt(x, y);
  if (end < 0) return TMouseTarget::PreviousProblem;
  if (end > 0) return TMouseTarget::NextProblem;
  return TMouseTarget::None;
}

// ---- host defaults ----

int TMouseInputHost::WholeVariantMode() { return ::WholeVariantMode().load(); }
void TMouseInputHost::SetWholeVariantMode(int mode) { ::WholeVariantMode().store(static_cast<uint8_t>(mode)); }
int TMouseInputHost::VariantPresentationState() { return ::VariantPresentationState().load(); }
bool TMouseInputHost::IsMoveAnimating() { return MouseInputState().moveAnimating || AnimatedFromSquare().load() >= 0; }

void TMouseInputHost::PlayVariant(const std::string& name) {
  const auto problem = CurrentProblem();
  if (problem == nullptr) return;
  const auto variant = problem->m_mapVariants.find(name);
  if (variant != problem->m_mapVariants.end()) ::PlayVariant(variant->second, false, true);
}

void TMouseInputHost::Redraw() { RefreshView(); }
void TMouseInputHost::RefreshUIState() { RefreshView(); }
void TMouseInputHost::GoToProblem(int direction) { ::GoToProblem(direction < 0 ? -1 : 0, false, true, false); }
bool TMouseInputHost::IsStopInProgress() { return IsStopPending(ViewState().currentId); }

// ---- handlers ----

void OnBoardButtonDown(uint32_t packed, TMouseInputHost& host) {
  TMouseInputState& state = MouseInputState();
  if (!host.IsWindowReady() || host.IsMoveAnimating()) return;
  state.windowMoveInProgress = false;
  const TViewState& view = ViewState();
  const auto problem = CurrentProblem();
  TChessboard* board = view.shownBoard;
  if (problem == nullptr || board == nullptr) return;
  const uint8_t square = BoardSquareAt(PackedX(packed), PackedY(packed), view.boardViewRotated);
  const bool setting = view.positionSettingMode && board == problem->StartPosition();
  if (square == kNoSquare) {
    // A man taken from the palette: a drag from there onto the board places it.
    const FigureCode figure = PaletteFigureAt(PackedX(packed), PackedY(packed));
    if (setting && figure != 0 && !IsCurrentProblemSolving()) {
      ViewState().selectedFigure = figure;
      host.Redraw();
    }
    return;
  }
  if (setting) {
    if (board->m_aBoard[square] != 0 && !IsCurrentProblemSolving()) StartDrag(square, host);
    return;
  }
  if (IsCurrentProblemSolving() || board->m_shPliesLeft == 0) return;
  const uint8_t clicked = state.clickedSquare;
  if (IsOwnMan(board, square)) {
    state.clickedSquare = kNoSquare;
    if (clicked != kNoSquare) host.InvalidateSquare(clicked);
    StartDrag(square, host);
  } else if (clicked != kNoSquare) {
    // The second click of a click-click move: the release completes it.
    state.clickedSquare = kNoSquare;
    StartDrag(clicked, host);
  }
}

void OnMainWindowClick(uint32_t packed, bool middle, TMouseInputHost& host) {
  TMouseInputState& state = MouseInputState();
  if (!host.IsWindowReady() || state.nesting > 0) return;
  TNestingGuard guard(state.nesting);
  const int x = PackedX(packed);
  const int y = PackedY(packed);
  if (host.IsMoveAnimating()) {
    const bool palettePass = PaletteFigureAt(x, y) != 0 &&
                             (host.WholeVariantMode() != 0 || host.VariantPresentationState() != 0);
    if (!palettePass) return;
  }
  // Every path ends a drag that is still on.
  struct TDragEnd {
    TMouseInputHost& host;
    ~TDragEnd() { EndDrag(host); }
  } dragEnd{host};
  // A man chosen by a click stays chosen only until the next release.
  if (state.clickedSquare != kNoSquare && state.dragSquare == kNoSquare) {
    host.InvalidateSquare(state.clickedSquare);
    state.clickedSquare = kNoSquare;
  }

  if (middle) {
    if (IsOnStartStopButton(x, y)) StartStopClick(x, true, host);
    return;
  }
  TViewState& view = ViewState();
  const auto problem = CurrentProblem();
  TChessboard* board = view.shownBoard;
  const TMouseLayout layout = MouseLayout();

  if (CallIfInside(layout.progressSize, x, y, host, &TMouseInputHost::ToggleProgressArea)) return;
  if (layout.peekSelector.Contains(x, y)) {
    int threads = 1;
    if (problem != nullptr) {
      const int perLevel = problem->m_nThreadsPerLevel.load();
      for (int level = 0; level < problem->m_nMultithreadingLevels.load() && threads < 32768; ++level)
        threads *= perLevel;
    }
    SetPeekedThread(SteppedPeekedThread(ProgressPanelState().peekedThread, threads, InUpperHalf(layout.peekSelector, y)));
    view.statusText.clear();
    host.RefreshUIState();
    host.Redraw();
    return;
  }
  if (layout.rotate.Contains(x, y)) {
    view.boardViewRotated = !view.boardViewRotated;
    host.Redraw();
    return;
  }
  if (CallIfInside(layout.addTag, x, y, host, &TMouseInputHost::ShowTagField)) return;
  if (CallIfInside(layout.markMainVariant, x, y, host, &TMouseInputHost::SaveMovesAsMainVariant)) return;
  if (layout.threadCount.Contains(x, y)) {
    if (problem != nullptr && board != nullptr && !IsCurrentProblemSolving() && board == problem->StartPosition() &&
        board->IsWhiteToMove()) {
      const uint8_t threads = SteppedThreadsPerLevel(problem->m_nThreadsPerLevel.load(),
                                                     problem->m_nMultithreadingLevels.load(),
                                                     InUpperHalf(layout.threadCount, y));
      problem->m_nThreadsPerLevel.store(threads);
      SetThreadsPerLevel(threads);
      host.Redraw();
    }
    return;
  }
  if (CallIfInside(layout.problemSelector, x, y, host, &TMouseInputHost::ShowProblemSelector)) return;
  for (const TDescriptionLink& link : layout.links) {
    if (link.rect.Contains(x, y)) {
      host.OpenLink(link.address);
      return;
    }
  }
  if (CallIfInside(layout.description, x, y, host, &TMouseInputHost::ShowDescriptionEditor)) return;
  if (CallIfInside(layout.options, x, y, host, &TMouseInputHost::ShowOptionsDialog)) return;
  if (!state.detailsView) {
    for (size_t i = 0; i < layout.branchIcons.size(); ++i) {
      const TBranchIcon& icon = layout.branchIcons[i];
      if (!icon.rect.Contains(x, y) || icon.variants.empty()) continue;
      std::string chosen;
      if (state.lastIcon == static_cast<int>(i) && state.lastCandidates == icon.variants) {
        chosen = PickNextVariantOfCell(icon.variants, state.shownVariants);
      } else {
        chosen = icon.variants.front();
        state.shownVariants = {chosen};
      }
      state.lastIcon = static_cast<int>(i);
      state.lastCandidates = icon.variants;
      view.statusText.clear();
      host.PlayVariant(chosen);
      view.statusText = chosen;
      host.Redraw();
      return;
    }
  } else if (problem != nullptr && board != nullptr) {
    for (const TDetailsCell& cell : layout.detailCells) {
      if (!cell.rect.Contains(x, y)) continue;
      if (state.dragSquare == kNoSquare && !IsCurrentProblemSolving() && host.VariantPresentationState() == 0)
        PlayDetailsMove(cell.move, host);
      return;
    }
  }
  if (!state.detailsView && problem != nullptr && board != nullptr && !view.positionSettingMode) {
    const int cell = ProgressCellIndexAt(x, y, layout.movesRowHeight, layout.firstShownRow);
    if (cell >= 0) {
      if (state.dragSquare == kNoSquare && IsIdle(host)) GoToMovesCell(cell, host);
      return;
    }
  }
  if (state.dragSquare != kNoSquare && problem != nullptr && board != nullptr &&
      (!view.positionSettingMode || board != problem->StartPosition())) {
    const uint8_t from = state.dragSquare;
    const uint8_t to = BoardSquareAt(x, y, view.boardViewRotated);
    if (to == from && !view.positionSettingMode) {
      // Released where it was taken: the man stays chosen for a click on its target.
      state.dragSquare = kNoSquare;
      state.clickedSquare = from;
      host.SetDragCursor(false);
      host.InvalidateSquare(from);
      return;
    }
    if (to != kNoSquare && to != from) {
      TChessMove move{from, to, 0, 0};
      const FigureCode man = board->m_aBoard[from];
      if ((man & KIND_MASK) == PAWN && (to >> 3 == 0 || to >> 3 == 7)) move.Promotion = PromotionKindAt(x, y);
      PlayUserMove(move, host);
    }
    EndDrag(host);
    host.Redraw();
    return;
  }
  // Buttons.
  if (layout.movesTab.Contains(x, y)) {
    state.detailsView = false;
    host.Redraw();
    return;
  }
  if (layout.detailsTab.Contains(x, y)) {
    state.detailsView = true;
    host.Redraw();
    return;
  }
  if (layout.handTool.Contains(x, y)) {
    TogglePositionSettingMode();
    host.Redraw();
    host.RefreshUIState();
    return;
  }
  if (layout.redoMove.Contains(x, y)) {
    if (IsIdle(host) && problem != nullptr && !GetRedoList(problem->m_nId).empty()) RedoMove(false);
    host.RefreshUIState();
    return;
  }
  if (layout.moveBack.Contains(x, y)) {
    if (IsIdle(host)) TakeBackMove(true, false);
    host.RefreshUIState();
    return;
  }
  if (layout.save.Contains(x, y)) {
    if (IsCurrentProblemChanged() && !host.SaveChanges())
      ShowUserMessage(TPromptKind::Warning, ErrorCaption(), ErrorSavingText());
    host.RefreshUIState();
    return;
  }
  if (layout.stipulation.Contains(x, y)) {
    ChangeStipulation(InUpperHalf(layout.stipulation, y) ? 1 : -1, host);
    return;
  }
  if (problem != nullptr && board != nullptr && view.positionSettingMode && board == problem->StartPosition() &&
      !IsCurrentProblemSolving() && (BoardSquareAt(x, y, false) != kNoSquare || PaletteFigureAt(x, y) != 0 ||
                                     state.dragSquare != kNoSquare)) {
    SettingModeClick(x, y, host);
    return;
  }
  if (IsOnStartStopButton(x, y)) {
    StartStopClick(x, false, host);
    return;
  }
  const int end = TopBarEndAt(x, y);
  if (end != 0) host.GoToProblem(end);
}

void UpdateStartButtonCornerFlag(int x, int y) { MouseInputState().startButtonCorner = IsStartButtonCorner(x, y); }

bool ChangeStipulation(int step, TMouseInputHost& host) {
  TViewState& view = ViewState();
  const auto problem = CurrentProblem();
  if (problem == nullptr || problem->StartPosition() == nullptr || IsCurrentProblemSolving() ||
      !view.positionSettingMode || view.shownBoard != problem->StartPosition()) {
    ShowUserMessage(TPromptKind::Information, InformationCaption(), StipulationToolUnavailableText());
    return false;
  }
  TChessboard* start = problem->StartPosition();
  PushUndoState(start, true);
  const int plies = std::clamp(static_cast<int>(problem->m_shPlies.load()) + 2 * step, 1, 599);
  problem->m_shPlies.store(static_cast<uint16_t>(plies));
  start->m_shLinePlies = static_cast<uint16_t>(plies);
  start->m_shPliesLeft = static_cast<uint16_t>(plies);
  if (view.progressAreaLarge) host.RefitProgressArea();
  host.Redraw();
  host.RefreshUIState();
  return true;
}

bool OnChangeStipulationCommand(int command, TMouseInputHost& host) {
  switch (command) {
    case 210: ChangeStipulation(1, host); return true;
    case 211: ChangeStipulation(-1, host); return true;
    case 212: ChangeStipulation(10, host); return true;
    case 213: ChangeStipulation(-10, host); return true;
    default: return false;
  }
}

uint8_t SteppedThreadsPerLevel(uint8_t current, uint8_t levels, bool up) {
  int threads = current;
  if (up) {
    const int t = threads + 1;
    int64_t sum = 0, term = 1;
    bool fits = true;
    for (int level = 0; level < std::max<int>(levels, 1); ++level) {
      term *= t;
      if (term > 32767) {
        fits = false;
        break;
      }
      sum += term;
    }
    if (fits && sum < 32767) threads = t;
  } else {
    threads -= 1;
  }
  return static_cast<uint8_t>(std::clamp(threads, 1, 32));
}

int16_t SteppedPeekedThread(int16_t current, int threadCount, bool up) {
  const int n = std::max(threadCount, 1);
  if (up) {
    if (current < 0) return 0;
    return current + 1 >= n ? -1 : static_cast<int16_t>(current + 1);
  }
  if (current < 0) return static_cast<int16_t>(n - 1);
  return current == 0 ? -1 : static_cast<int16_t>(std::min(current - 1, n - 1));
}

std::string PickNextVariantOfCell(const std::vector<std::string>& candidates, std::set<std::string>& shown) {
  if (candidates.empty()) return std::string();
  for (const std::string& name : candidates) {
    if (shown.count(name) == 0) {
      shown.insert(name);
      return name;
    }
  }
  shown = {candidates.front()};
  return candidates.front();
}

// ---- texts ----

std::string EngineRefusesMoveText() {
  return Pick("Program odmawia wykonania tego posunięcia.\nUniemożliwia ono zamatowanie czarnego króla...",
              "Engine refuses to make this move.\nIt makes mating black king impossible...",
              "Програма відмовляється зробити цей хід.\nВін унеможливлює мат чорному королю...");
}

std::string StipulationToolUnavailableText() {
  return Pick(
      "Narzędzie do zmiany warunku (długości analizy) jest obecnie niedostępne.\n\nPrzełącz się w tryb ustawiania "
      "pozycji (narzędzie 'ręka' w prawym dolnym rogu szachownicy - jest dostępne, gdy nie trwa analiza pozycji)",
      "Tool to change stipulation (length of analysis) is currently unavailable.\n\nSwitch to position setting mode "
      "(tool 'hand' in right bottom of chessboard - it is available when position analysis is not pending)",
      "Інструмент зміни умови (довжини аналізу) зараз недоступний.\n\nПерейдіть у режим розстановки позиції "
      "(інструмент 'рука' у правому нижньому куті дошки - він доступний, коли аналіз позиції не триває)");
}

std::string ErrorSavingText() {
  return Pick("Błąd zapisu do pliku", "Error saving to file", "Помилка збереження у файл");
}

std::string NoMoreMovesText(int moves) {
  const std::string n = std::to_string(moves);
  return Pick(("Nie można wykonać więcej posunięć z powodu warunku #" + n).c_str(),
              ("No more moves can be made because of stipulation #" + n).c_str(),
              ("Більше ходів зробити не можна через умову #" + n).c_str());
}
