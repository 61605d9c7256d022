#include "app/core/regression_test.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "app/core/move_takeback.h"
#include "app/core/navigation.h"
#include "app/core/problem_helpers.h"
#include "app/core/progress_receiver.h"
#include "app/core/solve_control.h"
#include "app/core/solving_threads.h"
#include "app/core/ui_language.h"
#include "app/core/view_state.h"
#include "engine/position/language.h"
#include "engine/search/batch_solve.h"
#include "engine/search/first_move_drivers.h"
#include "engine/search/regression_compare.h"
#include "engine/search/user_prompt.h"
#include "platform/thread.h"
#include "problems/collection.h"
#include "problems/problem.h"
#include "problems/variants.h"
#include "storage/precalc/global_register_standin.h"
#include "storage/registers/solving_thread_helpers.h"
#include "storage/registers/temporary_register.h"

namespace {

TRegressionTestHost g_defaultHost;
std::atomic<TRegressionTestHost*> g_host{nullptr};

std::atomic<bool> g_running{false};
std::atomic<bool> g_backgroundWork{false};

std::mutex g_threadLock;
platform::Thread g_thread;  // under g_threadLock

TRegressionTestHost& Host() {
  TRegressionTestHost* host = g_host.load();
  return host != nullptr ? *host : g_defaultHost;
}

void SetRunning(bool running) {
  g_running = running;
  SetRegressionTestRequested(running);
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string Pick(const char* polish, const char* english, const char* ukrainian) {
  return SelectLanguageText(LanguageId.load(), polish, english, ukrainian);
}

// ---- work on the window's thread ----

struct TGuiCallState {
  std::mutex lock;
  std::condition_variable done;
  bool finished = false;
  bool ran = false;
};

// Marks the call finished when the posted work is destroyed: after it ran,
// or unrun when the window dropped it.
class TGuiCallSignal {
 public:
  explicit TGuiCallSignal(std::shared_ptr<TGuiCallState> callState) : state(std::move(callState)) {}
  TGuiCallSignal(const TGuiCallSignal&) = delete;
  TGuiCallSignal& operator=(const TGuiCallSignal&) = delete;
  std::shared_ptr<TGuiCallState> state;
  ~TGuiCallSignal() {
    std::lock_guard<std::mutex> guard(state->lock);
    state->finished = true;
    state->done.notify_all();
  }
};

// Runs `work` on the window's thread and waits until it ran. False when it
// did not run (dropped) or ended by an exception (logged).
bool OnGuiThread(std::function<void()> work) {
  auto state = std::make_shared<TGuiCallState>();
  {
    auto signal = std::make_shared<TGuiCallSignal>(state);
    PostToGuiThread([signal = std::move(signal), work = std::move(work)] {
      bool ok = false;
      try {
        work();
        ok = true;
      } catch (...) {
        LogCaughtError("Regression test");
      }
      std::lock_guard<std::mutex> guard(signal->state->lock);
      signal->state->ran = ok;
    });
  }
  std::unique_lock<std::mutex> guard(state->lock);
  while (!state->done.wait_for(guard, std::chrono::milliseconds(20), [&] { return state->finished; })) {
    // A window that is going away detaches its host after stopping the test
    // and may no longer run posted work: the test stops waiting for it.
    if (g_host.load() == nullptr && !g_running.load()) return false;
  }
  return state->ran;
}

// The same for a value; nothing when the work did not run.
template <typename T>
std::optional<T> AskGuiThread(std::function<T()> work) {
  auto result = std::make_shared<std::optional<T>>();
  if (!OnGuiThread([result, work = std::move(work)] { *result = work(); })) return std::nullopt;
  return *result;
}

// ---- the window's solves, as the test waits for them ----

// No solve runs, no solving thread is alive and no result is being
// presented (a window that no longer takes work presents nothing).
bool SolvesAreOver() {
  if (IsAnySolveRunning() || RunningSolvingThreadCount() != 0) return false;
  const std::optional<bool> busy = AskGuiThread<bool>([] { return IsAnySolveRunning() || Host().IsPresentingMove(); });
  return !busy.value_or(false);
}

// Sleeps `firstMs`, then polls every `stepMs` until the solves are over.
void WaitForSolves(int firstMs, int stepMs) {
  SleepMs(firstMs);
  while (!SolvesAreOver()) SleepMs(stepMs);
}

// ---- the problem on the board ----

// Shows the problem, takes back every move and empties its redo list. False
// when the problem is not (any longer) in the collection or could not be shown.
bool ShowProblemAtStart(int32_t id) {
  return AskGuiThread<bool>([id] {
           const auto current = CurrentProblem();
           if (current == nullptr || current->m_nId != id) {
             if (!OpenCollection().Contains(id)) return false;
             GoToProblem(id, true, true, false);
           }
           const auto problem = CurrentProblem();
           if (problem == nullptr || problem->m_nId != id) return false;
           TakeBackAllMoves(true, false);
           ClearRedoList(id);
           RefreshView();
           return true;
         })
      .value_or(false);
}

void TakeBackToStart(int32_t id) {
  OnGuiThread([id] {
    const auto problem = CurrentProblem();
    if (problem == nullptr || problem->m_nId != id) return;
    TakeBackAllMoves(true, false);
    ClearRedoList(id);
  });
}

void StartSolvingOnGui(bool allSolutions) {
  OnGuiThread([allSolutions] { Host().StartSolving(allSolutions); });
}

// ---- preconditions ----

FigureCode FigureOfLetter(char letter) {
  switch (letter) {
    case 'Q': return WHITE | QUEEN;
    case 'R': return WHITE | ROOK;
    case 'B': return WHITE | BISHOP;
    case 'N': return WHITE | KNIGHT;
    case 'P': return WHITE | PAWN;
    case 'q': return BLACK | QUEEN;
    case 'r': return BLACK | ROOK;
    case 'b': return BLACK | BISHOP;
    case 'n': return BLACK | KNIGHT;
    case 'p': return BLACK | PAWN;
    default: return 0;
  }
}

// Whether precalculated data covers the material of a Requires text: a
// position with the kings on f8 and h8 and the text's men from a2 on.
bool HasDataForMaterial(const std::string& material) {
  TChessboard probe{};
  probe.m_aBoard[MakeSquare(5, 7)] = WHITE | KING;
  probe.m_aBoard[MakeSquare(7, 7)] = BLACK | KING;
  for (size_t i = 0; i < material.size(); ++i) {
    const FigureCode figure = FigureOfLetter(material[i]);
    if (figure == 0 || 8 + i > 63) return false;
    probe.m_aBoard[8 + i] = figure;
  }
  probe.m_shPliesLeft = 1;
  probe.m_shLinePlies = 1;
  if (!probe.RecountFigures(false)) return false;
  TGlobalRegister* reg = GetGlobalRegister(&probe);
  if (reg == nullptr) return false;
  ReleaseGlobalRegister(GlobalRegisterSet(), reg);
  return true;
}

// Whether the Syzygy clauses of the problem hold for its start position.
bool SyzygyCovered(int32_t id, int16_t problemLichessLevels) {
  if (BatchSolveSettings().LichessLevels.load() <= 0 && problemLichessLevels <= 0) return true;
  const std::optional<TChessboard> position = AskGuiThread<TChessboard>([id] {
    const auto problem = CurrentProblem();
    TChessboard copy{};
    if (problem == nullptr || problem->m_nId != id || problem->StartPosition() == nullptr) return copy;
    copy = *problem->StartPosition();
    copy.m_pSearchContext = nullptr;
    copy.m_pParent = nullptr;
    return copy;
  });
  if (!position) return false;
  TChessboard board = *position;
  if (TGlobalRegister* reg = GetGlobalRegister(&board)) {
    ReleaseGlobalRegister(GlobalRegisterSet(), reg);
    return true;
  }
  int men = 0;
  for (FigureCode code : board.m_aBoard) men += code != 0 ? 1 : 0;
  if (men > 7) return true;
  // The online tablebase has no client in the program yet: nothing answers,
  // so a position it would have to decide is not covered.
  while (OnlineQueriesRunning.load() != 0 && IsRegressionTestRunning()) SleepMs(15);
  return false;
}

// ---- the problem's state around a run ----

void MirrorMoveFiles(TChessMove& move) {
  move.From = static_cast<uint8_t>(MakeSquare(7 - FileOf(move.From), RankOf(move.From)));
  move.To = static_cast<uint8_t>(MakeSquare(7 - FileOf(move.To), RankOf(move.To)));
}

struct TRunState {
  std::string description;
  std::vector<TChessMove> answer;
  std::optional<TVariant> mainVariant;  // as it was before the run
  bool mirrored = false;
};

// Mirrors the shown problem for the second run; false when its start
// position has castling possibilities (then nothing changed).
bool MirrorProblem(TProblem* problem, TRunState* state) {
  TChessboard* start = problem->StartPosition();
  if (start == nullptr) return false;
  if (!start->MirrorBoardFiles()) {
    start->MirrorBoardFiles();
    return false;
  }
  for (TChessMove& move : problem->m_vAnswer.m_vMoves) MirrorMoveFiles(move);
  problem->m_nMirrorState[0] = 1;
  problem->m_sDescription = "Mirror: " + state->description;
  state->mirrored = true;
  SetAsCurrentPosition(start, false, true);
  return true;
}

// Puts the problem back as it was before the run.
void RestoreProblem(TProblem* problem, const TRunState& state) {
  if (state.mirrored) {
    // The batch solve mirrors a solved position back itself; what is still
    // mirrored goes back here.
    if (problem->m_nMirrorState[0].load() != 0 && problem->StartPosition() != nullptr)
      problem->StartPosition()->MirrorBoardFiles();
    problem->m_vAnswer.m_vMoves = state.answer;
    if (state.mainVariant) problem->m_mapVariants[state.mainVariant->name] = *state.mainVariant;
    problem->m_sDescription = state.description;
  }
  problem->m_nMirrorState[0] = 0;
  problem->m_nMirrorState[1] = 0;
  if (problem->StartPosition() != nullptr && CurrentProblem().get() == problem)
    SetAsCurrentPosition(problem->StartPosition(), false, true);
  RefreshView();
}

// ---- the main variant against the engine ----

struct TBoardMove {
  bool present = false;
  TChessMove move;
  std::array<uint8_t, 64> before{};
};

// The last move of the shown board of the problem and the squares before it.
TBoardMove LastBoardMove(int32_t id) {
  return AskGuiThread<TBoardMove>([id] {
           TBoardMove result;
           const TChessboard* shown = ViewState().shownBoard;
           const auto problem = CurrentProblem();
           if (problem == nullptr || problem->m_nId != id || shown == nullptr || shown->m_pParent == nullptr)
             return result;
           result.present = true;
           result.move = shown->m_LastMove;
           std::copy(std::begin(shown->m_pParent->m_aBoard), std::end(shown->m_pParent->m_aBoard),
                     result.before.begin());
           return result;
         })
      .value_or(TBoardMove{});
}

// Whether the shown board is a position after at least one move.
bool BoardAfterAMove(int32_t id) {
  return AskGuiThread<bool>([id] {
           const TChessboard* shown = ViewState().shownBoard;
           const auto problem = CurrentProblem();
           return problem != nullptr && problem->m_nId == id && shown != nullptr && shown->m_pParent != nullptr;
         })
      .value_or(false);
}

// Compares the board's last move with the expected one; a difference is
// logged with the line of `lineOf`.
void CompareLastMove(int32_t id, const TChessMove& expected,
                     std::string (*lineOf)(const std::string&, const std::string&)) {
  const TBoardMove last = LastBoardMove(id);
  if (!IsRegressionTestRunning()) return;
  if (!last.present) {
    const uint8_t empty[64] = {};
    AppendRegressionLine(lineOf(CheckBoardMove(empty, expected, expected).expectedText, std::string()));
    return;
  }
  const TBoardMoveCheck check = CheckBoardMove(last.before.data(), last.move, expected);
  if (!check.same) AppendRegressionLine(lineOf(check.expectedText, check.foundText));
}

// Plays the main variant against the engine: each Black defence the engine
// chooses (and with GUICHECK each White continuation) is compared with the
// variant's move.
void CheckMainVariant(int32_t id, const TVariant& variant, uint16_t checkMoves, bool guiCheck) {
  const std::vector<TVariantMove>& m = variant.moves;
  const uint16_t count = static_cast<uint16_t>(2 * std::max<uint16_t>(checkMoves, 1) - 1);
  size_t k = 0;
  while (k <= count && IsRegressionTestRunning()) {
    size_t i = k + 1;
    if (i < m.size()) {
      WaitForSolves(50, 15);
      if (BoardAfterAMove(id) && IsRegressionTestRunning()) {
        StartSolvingOnGui(false);
        WaitForSolves(50, 15);
      }
      CompareLastMove(id, m[i].move, &BestDefenceErrorLine);
      if (guiCheck) {
        k += 2;
        if (i <= count && k < m.size() && IsRegressionTestRunning()) {
          StartSolvingOnGui(false);
          WaitForSolves(50, 15);
          CompareLastMove(id, m[k].move, &AuxMateErrorLine);
        }
        i = k;
      }
    }
    k = i;
  }
}

// ---- one problem ----

struct TProblemFacts {
  uint32_t options = 0;
  std::set<std::string> requires_;
  std::set<std::string> allSolutionsRequires;
  int16_t lichessLevels = -1;
  uint16_t checkMoves = 1;
  bool directMate = false;  // the only kind the search solves
};

void ClearAllSolutionsFlag(int32_t id) {
  OnGuiThread([id] {
    if (const auto problem = OpenCollection().Find(id)) problem->m_nOptionFlags &= ~OPT_ALLSOLUTIONS;
  });
}

// One run (0 normal, 1 mirrored) of the problem.
void RunProblem(int32_t id, int run, uint32_t options, uint16_t checkMoves) {
  if (!ShowProblemAtStart(id)) return;
  if (run == 0 && (options & OPT_MIRRORONLY) != 0) return;
  if (run == 1 && (options & OPT_NOMIRROR) != 0) return;
  // The state to put back, and the mirror of the second run.
  const std::optional<std::pair<TRunState, bool>> prepared = AskGuiThread<std::pair<TRunState, bool>>([id, run] {
    std::pair<TRunState, bool> result{TRunState{}, false};
    const auto problem = CurrentProblem();
    if (problem == nullptr || problem->m_nId != id) return result;
    TRunState& state = result.first;
    state.description = problem->m_sDescription;
    state.answer = problem->m_vAnswer.m_vMoves;
    if (const TVariant* main = problem->GetMainVariant()) state.mainVariant = *main;
    if (run == 1 && !MirrorProblem(problem.get(), &state)) return result;
    problem->m_nMirrorState[1] = static_cast<uint8_t>(run);
    result.second = true;
    return result;
  });
  if (!prepared || !prepared->second) return;
  const TRunState& state = prepared->first;
  StartSolvingOnGui((options & OPT_ALLSOLUTIONS) != 0);
  // The main variant (mirrored in the second run).
  std::optional<TVariant> variant = state.mainVariant;
  if (variant && run == 1) {
    MirrorVariant(*variant);
    OnGuiThread([id, mirrored = *variant] {
      if (const auto problem = OpenCollection().Find(id)) problem->m_mapVariants[mirrored.name] = mirrored;
    });
  }
  if (variant && IsRegressionTestRunning() && (options & (OPT_GUICHECK | OPT_GUICHECKBESTDEFENCE)) != 0)
    CheckMainVariant(id, *variant, checkMoves, (options & OPT_GUICHECK) != 0);
  WaitForSolves(100, 100);
  // The problem as it was, with an empty temporary register.
  TakeBackToStart(id);
  OnGuiThread([id, state] {
    const auto problem = OpenCollection().Find(id);
    if (problem == nullptr) return;
    RestoreProblem(problem.get(), state);
    if (problem->m_tempRegister != nullptr) ClearRegister(problem->m_tempRegister.get(), 0, false);
  });
}

void TestProblem(int32_t id, bool mirror) {
  const std::optional<TProblemFacts> facts = AskGuiThread<TProblemFacts>([id] {
    TProblemFacts f;
    const auto problem = OpenCollection().Find(id);
    if (problem == nullptr) return f;
    f.options = problem->m_nOptionFlags;
    f.requires_ = problem->m_setRequires;
    f.allSolutionsRequires = problem->m_setAllSolutionsRequires;
    f.lichessLevels = problem->m_shLichessLevels;
    f.checkMoves = problem->m_shGuiCheckMoves;
    f.directMate = problem->m_nKind == PROBLEM_DIRECT_MATE;
    return f;
  });
  // Selfmates and positions without stipulation are not solved: the search
  // would answer a selfmate with a direct mate.
  if (!facts || !facts->directMate) return;
  uint32_t options = facts->options;
  for (const std::string& material : facts->requires_) {
    if (!HasDataForMaterial(material)) {
      AppendRegressionLine(kRequiresNotSatisfiedLine);
      return;
    }
  }
  if ((options & OPT_ALLSOLUTIONS) != 0) {
    for (const std::string& material : facts->allSolutionsRequires) {
      if (HasDataForMaterial(material)) continue;
      AppendRegressionLine(kAllSolutionsRequiresNotSatisfiedLine);
      ClearAllSolutionsFlag(id);
      options &= ~OPT_ALLSOLUTIONS;
      break;
    }
  }
  if ((options & (OPT_REQUIRESSYZYGY | OPT_ALLSOLUTIONSREQUIRESSYZYGY)) != 0) {
    if (!ShowProblemAtStart(id)) return;
    if (!SyzygyCovered(id, facts->lichessLevels)) {
      if ((options & OPT_REQUIRESSYZYGY) != 0) {
        AppendRegressionLine(kRequiresSyzygyNotSatisfiedLine);
        return;
      }
      AppendRegressionLine(kAllSolutionsRequiresSyzygyNotSatisfiedLine);
      ClearAllSolutionsFlag(id);
      options &= ~OPT_ALLSOLUTIONS;
    }
  }
  for (int run = 0; run < (mirror ? 2 : 1); ++run) {
    if (!IsRegressionTestRunning()) return;
    RunProblem(id, run, options, facts->checkMoves);
  }
}

// The smallest id of the open collection above `after`; nothing at the end.
std::optional<int32_t> NextProblemId(std::optional<int32_t> after) {
  const std::optional<int32_t> next = AskGuiThread<int32_t>([after] {
    for (const auto& entry : OpenCollection().Problems())
      if (!after || entry.first > *after) return entry.first;
    return INT32_MIN;
  });
  if (!next || *next == INT32_MIN) return std::nullopt;
  return next;
}

// Saves the settings the test changes and puts them back when it ends.
class TRegressionRun {
 public:
  explicit TRegressionRun(bool quick) : m_nTimeLimit(SolvingThreadSettings().SolveTimeLimit.load()) {
    g_backgroundWork = true;
    if (quick) SolvingThreadSettings().SolveTimeLimit = kQuickRegressionTimeLimit;
    PostToGuiThread([] { Host().RegressionTestStateChanged(true); });
  }
  ~TRegressionRun() {
    SetRunning(false);
    PostToGuiThread([] {
      Host().RegressionTestStateChanged(false);
      RefreshView();
    });
    SolvingThreadSettings().SolveTimeLimit = m_nTimeLimit;
    // No test starts while background work runs, so it was off before.
    g_backgroundWork = false;
  }
  TRegressionRun(const TRegressionRun&) = delete;
  TRegressionRun& operator=(const TRegressionRun&) = delete;

 private:
  uint32_t m_nTimeLimit;
};

}  // namespace

void TRegressionTestHost::StartSolving(bool allSolutions) {
  TSolveControlHost host;
  ::StartSolving(allSolutions, host);
}

void SetRegressionTestHost(TRegressionTestHost* host) { g_host.store(host); }

bool IsRegressionTestRunning() { return g_running.load(); }

void StopRegressionTest() { SetRunning(false); }

bool IsBackgroundWorkRunning() { return g_backgroundWork.load(); }

void LogSolvingTimeLimitHit() {
  if (IsRegressionTestRunning()) AppendRegressionLine(SolvingTimeLimitLine(SolvingThreadSettings().SolveTimeLimit.load()));
}

void RegressionTestProc(uint8_t mirror, uint8_t quick) {
  TRegressionRun run(quick != 0);
  try {
    std::optional<int32_t> id;
    while (IsRegressionTestRunning()) {
      id = NextProblemId(id);
      if (!id) break;
      TestProblem(*id, mirror != 0);
    }
  } catch (...) {
    LogCaughtError("Regression test");
  }
}

std::string SolvingPendingText() { return "Solving is pending."; }

std::string RegressionTestQuestionText() {
  return "Regression tests are usually a time-consuming operation (moreover it usually requires quite many "
         "precalculated/Nalimov data on disk)\n\nTest results will be written to file RegressionTest.log\n\nDo you "
         "want also to solve all mirror positions (except for positions with castling possibilities) ?";
}

void RunRegressionTestCommand(bool quick) {
  if (IsAnySolveRunning() || IsRegressionTestRunning() || IsBackgroundWorkRunning()) {
    ShowUserMessage(TPromptKind::Information, Pick("Informacja", "Information", "Інформація"), SolvingPendingText());
    return;
  }
  const TPromptAnswer answer = AskUser(TPromptKind::Question, Pick("Pytanie", "Question", "Питання"),
                                       RegressionTestQuestionText(), TPromptAnswer::Cancel);
  if (answer != TPromptAnswer::Yes && answer != TPromptAnswer::No) return;
  JoinRegressionThread();
  BackUpRegressionLog();
  // Both flags are on before the thread starts, so that a caller never sees
  // the test as over before it began.
  g_backgroundWork = true;
  SetRunning(true);
  std::lock_guard<std::mutex> guard(g_threadLock);
  try {
    StartRegressionTestThread(g_thread, &RegressionTestProc, answer == TPromptAnswer::Yes ? 1 : 0, quick ? 1 : 0);
  } catch (...) {
    SetRunning(false);
    g_backgroundWork = false;
    throw;
  }
}

void JoinRegressionThread() {
  std::lock_guard<std::mutex> guard(g_threadLock);
  if (g_thread.IsValid()) g_thread.Join();
  g_thread = platform::Thread();
}

void BackUpRegressionLog() {
  const std::filesystem::path log = RegressionLogPath();
  std::filesystem::path backup = log;
  backup += ".BAK";
  std::error_code error;
  std::filesystem::remove(backup, error);
  if (!std::filesystem::exists(log, error)) return;
  const int waits[] = {0, 100, 200};
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (attempt > 0) SleepMs(waits[attempt - 1]);
    std::filesystem::rename(log, backup, error);
    if (!error) return;
  }
}
