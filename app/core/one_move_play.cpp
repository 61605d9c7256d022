#include "app/core/one_move_play.h"

#include <algorithm>
#include <utility>

#include "app/core/regression_test.h"
#include "app/core/solving_threads.h"
#include "app/core/ui_language.h"
#include "app/core/view_state.h"
#include "engine/position/attacks.h"
#include "engine/position/black_reply_batches.h"
#include "engine/position/board_moves.h"
#include "engine/position/language.h"
#include "engine/position/notation.h"
#include "engine/position/search_context.h"
#include "engine/position/white_moves.h"
#include "engine/search/user_prompt.h"
#include "platform/solver_error.h"
#include "problems/problem.h"

namespace {

std::string Pick(const char* polish, const char* english, const char* ukrainian) {
  return SelectLanguageText(LanguageId.load(), polish, english, ukrainian);
}

constexpr int kPieceValues[32] = {0, 10, 1, 0, 3, 0, 0, 0, 5, 0, 0, 0, 9, 0, 0, 0,
                                  3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// The moves of the side to move: the evasions in check, else the moves of
// every man (Black's pass added when the line allows it).
void GatherMoves(TChessboard* position, TMoveList& moves) {
  moves.Clear();
  if (position->IsWhiteToMove()) {
    BuildWhiteMoves(position, moves);
    return;
  }
  if (position->IsBlackInCheck()) {
    GenerateBlackKingMovesAndCheckEvasions(position, moves);
    return;
  }
  for (int sq = 0; sq < 64; ++sq)
    if (IsBlack(position->m_aBoard[sq])) GenerateBlackFigureMoves(position, static_cast<Square>(sq), moves);
  AppendBlackPassWhenAllowed(position, moves);
}

// Plays the move of the side to move on the next-ply record; the record or
// null when the move is not legal.
TChessboard* PlayOnNextRecord(TChessboard* position, TChessMove move) {
  // The ply stack ends at record 0: a line without plies left is not played on.
  if (position->m_shPliesLeft <= 1) return nullptr;
  TChessboard* next = CopyToNextPly(position);
  move.Flag = 0;
  const uint8_t made = position->IsWhiteToMove() ? MakeWhiteMoveOnGuiBoard(next, move)
                                                 : MakeBlackMoveOnGuiBoard(next, move, 0);
  return made != 0 ? next : nullptr;
}

uint8_t ListMenReaching(TChessboard* position, FigureCode colour, Square sq, TReachList& out) {
  if (colour == WHITE) return ListWhiteFiguresReachingSquare(position, FileOf(sq), RankOf(sq), out);
  return ListBlackMenReachingSquare(position, sq, out);
}

int MaterialOf(const TChessboard* position, FigureCode colour) {
  int sum = 0;
  for (const FigureCode code : position->m_aBoard)
    if ((code & colour) != 0) sum += PieceValue(code);
  return sum;
}

int CaptureGain(TChessboard* position, FigureCode mover);

}  // namespace

std::atomic<bool>& OneMoveThreadActive() {
  static std::atomic<bool> active{false};
  return active;
}

std::atomic<int>& OneMoveResultsPresented() {
  static std::atomic<int> count{0};
  return count;
}

int PieceValue(FigureCode code) { return kPieceValues[code & KIND_MASK]; }

int UsableReachCount(const TReachList& list) {
  int count = list.m_nCount;
  bool inRun = false;
  for (int i = 0; i < list.m_nCount; ++i) {
    const uint8_t entry = list[i];
    if (inRun) {
      if ((list[i - 1] & REACH_BEHIND) != 0)
        --count;
      else
        inRun = false;
    }
    if ((entry & REACH_PINNED) != 0) --count;
    if ((entry & (REACH_PINNED | REACH_BEHIND)) == (REACH_PINNED | REACH_BEHIND)) inRun = true;
  }
  return std::max(count, 0);
}

uint8_t ListBlackMenReachingSquare(TChessboard* position, Square sq, TReachList& out) {
  out.Clear();
  const int file = FileOf(sq), rank = RankOf(sq);
  auto add = [&](Square from, uint8_t flags) {
    if (IsBlackMoveForbiddenByPin(position, from, sq)) flags |= REACH_PINNED;
    out.Append(static_cast<uint8_t>(from | flags));
  };
  // The king next to the square.
  if (position->HasBlackKing() && std::abs(position->m_cBlackKingFile - file) <= 1 &&
      std::abs(position->m_cBlackKingRank - rank) <= 1 && position->BlackKingSquare() != sq)
    out.Append(position->BlackKingSquare());
  // Pawns, each with the bishops and queens behind it on its diagonal.
  for (int df = -1; df <= 1; df += 2) {
    if (!IsOnBoard(file + df, rank + 1)) continue;
    const Square pawn = MakeSquare(file + df, rank + 1);
    if ((position->m_aBoard[pawn] & (BLACK | KIND_MASK)) != BLACK_PAWN) continue;
    add(pawn, 0);
    for (int f = file + 2 * df, r = rank + 2; IsOnBoard(f, r); f += df, ++r) {
      const FigureCode code = position->m_aBoard[MakeSquare(f, r)];
      if (code == 0) continue;
      if (!IsBlack(code) || (code & BISHOP) == 0 || (code & KIND_MASK) == KNIGHT) break;
      add(MakeSquare(f, r), REACH_BEHIND);
    }
  }
  // Knights.
  static constexpr int kKnightSteps[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};
  for (const auto& step : kKnightSteps) {
    const int f = file + step[0], r = rank + step[1];
    if (IsOnBoard(f, r) && position->m_aBoard[MakeSquare(f, r)] == BLACK_KNIGHT) add(MakeSquare(f, r), 0);
  }
  // Lines: the first man of the line kind, then the men of that kind behind him.
  static constexpr int kLines[8][3] = {{1, 1, BISHOP},  {-1, 1, BISHOP}, {1, -1, BISHOP}, {-1, -1, BISHOP},
                                       {1, 0, ROOK},    {-1, 0, ROOK},   {0, 1, ROOK},    {0, -1, ROOK}};
  for (const auto& line : kLines) {
    bool first = true;
    for (int f = file + line[0], r = rank + line[1]; IsOnBoard(f, r); f += line[0], r += line[1]) {
      const FigureCode code = position->m_aBoard[MakeSquare(f, r)];
      if (code == 0) continue;
      // A pawn on the diagonal was listed with the men behind it.
      if (!IsBlack(code) || (code & KIND_MASK) == KNIGHT || (code & line[2]) == 0 || (code & KIND_MASK) == KING)
        break;
      add(MakeSquare(f, r), first ? 0 : REACH_BEHIND);
      first = false;
    }
  }
  return out.m_nCount;
}

bool HasNoExposedMen(TChessboard* position, FigureCode colour) {
  const FigureCode other = colour == WHITE ? BLACK : WHITE;
  for (int sq = 0; sq < 64; ++sq) {
    const FigureCode man = position->m_aBoard[sq];
    if ((man & colour) == 0) continue;
    TReachList attackers;
    ListMenReaching(position, other, static_cast<Square>(sq), attackers);
    const int a = UsableReachCount(attackers);
    if (a <= 0) continue;
    const Square first = attackers[0] & REACH_SQUARE_MASK;
    if (PieceValue(position->m_aBoard[first]) < PieceValue(man)) return false;
    TReachList defenders;
    ListMenReaching(position, colour, static_cast<Square>(sq), defenders);
    if (UsableReachCount(defenders) < a) return false;
  }
  return true;
}

namespace {

// The best gain of the captures of `mover` (the side to move).
int CaptureGain(TChessboard* position, FigureCode mover) {
  const FigureCode other = mover == WHITE ? BLACK : WHITE;
  if (HasNoExposedMen(position, other)) return 0;
  TMoveList moves;
  GatherMoves(position, moves);
  int result = 0;
  for (const TChessMove& move : moves) {
    const FigureCode victim = position->m_aBoard[move.To];
    if ((victim & other) == 0) continue;
    const int v = PieceValue(victim);
    if (v <= 0) continue;
    if (v < PieceValue(position->m_aBoard[move.From])) {
      // A defended cheaper man is taken only with two men bearing on it.
      TReachList defenders;
      ListMenReaching(position, other, move.To, defenders);
      if (UsableReachCount(defenders) > 0) {
        TReachList attackers;
        ListMenReaching(position, mover, move.To, attackers);
        if (UsableReachCount(attackers) < 2) continue;
      }
    }
    TChessboard* next = PlayOnNextRecord(position, move);
    if (next == nullptr) continue;
    result = std::max(result, v - CaptureGain(next, other));
  }
  return result;
}

}  // namespace

int GetWhiteCaptureGain(TChessboard* position) { return CaptureGain(position, WHITE); }
int GetBlackCaptureGain(TChessboard* position) { return CaptureGain(position, BLACK); }

int EvaluateMoveForPlay(TChessboard* position, const TChessMove& move) {
  const FigureCode moved = position->m_aBoard[move.To];
  const FigureCode mover = IsWhite(moved) ? WHITE : BLACK;
  const FigureCode other = mover == WHITE ? BLACK : WHITE;
  int opening = 0;
  if (position->m_shPliesLeft > 235) {
    static constexpr Square kCentre[8] = {MakeSquare(2, 3), MakeSquare(3, 3), MakeSquare(4, 3), MakeSquare(5, 3),
                                          MakeSquare(2, 4), MakeSquare(3, 4), MakeSquare(4, 4), MakeSquare(5, 4)};
    int control = 0;
    for (const Square sq : kCentre) {
      TReachList reach;
      ListMenReaching(position, mover, sq, reach);
      const int usable = UsableReachCount(reach);
      control += (FileOf(sq) == 3 || FileOf(sq) == 4) ? 2 * usable : usable;
    }
    opening = 5 * control;
    if (PieceValue(moved) >= 5) opening -= mover == WHITE ? 10 * (RankOf(move.To) + 1) : 10 * (8 - RankOf(move.To));
  }
  const int own = MaterialOf(position, mover);
  const int opp = MaterialOf(position, other);
  const int gain = CaptureGain(position, other);
  return (own - opp - gain) * 100 + opening;
}

void ChooseMoveToPlay(TChessboard* position, std::vector<TChessMove>& moves) {
  position->m_cPass = 2;
  TMoveList candidates;
  GatherMoves(position, candidates);
  int bestScore = -100000;
  bool haveBest = false;
  TChessMove best{};
  for (const TChessMove& move : candidates) {
    TChessboard* next = PlayOnNextRecord(position, move);
    if (next == nullptr) continue;
    const int score = EvaluateMoveForPlay(next, move);
    if (!haveBest || score > bestScore) {
      bestScore = score;
      best = move;
      haveBest = true;
    }
  }
  if (haveBest) moves.push_back(best);
}

std::string WaitStatusText() { return Pick("...poczekaj...", "...wait...", "...чекай..."); }

// ---- the thread ----

namespace {

struct TOneMoveOutcome {
  int32_t problemId = -1;
  bool chosen = false;
  TChessMove move{};
  std::string statusText;       // the move as the status line shows it
  std::string startMoveText;    // the move with the man of the problem's start position
  bool failed = false;
  bool solverError = false;     // the error came from the system itself
  std::string error;
};

// True when the presentation goes on in the move's animation.
bool PresentOneMove(const TOneMoveOutcome& outcome) {
  TSolvingHost& host = SolvingHost();
  const int32_t id = outcome.problemId;
  const std::string number = std::to_string(id);
  const bool shown = ViewState().currentId == id;
  RefreshView();
  if (outcome.failed) {
    if (!outcome.error.empty()) {
      if (shown) {
        ShowUserMessage(TPromptKind::Warning, Pick("Wystąpił błąd", "An error has occurred", "Сталася помилка"),
                        outcome.error);
      } else if (outcome.solverError) {
        ShowUserMessage(TPromptKind::Warning,
                        Pick("Wątek zakończył pracę z błędem.", "A thread has completed with error.",
                             "Потік завершено з помилкою."),
                        "No move found on chessboard of problem no " + number +
                            Pick(" z powodu błędu: ", " because of the following error: ", " через таку помилку: ") +
                            outcome.error);
      } else {
        ShowUserMessage(TPromptKind::Warning,
                        Pick("Wątek zakończył pracę z błędem.", "The thread completed with error",
                             "Потік завершено з помилкою "),
                        "No move found on chessboard of problemm no " + number +
                            Pick(" z powodu błędu: ", " because of the following error: ", " через таку помилку: ") +
                            outcome.error);
      }
    }
    host.SetStatusText(std::string());
    return false;
  }
  if (shown) {
    if (!outcome.chosen) {
      host.SetStatusText(std::string());
      return false;
    }
    const std::string status = outcome.statusText;
    host.AnimateAndPlayMove(outcome.move, IsRegressionTestRunning() ? 100 : 800, id, [status](bool) {
      SolvingHost().SetStatusText(status);
      RefreshView();
      OneMoveResultsPresented().fetch_add(1);
    });
    return true;
  }
  if (!outcome.chosen) {
    ShowUserMessage(TPromptKind::Warning, Pick("Wątek zakończył pracę.", "A thread has completed.", "Потік завершено. "),
                    "No move found on chessboard of problemm no " + number);
    host.SetStatusText(std::string());
  } else {
    ShowUserMessage(TPromptKind::Information,
                    Pick("Wykonany ruch na szachownicy problemu nr ", "Move made on chessboard of problem no ",
                         "Розроблено хід на шаховій дошці задачі № ") +
                        number,
                    outcome.startMoveText);
    host.SetStatusText(outcome.statusText);
  }
  return false;
}

}  // namespace

void SolveOneMoveThreadProc(const TSolveRequest& request) {
  TProblem* P = request.problem.get();
  if (P == nullptr) return;
  bool expected = false;
  if (!OneMoveThreadActive().compare_exchange_strong(expected, true)) return;
  TSolvingHost& host = SolvingHost();
  TOneMoveOutcome outcome;
  outcome.problemId = P->m_nId;
  RegisterSolvingThread(true, P->m_nId);
  host.SetStatusText(WaitStatusText());
  try {
    TChessboard* shown = request.root != nullptr ? request.root : P->m_pCurrentPosition;
    if (shown == nullptr) throw SolverError("No position to play on.");
    TContextBoard copy = CopyContextBoard(*shown);
    TChessboard* position = copy.get();
    position->RecountFiguresAndValidate(false);
    std::vector<TChessMove> chosen;
    ChooseMoveToPlay(position, chosen);
    if (!chosen.empty()) {
      const TChessMove& move = chosen[0];
      outcome.chosen = true;
      outcome.move = move;
      outcome.statusText = MoveToText(move, position->m_aBoard[move.From], position->m_aBoard[move.To] != 0);
      const TChessboard* start = P->StartPosition();
      outcome.startMoveText =
          start != nullptr ? MoveToText(move, start->m_aBoard[move.From], start->m_aBoard[move.To] != 0)
                           : outcome.statusText;
    }
  } catch (const SolverError& error) {
    outcome.failed = true;
    outcome.solverError = true;
    outcome.error = error.Message();
  } catch (const std::exception& error) {
    outcome.failed = true;
    outcome.error = error.what();
  } catch (...) {
    outcome.failed = true;  // only the problem is given back
  }
  RegisterSolvingThread(false, P->m_nId);
  try {
    PostToGuiThread([outcome] {
      bool animating = false;
      try {
        animating = PresentOneMove(outcome);
      } catch (...) {
        LogCaughtError("Move play result");
      }
      if (!animating) OneMoveResultsPresented().fetch_add(1);
    });
  } catch (...) {
    LogCaughtError("Move play result");
  }
  OneMoveThreadActive() = false;
}
