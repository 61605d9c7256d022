// Mouse input on the main window's client area: the hit tests that turn a
// client point into a square, a palette man, a button, a moves-panel cell or
// a start/stop-button part, and what a press or a release does to the model:
// dragging men to play moves or to set up a position, the buttons around the
// board, the moves panel, the stipulation and thread-count buttons and the
// start/stop button. Plain C++ without Qt; the window reaches the services
// of its other modules through a TMouseInputHost, so the logic runs headless.
// Everything runs on the window's thread.
//
// Entry points for the window:
//   left press                 OnBoardButtonDown(packed, host)
//   left / middle release      OnMainWindowClick(packed, middle, host)
//   right press                UpdateStartButtonCornerFlag(x, y)
//   commands 210..213          OnChangeStipulationCommand(command, host)
// The painter hands over the hit rectangles of every paint with
// SetMouseLayout.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/window_geometry.h"
#include "app/core/window_utilities.h"
#include "engine/position/chessboard.h"

// ---- packed client points: x in the low 16 bits, y in the high 16 bits ----
constexpr uint32_t PackClientPoint(int x, int y) {
  return (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x);
}
constexpr int PackedX(uint32_t packed) { return static_cast<int16_t>(packed & 0xFFFF); }
constexpr int PackedY(uint32_t packed) { return static_cast<int16_t>(packed >> 16); }

// ---- fixed geometry ----
constexpr uint8_t kNoSquare = 255;

// The square under a client point (0 a1 .. 63 h8): the board covers x 0..399
// and y 31..430; file = x / 50, rank = (430 - y) / 50, both at most 7, both
// mirrored in the rotated view. kNoSquare off the board.
uint8_t BoardSquareAt(int x, int y, bool rotated);
// The promotion kind chosen by the quarter of the square where the button was
// released: upper left queen, upper right rook, lower left bishop, lower
// right knight (screen quarters). The point must lie on the board.
FigureCode PromotionKindAt(int x, int y);
// The palette man under the point (x 430..623, y 30..95; columns of 32:
// king, queen, rook, bishop, knight, pawn, pawn; White above y 58); 0 none.
FigureCode PaletteFigureAt(int x, int y);
// The start/stop button (x <= 51, y 462..501) and its stop part (x <= 17).
bool IsOnStartStopButton(int x, int y);
bool IsOnStopPart(int x, int y);
// The ends of the top bar: -1 previous problem (x < 31), +1 next (x > 597), 0 none.
int TopBarEndAt(int x, int y);
// The flag a right-button press sets: on the start/stop button (x below 52,
// y 462..501) with x below 15 and y below 477.
bool IsStartButtonCorner(int x, int y);

// The cells of the moves panel: rows of `rowHeight` from y 130, 21 rows,
// columns of 80 from x 440 (0 White's ply, 1 Black's). The index is
// (row + firstShownRow) * 2 + column; -1 off the cells.
int ProgressCellIndexAt(int x, int y, int rowHeight, int firstShownRow);
int ProgressCellPoint(int row, int column, int firstShownRow);

// ---- what the painter records at every paint ----
struct TDetailsCell {  // a move of the position-details view
  TShellRect rect;
  TChessMove move;
};
struct TBranchIcon {  // a branch mark of the moves view and the variants through it
  TShellRect rect;
  std::vector<std::string> variants;
};
struct TMouseLayout {
  TShellRect stipulation, moveBack, redoMove, save, handTool, threadCount, description, problemSelector, rotate,
      addTag, progressSize, peekSelector, markMainVariant, options, movesTab, detailsTab;
  std::vector<TDescriptionLink> links;  // at most five
  std::vector<TDetailsCell> detailCells;
  std::vector<TBranchIcon> branchIcons;
  int movesRowHeight = 25;  // row height of the moves list
  int firstShownRow = 0;    // the moves list's first shown row
};
// Takes and reads the last paint's layout (under the status-line lock; the
// painter may run while a click is handled).
void SetMouseLayout(TMouseLayout layout);
TMouseLayout MouseLayout();

// What a release at a point would address, in the order of the click
// handler's buttons (for tests and tooltips).
enum class TMouseTarget {
  None, ProgressSize, PeekSelector, Rotate, AddTag, MarkMainVariant, ThreadCount, ProblemSelector, Link,
  Description, Options, BranchIcon, DetailsCell, MovesCell, Board, MovesTab, DetailsTab, HandTool, RedoMove,
  MoveBack, Save, Stipulation, Palette, StartStop, PreviousProblem, NextProblem
};
TMouseTarget HitTestClientPoint(const TMouseLayout& layout, int x, int y, bool settingMode, bool detailsView);

// ---- the handler's own state ----
struct TMouseInputState {
  uint8_t dragSquare = kNoSquare;  // the man being dragged, kNoSquare none
  // In play, a man clicked without moving it: the next click on a target
  // square moves it there (a press elsewhere turns it back into a drag).
  uint8_t clickedSquare = kNoSquare;
  bool detailsView = false;        // the moves panel shows the position details
  bool moveAnimating = false;      // a move animation runs on the board
  bool startButtonCorner = false;  // the last right press hit the start button's corner
  bool windowMoveInProgress = false;
  int nesting = 0;                 // clicks being handled (nested event loops)
  // Variant rotation of the branch icons.
  std::set<std::string> shownVariants;
  int lastIcon = -1;
  std::vector<std::string> lastCandidates;
};
TMouseInputState& MouseInputState();
// Ends a drag and clears the handler's state (another problem became current, tests).
void ResetMouseInputState();

// ---- services of the window and its other modules ----
// Every default does what a window without that feature would do.
class TMouseInputHost {
 public:
  virtual ~TMouseInputHost() = default;
  virtual bool IsWindowReady() { return true; }
  // Whole-variant play and the variant presentation: 0 off, 1 running, 2
  // paused (defaults: the solve control's and the variant player's states).
  virtual int WholeVariantMode();
  virtual void SetWholeVariantMode(int mode);
  virtual int VariantPresentationState();
  // A move is being animated on the board (default: the variant player's
  // animated square, or the handler's own flag).
  virtual bool IsMoveAnimating();
  // Repaints (default: the view refresh).
  virtual void Redraw();
  virtual void RefreshUIState();
  virtual void InvalidateSquare(uint8_t square) { (void)square; }
  // The drag cursor on; off restores the previous cursor.
  virtual void SetDragCursor(bool on) { (void)on; }
  virtual bool IsControlHeld() { return false; }
  virtual bool IsShiftHeld() { return false; }
  // Buttons whose services other modules give.
  virtual void ToggleProgressArea() {}
  virtual void RefitProgressArea() {}
  virtual void ShowTagField() {}
  virtual void SaveMovesAsMainVariant() {}
  virtual void ShowProblemSelector() {}
  virtual void OpenLink(const std::string& url) { (void)url; }
  virtual void ShowDescriptionEditor() {}
  virtual void ShowOptionsDialog() {}
  // Saves the current problem into the open file; false on a failure.
  virtual bool SaveChanges() { return true; }
  // Previous (-1) or next (+1) problem (default: the navigation).
  virtual void GoToProblem(int direction);
  // Plays a variant of the current problem at once, without take-back
  // (default: the variant player, status line cleared).
  virtual void PlayVariant(const std::string& name);
  // The threat line after a quiet White move ("threat: ..."); empty: none found.
  virtual std::string ThreatText(TChessboard* position) { (void)position; return std::string(); }
  // Solve control of the current problem.
  virtual int SolveControlState() { return 0; }  // 0 run, 1 pause, 2 change pending, 3 stop
  virtual bool IsStopInProgress();
  virtual void StartSolving(bool allSolutions) { (void)allSolutions; }
  virtual void StopSolving() {}
  virtual void ResumeSolving() {}
  // Asks for the heuristics before a solve (Ctrl held); false when cancelled.
  virtual bool AskHeuristics() { return true; }
  // The engine's reply in a position without stipulation: a solve for the
  // first solution, 200 ms after the user's move.
  virtual void ScheduleEngineReply() {}
  virtual bool IsRegressionTestRequested() { return false; }
  virtual void ClearRegressionTestRequest() {}
};

// ---- the handlers ----
void OnBoardButtonDown(uint32_t packed, TMouseInputHost& host);
void OnMainWindowClick(uint32_t packed, bool middle, TMouseInputHost& host);
// A right-button press: records whether it hit the start button's corner.
void UpdateStartButtonCornerFlag(int x, int y);

// Changes the stipulation by `step` moves (+1, -1, +10, -10): only in the
// position-setting mode with the start position shown and nothing solved,
// else an information box; true when it changed.
bool ChangeStipulation(int step, TMouseInputHost& host);
// Commands 210 (+1), 211 (-1), 212 (+10), 213 (-10); false for other ids.
bool OnChangeStipulationCommand(int command, TMouseInputHost& host);

// The thread count one higher (while t + t^2 + ... + t^levels stays below
// 32,767; the sum stops as soon as one term exceeds it and then nothing
// changes) or one lower, kept within 1..32.
uint8_t SteppedThreadsPerLevel(uint8_t current, uint8_t levels, bool up);
// The peeked thread one up (A -> 1 -> ... -> N -> A) or down; -1 is A,
// threads are counted from 0.
int16_t SteppedPeekedThread(int16_t current, int threadCount, bool up);
// The next variant of a branch icon: the first candidate not yet shown (it
// joins the shown set); when all were shown the set restarts with the first.
std::string PickNextVariantOfCell(const std::vector<std::string>& candidates, std::set<std::string>& shown);

// ---- texts in the interface language ----
std::string EngineRefusesMoveText();
std::string StipulationToolUnavailableText();
std::string ErrorSavingText();
std::string NoMoreMovesText(int moves);
