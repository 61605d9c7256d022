#include "app/core/navigation.h"

#include <atomic>
#include <iterator>
#include <memory>

#include "app/core/problem_helpers.h"
#include "app/core/problem_search.h"
#include "app/core/ui_language.h"
#include "app/core/undo_redo.h"
#include "app/core/view_state.h"
#include "engine/position/language.h"
#include "engine/search/solve_preparation.h"
#include "platform/solver_error.h"
#include "problems/collection.h"
#include "problems/cp_reader.h"
#include "problems/problem.h"
#include "storage/registers/temporary_register.h"

namespace {

TNavigationHooks g_hooks;
std::atomic<bool> g_navigating{false};

const char* Pick(const char* polish, const char* english, const char* ukrainian) {
  switch (LanguageId.load()) {
    case 0: return polish;
    case 2: return ukrainian;
    default: return english;
  }
}

int Ask(const std::string& caption, const std::string& text, bool withCancel) {
  if (g_hooks.ask) return g_hooks.ask(caption, text, withCancel);
  return withCancel ? kAnswerCancel : kAnswerNo;
}

int PromptSave(bool solveRunning) { return g_hooks.promptSaveChanges ? g_hooks.promptSaveChanges(solveRunning) : 0; }

void CloseEditors() {
  if (g_hooks.closeEditors) g_hooks.closeEditors();
}

void ClearUndo() {
  ClearProblemEditStacks();
  if (g_hooks.clearUndo) g_hooks.clearUndo();
}

// Taken for the time of one navigation; a second request returns at once.
class NavigationGuard {
 public:
  NavigationGuard() : taken_(!g_navigating.exchange(true)) {}
  ~NavigationGuard() {
    if (taken_) g_navigating = false;
  }
  NavigationGuard(const NavigationGuard&) = delete;
  NavigationGuard& operator=(const NavigationGuard&) = delete;
  bool Taken() const { return taken_; }

 private:
  bool taken_;
};

// Asks whether to stop the current problem's solve and frees the memory of a
// problem that is left. False: cancelled.
bool LeaveCurrentProblem() {
  TViewState& view = ViewState();
  const auto problem = CurrentProblem();
  if (problem == nullptr) return true;
  bool solving = IsCurrentProblemSolving();
  if (solving && !view.problemSelectorOpen) {
    const int answer = Ask(NavigationCaptionText(), StopSolveQuestionText(), true);
    if (answer == kAnswerCancel) return false;
    if (answer == kAnswerYes) {
      if (g_hooks.stopSolving) g_hooks.stopSolving();
      solving = IsCurrentProblemSolving();
    }
  }
  if (!solving) {
    const std::string remembered = view.statusText;
    view.statusText = Pick("Usuwanie tymczasowych danych z pamięci...", "Removing temporary data from memory...",
                           "Видалення тимчасових даних з пам'яті...");
    RefreshView();
    if (problem->m_pRegister != nullptr) ClearRegister(problem->m_pRegister, 0, true);
    {
      std::lock_guard<std::mutex> guard(problem->m_mtxNodeCountCache);
      problem->m_mapNodeCountCache.clear();
    }
    view.statusText = remembered;
  }
  return true;
}

// Makes the problem current: history, undo stacks, snapshot.
void EnterProblem(int32_t id, bool recordHistory) {
  TViewState& view = ViewState();
  view.currentId = id;
  if (recordHistory && id >= 0) AddToViewingHistory(id);
  ClearUndo();
  SnapshotCurrentProblem(false);
  if (g_hooks.problemEntered) g_hooks.problemEntered();
}

// Shows the current problem's position: the played line's position when it
// has one, else its start position made ready for a solve.
void ShowCurrentPosition(bool play) {
  TViewState& view = ViewState();
  const auto problem = CurrentProblem();
  if (problem == nullptr) {
    view.shownBoard = nullptr;
    RefreshView();
    return;
  }
  TChessboard* start = problem->StartPosition();
  TChessboard* line = problem->m_pCurrentPosition;
  if (problem->m_nKind == PROBLEM_PLAYED_LINE || (line != nullptr && line != start)) {
    SetAsCurrentPosition(line != nullptr ? line : start, false, false);
  } else {
    SetAsCurrentPosition(start, false, false);
    try {
      PrepareStartPosition(start, start->m_shLinePlies);
    } catch (const SolverError& error) {
      view.statusText = error.Message();
    }
  }
  if (g_hooks.playMainVariant) g_hooks.playMainVariant(play);
  RefreshView();
}

// Files a made problem under the next id and makes it current in the
// position-setting mode, counted as never saved.
void AppendAndEnter(std::unique_ptr<TProblem> made) {
  TViewState& view = ViewState();
  TProblemCollection::TProblemPtr stored;
  {
    platform::CriticalSectionGuard guard(CollectionLock());
    made->m_nId = GetHighestProblemId() + 1;
    if (made->m_nId <= 0) made->m_nId = 1;
    stored = OpenCollection().Insert(std::move(made));
  }
  view.currentId = stored->m_nId;
  AddToViewingHistory(stored->m_nId);
  if (g_hooks.problemEntered) g_hooks.problemEntered();
  SetAsCurrentPosition(stored->StartPosition(), false, false);
  view.positionSettingMode = true;
  SnapshotCurrentProblem(true);
  ClearUndo();
  RefreshView();
}

std::unique_ptr<TProblem> MakeNewProblem() {
  auto problem = std::make_unique<TProblem>();
  TChessboard* start = problem->StartPosition();
  start->m_aBoard[MakeSquare(4, 0)] = WHITE_KING;
  start->m_aBoard[MakeSquare(4, 7)] = BLACK_KING;
  start->m_shPliesLeft = start->m_shLinePlies = problem->m_shPlies.load();
  start->RecountFigures(true);
  return problem;
}

}  // namespace

void SetNavigationHooks(TNavigationHooks hooks) { g_hooks = std::move(hooks); }

std::string NavigationCaptionText() {
  return Pick("Nawigacja między zadaniami", "Navigation between problems", "Навігація між задачами");
}

std::string StopSolveQuestionText() {
  return Pick("Trwa szukanie mata. Czy chcesz przerwać to zadanie?",
              "Search for mate pending. Do you want to stop this task?",
              "Триває пошук мату. Бажаєте зупинити це завдання?");
}

std::string LastProblemQuestionText() {
  return Pick("To jest ostatnie zadanie.\nCzy chcesz utworzyć nowe?",
              "This is the last problem.\nDo you want to create a new one?",
              "Це остання задача.\nБажаєте створити нову?");
}

std::string QuestionCaptionText() { return Pick("Pytanie", "Question", "Питання"); }

void OpenCollectionFile(const std::string& path) {
  TViewState& view = ViewState();
  view.currentId = -1;
  view.shownBoard = nullptr;
  view.history.clear();
  view.historyIndex = -1;
  ClearAllRedoLists();  // the ids of the new file name other problems
  ResetFindResults();
  view.knownTags.clear();
  view.positionSettingMode = false;
  {
    platform::CriticalSectionGuard guard(CollectionLock());
    OpenCollection().Clear();
  }
  try {
    LoadProblemFile(path, OpenCollection(), false);
  } catch (...) {
    RebuildKnownTags(OpenCollection(), view.knownTags);
    ShowFirstProblem();
    throw;
  }
  RebuildKnownTags(OpenCollection(), view.knownTags);
  ShowFirstProblem();
}

void ShowFirstProblem() {
  TViewState& view = ViewState();
  const auto problems = OpenCollection().Problems();
  view.history.clear();
  view.historyIndex = -1;
  EnterProblem(problems.empty() ? -1 : problems.begin()->first, true);
  ShowCurrentPosition(false);
}

bool GoToProblem(int32_t target, bool byId, bool recordHistory, bool play) {
  NavigationGuard guard;
  if (!guard.Taken()) return false;
  TViewState& view = ViewState();
  CloseEditors();
  if (!LeaveCurrentProblem()) return false;
  view.positionSettingMode = false;
  if (PromptSave(IsCurrentProblemSolving()) != 0) return false;
  const auto problems = OpenCollection().Problems();
  if (problems.empty()) {
    EnterProblem(-1, false);
    ShowCurrentPosition(play);
    return true;
  }
  auto current = problems.find(view.currentId);
  if (byId) {
    if (current == problems.end() || target != view.currentId) {
      auto landing = problems.lower_bound(target);
      if (landing == problems.end()) landing = std::prev(problems.end());
      EnterProblem(landing->first, recordHistory);
    }
  } else if (target < 0) {
    auto previous = current == problems.end() || current == problems.begin() ? std::prev(problems.end())
                                                                             : std::prev(current);
    EnterProblem(previous->first, recordHistory);
  } else {
    auto next = current == problems.end() ? problems.begin() : std::next(current);
    if (next != problems.end()) {
      EnterProblem(next->first, recordHistory);
    } else if (Ask(QuestionCaptionText(), LastProblemQuestionText(), false) == kAnswerYes) {
      AppendAndEnter(MakeNewProblem());
      return true;
    }
  }
  ShowCurrentPosition(play);
  return true;
}

bool GoToFirstProblem() {
  const auto problems = OpenCollection().Problems();
  return !problems.empty() && GoToProblem(problems.begin()->first, true, true, true);
}

bool GoToLastProblem() {
  const auto problems = OpenCollection().Problems();
  return !problems.empty() && GoToProblem(problems.rbegin()->first, true, true, true);
}

bool GoBackInHistory() {
  TViewState& view = ViewState();
  if (view.historyIndex <= 0) return false;
  const int32_t index = view.historyIndex - 1;
  const bool moved = GoToProblem(view.history[static_cast<size_t>(index)], true, false, true);
  if (moved) view.historyIndex = index;
  return moved;
}

bool GoForwardInHistory() {
  TViewState& view = ViewState();
  if (view.historyIndex < 0 || view.historyIndex + 1 >= static_cast<int32_t>(view.history.size())) return false;
  const int32_t index = view.historyIndex + 1;
  const bool moved = GoToProblem(view.history[static_cast<size_t>(index)], true, false, true);
  if (moved) view.historyIndex = index;
  return moved;
}

bool CreateNewProblem() {
  NavigationGuard guard;
  if (!guard.Taken()) return false;
  CloseEditors();
  if (!LeaveCurrentProblem()) return false;
  if (PromptSave(IsCurrentProblemSolving()) != 0) return false;
  AppendAndEnter(MakeNewProblem());
  return true;
}

bool CreateGameProblem() {
  NavigationGuard guard;
  if (!guard.Taken()) return false;
  CloseEditors();
  if (PromptSave(false) != 0) return false;
  auto problem = std::make_unique<TProblem>();
  problem->m_nKind = PROBLEM_PLAYED_LINE;
  problem->m_shPlies = 255;
  problem->m_shSearchPlies = 255;
  TChessboard* start = problem->StartPosition();
  start->SetInitialGamePosition();
  start->m_shPliesLeft = start->m_shLinePlies = 255;
  start->RecountFigures(true);
  AppendAndEnter(std::move(problem));
  return true;
}

std::vector<std::string> ProblemSelectorItems(bool list) {
  std::vector<std::string> items;
  for (const auto& [id, problem] : OpenCollection().Problems()) {
    std::string item = std::to_string(id);
    if (list) {
      item += ". #" + std::to_string((problem->m_shPlies.load() + 1) / 2) + " " +
              FirstCharacters(problem->m_sDescription, 1000);
    }
    items.push_back(std::move(item));
  }
  return items;
}

std::string FirstCharacters(const std::string& text, size_t count) {
  size_t i = 0;
  for (size_t seen = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // inside a character
    if (seen++ == count) break;
  }
  return text.substr(0, i);
}
