#include "app/core/analysis_reorder.h"

#include <mutex>
#include <set>

#include "app/core/ui_language.h"
#include "app/core/view_state.h"
#include "engine/position/language.h"
#include "engine/search/solve_state.h"
#include "engine/search/user_prompt.h"
#include "problems/problem.h"

namespace {

std::mutex g_changeSeenLock;
std::set<int32_t> g_changeSeen;  // problems whose all-solutions solve got a request

// Holds the problem's state spin flag for one scope.
class TSpinFlagHold {
 public:
  explicit TSpinFlagHold(TProblem* problem) : m_pProblem(problem) { LockStateSpinFlag(problem); }
  ~TSpinFlagHold() { UnlockStateSpinFlag(m_pProblem); }
  TSpinFlagHold(const TSpinFlagHold&) = delete;
  TSpinFlagHold& operator=(const TSpinFlagHold&) = delete;

 private:
  TProblem* m_pProblem;
};

}  // namespace

void ReorderMoveAnalysis(uint16_t level, uint16_t thread, uint8_t mode, TSolveControlHost& host) {
  const auto problem = CurrentProblem();
  if (problem == nullptr || !IsCurrentProblemSolving()) return;
  TProblem* P = problem.get();
  // An all-solutions solve from a later position of the line is noted.
  if (P->m_bSolvingFromCurrentPosition.load() != 0 && (P->m_nSolveMode.load() & SOLVE_MODE_ALL_SOLUTIONS) != 0) {
    std::lock_guard<std::mutex> guard(g_changeSeenLock);
    g_changeSeen.insert(P->m_nId);
  }
  // The thread arrives as a 16-bit value; 0xFFFF is every thread (-1).
  const int32_t target = static_cast<int16_t>(thread);
  const uint16_t plies = P->m_shPlies.load();
  const uint16_t changeLevel = level == kReorderWholeStipulation ? static_cast<uint16_t>((plies + 1) / 2) : level;
  {
    TSpinFlagHold hold(P);
    const uint8_t state = P->m_nSolveState.load();
    // A stop is final for the solve.
    if (state >= SOLVE_STOP) return;
    // The pair given back when the request is carried out. A request that is
    // still pending keeps the pair saved before it: saving it would give the
    // request back to itself.
    if (state != SOLVE_BREAK) {
      P->m_nResumeThread.store(P->m_nSolveStateThreadId.load());
      P->m_cResumeState.store(state);
    }
    P->m_nSolveStateThreadId.store(target);
    // Level and mode before the state: nodes that see the state read them.
    P->m_shPausePlies.store(changeLevel);
    P->m_cPostponeMode.store(mode);
    P->m_nSolveState.store(SOLVE_BREAK);
  }
  host.ShowStatusNow(std::string());
  host.Redraw();
}

bool AllSolutionsChangeSeen(int32_t problemId) {
  std::lock_guard<std::mutex> guard(g_changeSeenLock);
  return g_changeSeen.count(problemId) != 0;
}

void ClearAllSolutionsChangeSeen(int32_t problemId) {
  std::lock_guard<std::mutex> guard(g_changeSeenLock);
  g_changeSeen.erase(problemId);
}

std::string ThreadButtonHelpText() {
  return SelectLanguageText(
      LanguageId.load(),
      "Kliknij przycisk z ikoną wątków u jego dołu, aby zmniejszyć liczbę wątków silnika, lub u jego góry, aby "
      "zwiększyć liczbę wątków silnika.\n\nLiczba wątków jest wyświetlana na pomarańczowo, gdy jest równa liczbie "
      "procesorów lub rdzeni, a na zielono, gdy jest mniejsza.\n\nOtwórz okno Opcje, aby zmienić także liczbę "
      "poziomów wielowątkowości (domyślnie równolegle analizowane są tylko różne możliwości pierwszego ruchu, chyba "
      "że procesor ma co najmniej 6 rdzeni - wtedy domyślnie wybrane są dwa poziomy wielowątkowości).\n\nProcesory, "
      "na których pracuje program, można wybrać w menu Priorytet > Koligacja procesorów.",
      "Click the button with the thread icon at its bottom to decrease number of engine threads or at its top in "
      "order to increase number of engine threads.\n\nOpen Options dialog box to be able to change also number of "
      "levels of multithreading (by default only various possibilities of the first move are analyzed in parallel, "
      "unless your processor has at least 6 cores - in such case two levels of multithreading are selected by "
      "default)",
      "Клацніть кнопку зі значком потоків унизу, щоб зменшити кількість потоків двигуна, або вгорі, щоб збільшити "
      "кількість потоків двигуна.\n\nВідкрийте діалогове вікно Параметри, щоб змінити також кількість рівнів "
      "багатопотоковості (за замовчуванням паралельно аналізуються лише різні можливості першого ходу, якщо ваш "
      "процесор не має щонайменше 6 ядер - у такому разі за замовчуванням вибрано два рівні багатопотоковості)");
}

void ShowThreadButtonHelp() {
  AskUser(TPromptKind::Information, SelectLanguageText(LanguageId.load(), "Informacja", "Information", "Інформація"),
          ThreadButtonHelpText());
}
