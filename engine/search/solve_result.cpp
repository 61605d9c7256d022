#include "engine/search/solve_result.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "engine/position/chessboard.h"
#include "engine/position/notation.h"
#include "problems/problem.h"
#include "problems/variants.h"
#include "storage/registers/locks.h"

namespace {

using TMapRegister = TChessboardRegister<bool>;

bool SameKeyMove(const TRootResult& r, const TChessMove& move) {
  return r.m_aFirstMove[0] == move.From && r.m_aFirstMove[1] == move.To &&
         (r.m_aFirstMove[2] & KIND_MASK) == move.PromotionKind();
}

// The other half survives only when it was solved for the same depth.
void DropFirstSolutionHalfAtOtherDepth(TRootResult& r, uint16_t depth) {
  if (r.m_bFirstMoveValid != 0 && uint16_t(r.m_shDepth) != depth) {
    r.m_bFirstMoveValid = 0;
    r.m_bHasFirstMove = 0;
  }
}

void DropAllSolutionsHalfAtOtherDepth(TMapRegister& reg, uint16_t depth) {
  TRootResult& r = reg.m_RootResult;
  if (r.m_bLineValid != 0 && uint16_t(r.m_shDepth) != depth) {
    r.m_bLineValid = 0;
    r.m_nLineMoves = 0;
    reg.m_vRootLine.clear();
  }
}

void StampRun(int32_t* date, int32_t* time, int32_t* elapsed, int32_t* format, uint32_t elapsedMs) {
  LocalDateAndTime(date, time);
  *elapsed = int32_t(elapsedMs);
  *format = kResultRecordFormat;
}

// Fills the first-solution half; false when it already holds this result.
bool WriteFirstSolutionHalf(TMapRegister& reg, const TChessMove* keyMove, uint16_t depth, uint32_t elapsedMs) {
  TRootResult& r = reg.m_RootResult;
  if (keyMove != nullptr && r.m_bFirstMoveValid != 0 && r.m_bHasFirstMove != 0 && uint16_t(r.m_shDepth) == depth &&
      SameKeyMove(r, *keyMove))
    return false;
  DropAllSolutionsHalfAtOtherDepth(reg, depth);
  r.m_shDepth = int16_t(depth);
  r.m_bFirstMoveValid = 1;
  StampRun(&r.m_nDateA, &r.m_nTimeA, &r.m_nSolveMsA, &r.m_nConstantA, elapsedMs);
  r.m_bHasFirstMove = keyMove != nullptr ? 1 : 0;
  r.m_aFirstMove[0] = keyMove != nullptr ? keyMove->From : 0;
  r.m_aFirstMove[1] = keyMove != nullptr ? keyMove->To : 0;
  r.m_aFirstMove[2] = keyMove != nullptr ? keyMove->PromotionKind() : 0;
  return true;
}

void WriteAllSolutionsHalf(TMapRegister& reg, const std::vector<TChessMove>& moves, uint16_t depth,
                           uint32_t elapsedMs) {
  TRootResult& r = reg.m_RootResult;
  DropFirstSolutionHalfAtOtherDepth(r, depth);
  r.m_shDepth = int16_t(depth);
  r.m_bLineValid = 1;
  StampRun(&r.m_nDateB, &r.m_nTimeB, &r.m_nSolveMsB, &r.m_nConstantB, elapsedMs);
  reg.m_vRootLine = moves;
  r.m_nLineMoves = int32_t(moves.size());
}

}  // namespace

void LocalDateAndTime(int32_t* date, int32_t* time) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) {
    *date = *time = 0;
    return;
  }
  *date = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
  *time = local.tm_hour * 10000 + local.tm_min * 100 + local.tm_sec;
}

void StoreSingleSolutionResult(TChessboardRegister<bool>* reg, const TChessMove* keyMove, uint16_t depth,
                               uint32_t elapsedMs) {
  if (reg == nullptr) return;
  {
    CExclusiveSpinHold hold(reg->m_Lock);
    if (!WriteFirstSolutionHalf(*reg, keyMove, depth, elapsedMs)) return;
  }
  SaveResultFile(reg);  // a record that cannot be written is dropped
}

bool StoreAllSolutionsResult(TChessboardRegister<bool>* reg, const std::vector<TChessMove>& moves,
                             uint16_t depth, uint32_t elapsedMs) {
  if (reg == nullptr) return false;
  {
    CExclusiveSpinHold hold(reg->m_Lock);
    WriteAllSolutionsHalf(*reg, moves, depth, elapsedMs);
  }
  return SaveResultFile(reg);
}

bool SaveResultFile(TChessboardRegister<bool>* reg) { return reg != nullptr && reg->SaveRootResult(); }

// ---- result lines ----

namespace {

std::string Printf(const char* format, auto... args) {
  const int size = std::snprintf(nullptr, 0, format, args...);
  if (size <= 0) return {};
  std::string text(size_t(size) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, args...);
  text.resize(size_t(size));
  return text;
}

std::string Head(const TResultLineInput& in) {
  return FormatSolveSettingsLabel(in.solveMode, in.threadCount);
}

std::string MirrorMark(const TResultLineInput& in) { return Printf(" M%d", int(in.mirrorMark)); }

const uint8_t* StartBoard(const TProblem* problem) {
  static const uint8_t kEmpty[64] = {};
  const TChessboard* start = problem->StartPosition();
  return start != nullptr ? start->m_aBoard : kEmpty;
}

std::string NumberedMoveList(const std::vector<TChessMove>& moves, const uint8_t board[64]) {
  std::string text = "\n";
  for (size_t i = 0; i < moves.size(); ++i) text += Printf("%zd. ", i + 1) + ResultMoveText(moves[i], board) + "\n";
  return text;
}

std::string JoinedMoves(const std::vector<TChessMove>& moves, const uint8_t board[64]) {
  std::string text;
  for (const TChessMove& move : moves) text += (text.empty() ? "" : ", ") + ResultMoveText(move, board);
  return text;
}

const char* OutcomeWord(TSolveOutcome outcome, bool capital) {
  if (outcome == TSolveOutcome::Stopped) return capital ? "Stopped" : "stopped";
  return capital ? "Timed out" : "timed out";
}

bool HasAnswer(const TProblem* p) { return p->HasOption(OPT_ANSWER_GIVEN) || !p->m_vAnswer.m_vMoves.empty(); }

// Step 3's verdict: the answer's move set, or the main variant's first move.
bool MatchesAnswer(const TResultLineInput& in) {
  const TProblem* p = in.problem;
  if (HasAnswer(p)) return IsSameMoveSet(in.result, p->m_vAnswer.m_vMoves);
  const TVariant* main = p->GetMainVariant();
  if (main == nullptr || main->moves.empty()) return true;
  return in.result.size() == 1 && IsSameMove(in.result[0], main->moves[0].move);
}

std::string AnswerComparisonLine(const TResultLineInput& in) {
  const std::string head = Head(in), mark = MirrorMark(in);
  const int id = in.problem->m_nId;
  if (MatchesAnswer(in)) return Printf("[%s] Test #%d%s ok (%lld msec).\n", head.c_str(), id, mark.c_str(),
                                       (long long)in.elapsedMs);
  if (in.outcome != TSolveOutcome::Finished)
    return Printf("[%s] Test #%d%s %s (%lld msec).\n", head.c_str(), id, mark.c_str(), OutcomeWord(in.outcome, false),
                  (long long)in.elapsedMs);
  const uint8_t* board = StartBoard(in.problem);
  const std::string found = NumberedMoveList(in.result, board);
  const std::string expected = NumberedMoveList(in.problem->m_vAnswer.m_vMoves, board);
  return Printf("[%s] Test #%d%s failed:\n\tfound:\n%s\tshould be:\n%s", head.c_str(), id, mark.c_str(),
                found.c_str(), expected.c_str());
}

std::string SolutionText(const TResultLineInput& in) {
  std::string moves = JoinedMoves(in.result, StartBoard(in.problem));
  if (in.outcome == TSolveOutcome::Finished) return moves.empty() ? "No solution" : moves;
  if (moves.empty()) return OutcomeWord(in.outcome, true);
  return moves + " - " + OutcomeWord(in.outcome, false);
}

}  // namespace

std::string FormatSolveSettingsLabel(uint8_t solveMode, size_t threadCount) {
  std::string label;
  if (solveMode == 1 || solveMode == 5) label = "SnglSolution,";
  if (solveMode == 2 || solveMode == 6) label = "AllSolutions,";
  return label + Printf("%2zdthrd(s)", threadCount);
}

bool IsSameMoveSet(const std::vector<TChessMove>& a, const std::vector<TChessMove>& b) {
  if (a.size() != b.size()) return false;
  return std::all_of(a.begin(), a.end(), [&](const TChessMove& m) {
    return std::any_of(b.begin(), b.end(), [&](const TChessMove& n) { return IsSameMove(m, n); });
  });
}

std::string ResultMoveText(const TChessMove& move, const uint8_t board[64]) {
  if (move.From > 63 || move.To > 63) return MoveToText(move, 0, false);
  const FigureCode mover = board[move.From];
  const bool pawnChangesFile = mover == WHITE_PAWN && FileOf(move.From) != FileOf(move.To);
  return MoveToText(move, mover, IsBlack(board[move.To]) || pawnChangesFile);
}

std::string FormatResultLine(const TResultLineInput& in) {
  if (in.problem == nullptr) return {};
  const TProblem* p = in.problem;
  const std::string head = Head(in), mark = MirrorMark(in);
  if (p->HasOption(OPT_EXPECTEDSORTWHITEMOVES) && !in.sortCheckText.empty())
    return Printf("[%s] Test #%d%s failed: %s\n", head.c_str(), p->m_nId, mark.c_str(), in.sortCheckText.c_str());
  if (p->HasOption(OPT_EXPECTEDSORTWHITEMOVESONLY))
    return Printf("[%s] Test #%d%s ok (%lld msec) - ExpectedSortWhiteMovesOnly.\n", head.c_str(), p->m_nId,
                  mark.c_str(), (long long)in.elapsedMs);
  if (HasAnswer(p) || p->GetMainVariant() != nullptr) return AnswerComparisonLine(in);
  const std::string solution = SolutionText(in);
  return Printf("[%s] Prob.#%d%s %s (%lld msec).\n", head.c_str(), p->m_nId, mark.c_str(), solution.c_str(),
                (long long)in.elapsedMs);
}

void AppendRegressionLogTo(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "a");
  if (file == nullptr) return;
  std::fprintf(file, "%s", text.c_str());
  std::fclose(file);
}

void AppendRegressionLog(const std::string& text) { AppendRegressionLogTo("RegressionTest.log", text); }
