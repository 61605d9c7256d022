#include "app/core/black_defence.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "app/core/progress_receiver.h"
#include "app/core/solve_control.h"
#include "app/core/solving_threads.h"
#include "app/core/ui_language.h"
#include "app/core/view_state.h"
#include "engine/heuristics/heuristic_set.h"
#include "engine/heuristics/relaxation.h"
#include "engine/position/board_moves.h"
#include "engine/position/evasions.h"
#include "engine/position/language.h"
#include "engine/position/make_move.h"
#include "engine/position/notation.h"
#include "engine/position/search_context.h"
#include "engine/search/black_defences_modes.h"
#include "engine/search/find_mate.h"
#include "engine/search/mate_in_one.h"
#include "engine/search/repetition.h"
#include "engine/search/short_searches.h"
#include "engine/search/solve_state.h"
#include "engine/search/user_prompt.h"
#include "platform/solver_error.h"
#include "problems/options_file.h"
#include "problems/problem.h"
#include "storage/registers/map_register.h"
#include "storage/registers/one_colour_mark.h"
#include "storage/registers/temporary_register.h"

namespace {

std::atomic<int64_t> g_defenceThreads{0};
std::atomic<TDefenceSearchHook> g_searchHook{nullptr};

std::string Pick(const char* polish, const char* english, const char* ukrainian) {
  return SelectLanguageText(LanguageId.load(), polish, english, ukrainian);
}

std::string InformationCaption() { return Pick("Informacja", "Information", "Інформація"); }

bool IsStopped(const TProblem* problem) { return problem != nullptr && problem->m_nSolveState.load() > SOLVE_BREAK; }

// Keeps a value of the problem for the length of a scope.
template <class T, class V>
class TScopedValue {
 public:
  TScopedValue(T& field, V value) : m_field(field), m_saved(field) { m_field = value; }
  ~TScopedValue() { m_field = m_saved; }
  TScopedValue(const TScopedValue&) = delete;
  TScopedValue& operator=(const TScopedValue&) = delete;

 private:
  T& m_field;
  V m_saved;
};

// Keeps a position record and its context's search state for the length of
// a nested search.
class TSearchStateKeeper {
 public:
  TSearchStateKeeper(TChessboard* position, TChessboard* record)
      : m_context(position->m_pSearchContext), m_record(record), m_savedRecord(*record) {
    if (m_context != nullptr) {
      m_state = std::make_unique<TSearchState>();
      CopySearchState(*m_state, m_context->m_State);
    }
  }
  ~TSearchStateKeeper() {
    *m_record = m_savedRecord;
    if (m_state != nullptr) CopySearchState(m_context->m_State, *m_state);
  }
  TSearchStateKeeper(const TSearchStateKeeper&) = delete;
  TSearchStateKeeper& operator=(const TSearchStateKeeper&) = delete;

 private:
  TSearchContext* m_context;
  TChessboard* m_record;
  TChessboard m_savedRecord;
  std::unique_ptr<TSearchState> m_state;
};

// A search without heuristics from a White-to-move record: 1 mate within its plies.
bool MatesWithoutHeuristics(TChessboard* position) {
  position->Heur = 0;
  position->HeurParams = 0;
  position->m_cPass = 2;
  return FindMate(position) == RESULT_MATE;
}

// Black to move: every legal reply is mated within the plies left (checkmate
// when none are left); a reply that refutes by itself escapes.
bool EveryReplyMated(TChessboard* position) {
  if (position->m_shPliesLeft == 0) return position->IsBlackInCheck() && HasBlackLegalMove(position) == 0;
  TMoveList replies;
  GenerateDefenceReplies(position, replies);
  bool anyLegal = false;
  for (const TChessMove& reply : replies) {
    TChessboard* copy = nullptr;
    const int made = MakeBlackMoveOnCopy(position, reply, &copy);
    if (made == 0) continue;
    if (made < 0) return false;
    anyLegal = true;
    if (!MatesWithoutHeuristics(copy)) return false;
  }
  return anyLegal || position->IsBlackInCheck();
}

}  // namespace

std::atomic<int64_t>& BlackDefenceThreadCount() { return g_defenceThreads; }

TDefenceSearchHook SetDefenceSearchHook(TDefenceSearchHook hook) { return g_searchHook.exchange(hook); }

// ---------------------------------------------------------------- threats

uint8_t FindQuickestThreats(TChessboard* position, uint16_t cap, TThreatsMap& threats) {
  const uint16_t count = std::min<uint16_t>(position->m_shPliesLeft, cap);
  TMoveList moves;
  GenerateWhiteReplies(position, moves);
  for (uint16_t i = 1; i <= count; i += 2) {
    uint8_t recorded = 0;
    for (const TChessMove& w : moves) {
      TChessboard* copy = nullptr;
      if (MakeWhiteMoveOnCopy(position, w, &copy) == 0) continue;
      bool threat = false;
      if (i == 1) {
        threat = copy->IsBlackInCheck() && HasBlackLegalMove(copy) == 0;
      } else {
        TMoveList replies;
        GenerateDefenceReplies(copy, replies);
        bool anyLegal = false;
        threat = true;
        for (const TChessMove& reply : replies) {
          TChessboard* after = nullptr;
          const int made = MakeBlackMoveOnCopy(copy, reply, &after);
          if (made == 0) continue;
          anyLegal = true;
          if (made < 0) {
            threat = false;
            break;
          }
          bool mated = true;
          if (i == 3)
            mated = IsMateInOne(after) != 0;
          else if (i == 5)
            mated = WhiteMatesInTwo(after);
          else if (i == 7)
            mated = FindMateInUpTo3Moves(after) != 0;
          if (!mated) {
            threat = false;
            break;
          }
        }
        threat = threat && anyLegal;
      }
      if (!threat) continue;
      threats[i].push_back({w, MoveTextOn(position, w)});
      ++recorded;
    }
    if (recorded != 0) return recorded;
  }
  return 0;
}

uint8_t FindThreatsAfterBlackPass(TChessboard* position, int16_t depth, TThreatsMap& threats) {
  if (position->m_shPliesLeft == 0 || position->IsBlackInCheck()) return 0;
  while (depth >= static_cast<int16_t>(position->m_shPliesLeft)) depth = static_cast<int16_t>(depth - 2);
  if (depth < 1) return 0;
  // Black passes: the king "moves" to its own square.
  TChessboard* copy = CopyToNextPly(position);
  const Square king = position->BlackKingSquare();
  copy->m_shPliesLeft = static_cast<uint16_t>(position->m_shPliesLeft - 1);
  copy->m_LastMove = TChessMove{king, king, 0, 0};
  if (copy->m_pSearchContext != nullptr) copy->m_pSearchContext->m_State.p.m_aPlyValue[copy->m_shPliesLeft] = 0;
  return FindQuickestThreats(copy, static_cast<uint16_t>(depth), threats);
}

// ---------------------------------------------------------------- the choice

std::vector<TChessMove> FindMatingFirstMoves(TChessboard* position, uint16_t plies) {
  std::vector<TChessMove> mating;
  if (plies == 0 || plies > position->m_shPliesLeft) return mating;
  TChessboard* root = position;
  if (plies < position->m_shPliesLeft) {
    root = CopyToNextPly(position);
    root->m_shPliesLeft = plies;
  }
  TMoveList moves;
  GenerateWhiteReplies(root, moves);
  for (const TChessMove& w : moves) {
    TChessboard* child = nullptr;
    if (MakeWhiteMoveOnCopy(root, w, &child) == 0) continue;
    child->Heur = 0;
    child->HeurParams = 0;
    child->m_cPass = 2;
    if (EveryReplyMated(child)) mating.push_back(w);
  }
  return mating;
}

bool HasReplyWithUniqueMatingLine(TChessboard* position) {
  TSearchStateKeeper keep(position, NextPlyRecord(position));
  TMoveList replies;
  GenerateDefenceReplies(position, replies);
  for (const TChessMove& reply : replies) {
    TChessboard* copy = nullptr;
    const int made = MakeBlackMoveOnCopy(position, reply, &copy);
    if (made == 0) continue;
    if (made < 0) return false;
    const std::vector<TChessMove> mating = FindMatingFirstMoves(copy, copy->m_shPliesLeft);
    if (mating.size() != 1) continue;
    if (copy->m_shPliesLeft == 1 || LeadsToUniqueMatingLine(copy, mating[0])) return true;
  }
  return false;
}

bool LeadsToUniqueMatingLine(TChessboard* position, const TChessMove& move) {
  TProblem* problem = position->m_pProblem;
  std::unique_ptr<TScopedValue<std::atomic<uint8_t>, uint8_t>> mode;
  std::unique_ptr<TScopedValue<TSolvingProgressCallback, TSolvingProgressCallback>> progress;
  if (problem != nullptr) {
    mode = std::make_unique<TScopedValue<std::atomic<uint8_t>, uint8_t>>(problem->m_nSolveMode,
                                                                          SOLVE_MODE_ALL_SOLUTIONS);
    progress = std::make_unique<TScopedValue<TSolvingProgressCallback, TSolvingProgressCallback>>(
        problem->m_pfnProgress, nullptr);
  }
  TChessboard* copy = nullptr;
  if (MakeWhiteMoveOnCopy(position, move, &copy) == 0) return false;
  return HasReplyWithUniqueMatingLine(copy);
}

TChessMove FindBestLookingDefence(TChessboard* position, uint16_t a, const TChessMove* threat,
                                  std::vector<TDefenceCandidate>& ties) {
  TProblem* problem = position->m_pProblem;
  std::unique_ptr<TScopedValue<std::atomic<uint8_t>, uint8_t>> defence;
  if (problem != nullptr)
    defence = std::make_unique<TScopedValue<std::atomic<uint8_t>, uint8_t>>(problem->m_bDefenceSearch, 1);
  TMoveList replies;
  GenerateDefenceReplies(position, replies);
  ties.clear();
  int flagged = 0;
  int bestIndex = -1;
  for (uint16_t i = 1; i < a || (a <= 1 && i == 1); i += 2) {
    uint8_t least = 255;
    bestIndex = -1;
    for (int j = 0; j < replies.Size(); ++j) {
      if (IsStopped(problem)) throw SolverError("Thread stopped");
      TChessboard* copy = nullptr;
      const int made = MakeBlackMoveOnCopy(position, replies[j], &copy);
      if (made == 0) continue;
      if (made < 0) {
        bestIndex = -1;
        break;
      }
      // Replies that lose quickly are left out.
      if (copy->m_shPliesLeft > 1 && IsMateInOne(copy) != 0) continue;
      if (a > 3 && (i == 1 || i == 3) && WhiteMatesInTwo(copy)) continue;
      if (a > 5 && i <= 5 && FindMateInUpTo3Moves(copy) != 0) continue;
      const std::string text = LastMoveToText(copy).second;
      std::vector<TChessMove> mating;
      {
        TSearchStateKeeper keep(position, copy);
        mating = FindMatingFirstMoves(copy, std::min<uint16_t>(a, copy->m_shPliesLeft));
      }
      if (IsStopped(problem)) throw SolverError("Thread stopped");
      if (mating.empty()) {  // the reply escapes: the next sweep
        bestIndex = -1;
        break;
      }
      size_t s = mating.size();
      const uint8_t flag = s == 1 && threat != nullptr && SameMove(mating[0], *threat) ? 1 : 0;
      if (flag != 0) ++flagged;
      if (copy->m_shPliesLeft >= 5 && s == 1) {
        TSearchStateKeeper keep(position, copy);
        if (LeadsToUniqueMatingLine(copy, mating[0])) s = 0;
      }
      if (s < least) {
        least = static_cast<uint8_t>(s);
        bestIndex = j;
        ties.clear();
        ties.push_back({replies[j], text, flag});
      } else if (s == least) {
        ties.push_back({replies[j], text, flag});
      }
    }
    if (bestIndex >= 0) break;
  }
  if (bestIndex < 0) return TChessMove{};
  if (flagged == 0) return replies[bestIndex];
  std::stable_partition(ties.begin(), ties.end(), [](const TDefenceCandidate& c) { return c.flag == 0; });
  return ties.front().move;
}

TChessMove ChooseDefenceByElimination(TChessboard* position, bool warn) {
  TMoveList replies;
  GenerateDefenceReplies(position, replies);
  FilterLegalBlackMoves(position, replies);
  if (replies.Size() == 0) return TChessMove{};
  if (replies.Size() == 1) return replies[0];
  std::set<int> candidates;
  for (int k = 0; k < replies.Size(); ++k) candidates.insert(k);
  const int cap = std::min<int>(position->m_shPliesLeft - 1, 13);
  int depth = 1;
  bool registerPhase = false;
  int hits = 0;
  TAggregatedTemporaryChessboardRegister* reg = ProblemTemporaryRegister(position->m_pProblem);
  while (candidates.size() > 1) {
    const std::vector<int> sweep(candidates.begin(), candidates.end());
    for (int k : sweep) {
      TChessboard* copy = nullptr;
      const int made = MakeBlackMoveOnCopy(position, replies[k], &copy);
      if (made == 0) {
        candidates.erase(k);
        continue;
      }
      if (made < 0) return replies[k];
      bool mated = false;
      if (!registerPhase) {
        if (depth == 1) {
          mated = IsMateInOne(copy) != 0;
        } else if (depth == 3) {
          mated = WhiteMatesInTwo(copy);
        } else {
          copy->m_shPliesLeft = static_cast<uint16_t>(depth);
          mated = FindMate(copy, 1) == RESULT_MATE;
        }
      } else {
        const auto& state = copy->m_pSearchContext->m_State.p;
        const bool probe = state.m_nQuickerMateLevel != 0;
        if (copy->m_shLinePlies <= 9 || (copy->m_shPliesLeft < 3 && !probe) || !HasBoardImpliedRights(copy) ||
            reg == nullptr)
          continue;
        uint8_t answer = 254;
        {
          TOneColourMark mark(copy);
          answer = FindMateInfo(reg, copy->m_shPliesLeft, copy, copy->Heur, copy->HeurParams);
        }
        if (answer == 253 || answer == 254) continue;
        ++hits;
        if (answer == 255 && copy->m_cPass >= 2) continue;
        mated = answer == 1;
      }
      if (!mated) continue;
      candidates.erase(k);
      if (candidates.size() == 1) break;
    }
    if (candidates.size() <= 1) break;
    if (registerPhase) {
      if (hits == 0 && position->m_shPliesLeft > 14 && warn)
        ShowUserMessage(TPromptKind::Information, WarningCaption(), NoRegisterDataWarningText());
      break;
    }
    if (depth < cap)
      depth += 2;
    else
      registerPhase = true;
  }
  if (candidates.empty()) return TChessMove{};
  return replies[*candidates.begin()];
}

TChessMove PreferQueenPromotion(const TChessMove& chosen, const std::vector<TDefenceCandidate>& ties) {
  const uint8_t kind = chosen.PromotionKind();
  if (kind != BISHOP && kind != ROOK && kind != KNIGHT) return chosen;
  for (const TDefenceCandidate& tie : ties)
    if (tie.move.From == chosen.From && tie.move.To == chosen.To && tie.move.PromotionKind() == QUEEN) return tie.move;
  return chosen;
}

// ---------------------------------------------------------------- texts

std::string DefenceStatusText(const TDefenceStatus& status) {
  std::string moves;
  for (size_t i = 0; i < status.moves.size(); ++i) {
    if (i != 0) moves += ", ";
    moves += status.moves[i];
  }
  if (status.stopped)
    moves += Pick(" (analiza zatrzymana przez użytkownika)", " (stopped by user)", " (зупинено користувачем)");
  const std::string suffix = status.fromRegister ? Pick(" (z rejestru)", " (from register)", " (з реєстру)") : "";
  const std::string notDefence = Pick("Jedyna odpowiedź (nie stanowi obrony przed matem) : ",
                                      "The only reply (not a defence against mate) : ",
                                      "Єдина відповідь (не захист від мата) : ");
  std::string text;
  if (status.onlyReply && status.avoidsFastMate) {
    text = Pick("Jedyna odpowiedź, po której nie ma szybkiego mata: ", "The only reply that prevents fast mate: ",
                "Єдина відповідь, яка заважає швидкому мату: ") +
           moves;
  } else if (status.onlyReply && status.onlyReplyMateKnown) {
    text = notDefence + moves + suffix;
  } else if (status.onlyReply) {
    text = Pick("Jedyna odpowiedź: ", "The only reply: ", "Єдина відповідь: ") + moves;
  } else if (status.lost && !status.singleLegal) {
    text = Pick("Nie znaleziono obrony przed matem. Na najlepszą grę wygląda: ",
                "Not found any defence against mate. The best looks: ",
                "Не знайшов жодного захисту від мату. Найкращий вигляд: ") +
           moves + suffix;
  } else if (status.lost && status.avoidsFastMate) {
    text = Pick("Jedyna odpowiedź, po której nie ma szybkiego mata (nie stanowi obrony przed matem) : ",
                "The only reply that prevents fast mate (not a defence against mate) : ",
                "Єдина відповідь, яка заважає швидкому мату (не захист від мата) : ") +
           moves + suffix;
  } else if (status.lost) {
    text = notDefence + moves + suffix;
  } else {
    text = Pick("Mat w zadanej liczbie posunięć został obalony za pomocą: ",
                "Mate in the requested stipulation was refuted with: ",
                "Мат у вказаній кількості ходів відкидається за допомогою: ") +
           moves + suffix;
  }
  if (status.equivalents.size() > 1) {
    text += Pick("\nRównorzędne posunięcia: ", "\nEquivalent moves: ", "\nНе менш хороші ходи: ");
    for (size_t i = 1; i < status.equivalents.size(); ++i) {
      if (i >= 2)
        text += !status.fromPrecalculatedData && static_cast<int>(i) == status.separatorIndex ? " | " : ", ";
      text += status.equivalents[i];
    }
  }
  return text;
}

std::string DefenceAnalysisStoppedText() {
  return Pick("Analiza przerwana przez użytkownika", "Analysis stopped by user", "Аналіз зупинений користувачем");
}

std::string NoValidMoveFoundText() {
  return Pick("Nie znaleziono żadnego ruchu", "No valid move found", "Не знайдено жодного дійсного ходу ");
}

std::string RepetitionBeforeDefenceText() {
  return Pick("Program wykrył powtórzenie pozycji.\nDla optymalizacji każde powtórzenie pozycji jest traktowane jako "
              "uniemożliwiające danie mata w zadanej liczbie posunięć i program kończy w takim przypadku analizę.",
              "Program detected position repetition\nFor optimization reasons every postion repetition is treated "
              "as preventing mate and, thus, program terminates analysis in such case.",
              "Виявлене програмою повторення позиції\nЗ міркувань оптимізації кожне повторення позиції "
              "розглядається як запобігання сполучення, і, таким чином, програма припиняє аналіз у такому випадку.");
}

std::string RepetitionAfterDefenceText() {
  return Pick("Program wykrył powtórzenie pozycji.\nDla optymalizacji każde powtórzenie pozycji jest traktowane jako "
              "uniemożliwiające danie mata w zadanej liczbie posunięć i program kończy w takim przypadku analizę.",
              "Program detected position repetition.\nFor performance reasons every position repetition is assumed "
              "to prevent possibility of mate within the required stipulation and program stops analysis in such "
              "case.",
              "Програма виявила повторення позиції.\nЗ міркувань продуктивності передбачається, що кожне повторення "
              "позиції запобігає можливість сполучення в межах необхідної умови, і в такому випадку програма "
              "припиняє аналіз.");
}

std::string PositionRepetitionStatusText() {
  return Pick("Powtórzenie pozycji", "Position repetition", "Повторення позиції");
}

std::string NoRegisterDataWarningText() {
  return Pick("Brak danych w rejestrze tymczasowym.\n\nObrona czarnych, która zostanie wskazana, może być niepoprawna.",
              "No data in temporary register.\n\nDefence by black that will be presented may be incorrect.",
              "Немає даних у тимчасовому реєстрі.\n\nЗахист чорними, який буде представлений, може бути неправильним.");
}

std::string WarningCaption() { return Pick("Ostrzeżenie", "Warning", "Увага"); }

TReportBox DefenceCompletionReport(int32_t problemId, const std::vector<std::string>& moveTexts) {
  const std::string id = std::to_string(problemId);
  TReportBox box;
  box.caption = Pick(("Wątek poszukujący obrony czarnych dla problemu " + id + " zakończył działanie sukcesem.").c_str(),
                     ("Thread looking for black's defence in problem " + id + " has completed successfully.").c_str(),
                     ("Потік, який вирішує проблему " + id + " успішно завершено.").c_str());
  box.text = Pick("Znaleziono następujące posunięcia:", "The following moves have been found:",
                  "Було знайдено такі ходи:");
  for (size_t i = 0; i < moveTexts.size(); ++i) {
    if (i != 0) box.text += ", ";
    box.text += moveTexts[i];
  }
  return box;
}

// ---------------------------------------------------------------- the thread

namespace {

// Exchanges the problem's temporary register with the run's own for the
// length of the search; the problem gets its register back at every exit.
class TRegisterExchange {
 public:
  TRegisterExchange(TAggregatedTemporaryChessboardRegister* own, TAggregatedTemporaryChessboardRegister* work)
      : m_own(own), m_work(work) {}
  ~TRegisterExchange() {
    try {
      Restore();
    } catch (...) {
      LogCaughtError("Defence register");
    }
  }
  TRegisterExchange(const TRegisterExchange&) = delete;
  TRegisterExchange& operator=(const TRegisterExchange&) = delete;
  void Exchange() {
    if (m_swapped || m_own == nullptr || m_work == nullptr) return;
    SwapRegisters(m_own, m_work);
    m_swapped = true;
  }
  void Restore() {
    if (!m_swapped) return;
    m_swapped = false;
    SwapRegisters(m_own, m_work);
  }

 private:
  TAggregatedTemporaryChessboardRegister* m_own;
  TAggregatedTemporaryChessboardRegister* m_work;
  bool m_swapped = false;
};

// What one run changes on the problem and in the process, given back at
// every exit; the thread count goes down last.
class TDefenceRunScope {
 public:
  explicit TDefenceRunScope(TProblem* problem)
      : m_problem(problem),
        m_progress(problem->m_pfnProgress),
        m_refutation(problem->m_pfnRefutationFound),
        m_repetitionStart(problem->m_shRepetitionStartPlies) {
    g_defenceThreads.fetch_add(1);
  }
  ~TDefenceRunScope() {
    m_problem->m_bDefenceSearch = 0;
    m_problem->m_pfnProgress = m_progress;
    m_problem->m_pfnRefutationFound = m_refutation;
    m_problem->m_shRepetitionStartPlies = m_repetitionStart;
    RegisterSolvingThread(false, m_problem->m_nId);
    g_defenceThreads.fetch_sub(1);
  }
  TDefenceRunScope(const TDefenceRunScope&) = delete;
  TDefenceRunScope& operator=(const TDefenceRunScope&) = delete;

 private:
  TProblem* m_problem;
  TSolvingProgressCallback m_progress;
  TSolvingProgressCallback m_refutation;
  uint16_t m_repetitionStart;
};

// The busy indicator and the clock of the run.
class TBusyScope {
 public:
  TBusyScope(TSolvingHost& host, int32_t id) : m_host(host), m_id(id) {}
  ~TBusyScope() { Stop(); }
  TBusyScope(const TBusyScope&) = delete;
  TBusyScope& operator=(const TBusyScope&) = delete;
  void Start() {
    if (m_running) return;
    m_host.StartClock(m_id);
    m_host.SetBusyIndicator(1);
    m_running = true;
  }
  void Stop() {
    if (!m_running) return;
    m_running = false;
    m_host.SetBusyIndicator(0);
    m_host.StopClock(m_id);
  }

 private:
  TSolvingHost& m_host;
  int32_t m_id;
  bool m_running = false;
};

// What the window's thread does when the run is over.
struct TDefencePresentation {
  TProblemCollection::TProblemPtr problem;
  int32_t id = -1;
  TChessboard* position = nullptr;  // the analysed position (Black to move)
  enum class TKind : uint8_t { None, Stopped, Repetition, NoMove, Moves } kind = TKind::None;
  std::vector<TChessMove> found;
  std::vector<std::string> foundTexts;
  std::string status;
  int pauseMs = 800;
};

TSearchResult SearchBlackReplies(TChessboard* position) {
  if (TDefenceSearchHook hook = g_searchHook.load()) return hook(position);
  return SearchBlackDefencesMode1(position);
}

bool IsShown(int32_t id) { return ViewState().currentId == id; }

// White to move after Black's reply: the length of White's quickest mate.
uint16_t QuickestMateLength(TChessboard* copy) {
  const uint16_t left = copy->m_shPliesLeft;
  if (left <= 1 || IsMateInOne(copy) != 0) return 1;
  if (left == 3 || WhiteMatesInTwo(copy)) return 3;
  if (left == 5 || FindMateInUpTo3Moves(copy) != 0) return 5;
  if (left == 7 || FindMateInUpTo4Moves(copy) != 0) return 7;
  return left;
}

void AfterPresentedMove(int32_t id, bool played) {
  if (!played || !IsShown(id)) return;
  TChessboard* shown = ViewState().shownBoard;
  if (shown == nullptr) return;
  TSolvingHost& host = SolvingHost();
  if (FindRepeatedPosition(shown) != nullptr) {
    WholeVariantMode() = 0;
    host.SetStatusText(PositionRepetitionStatusText());
    ShowUserMessage(TPromptKind::Information, InformationCaption(), RepetitionAfterDefenceText());
    return;
  }
  if (WholeVariantMode().load() != 1) return;
  if (shown->m_shPliesLeft == 0) {
    WholeVariantMode() = 0;
    return;
  }
  if (auto* control = dynamic_cast<TSolveControlHost*>(&host)) {
    control->Redraw();
    StartSolving(false, *control);
  }
}

// Runs on the window's thread.
void Present(const TDefencePresentation& p) {
  TSolvingHost& host = SolvingHost();
  const bool shown = IsShown(p.id);
  switch (p.kind) {
    case TDefencePresentation::TKind::None:
      return;
    case TDefencePresentation::TKind::Stopped:
      if (shown) host.SetStatusText(DefenceAnalysisStoppedText());
      RefreshView();
      return;
    case TDefencePresentation::TKind::Repetition:
      RefreshView();
      ShowUserMessage(TPromptKind::Information, InformationCaption(), RepetitionBeforeDefenceText());
      return;
    case TDefencePresentation::TKind::NoMove:
      if (shown) {
        WholeVariantMode() = 0;
        ShowUserMessage(TPromptKind::Information, InformationCaption(), NoValidMoveFoundText());
      }
      RefreshView();
      return;
    case TDefencePresentation::TKind::Moves:
      break;
  }
  if (shown) {
    host.SetStatusText(p.status);
    RefreshView();
    const int32_t id = p.id;
    host.AnimateAndPlayMove(p.found.front(), p.pauseMs, id, [id](bool played) { AfterPresentedMove(id, played); });
    return;
  }
  // The problem is no longer shown: its played line advances by the reply.
  if (p.problem != nullptr && p.position != nullptr && p.position->m_pSearchContext != nullptr) {
    TChessboard* copy = CopyToNextPly(p.position);
    TChessMove move = p.found.front();
    if (MakeBlackMoveOnGuiBoard(copy, move) == 1) p.problem->m_pCurrentPosition = copy;
  }
  const TReportBox box = DefenceCompletionReport(p.id, p.foundTexts);
  ShowUserMessage(TPromptKind::Information, box.caption, box.text);
  RefreshView();
}

void PostPresentation(TDefencePresentation presentation) {
  PostToGuiThread([presentation = std::move(presentation)] {
    try {
      Present(presentation);
    } catch (...) {
      LogCaughtError("Defence presentation");
    }
  });
}

void PostError(TProblemCollection::TProblemPtr problem, const std::string& description, const std::string& error) {
  const int32_t id = problem->m_nId;
  PostToGuiThread([id, description, error] {
    try {
      if (IsShown(id)) {
        RefreshView();
        ShowUserMessage(TPromptKind::Warning, SolveErrorCaption(), error);
      } else {
        const TReportBox box = SolveErrorReport(id, description, error);
        ShowUserMessage(TPromptKind::Warning, box.caption, box.text);
      }
    } catch (...) {
      LogCaughtError("Defence error report");
    }
  });
}

void RecordRefutation(int32_t id, const TChessMove& move, const std::string& text, TSolvingHost& host) {
  RecordFoundSolution(&move, text.c_str(), id, true);
  SetProblemResultText(id, FoundSoFarText(id));
  host.FoundSoFarChanged(id);
}

// The run itself; what it leaves to present is returned.
TDefencePresentation RunDefence(const TSolveRequest& request, TChessboard* P, TSolvingHost& host, TBusyScope& busy,
                                TRegisterExchange& exchange) {
  TProblem* problem = request.problem.get();
  const int32_t id = problem->m_nId;
  const bool fast = request.quickDefence;
  const bool exact = !fast;
  TDefencePresentation out;
  out.problem = request.problem;
  out.id = id;
  out.position = P;

  RecordFoundSolution(nullptr, nullptr, id);
  SetProblemResultText(id, std::string());
  problem->m_pfnRefutationFound = nullptr;
  problem->m_pfnProgress = nullptr;
  problem->m_bStopRequested = 0;
  problem->ResetSolveState();

  if (P->m_pSearchContext != nullptr) P->m_pSearchContext->m_State.p.m_HeurParams.m_nRelaxCount = 0;
  if (P->m_cPass == 0) P->m_cPass = 1;

  // The cheap analyses, on the register the earlier solves left.
  std::vector<TMoveText> preList;
  int separatorIndex = 255;
  uint8_t res = P->m_shPliesLeft < 12 ? 254 : AnalyseDefencesByRegister(P, preList, exact);
  TMoveList replies;
  const int legal = GenerateBlackMovesAll(P, replies);
  bool singleLegal = legal == 1;
  bool avoidsFastMate = false;
  if (!singleLegal && legal > 1) {
    if (P->m_pSearchContext != nullptr) P->HeurParams = ComputeHeurParams(P);
    TChessMove only{};
    if (FindOnlyReplyAvoidingFastMate(P, &only)) {
      replies[0] = only;
      singleLegal = true;
      avoidsFastMate = true;
    }
  }
  bool onlyReply = singleLegal;
  if (exact && singleLegal) onlyReply = IsMateKnownAfterBlackMove(P, replies[0]);
  std::vector<TMoveText> pdList;
  const int16_t pd = AnalyseDefencesByPrecalculatedData(P, pdList, exact);

  exchange.Exchange();
  problem->m_bDefenceSearch = 1;
  problem->m_shRepetitionStartPlies = P->m_shPliesLeft;
  {
    std::lock_guard<std::mutex> guard(problem->m_mtxNodeCountCache);
    problem->m_mapNodeCountCache.clear();
  }
  problem->m_bSafeMode = !ProblemSettings().QuickMode.load() || problem->HasOption(OPT_SAFEMODE);
  // The setting is held as the option's value + 1 already.
  problem->m_nSchedulerLevels = static_cast<uint8_t>(
      std::max<int16_t>(0, GetMovesLeftForLineLimit(P, static_cast<int16_t>(ProblemSettings().SchedulerLevels.load()))));

  if (P->m_shPliesLeft == 0) return out;
  P->m_cPass = 1;
  P->RecountFiguresAndValidate(true);

  // An earlier position of the played line repeats: the analysis ends.
  if (pd == -1 && FindRepeatedPosition(P) != nullptr) {
    out.kind = TDefencePresentation::TKind::Repetition;
    return out;
  }

  std::vector<TChessMove> found;
  bool fromRegister = false;
  if (!onlyReply) {
    const bool decided = res != 254;
    if (res == 254 && pd == -1 && request.useStoredSolution && HasBoardImpliedRights(P)) {
      TChessMove m{};
      const uint8_t r = FindMateInChessboardRegister(&problem->m_mapRegister, P->m_shPliesLeft, P->m_aBoard, &m);
      if (r != 254) {
        fromRegister = true;
        res = r == 0 ? 1 : 0;
        found.push_back(m);
      }
    }
    if ((fromRegister || decided) && !preList.empty()) {
      bool present = false;
      for (const TChessMove& m : found) present = present || SameMove(m, preList.front().move);
      if (!present) found.push_back(preList.front().move);
    }
  }

  busy.Start();
  if (res == 254 && !onlyReply && pd == -1) {
    TSearchState& state = P->m_pSearchContext->m_State;
    for (;;) {
      ResetSearchArrays(state);
      if (P->Heur == 0) P->HeurParams = ComputeHeurParams(P);
      res = SearchBlackReplies(P);
      if (res >= 1 && res <= 127) break;
      // Nothing to relax without heuristics.
      if (IsStopped(problem) || P->Heur == 0 || TryRelaxSpecialHeuristics(P) == RELAX_DONE) break;
    }
    if (res >= 128 && !IsStopped(problem)) {
      // Once more without heuristics.
      const uint32_t heur = P->Heur;
      P->m_cPass = 2;
      P->Heur = 0;
      P->HeurParams = ComputeHeurParams(P);
      ResetSearchArrays(state);
      res = SearchBlackReplies(P);
      if (res == 253) res = 0;
      P->m_cPass = 1;
      P->Heur = heur;
      P->HeurParams = ComputeHeurParams(P);
    }
    if (res >= 128) res = 0;
    // The search tells whether a defence exists; the defences themselves are
    // the replies after which White has no mate within the plies left.
    if (res == 0 && !IsStopped(problem)) {
      TMoveList legalReplies;
      GenerateDefenceReplies(P, legalReplies);
      for (const TChessMove& reply : legalReplies) {
        if (IsStopped(problem)) break;
        TChessboard* copy = nullptr;
        const int made = MakeBlackMoveOnCopy(P, reply, &copy);
        if (made == 0) continue;
        const std::string text = LastMoveToText(copy).second;
        bool refutes = made < 0;
        if (!refutes) {
          TSearchStateKeeper keep(P, copy);
          refutes = !MatesWithoutHeuristics(copy) && !IsStopped(problem);
        }
        if (!refutes) continue;
        found.push_back(reply);
        RecordRefutation(id, reply, text, host);
        if (fast) break;
      }
      if (found.empty() && !IsStopped(problem)) res = 1;  // no reply escapes after all
    }
  }
  busy.Stop();

  exchange.Restore();
  problem->m_bDefenceSearch = 0;

  if (IsStopped(problem) && found.empty()) {
    out.kind = TDefencePresentation::TKind::Stopped;
    return out;
  }
  const bool stopped = IsStopped(problem);

  // The reply to present.
  if (pd == -1 && !onlyReply) {
    TChessMove cand = found.empty() ? TChessMove{} : found.front();
    if (res != 0 && IsEmptyMove(cand) && !stopped) cand = ChooseDefenceByElimination(P, true);
    // The problem stays among the running solves until the run ends.
    if (res != 0 && P->m_shPliesLeft <= 8 && !IsEmptyMove(cand) && !stopped) {
      const TChessMove before = cand;
      const int separatorBefore = separatorIndex;
      const std::vector<TMoveText> preListBefore = preList;
      try {
        TThreatsMap threats;
        FindThreatsAfterBlackPass(P, 1, threats);
        for (int16_t depth : {3, 5, 7})
          if (threats.empty() && P->m_shPliesLeft > depth) FindThreatsAfterBlackPass(P, depth, threats);
        TChessMove threatMove{};
        const TChessMove* threat = nullptr;
        if (threats.size() == 1 && threats.begin()->second.size() == 1) {
          threatMove = threats.begin()->second.front().first;
          threat = &threatMove;
        }
        TScopedValue<std::atomic<uint8_t>, uint8_t> mode(problem->m_nSolveMode, SOLVE_MODE_ALL_SOLUTIONS);
        TScopedValue<TSolvingProgressCallback, TSolvingProgressCallback> progress(problem->m_pfnProgress, nullptr);
        TChessboard* copy = CopyToNextPly(P);
        TChessMove m = cand;
        uint16_t a = P->m_shPliesLeft > 0 ? static_cast<uint16_t>(P->m_shPliesLeft - 1) : 0;
        if (MakeBlackMoveOnGuiBoard(copy, m) == 1) a = QuickestMateLength(copy);
        std::vector<TDefenceCandidate> ties;
        const TChessMove best = FindBestLookingDefence(P, a, threat, ties);
        if (ties.size() == 1) {
          cand = best;
        } else if (ties.size() >= 2) {
          cand = PreferQueenPromotion(ties.front().move, ties);
        }
        if (!ties.empty()) {
          preList.clear();
          for (const TDefenceCandidate& tie : ties) AddMoveText(preList, tie.move, tie.text);
          separatorIndex = static_cast<int>(
              std::count_if(ties.begin(), ties.end(), [](const TDefenceCandidate& t) { return t.flag == 0; }));
        }
      } catch (...) {
        cand = before;
        separatorIndex = separatorBefore;
        preList = preListBefore;
      }
    }
    if (IsEmptyMove(cand)) cand = ChooseDefenceByElimination(P, true);
    if (!fromRegister && !stopped && P->m_shPliesLeft > 12 && HasBoardImpliedRights(P) && !IsEmptyMove(cand))
      problem->m_mapRegister.InsertDefence(P->m_shPliesLeft, P->m_aBoard, res == 0, &cand, true);
    if (found.empty())
      found.push_back(cand);
    else if (!SameMove(found.front(), cand))
      found.front() = cand;
  }
  if (onlyReply) found.assign(1, replies[0]);
  if (pd != -1) found.assign(1, pdList.empty() ? TChessMove{} : pdList.front().move);

  if (found.empty() || (found.size() == 1 && IsEmptyMove(found.front()))) {
    out.kind = TDefencePresentation::TKind::NoMove;
    return out;
  }
  out.kind = TDefencePresentation::TKind::Moves;
  out.found = found;
  for (const TChessMove& m : found) out.foundTexts.push_back(MoveTextOn(P, m));

  TDefenceStatus status;
  status.onlyReply = onlyReply;
  status.avoidsFastMate = avoidsFastMate;
  status.onlyReplyMateKnown = onlyReply && !avoidsFastMate && IsMateKnownAfterBlackMove(P, replies[0]);
  status.lost = pd == -1 ? res != 0 : (pd != 0 && pd <= static_cast<int16_t>(P->m_shPliesLeft));
  status.singleLegal = singleLegal;
  status.fromRegister = fromRegister;
  status.stopped = stopped;
  status.moves = out.foundTexts;
  if (pd == -1) {
    for (const TMoveText& entry : preList) status.equivalents.push_back(entry.text);
    status.separatorIndex = separatorIndex;
  } else {
    for (const TMoveText& entry : pdList) status.equivalents.push_back(entry.text);
    status.fromPrecalculatedData = true;
  }
  out.status = DefenceStatusText(status);
  bool regression = false;
  if (auto* control = dynamic_cast<TSolveControlHost*>(&host)) regression = control->IsRegressionTestActive();
  out.pauseMs = regression ? 100 : 800;
  return out;
}

}  // namespace

void BlackDefenceThreadProc(const TSolveRequest& request) {
  TProblem* problem = request.problem.get();
  if (problem == nullptr) return;
  const int32_t id = problem->m_nId;
  TSolvingHost& host = SolvingHost();
  // A move still being shown on the board ends first.
  while (MovePresentationCount().load() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  TDefenceRunScope scope(problem);
  TChessboard* P = request.root != nullptr ? request.root : problem->m_pCurrentPosition;
  try {
    if (P == nullptr || P->m_pSearchContext == nullptr || P->IsWhiteToMove())
      throw SolverError("The position to analyse has no Black move.");
    auto work = std::make_unique<TAggregatedTemporaryChessboardRegister>();
    work->m_pProblem = problem;
    const TChessboard* start = problem->StartPosition();
    const uint32_t buckets = BucketCountForDepth(start != nullptr ? start->m_shLinePlies : P->m_shLinePlies);
    SetBucketCount(work.get(), buckets, true);
    TAggregatedTemporaryChessboardRegister* own = problem->m_tempRegister.get();
    if (own != nullptr) SetBucketCount(own, buckets, true);
    TDefencePresentation presentation;
    {
      TRegisterExchange exchange(own, work.get());
      TBusyScope busy(host, id);
      presentation = RunDefence(request, P, host, busy, exchange);
    }
    problem->m_bDefenceSearch = 0;
    RegisterSolvingThread(false, id);
    PostPresentation(std::move(presentation));
  } catch (...) {
    const std::string error = CaughtErrorText();
    problem->m_bDefenceSearch = 0;
    RegisterSolvingThread(false, id);
    try {
      host.SetStatusText(std::string());
      PostError(request.problem, request.description, error);
    } catch (...) {
      LogCaughtError("Defence thread");
    }
  }
}
