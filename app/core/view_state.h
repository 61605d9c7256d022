// State behind the main window's view: the current problem of the open
// collection and the position on display, the saved copy of the current
// problem that unsaved changes are measured against, the registry of running
// solves, the viewing history and the piece palette of the position-setting
// mode. Plain C++: the window reads and changes it on its own thread; the
// solving threads touch only the registry of solves, which has a lock.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/position/chessboard.h"
#include "problems/collection.h"
#include "problems/variants.h"

// The current problem as it was when it became current or was last saved.
struct TSavedProblemState {
  int16_t n = 0;      // moves of the stipulation
  int8_t kind = -1;   // -1: never saved
  std::string description;
  std::array<uint8_t, 64> startBoard{};
  bool hasLineBoard = false;  // a problem without stipulation with a played line
  std::array<uint8_t, 64> lineBoard{};
  std::set<std::string> tags;
  TVariantMap variants;
  std::string sortIndications;  // the indications as text
  bool newProblem = false;
};

struct TViewState {
  int32_t currentId = -1;             // -1: no current problem
  TChessboard* shownBoard = nullptr;  // null while the collection is empty
  bool positionSettingMode = false;
  FigureCode selectedFigure = 0;      // chosen in the piece palette; 0 none
  std::atomic<bool> shownProblemSolving{false};
  TSavedProblemState saved;
  std::vector<int32_t> history;       // problem ids in viewing order
  int32_t historyIndex = -1;          // the entry on display
  std::set<int32_t> foundProblems;    // results of the last problem search
  std::set<std::string> knownTags;
  bool progressAreaLarge = false;
  int32_t tablebaseProblemId = -1;    // problem whose tablebase answers were read last
  bool problemSelectorOpen = false;
  std::atomic<int> variantPresentations{0};
  std::atomic<bool> solveStartHandshake{false};
  bool boardViewRotated = false;      // the board drawn from Black's side
  std::string statusText;
};

// The one view state of the process.
TViewState& ViewState();

// Called after every change of the view (the window refreshes its menus and
// repaints); none by default. Runs on the caller's thread.
void SetViewRefreshHook(std::function<void()> hook);
void RefreshView();

// Runs a function on the window's thread (queued); none by default: the
// function runs at once on the caller's thread. Set by the window.
void SetGuiThreadPoster(std::function<void(std::function<void()>)> poster);
void PostToGuiThread(std::function<void()> function);

// The current problem, held while the caller keeps the pointer; null when none.
TProblemCollection::TProblemPtr CurrentProblem();

// Makes a position of the current problem the shown one. The handshake flag
// clears the solve-start handshake.
void SetAsCurrentPosition(TChessboard* board, bool handshake, bool noQuery);

// Takes the saved state of the current problem; with newProblem the state of
// a problem never saved (it counts as changed until saved).
void SnapshotCurrentProblem(bool newProblem);
// Whether the current problem differs from its saved state.
bool IsCurrentProblemChanged();
// Writes the saved state back into the current problem. A never-saved
// problem is dropped from the collection instead (true is returned then) and
// the last problem becomes current.
bool RevertProblemToSnapshot();

// ---- registry of running solves (any thread) ----
void MarkCurrentSolveRunning(bool running);
void RegisterSolvingThread(bool running, int32_t problemId);
bool IsAnySolveRunning();
// With mark the problem is also entered among the pending stops.
bool IsSolveRunning(int32_t problemId, bool mark);
bool IsStopPending(int32_t problemId);
bool IsCurrentProblemSolving();

// The largest id of the open collection; -1 when it is empty.
int32_t GetHighestProblemId();
// Appends the id after the history's current entry (later entries are cut);
// returns the new index.
int32_t AddToViewingHistory(int32_t problemId);
// Every occurrence of the id leaves the history; the index follows.
void RemoveFromViewingHistory(int32_t problemId);

// True unless the position-setting mode is on and the start position is shown.
bool IsPositionEditingLocked();

// Piece palette: column 0..6 to the piece kind (king, queen, rook, bishop,
// knight, pawn, pawn); throws SolverError above 6.
uint8_t ColumnToPiece(uint8_t column);
// The column of the selected palette man's kind; 255 for an empty square;
// throws SolverError for another code.
uint8_t PieceToColumn(FigureCode figure);

// Whether a tablebase answer named `name` belongs to the position of the FEN
// text: the name up to its last "_" (all of it without one) against as many
// leading characters of the FEN with every blank turned into "_".
bool TablebaseAnswerMatchesFen(const std::string& name, const std::string& fen);
// The answer hook of the online tablebase query (any thread): on the window's
// thread, repaints when the answer is complete and belongs to the shown
// position.
void OnTablebaseAnswer(const char* name, bool complete);

// The count of positions in a temporary register as the window shows it
// ("949", "1.0k", "1k", "1.0M", "10M", ...); empty for 0.
std::string FormatRegisterCount(uint64_t n);

// Which plies the moves list beside the board shows, out of `made` plies
// made from the start position followed by `redo` plies of the redo list.
struct TMovesListWindow {
  int rowHeight = 25;      // 25 below 25 listed plies, else 16
  int shownRedo = 0;       // redo plies kept in the list
  int firstPly = 0;        // index of the first shown ply in made + redo
  int shownCount = 0;      // plies shown, two per row from a White ply
  bool ellipsis = false;   // "..." after the last shown ply: redo plies were left out
};
TMovesListWindow ComputeMovesListWindow(int made, int redo);

// The title of a problem: id, ". " and the stipulation ("#n", "s#n", none).
std::string ProblemTitle(const TProblem& problem);
