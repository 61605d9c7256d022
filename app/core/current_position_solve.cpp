#include "app/core/current_position_solve.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "app/core/black_defence.h"
#include "app/core/heuristics_validation.h"
#include "app/core/progress_receiver.h"
#include "app/core/problem_helpers.h"
#include "app/core/regression_test.h"
#include "app/core/result_texts.h"
#include "app/core/solve_control.h"
#include "app/core/solving_threads.h"
#include "app/core/ui_language.h"
#include "app/core/view_state.h"
#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristic_set.h"
#include "engine/position/black_reply_batches.h"
#include "engine/position/endgame_tests.h"
#include "engine/predicates/make_move_predicates_standin.h"
#include "engine/search/mate_in_one.h"
#include "engine/search/short_searches.h"
#include "storage/precalc/global_register_standin.h"
#include "engine/position/board_moves.h"
#include "engine/position/flights.h"
#include "engine/position/language.h"
#include "engine/position/notation.h"
#include "engine/position/search_context.h"
#include "engine/position/white_moves.h"
#include "engine/search/solve_position.h"
#include "engine/search/solve_preparation.h"
#include "engine/search/solve_records.h"
#include "engine/search/solve_state.h"
#include "engine/search/user_prompt.h"
#include "platform/solver_error.h"
#include "problems/options_file.h"
#include "problems/problem.h"
#include "storage/registers/temporary_register.h"

namespace {

std::string Pick(const char* polish, const char* english, const char* ukrainian) {
  return SelectLanguageText(LanguageId.load(), polish, english, ukrainian);
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

uint64_t NowMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

uint32_t MoveKey(const TChessMove& move) {
  return static_cast<uint32_t>(move.From) | (static_cast<uint32_t>(move.To) << 8) |
         (static_cast<uint32_t>(move.PromotionKind()) << 16);
}

void AppendOnce(std::vector<TChessMove>& moves, const TChessMove& move) {
  const uint32_t key = MoveKey(move);
  for (const TChessMove& m : moves)
    if (MoveKey(m) == key) return;
  moves.push_back(move);
}

// The problem's temporary register as the search uses it.
TAggregatedTemporaryChessboardRegister* SearchRegister(TProblem* problem) {
  return problem->m_pRegister != nullptr ? problem->m_pRegister : problem->m_tempRegister.get();
}

// Waits while the problem's solve is paused; true when it is stopped.
bool WaitWhilePaused(const TProblem* problem) {
  while (problem->m_nSolveState.load() == SOLVE_PAUSE) SleepMs(100);
  return problem->m_nSolveState.load() >= SOLVE_STOP || problem->m_bStopRequested.load() != 0;
}

// The position allows an en passant capture or keeps castling rights: the
// registers, keyed by the board alone, are not asked about it.
bool HasRightsBeyondBoard(const TChessboard* position) { return HasNoCastlingOrEnPassantRights(position) == 0; }

// White moves of `position` known from the temporary register to mate
// within `plies`.
std::vector<TChessMove> ListKnownMatingMoves(TProblem* problem, TChessboard* position, uint16_t plies) {
  std::vector<TChessMove> known;
  TAggregatedTemporaryChessboardRegister* reg = SearchRegister(problem);
  if (reg == nullptr || plies < 3) return known;
  TMoveList moves;
  BuildWhiteMoves(position, moves);
  for (TChessMove move : moves) {
    TChessboard* next = CopyToNextPly(position);
    move.Flag = 0;
    if (MakeWhiteMoveOnGuiBoard(next, move) == 0) continue;
    if (FindMateInfo(reg, static_cast<uint16_t>(plies - 1), next, next->Heur, next->HeurParams) == 1)
      known.push_back(move);
  }
  return known;
}

// The text of one found move: its notation with the check or mate sign and
// its mate quality.
std::string MoveResultText(TChessboard* position, const TChessMove& move) {
  const std::vector<uint8_t> quality{GetMateQualityOfMove(position, move)};
  return FormatSolutionMoves(position, {move}, &quality);
}

// The precalculated data holds a value for the position.
bool IsInPrecalculatedData(const TChessboard* position) {
  TGlobalRegister* reg = GetGlobalRegister(position);
  if (reg == nullptr) return false;
  const int16_t value = IsMateByIndex(reg, position);
  ReleaseGlobalRegister(GlobalRegisterSet(), reg);
  return value >= 0;
}

std::string DepthMark(uint16_t depth) { return std::to_string(depth / 2 + 1); }

}  // namespace

std::atomic<int>& CurrentPositionThreadCount() {
  static std::atomic<int> count{0};
  return count;
}

std::atomic<int>& CurrentPositionResultsPresented() {
  static std::atomic<int> count{0};
  return count;
}

std::vector<uint16_t> BuildDepthSchedule(uint16_t plies, int16_t knownDepth, bool allowDeepestShortDepth) {
  std::vector<uint16_t> schedule{plies};
  auto add = [&schedule](uint16_t depth) {
    if (std::find(schedule.begin(), schedule.end(), depth) == schedule.end()) schedule.push_back(depth);
  };
  if (plies > 1) add(1);
  if (knownDepth > 0 && knownDepth < plies) add(static_cast<uint16_t>(knownDepth));
  if (plies > 4) add(3);
  if (plies > 6) add(5);
  if (plies > 9) add(7);
  if (plies > 11) add(9);
  if (plies > 13) add(11);
  if (plies > 15 && allowDeepestShortDepth) add(13);
  std::sort(schedule.begin(), schedule.end());
  return schedule;
}

std::string FormatMovesByDepth(const TMoveTextsByDepth& texts, bool noDepthMarks) {
  std::string result;
  bool firstGroup = true;
  uint16_t previousDepth = 0;
  for (const auto& [depth, moves] : texts) {
    bool firstInGroup = true;
    for (const std::string& text : moves) {
      if (!result.empty()) {
        if (!firstInGroup) {
          result += ", ";
        } else if (!firstGroup) {
          if (!noDepthMarks) result += " (#" + DepthMark(previousDepth) + ") ";
          result += " | ";
        }
      }
      result += text;
      firstInGroup = false;
    }
    if (!moves.empty()) {
      firstGroup = false;
      previousDepth = depth;
    }
  }
  return result;
}

std::string FromRegisterText() { return Pick(" (z rejestru)", " (from register)", " (з реєстру)"); }

std::string ResultOfAnalysisCaption() {
  return Pick("Wynik poszukiwania mata", "Result of analysis", "Результат аналізу");
}

std::string NoSolutionFoundText(const std::string& detail) {
  if (detail.empty()) return Pick("Nie znaleziono rozwiązań", "No solution found", "Рішення не знайдено");
  return Pick("Nie znaleziono rozwiązań (", "No solution found (", "Рішення не знайдено (") + detail + ")";
}

std::string PassWithoutHeuristicsOffNote() {
  return Pick(" UWAGA: Przebieg bez heurystyk jest obecnie wyłączony (p. okno wyboru heurystyk)",
              " NOTE: Pass without heuristics is currently switched off (see heuristics selection dialog box)",
              " ПРИМІТКА. Перехід без евристики наразі вимкнено (див. діалогове вікно вибору евристики) ");
}

void SolveFromCurrentPosition(TProblem* problem, TChessboard* position, const std::vector<uint16_t>& schedule,
                              bool allSolutions, TCurrentPositionSolve& result) {
  const uint16_t plies = position->m_shPliesLeft;
  const uint16_t linePlies = position->m_shLinePlies;
  TMoveTextsByDepth textsByDepth;
  bool firstSweepWrote = false;
  auto sweepEnds = [&] { return (result.found && !allSolutions) || WaitWhilePaused(problem); };
  auto restorePlies = [&] {
    position->m_shPliesLeft = plies;
    position->m_shLinePlies = linePlies;
  };

  // First sweep: the moves the registers already know to mate.
  if (!HasRightsBeyondBoard(position)) {
    uint16_t previousDepth = 0;
    for (const uint16_t depth : schedule) {
      if (sweepEnds()) break;
      PrepareStartPosition(position, depth);
      for (const TChessMove& move : ListKnownMatingMoves(problem, position, depth)) {
        if (result.depthOf.count(MoveKey(move)) != 0) continue;
        AppendOnce(result.solutions, move);
        result.depthOf[MoveKey(move)] = depth;
        result.found = true;
        if (!result.analysisText.empty()) {
          if (previousDepth == depth)
            result.analysisText += ", ";
          else
            result.analysisText += " (#" + DepthMark(previousDepth) + Pick(" lub mniej) ", " or less) ", " або менш) ") +
                                   " | ";
        }
        result.analysisText += MoveResultText(position, move);
        textsByDepth[depth].push_back(MoveResultText(position, move));
        firstSweepWrote = true;
        previousDepth = depth;
      }
      restorePlies();
    }
  }

  // Second sweep: the engine, depth by depth.
  const TChessboard saved = *position;
  for (const uint16_t depth : schedule) {
    if (sweepEnds()) break;
    PrepareStartPosition(position, depth);
    DecideGlobalRegisterProbe(position);
    const uint8_t passType = (depth == schedule.back() && position->Heur == 0) ? 2 : 1;
    std::vector<TChessMove> found;
    const int8_t solved = SolvePosition(position, depth, &found, false, false, false, false, false, passType);
    std::memcpy(static_cast<void*>(position), &saved, sizeof(TChessboard));
    if (solved == 1) result.found = true;
    // A stopped search reports only the first moves it proved.
    bool changed = false;
    for (const TChessMove& move : found) {
      const uint32_t key = MoveKey(move);
      const auto known = result.depthOf.find(key);
      if (known != result.depthOf.end() && known->second <= depth) continue;
      if (known == result.depthOf.end()) {
        AppendOnce(result.solutions, move);
      } else {
        // Mates at this depth and was recorded deeper: the old text goes.
        std::vector<std::string>& old = textsByDepth[known->second];
        const std::string text = MoveResultText(position, move);
        old.erase(std::remove(old.begin(), old.end(), text), old.end());
        if (old.empty()) textsByDepth.erase(known->second);
      }
      result.depthOf[key] = depth;
      textsByDepth[depth].push_back(MoveResultText(position, move));
      result.found = true;
      changed = true;
    }
    if (changed) {
      result.analysisText = FormatMovesByDepth(textsByDepth, firstSweepWrote);
      std::stable_sort(result.solutions.begin(), result.solutions.end(),
                       [&](const TChessMove& a, const TChessMove& b) {
                         return result.depthOf[MoveKey(a)] < result.depthOf[MoveKey(b)];
                       });
    }
  }
  restorePlies();
}


// ---- the analysis from the precalculated data ----

namespace {

bool BlackKingOnEdge(const TChessboard* r) {
  return r->m_cBlackKingFile == 0 || r->m_cBlackKingFile == 7 || r->m_cBlackKingRank == 0 ||
         r->m_cBlackKingRank == 7;
}

bool BlackKingInCorner(const TChessboard* r) {
  return (r->m_cBlackKingFile == 0 || r->m_cBlackKingFile == 7) && (r->m_cBlackKingRank == 0 || r->m_cBlackKingRank == 7);
}

int BlackMenNextToKing(const TChessboard* r) {
  int count = 0;
  for (int df = -1; df <= 1; ++df)
    for (int dr = -1; dr <= 1; ++dr) {
      const int f = r->m_cBlackKingFile + df, k = r->m_cBlackKingRank + dr;
      if ((df != 0 || dr != 0) && IsOnBoard(f, k) && IsBlack(r->m_aBoard[MakeSquare(f, k)])) ++count;
    }
  return count;
}

int MenBesidesKings(const TChessboard* r) {
  return r->WhitePieceCount() + r->BlackPieceCount() + r->m_nWhitePawns + r->m_nBlackPawns;
}

// A position of more than five men is looked up only when a locked or
// single-queen set-up makes its data meaningful.
bool LargeMaterialGateOpen(TChessboard* r, bool capturedOrPromoted) {
  bool open = (r->Heur & SH_SINGLEQUEENMATE) != 0;
  if (!open && (capturedOrPromoted || r->m_shPliesLeft == r->m_shLinePlies))
    open = AreBlackFiguresLockedWithoutWhiteQueen(r, 0) != 0 || AreBlackFiguresLockedWithoutWhiteQueen(r, 1) != 0;
  if (!open) return false;
  // Away from the line's start the data serves the queen's mates only.
  return r->m_shPliesLeft == r->m_shLinePlies || r->m_nWhiteQueens > 0;
}

constexpr int kNonMate = 0;
constexpr int kUndecided = -1;

// The stored distance (plies) of the reply position, 0 for no mate, or
// kUndecided when the material rules cannot judge it either.
int JudgeReply(TChessboard* r, bool captured, bool capturedOrPromoted) {
  if (HasNoCastlingOrEnPassantRights(r) == 0) return JudgeSmallMaterial(r, captured);
  const int n = MenBesidesKings(r);
  if (n == 0 || (n > 5 && !LargeMaterialGateOpen(r, capturedOrPromoted))) {
    r->m_shHeurFlags = static_cast<int16_t>(r->m_shHeurFlags & ~HF_GLOBAL_REGISTER);
    return JudgeSmallMaterial(r, captured);
  }
  TGlobalRegisterSet* registry = GlobalRegisterSet();
  TGlobalRegister* reg = GetGlobalRegister(r);
  if (reg == nullptr) {
    r->m_shHeurFlags = static_cast<int16_t>(r->m_shHeurFlags & ~HF_GLOBAL_REGISTER);
    return JudgeSmallMaterial(r, captured);
  }
  r->m_shHeurFlags = static_cast<int16_t>(r->m_shHeurFlags | HF_GLOBAL_REGISTER);
  const int16_t value = IsMateByIndex(reg, r);
  ReleaseGlobalRegister(registry, reg);
  // A position the data holds no value for is judged like one without data.
  if (value < 0) return JudgeSmallMaterial(r, captured);
  return value;
}

}  // namespace

int JudgeSmallMaterial(TChessboard* r, bool captured) {
  if (r->m_nWhiteQueens + r->m_nWhiteRooks > 0) return kUndecided;
  const int minors = r->m_nWhiteBishops + r->m_nWhiteKnights;
  if (minors > 2 || (minors == 2 && r->m_nWhiteKnights != 2)) return kUndecided;
  if (minors == 0) {
    // Whether the pawns can still promote or come near the king in time is
    // not judged here.
    return r->m_nWhitePawns == 0 ? kNonMate : kUndecided;
  }
  if (minors == 1) {
    if (r->m_nWhitePawns > 0) return kUndecided;
    const int next = BlackMenNextToKing(r);
    if (r->m_nWhiteBishops == 1) {
      if (next == 0) return kNonMate;
      const Square king = r->BlackKingSquare();
      if (next == 1 && !BlackKingInCorner(r) && king != MakeSquare(1, 7) && king != MakeSquare(6, 7)) return kNonMate;
      return kUndecided;
    }
    const bool rookFilePawn = (r->m_cBlackKingFile == 0 || r->m_cBlackKingFile == 7) &&
                              HasBlackPawnOnFile(r, r->m_cBlackKingFile);
    if (!rookFilePawn && r->BlackPieceCount() + r->m_nBlackPawns <= 1) return kNonMate;
    if (r->m_nBlackPawns > 0) return kUndecided;
    const int score = (BlackKingInCorner(r) ? 2 : 0) + (BlackKingOnEdge(r) ? 3 : 0) + next;
    const int distance = std::max(std::abs(r->m_cBlackKingFile - r->m_cWhiteKingFile),
                                  std::abs(r->m_cBlackKingRank - r->m_cWhiteKingRank));
    if (score < 4 || (score < 5 && distance > 2)) return kNonMate;
    return kUndecided;
  }
  // Two knights.
  if (r->m_nWhitePawns + r->m_nBlackPawns > 0) return kUndecided;
  if (r->BlackPieceCount() == 0) {
    if (!BlackKingOnEdge(r)) return kNonMate;
    return captured ? kUndecided : kNonMate;
  }
  if (r->m_nBlackBishops + r->m_nBlackKnights > 0) return kUndecided;
  if (!BlackKingOnEdge(r)) return kNonMate;
  if (r->m_nBlackRooks == 0) return IsMateInOne(r) != 0 ? kUndecided : kNonMate;
  if (r->m_shPliesLeft <= 1) return IsMateInOne(r) != 0 ? kUndecided : kNonMate;
  if (r->m_shPliesLeft == 3) return IsWhiteMateInTwo(r) != 0 ? kUndecided : kNonMate;
  TChessboard copy = *r;
  copy.m_shPliesLeft = 3;
  return IsWhiteMateInTwo(&copy) != 0 ? kUndecided : kNonMate;
}

TQuickAnalysis AnalyseFromPrecalculatedData(TChessboard* position) {
  TQuickAnalysis analysis;
  const uint32_t savedHeur = position->Heur;
  const uint32_t savedParams = position->HeurParams;
  struct TRestore {
    TChessboard* p;
    uint32_t heur, params;
    ~TRestore() {
      p->Heur = heur;
      p->HeurParams = params;
    }
  } restore{position, savedHeur, savedParams};
  position->Heur &= SH_SINGLEQUEENMATE;
  position->HeurParams = ComputeHeurParams(position);
  TMoveList moves;
  BuildWhiteMoves(position, moves);
  for (TChessMove move : moves) {
    move.Flag = 0;
    const bool whiteCaptured = position->m_aBoard[move.To] != 0;
    TChessboard* afterWhite = CopyToNextPly(position);
    if (MakeWhiteMoveOnGuiBoard(afterWhite, move) == 0) continue;
    const bool whitePromoted = move.PromotionKind() != 0;
    TMoveList replies;
    if (afterWhite->IsBlackInCheck()) {
      GenerateBlackKingMovesAndCheckEvasions(afterWhite, replies);
    } else {
      for (int sq = 0; sq < 64; ++sq)
        if (IsBlack(afterWhite->m_aBoard[sq]))
          GenerateBlackFigureMoves(afterWhite, static_cast<Square>(sq), replies);
      AppendBlackPassWhenAllowed(afterWhite, replies);
    }
    bool anyLegal = false;
    bool nonMate = false;
    int deepest = -1;
    for (TChessMove reply : replies) {
      reply.Flag = 0;
      const bool pass = reply.From == reply.To;
      const bool blackCaptured = !pass && afterWhite->m_aBoard[reply.To] != 0;
      const bool blackPromoted = reply.PromotionKind() != 0;
      TChessboard* r = CopyToNextPly(afterWhite);
      const uint8_t made = MakeBlackMoveOnGuiBoard(r, reply, 0);
      if (made == 0) continue;
      anyLegal = true;
      if (made == 255) {
        nonMate = true;
        break;
      }
      const int judged = JudgeReply(r, blackCaptured || whiteCaptured, blackCaptured || blackPromoted || whitePromoted);
      if (judged == kUndecided) return TQuickAnalysis{};
      if (judged == kNonMate) {
        nonMate = true;
        break;
      }
      deepest = std::max(deepest, judged);
    }
    uint16_t depth = 0;
    if (nonMate) {
      depth = 0;
    } else if (anyLegal) {
      depth = deepest > 0 ? static_cast<uint16_t>(deepest + 2) : 0;
    } else {
      depth = afterWhite->IsBlackInCheck() ? 1 : 0;
    }
    analysis.movesByDepth[depth].push_back(move);
  }
  analysis.decided = true;
  return analysis;
}

TQuickAnalysisResult DescribeQuickAnalysis(TChessboard* position, const TQuickAnalysis& analysis, uint16_t plies,
                                           uint16_t problemPlies) {
  TQuickAnalysisResult result;
  const int oddPlies = (problemPlies + 1) / 2 * 2 - 1;
  for (const auto& [depth, moves] : analysis.movesByDepth) {
    if (depth == 0 || moves.empty()) continue;
    const bool inTime = depth <= plies;
    std::vector<uint8_t> qualities;
    for (const TChessMove& move : moves) qualities.push_back(GetMateQualityOfMove(position, move));
    const std::string beyond = " >> #" + std::to_string((oddPlies + depth - plies + 1) / 2) + " ";
    if (!result.analysisText.empty()) result.analysisText += " | ";
    if (!inTime) result.analysisText += beyond;
    result.analysisText += FormatSolutionMoves(position, moves, &qualities);
    if (inTime) {
      for (const TChessMove& move : moves) AppendOnce(result.solutions, move);
    } else if (result.solutions.empty()) {
      if (!result.noSolutionDetail.empty()) result.noSolutionDetail += " | ";
      result.noSolutionDetail += beyond + FormatSolutionMoves(position, moves, nullptr);
    }
  }
  return result;
}

// ---- the thread ----

namespace {

// What the window shows when the solve ends.
struct TCurrentPositionOutcome {
  int32_t problemId = -1;
  std::string description;
  std::vector<TChessMove> solutions;
  std::vector<std::string> moveTexts;  // for the completion box of a problem no longer shown
  std::string statusText;
  std::string noSolutionDetail;
  bool stopped = false;
  bool failed = false;
  std::string error;
  uint8_t wholeVariantModeAtStart = 0;
};

// The rest of "solve and show the whole main variant": the next solve starts
// when the shown problem still has plies left.
void ContinueWholeVariant(const TCurrentPositionOutcome& outcome) {
  std::atomic<uint8_t>& whole = WholeVariantMode();
  if (outcome.wholeVariantModeAtStart != 1 || whole.load() != 1) return;
  const auto problem = CurrentProblem();
  if (problem == nullptr || problem->m_nId != outcome.problemId) return;
  const TChessboard* shown = ViewState().shownBoard;
  auto* host = dynamic_cast<TSolveControlHost*>(&SolvingHost());
  if (shown != nullptr && shown->m_shPliesLeft > 0 && host != nullptr) {
    PostToGuiThread([] {
      try {
        if (auto* next = dynamic_cast<TSolveControlHost*>(&SolvingHost())) StartSolving(false, *next);
      } catch (...) {
        ShowUserMessage(TPromptKind::Warning, SolveErrorCaption(), CaughtErrorText());
      }
    });
  } else {
    whole = 0;
    RefreshView();
  }
}

// On the window's thread: the outcome goes to the shown board or, for a
// problem no longer shown, to that problem's board and its completion box.
// True when the presentation goes on in the first move's animation.
bool PresentOutcome(const TCurrentPositionOutcome& outcome) {
  TViewState& view = ViewState();
  TSolvingHost& host = SolvingHost();
  const int32_t id = outcome.problemId;
  const bool shown = view.currentId == id;
  if (outcome.failed) {
    host.SetStatusText(std::string());
    if (shown) {
      view.shownProblemSolving = false;
      RefreshView();
      ShowUserMessage(TPromptKind::Warning, SolveErrorCaption(), outcome.error);
    } else {
      const TReportBox box = SolveErrorReport(id, outcome.description, outcome.error);
      RefreshView();
      ShowUserMessage(TPromptKind::Warning, box.caption, box.text);
    }
    return false;
  }
  if (!shown) {
    const auto problem = OpenCollection().Find(id);
    if (problem != nullptr && !outcome.solutions.empty() && problem->m_pCurrentPosition != nullptr) {
      TChessboard* current = problem->m_pCurrentPosition;
      const TChessMove& first = outcome.solutions[0];
      if (current->m_shPliesLeft > 0 && current->RecountFigures(false) &&
          MakeMoveIfLegal(current, MoveKey(first)) != 0) {
        problem->m_pCurrentPosition = NextPlyRecord(current);
        SyncRedoListWithMove(first, id);
      }
    }
    RefreshView();
    const TReportBox box = SolveCompletionReport(id, outcome.description, outcome.moveTexts, outcome.stopped);
    ShowUserMessage(TPromptKind::Information, box.caption, box.text);
    return false;
  }
  host.SetStatusText(outcome.statusText);
  if (outcome.solutions.empty()) {
    view.shownProblemSolving = false;
    RefreshView();
    // A stopped search has not shown that there is no mate.
    if (!outcome.stopped)
      ShowUserMessage(TPromptKind::Information, ResultOfAnalysisCaption(),
                      NoSolutionFoundText(outcome.noSolutionDetail));
    return false;
  }
  RefreshView();
  host.AnimateAndPlayMove(outcome.solutions[0], IsRegressionTestRunning() ? 100 : 800, id,
                          [outcome](bool played) {
                            ViewState().shownProblemSolving = IsCurrentProblemSolving();
                            RefreshView();
                            if (played) ContinueWholeVariant(outcome);
                            CurrentPositionResultsPresented().fetch_add(1);
                          });
  return true;
}

// Gives the problem back and posts the outcome to the window's thread.
void FinishRun(TProblem* problem, TCurrentPositionOutcome outcome) {
  RegisterSolvingThread(false, problem->m_nId);
  PostToGuiThread([outcome = std::move(outcome)] {
    bool animating = false;
    try {
      animating = PresentOutcome(outcome);
    } catch (...) {
      LogCaughtError("Solve result");
    }
    if (!animating) CurrentPositionResultsPresented().fetch_add(1);
  });
}

// The clock and the busy indicator of the engine run.
class TEngineRunIndicators {
 public:
  TEngineRunIndicators(TSolvingHost& host, int32_t id) : m_host(host), m_id(id) {
    m_host.SetBusyIndicator(1);
    m_host.StartClock(m_id);
  }
  ~TEngineRunIndicators() {
    m_host.StopClock(m_id);
    m_host.SetBusyIndicator(0);
  }
  TEngineRunIndicators(const TEngineRunIndicators&) = delete;
  TEngineRunIndicators& operator=(const TEngineRunIndicators&) = delete;

 private:
  TSolvingHost& m_host;
  int32_t m_id;
};

void OnRebuilt(TProblem*) {}

}  // namespace

void SolveFromCurrentPositionThreadProc(const TSolveRequest& request) {
  TProblem* P = request.problem.get();
  if (P == nullptr) return;
  // Wait until no defence thread and no move presentation runs.
  while (BlackDefenceThreadCount().load() > 0 || MovePresentationCount().load() > 0) SleepMs(1);
  CurrentPositionThreadCount().fetch_add(1);
  TSolvingHost& host = SolvingHost();
  TCurrentPositionOutcome outcome;
  outcome.problemId = P->m_nId;
  outcome.description = request.description;
  outcome.wholeVariantModeAtStart = request.wholeVariantMode;
  try {
    if (request.root == nullptr) throw SolverError("No position to solve.");
    // The engine works on a copy with a context of its own.
    TContextBoard copy = CopyContextBoard(*request.root);
    TChessboard* Q = copy.get();
    const uint16_t p = Q->m_shPliesLeft;
    if ((p & 1) == 0) throw SolverError("White is not to move.");
    const TChessboard* start = P->StartPosition();
    if (P->m_tempRegister != nullptr)
      SetBucketCount(P->m_tempRegister.get(), start != nullptr && start->m_shLinePlies < 15 ? 0x4000 : 0x80000,
                     true);
    P->m_bSolvingFromCurrentPosition = 1;
    P->m_bStopRequested = 0;
    P->m_bSafeMode = !ProblemSettings().QuickMode.load() || P->HasOption(OPT_SAFEMODE);
    const int16_t levels = GetMovesLeftForLineLimit(
        Q, static_cast<int16_t>(std::max<int>(1, ProblemSettings().SchedulerLevels.load())));
    P->m_nSchedulerLevels = static_cast<uint8_t>(std::clamp<int>(levels, 0, 255));
    // The mode bit of a multithreaded start position stays: it describes that position.
    P->m_nSolveMode = static_cast<uint8_t>((P->m_nSolveMode.load() & SOLVE_MODE_MULTITHREADED_ROOT) |
                                           (request.allSolutions ? SOLVE_MODE_ALL_SOLUTIONS : SOLVE_MODE_FIRST_SOLUTION));
    ForgetRememberedHeuristicsChoice();
    DecideGlobalRegisterProbe(Q);
    const bool snapshotApplied = RestoreProblemHeuristicsSnapshot(P, Q);
    ClearProgressThreadRows(P->m_nId);
    RecordFoundSolution(nullptr, nullptr, P->m_nId);
    SetProblemResultText(P->m_nId, std::string());
    P->m_pfnProgress = &OnSolveFoundMove;
    P->m_pfnFoundMove = &OnSolveFoundMove;
    P->m_pfnStartPositionRebuilt = &OnRebuilt;

    int16_t knownDepth = -1;
    if (TAggregatedTemporaryChessboardRegister* reg = SearchRegister(P))
      knownDepth = FindShortestMateDepth(reg, p, Q, Q->Heur, Q->HeurParams);
    Q->m_cPass = 1;
    Q->RecountFiguresAndValidate(false);
    const bool deepest = (!snapshotApplied || knownDepth < 1) && (Q->Heur & SH_ZUGZWANGTRIANGLES) == 0;
    const std::vector<uint16_t> schedule = BuildDepthSchedule(p, knownDepth, deepest);

    TCurrentPositionSolve solve;
    bool fromRegister = false;
    if (p >= 3 && IsInPrecalculatedData(Q)) {
      const TQuickAnalysis quick = AnalyseFromPrecalculatedData(Q);
      if (quick.decided) {
        TQuickAnalysisResult described = DescribeQuickAnalysis(Q, quick, p, P->m_shPlies.load());
        solve.solutions = std::move(described.solutions);
        solve.analysisText = std::move(described.analysisText);
        outcome.noSolutionDetail = std::move(described.noSolutionDetail);
        fromRegister = true;
      }
    }
    uint64_t elapsed = 0;
    if (!fromRegister) {
      const uint64_t startMs = NowMs();
      // The time a heuristics dialog stays open is not solving time.
      uint64_t dialogMs = 0;
      P->m_pWaitTime = &dialogMs;
      struct TWaitTimeRelease {
        TProblem* problem;
        ~TWaitTimeRelease() { problem->m_pWaitTime = nullptr; }
      } release{P};
      {
        TEngineRunIndicators indicators(host, P->m_nId);
        StoreSchedulerState(P, SOLVE_RUN, kAllThreads);
        if (P->m_bStopRequested.load() != 0) RequestUserStop(P);
        SolveFromCurrentPosition(P, Q, schedule, request.allSolutions, solve);
      }
      elapsed = NowMs() - startMs;
      elapsed -= std::min(elapsed, dialogMs);
    }
    P->m_bSolvingFromCurrentPosition = 0;
    outcome.stopped = P->m_bStopRequested.load() != 0;
    outcome.solutions = solve.solutions;
    for (const TChessMove& move : solve.solutions)
      outcome.moveTexts.push_back(MoveToText(move, Q->m_aBoard[move.From], Q->m_aBoard[move.To] != 0));

    // Threats after the first solution of a direct mate: the mates of at
    // most three moves White would have after a Black pass (a longer search
    // would cost as much as the solve itself).
    std::string threatText;
    if (!solve.solutions.empty() && !outcome.stopped && P->m_nKind == PROBLEM_DIRECT_MATE && p >= 3) {
      TChessMove key = solve.solutions[0];
      key.Flag = 0;
      TChessboard* afterKey = CopyToNextPly(Q);
      if (MakeWhiteMoveOnGuiBoard(afterKey, key) != 0) {
        TThreatsMap threats;
        if (FindThreatsAfterBlackPass(afterKey, static_cast<int16_t>(std::min<int>(p - 2, 5)), threats) > 0)
          AppendThreatsText(threatText, threats, true);
      }
    }
    std::string movesText = solve.analysisText;
    if (movesText.empty()) {
      std::vector<uint8_t> qualities;
      for (const TChessMove& move : solve.solutions) qualities.push_back(GetMateQualityOfMove(Q, move));
      movesText = FormatSolutionMoves(Q, solve.solutions, &qualities);
    }
    if (outcome.stopped && solve.solutions.empty()) movesText = SolveStoppedText() + movesText;
    outcome.statusText = movesText + (fromRegister ? FromRegisterText() : SolvingTimeText(elapsed)) + threatText;
    if (solve.solutions.empty() && Q->m_pSearchContext != nullptr &&
        Q->m_pSearchContext->m_State.p.m_bFinalPass == 0) {
      if (!outcome.noSolutionDetail.empty()) outcome.noSolutionDetail += "; ";
      outcome.noSolutionDetail += PassWithoutHeuristicsOffNote();
    }
    // A solved position of a long line is kept among the solved problems.
    if (!fromRegister && !outcome.stopped && p > 12 && !HasRightsBeyondBoard(Q)) {
      const TChessMove* first = solve.solutions.empty() ? nullptr : &solve.solutions[0];
      P->m_mapRegister.Insert(p, Q->m_aBoard, !solve.solutions.empty(), first, true);
    }
  } catch (...) {
    outcome.failed = true;
    outcome.error = CaughtErrorText();
    outcome.stopped = P->m_bStopRequested.load() != 0;
  }
  P->m_bSolvingFromCurrentPosition = 0;
  P->m_pfnProgress = nullptr;
  P->m_pfnFoundMove = nullptr;
  P->m_pfnStartPositionRebuilt = nullptr;
  try {
    FinishRun(P, std::move(outcome));
  } catch (...) {
    RegisterSolvingThread(false, P->m_nId);
    LogCaughtError("Solve result");
  }
  CurrentPositionThreadCount().fetch_sub(1);
}
