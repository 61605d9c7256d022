#include "app/core/view_state.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <mutex>

#include "app/core/solve_control.h"
#include "engine/search/solve_preparation.h"
#include "platform/solver_error.h"
#include "problems/fen.h"
#include "problems/problem.h"
#include "problems/sort_indications.h"

namespace {

std::function<void()> g_refreshHook;
std::function<void(std::function<void()>)> g_poster;

// Guards both sets of the registry of solves.
std::mutex g_solvesLock;
std::set<int32_t> g_runningSolves;
std::set<int32_t> g_stopsPending;

std::array<uint8_t, 64> BoardBytes(const TChessboard* board) {
  std::array<uint8_t, 64> bytes{};
  if (board != nullptr) std::memcpy(bytes.data(), board->m_aBoard, 64);
  return bytes;
}

bool SameMoves(const std::vector<TVariantMove>& a, const std::vector<TVariantMove>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const TChessMove& x = a[i].move;
    const TChessMove& y = b[i].move;
    if (x.From != y.From || x.To != y.To || x.PromotionKind() != y.PromotionKind()) return false;
    if (a[i].text != b[i].text || a[i].comment != b[i].comment) return false;
  }
  return true;
}

// The played-line position of a problem without stipulation, when it has one.
const TChessboard* LineBoard(const TProblem& problem) {
  if (problem.m_nKind != PROBLEM_PLAYED_LINE) return nullptr;
  const TChessboard* line = problem.m_pCurrentPosition;
  return line != nullptr && line != problem.StartPosition() ? line : nullptr;
}

}  // namespace

TViewState& ViewState() {
  static TViewState state;
  return state;
}

void SetViewRefreshHook(std::function<void()> hook) { g_refreshHook = std::move(hook); }

void RefreshView() {
  if (g_refreshHook) g_refreshHook();
}

void SetGuiThreadPoster(std::function<void(std::function<void()>)> poster) { g_poster = std::move(poster); }

void PostToGuiThread(std::function<void()> function) {
  if (g_poster) {
    g_poster(std::move(function));
  } else {
    function();
  }
}

TProblemCollection::TProblemPtr CurrentProblem() {
  const int32_t id = ViewState().currentId;
  return id < 0 ? nullptr : OpenCollection().Find(id);
}

void SetAsCurrentPosition(TChessboard* board, bool handshake, bool noQuery) {
  (void)noQuery;  // the online tablebase query is started by its own service
  TViewState& view = ViewState();
  if (board == nullptr) return;
  TProblem* problem = board->m_pProblem;
  const bool problemChanges = problem != nullptr && problem->m_nId != view.tablebaseProblemId &&
                              view.variantPresentations.load() == 0 && !view.problemSelectorOpen;
  view.shownBoard = board;
  if (problem != nullptr) {
    problem->m_bRegisterFilesPending = false;
    problem->m_pCurrentPosition = board;
  }
  view.shownProblemSolving = IsCurrentProblemSolving();
  if (problemChanges) view.tablebaseProblemId = problem->m_nId;
  if (handshake) view.solveStartHandshake = false;
  RefreshView();
}

void SnapshotCurrentProblem(bool newProblem) {
  TSavedProblemState& saved = ViewState().saved;
  if (newProblem) {
    saved.kind = -1;
    saved.n = 0;
    saved.description = "New Problem";
    saved.newProblem = true;
    saved.tags.clear();
    saved.variants.clear();
    saved.sortIndications.clear();
    saved.hasLineBoard = false;
    return;
  }
  const auto problem = CurrentProblem();
  if (problem == nullptr) return;
  saved.newProblem = false;
  saved.n = static_cast<int16_t>((problem->m_shPlies.load() + 1) / 2);
  saved.kind = static_cast<int8_t>(problem->m_nKind);
  saved.description = problem->m_sDescription;
  saved.startBoard = BoardBytes(problem->StartPosition());
  saved.tags = problem->m_setTags;
  saved.variants = problem->m_mapVariants;
  saved.sortIndications = SortIndicationsToText(problem->m_sortIndications);
  const TChessboard* line = LineBoard(*problem);
  saved.hasLineBoard = line != nullptr;
  if (line != nullptr) saved.lineBoard = BoardBytes(line);
}

bool IsCurrentProblemChanged() {
  const auto problem = CurrentProblem();
  if (problem == nullptr) return false;
  const TSavedProblemState& saved = ViewState().saved;
  if (saved.n != static_cast<int16_t>((problem->m_shPlies.load() + 1) / 2)) return true;
  if (saved.kind != static_cast<int8_t>(problem->m_nKind)) return true;
  if (saved.description != problem->m_sDescription) return true;
  if (IsSolveRunning(problem->m_nId, false)) {
    // The solve writes the start position and its line: the copy on display
    // stands for the start position.
    const TChessboard* copy = SolveDisplayBoard(problem->m_nId);
    if (copy != nullptr && saved.startBoard != BoardBytes(copy)) return true;
  } else {
    if (saved.startBoard != BoardBytes(problem->StartPosition())) return true;
    const TChessboard* line = LineBoard(*problem);
    if (line != nullptr && (!saved.hasLineBoard || saved.lineBoard != BoardBytes(line))) return true;
  }
  if (saved.variants.size() != problem->m_mapVariants.size()) return true;
  if (saved.sortIndications != SortIndicationsToText(problem->m_sortIndications)) return true;
  auto a = saved.variants.begin();
  for (auto b = problem->m_mapVariants.begin(); b != problem->m_mapVariants.end(); ++a, ++b)
    if (a->first != b->first || !SameMoves(a->second.moves, b->second.moves)) return true;
  return saved.tags != problem->m_setTags;
}

bool RevertProblemToSnapshot() {
  TViewState& view = ViewState();
  const auto problem = CurrentProblem();
  if (problem == nullptr) return false;
  if (view.saved.newProblem) {
    const int32_t id = problem->m_nId;
    RemoveFromViewingHistory(id);
    {
      platform::CriticalSectionGuard guard(CollectionLock());
      OpenCollection().Remove(id);
    }
    view.currentId = GetHighestProblemId();
    view.shownBoard = nullptr;
    const auto last = CurrentProblem();
    if (last == nullptr) {
      view.currentId = -1;
      RefreshView();
      return true;
    }
    TChessboard* start = last->StartPosition();
    if (last->m_pCurrentPosition != nullptr && last->m_pCurrentPosition != start) {
      SetAsCurrentPosition(last->m_pCurrentPosition, false, false);
    } else {
      SetAsCurrentPosition(start, false, false);
      try {
        PrepareStartPosition(start, last->m_shPlies.load());
      } catch (const SolverError& error) {
        view.statusText = error.Message();
      }
    }
    SnapshotCurrentProblem(false);
    AddToViewingHistory(last->m_nId);
    return true;
  }
  const TSavedProblemState& saved = view.saved;
  const uint16_t plies = saved.kind == PROBLEM_PLAYED_LINE ? 255 : static_cast<uint16_t>(2 * saved.n - 1);
  problem->m_shPlies = plies;
  problem->m_shSearchPlies = plies;
  problem->m_nKind = static_cast<uint8_t>(saved.kind);
  problem->m_sDescription = saved.description;
  problem->m_setTags = saved.tags;
  problem->m_mapVariants = saved.variants;
  TChessboard* start = problem->StartPosition();
  std::memcpy(start->m_aBoard, saved.startBoard.data(), 64);
  if (problem->m_pCurrentPosition != start) SetAsCurrentPosition(start, false, false);
  start->m_shPliesLeft = start->m_shLinePlies = plies;
  start->RecountFiguresAndValidate(false);
  return false;
}

void MarkCurrentSolveRunning(bool running) {
  const auto problem = CurrentProblem();
  ViewState().shownProblemSolving = running;
  if (problem != nullptr) {
    std::lock_guard<std::mutex> guard(g_solvesLock);
    if (running) {
      g_runningSolves.insert(problem->m_nId);
    } else {
      g_runningSolves.erase(problem->m_nId);
      g_stopsPending.erase(problem->m_nId);
    }
  }
}

void RegisterSolvingThread(bool running, int32_t problemId) {
  std::lock_guard<std::mutex> guard(g_solvesLock);
  if (running) {
    g_runningSolves.insert(problemId);
  } else {
    g_runningSolves.erase(problemId);
    g_stopsPending.erase(problemId);
  }
}

bool IsAnySolveRunning() {
  std::lock_guard<std::mutex> guard(g_solvesLock);
  return !g_runningSolves.empty();
}

bool IsSolveRunning(int32_t problemId, bool mark) {
  std::lock_guard<std::mutex> guard(g_solvesLock);
  const bool running = g_runningSolves.count(problemId) != 0;
  if (running && mark) g_stopsPending.insert(problemId);
  return running;
}

bool IsStopPending(int32_t problemId) {
  std::lock_guard<std::mutex> guard(g_solvesLock);
  return g_stopsPending.count(problemId) != 0;
}

bool IsCurrentProblemSolving() {
  const int32_t id = ViewState().currentId;
  return id >= 0 && IsSolveRunning(id, false);
}

int32_t GetHighestProblemId() {
  const auto problems = OpenCollection().Problems();
  return problems.empty() ? -1 : problems.rbegin()->first;
}

int32_t AddToViewingHistory(int32_t problemId) {
  TViewState& view = ViewState();
  const int32_t last = static_cast<int32_t>(view.history.size()) - 1;
  if (view.historyIndex != last) view.history.resize(static_cast<size_t>(view.historyIndex + 1), 0);
  view.history.push_back(problemId);
  view.historyIndex = static_cast<int32_t>(view.history.size()) - 1;
  return view.historyIndex;
}

void RemoveFromViewingHistory(int32_t problemId) {
  TViewState& view = ViewState();
  std::vector<int32_t> kept;
  int32_t index = view.historyIndex;
  for (size_t i = 0; i < view.history.size(); ++i) {
    if (view.history[i] == problemId) {
      if (static_cast<int32_t>(i) <= view.historyIndex) --index;
    } else {
      kept.push_back(view.history[i]);
    }
  }
  view.history = std::move(kept);
  view.historyIndex = view.history.empty() ? -1 : std::max(index, 0);
}

bool IsPositionEditingLocked() {
  const TViewState& view = ViewState();
  if (!view.positionSettingMode) return true;
  const auto problem = CurrentProblem();
  return problem == nullptr || view.shownBoard != problem->StartPosition();
}

uint8_t ColumnToPiece(uint8_t column) {
  static constexpr uint8_t kPieces[7] = {KING, QUEEN, ROOK, BISHOP, KNIGHT, PAWN, PAWN};
  if (column > 6) throw SolverError("Cannot convert column to piece.");
  return kPieces[column];
}

uint8_t PieceToColumn(FigureCode figure) {
  switch (figure & KIND_MASK) {
    case 0: return 255;
    case KING: return 0;
    case QUEEN: return 1;
    case ROOK: return 2;
    case BISHOP: return 3;
    case KNIGHT: return 4;
    case PAWN: return 5;
    default: throw SolverError("Unknown figure code passed to PieceToColumn.");
  }
}

bool TablebaseAnswerMatchesFen(const std::string& name, const std::string& fen) {
  std::string text = fen.substr(0, 255);
  for (char& c : text)
    if (c == ' ') c = '_';
  const size_t cut = name.rfind('_');
  const std::string head = cut == std::string::npos ? name : name.substr(0, cut);
  return text.compare(0, head.size(), head) == 0 && text.size() >= head.size();
}

void OnTablebaseAnswer(const char* name, bool complete) {
  if (!complete || name == nullptr) return;
  PostToGuiThread([answer = std::string(name)] {
    const TChessboard* board = ViewState().shownBoard;
    if (board != nullptr && TablebaseAnswerMatchesFen(answer, GetFENString(board, false))) RefreshView();
  });
}

std::string FormatRegisterCount(uint64_t n) {
  char text[32];
  if (n == 0) return std::string();
  if (n < 950) {
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(n));
  } else if (n < 1024) {
    std::snprintf(text, sizeof text, "%0.1fk", static_cast<double>(static_cast<float>(n + 50) / 1024.0f));
  } else if (n < 972800) {
    std::snprintf(text, sizeof text, "%uk", static_cast<unsigned>(n >> 10));
  } else if (n < 10485760) {
    std::snprintf(text, sizeof text, "%0.1fM", static_cast<double>(static_cast<float>(n + 50000) / 1048576.0f));
  } else if (n < 996147200) {
    std::snprintf(text, sizeof text, "%uM", static_cast<unsigned>(n >> 20));
  } else {
    std::snprintf(text, sizeof text, "%0.1fG", static_cast<double>(static_cast<float>(n) / 1073741824.0f));
  }
  return text;
}

TMovesListWindow ComputeMovesListWindow(int made, int redo) {
  TMovesListWindow window;
  const int listed = made + redo;
  window.rowHeight = listed < 25 ? 25 : 16;
  // A shown window begins with a White ply: 42 plies when the last listed one
  // is Black's, else 41.
  int capacity = listed % 2 == 0 ? 42 : 41;
  int kept = redo;
  if (redo > capacity - 20 && listed > capacity) {
    do {
      kept -= 2;
    } while (made + kept > capacity && kept > capacity - 20);
    if (capacity == 41) {
      ++kept;
      capacity = 42;
    }
  }
  window.shownRedo = kept;
  window.shownCount = std::min(made + kept, capacity);
  window.firstPly = made + kept - window.shownCount;
  window.ellipsis = kept < redo;
  return window;
}

std::string ProblemTitle(const TProblem& problem) {
  std::string title = std::to_string(problem.m_nId) + ". ";
  const unsigned plies = problem.m_shPlies.load();
  if (problem.m_nKind == PROBLEM_DIRECT_MATE) title += "#" + std::to_string((plies + 1) / 2);
  if (problem.m_nKind == PROBLEM_SELFMATE) title += "s#" + std::to_string(plies / 2);
  return title;
}
