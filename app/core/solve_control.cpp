#include "app/core/heuristics_validation.h"
#include "app/core/solve_control.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "app/core/position_setting.h"
#include "app/core/progress_receiver.h"
#include "app/core/result_texts.h"
#include "app/core/single_instance.h"
#include "app/core/ui_language.h"
#include "app/core/view_state.h"
#include "engine/position/language.h"
#include "engine/position/search_context.h"
#include "engine/search/solve_preparation.h"
#include "engine/search/solve_state.h"
#include "engine/search/user_prompt.h"
#include "platform/solver_error.h"
#include "problems/options_file.h"
#include "problems/problem.h"
#include "storage/registers/register_options.h"
#include "storage/registers/temporary_register.h"

namespace {

std::atomic<uint8_t> g_wholeVariantMode{0};
std::map<int32_t, TContextBoard> g_displayBoards;  // window's thread only
std::atomic<bool> g_askForHeuristics{false};
std::atomic<bool> g_useStoredSolution{false};

std::string Pick(const char* polish, const char* english, const char* ukrainian) {
  return SelectLanguageText(LanguageId.load(), polish, english, ukrainian);
}

std::string InformationCaption() { return Pick("Informacja", "Information", "Інформація"); }

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool AllThreadsPaused(const TProblem* problem) {
  return problem->m_nSolveState.load() == SOLVE_PAUSE && problem->m_nSolveStateThreadId.load() == kAllThreads;
}

// Makes the problem ready for a solve from its start position on the
// window's thread: the solve mode and thread count (the start position may
// be rebuilt for them, so the rebuilt one is shown again at once).
void PrepareForSolving(TProblem* problem, bool allSolutions) {
  const uint32_t threads = std::min<uint32_t>(ThreadsPerLevel(), 255);
  const bool multithreaded = problem->m_nThreadsOverride >= 0 ? problem->m_nThreadsOverride != 1 : threads > 1;
  problem->m_nRequestedSolveMode = static_cast<uint8_t>((allSolutions ? SOLVE_MODE_ALL_SOLUTIONS : SOLVE_MODE_FIRST_SOLUTION) |
                                                        (multithreaded ? SOLVE_MODE_MULTITHREADED_ROOT : 0));
  problem->m_nRequestedThreads = static_cast<uint8_t>(threads);
  problem->m_bCustomScheduler = ProblemSettings().CustomScheduler.load();
  PrepareProblemForSolve(problem, 0);
  problem->m_mapRegister.SetRootPosition(problem->StartPosition(), problem);
  // The window shows a copy while the engine works on the start position.
  ReleaseSolveDisplayBoard(problem->m_nId);
  TContextBoard copy = CopyContextBoard(*problem->StartPosition());
  TChessboard* shown = copy.get();
  g_displayBoards[problem->m_nId] = std::move(copy);
  SetAsCurrentPosition(shown, true, false);
}

// Creates the solving thread; a failure gives the problem back and is shown.
void LaunchSolvingThread(void (*procedure)(const TSolveRequest&), TSolveRequest request, size_t stackBytes,
                         TSolveControlHost& host) {
  const int32_t id = request.problem->m_nId;
  const int32_t priority = request.problem->m_nThreadPriority;
  std::string error;
  if (StartSolvingThread([procedure, request = std::move(request)] { procedure(request); }, stackBytes, priority,
                         &error))
    return;
  RegisterSolvingThread(false, id);
  ReleaseSolveDisplayBoard(id);
  ViewState().shownProblemSolving = false;
  host.Redraw();
  throw SolverError(error.empty() ? std::string("The solving thread could not be started.") : error);
}

}  // namespace

void TSolveControlHost::Redraw() { RefreshView(); }

void TSolveControlHost::ShowStatusNow(const std::string& text) {
  ViewState().statusText = text;
  SetProgressStatusText(text);
  RefreshView();
}

bool TSolveControlHost::AskYesNo(const std::string& caption, const std::string& text) {
  return AskUser(TPromptKind::Question, caption, text, TPromptAnswer::No) == TPromptAnswer::Yes;
}

std::atomic<uint8_t>& WholeVariantMode() { return g_wholeVariantMode; }

TChessboard* SolveDisplayBoard(int32_t problemId) {
  const auto it = g_displayBoards.find(problemId);
  return it == g_displayBoards.end() ? nullptr : it->second.get();
}

void ReleaseSolveDisplayBoard(int32_t problemId) {
  const auto it = g_displayBoards.find(problemId);
  if (it == g_displayBoards.end()) return;
  TChessboard* copy = it->second.get();
  const auto problem = OpenCollection().Find(problemId);
  TViewState& view = ViewState();
  if (problem != nullptr) {
    if (problem->m_pCurrentPosition == copy) problem->m_pCurrentPosition = problem->StartPosition();
    if (view.shownBoard == copy) SetAsCurrentPosition(problem->StartPosition(), false, false);
  }
  if (view.shownBoard == copy) view.shownBoard = nullptr;  // its problem left the collection
  g_displayBoards.erase(it);
}
void SetAskForHeuristics(bool ask) { g_askForHeuristics = ask; }
void SetUseStoredSolution(bool use) { g_useStoredSolution = use; }

void StartSolving(bool allSolutions, TSolveControlHost& host) {
  TViewState& view = ViewState();
  const auto problem = CurrentProblem();
  if (problem == nullptr) return;
  const int32_t id = problem->m_nId;
  // 1. A stop of this problem is still under way: the key is ignored.
  if (IsStopPending(id)) return;
  // 2. The whole-variant mode and a paused presentation go on.
  if (host.VariantPresentationState() == 2 && g_wholeVariantMode <= 1) {
    host.SetVariantPresentationState(1);
    host.Redraw();
    return;
  }
  if (g_wholeVariantMode == 2) {
    g_wholeVariantMode = 1;
    if (view.shownBoard == nullptr || view.shownBoard->m_shPliesLeft == 0) {
      g_wholeVariantMode = 0;
      if (host.VariantPresentationState() == 2) host.SetVariantPresentationState(1);
      host.Redraw();
      return;
    }
    host.Redraw();
  }
  // 3. One solve per problem.
  if (IsCurrentProblemSolving()) {
    AskUser(TPromptKind::Information, InformationCaption(), SolvePendingText());
    return;
  }
  // 4. Leaving the position-setting mode validates the start position.
  if (view.positionSettingMode && view.shownBoard == problem->StartPosition()) {
    if (!TogglePositionSettingMode()) return;
  }
  TChessboard* shown = view.shownBoard;
  if (shown == nullptr) return;
  ForgetRememberedHeuristicsChoice();  // each solve is asked afresh
  TSolveRequest request;
  request.problem = problem;
  request.description = problem->m_sDescription;
  request.allSolutions = allSolutions;
  request.askForHeuristics = g_askForHeuristics.exchange(false);
  request.useStoredSolution = g_useStoredSolution.load();
  request.wholeVariantMode = g_wholeVariantMode.load();
  // 5. The thread for the shown board.
  const uint32_t plies = problem->m_shPlies.load();
  const uint32_t oddPlies = (plies + 1) / 2 * 2 - 1;
  if (problem->m_nKind == PROBLEM_SELFMATE) {
    // The search is built for direct mates; it would answer a selfmate with
    // a direct mate.
    AskUser(TPromptKind::Information, InformationCaption(), SelfmateNotSolvedText());
    return;
  }
  if (problem->m_nKind == PROBLEM_PLAYED_LINE) {
    request.root = shown;  // the thread never reads the window's pointers
    LaunchSolvingThread(&SolveOneMoveThreadProc, std::move(request), SolvingThreadStackBytes(oddPlies), host);
    return;
  }
  if (shown == problem->StartPosition()) {
    MarkCurrentSolveRunning(true);
    host.Redraw();
    try {
      if (RegisterSettings().ClearRegisterOnStartSolving != 0 && !host.PressInKeepRegisterCorner()) {
        host.ShowStatusNow(Pick("Usuwanie danych tymczasowych z pamięci...\n(opcja czyszczenia tych danych przy "
                                "starcie rozwiązywania jest włączona)",
                                "Removing temporary data from memory...\n(the option to clear this data on start "
                                "solving is on)",
                                "Видалення тимчасових даних з пам'яті...\n(опцію очищення цих даних під час початку "
                                "вирішення увімкнено)"));
        if (problem->m_tempRegister != nullptr) ClearRegister(problem->m_tempRegister.get(), 0, false);
      }
      view.solveStartHandshake = true;
      problem->m_bStopRequested = 0;  // a stop of an earlier solve
      PrepareForSolving(problem.get(), allSolutions);
    } catch (...) {
      RegisterSolvingThread(false, id);
      ReleaseSolveDisplayBoard(id);
      view.shownProblemSolving = false;
      view.solveStartHandshake = false;
      host.Redraw();
      throw;
    }
    LaunchSolvingThread(&SolveProblemThreadProc, std::move(request), SolvingThreadStackBytes(oddPlies), host);
    return;
  }
  const uint16_t left = shown->m_shPliesLeft;
  if (left == 0) return;
  MarkCurrentSolveRunning(true);
  host.Redraw();
  if ((left & 1) != 0) {
    request.root = shown;
    LaunchSolvingThread(&SolveFromCurrentPositionThreadProc, std::move(request), SolvingThreadStackBytes(left), host);
  } else {
    request.root = shown;
    request.quickDefence = !allSolutions;
    LaunchSolvingThread(&BlackDefenceThreadProc, std::move(request), SolvingThreadStackBytes(shown->m_shLinePlies),
                        host);
  }
}

void StartWholeVariant(bool shiftHeld, TSolveControlHost& host) {
  if (IsCurrentProblemSolving()) return;
  g_wholeVariantMode = 1;
  StartSolving(shiftHeld, host);
}

void StopSolving(TSolveControlHost& host) {
  // 1. The whole-variant mode and a presentation end.
  if (g_wholeVariantMode != 0 || host.VariantPresentationState() != 0) {
    g_wholeVariantMode = 0;
    if (host.VariantPresentationState() != 0) {
      host.RequestVariantPresentationStop();
      host.SetVariantPresentationState(1);
    }
    host.ShowStatusNow(std::string());
  }
  // 2. The solve of the current problem is stopped and awaited.
  const auto problem = CurrentProblem();
  if (problem != nullptr && IsSolveRunning(problem->m_nId, true)) {
    const int32_t id = problem->m_nId;
    if (AllThreadsPaused(problem.get())) host.SetBusyIndicator(2);
    RequestUserStop(problem.get());
    SleepMs(50);
    if (host.GlobalRegisterLoadsPending())
      host.ShowStatusNow(Pick("Trwa ładowanie rejestru globalnego. Zatrzymanie może potrwać kilka sekund...",
                              "Global register load pending. Stopping may take a few seconds...",
                              "Триває завантаження глобального регістру. Зупинка може зайняти кілька секунд..."));
    host.Redraw();
    // The window keeps handling its events while the solving thread ends.
    while (IsSolveRunning(id, false) || problem->m_bSolveIdle.load() == 0) {
      // A solve that was only entering the engine has reset the stop: ask again.
      if (problem->m_nSolveState.load() != SOLVE_STOP) RequestUserStop(problem.get());
      host.ProcessEvents();
      SleepMs(2);
    }
    RegisterSolvingThread(false, id);
    g_wholeVariantMode = 0;
    if (IsStopPending(id)) host.ShowStatusNow(Pick("Zatrzymywanie...", "Stop pending...", "Зупинка..."));
    host.Redraw();
  }
  // 3.
  g_wholeVariantMode = 0;
}

void PauseSolving(bool oneThread, TSolveControlHost& host) {
  if (g_wholeVariantMode != 0) {
    g_wholeVariantMode = 2;
    host.Redraw();
    oneThread = false;
  } else if (host.VariantPresentationState() == 1) {
    host.SetVariantPresentationState(2);
    host.Redraw();
    return;
  }
  const auto problem = CurrentProblem();
  if (problem == nullptr || !IsSolveRunning(problem->m_nId, false)) return;
  const bool allPausedBefore = AllThreadsPaused(problem.get());
  if (!TrySetSchedulerState(problem.get(), SOLVE_PAUSE, kAllThreads)) return;  // a stop stays
  const int16_t peeked = host.PeekedThread();
  if (oneThread && peeked != -1) {
    TrySetSchedulerState(problem.get(), SOLVE_PAUSE, peeked);
  } else if (!allPausedBefore) {
    host.StopClock(problem->m_nId);
    host.SetBusyIndicator(-1);
  }
  SleepMs(50);
  host.Redraw();
}

void ResumeSolving(TSolveControlHost& host) {
  TViewState& view = ViewState();
  if (g_wholeVariantMode != 0) {
    if (g_wholeVariantMode == 2) {
      g_wholeVariantMode = 1;
      if (view.shownBoard != nullptr && view.shownBoard->m_shPliesLeft > 0) {
        host.Redraw();
        StartSolving(false, host);
        return;
      }
      g_wholeVariantMode = 0;
    }
    if (host.VariantPresentationState() == 2) host.SetVariantPresentationState(1);
    host.Redraw();
    return;
  }
  if (host.VariantPresentationState() == 0) {
    const auto problem = CurrentProblem();
    if (problem == nullptr || !IsSolveRunning(problem->m_nId, false)) return;
    const bool oneThreadPaused = problem->m_nSolveState.load() == SOLVE_PAUSE &&
                                 problem->m_nSolveStateThreadId.load() != kAllThreads;
    const bool paused = problem->m_nSolveState.load() == SOLVE_PAUSE;
    if (!TrySetSchedulerState(problem.get(), SOLVE_RUN, problem->m_nSolveStateThreadId.load())) return;
    if (paused && !oneThreadPaused) {
      host.StartClock(problem->m_nId);
      host.SetBusyIndicator(2);
    }
    host.Redraw();
    return;
  }
  host.SetVariantPresentationState(1);
  host.Redraw();
}

void StopAllSolving() {
  const bool anyRunning = IsAnySolveRunning();
  std::vector<int32_t> ids;
  for (const auto& [id, problem] : OpenCollection().Problems()) {
    ids.push_back(id);
    if (IsSolveRunning(id, true)) RequestUserStop(problem.get());
  }
  g_wholeVariantMode = 0;
  if (anyRunning) SleepMs(300);
  for (int32_t id : ids) RegisterSolvingThread(false, id);
}

std::string QuitWhileSolvingText(size_t runningSolves) {
  const std::string n = std::to_string(runningSolves);
  switch (EffectiveLanguage(LanguageId.load())) {
    case kLanguagePolish:
      return "Rozwiązywanie problemów w toku (" + n + ").\nCzy na pewno chcesz opuścić program?";
    case kLanguageUkrainian:
      return "Пошук рішення триває для " + n + " проблем(и).\nВи впевнені, що хочете вийти?";
    default:
      return "Search for solution is pending for " + n + " problem(s).\nAre you sure you want to quit?";
  }
}

bool ConfirmQuitWhileSolving(TSolveControlHost& host) {
  size_t running = 0;
  for (const auto& entry : OpenCollection().Problems())
    if (IsSolveRunning(entry.first, false)) ++running;
  if (running == 0 && !host.IsRegressionTestActive()) return true;
  return host.AskYesNo(Pick("Pytanie", "Question", "Питання"), QuitWhileSolvingText(running));
}
