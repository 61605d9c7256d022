#include "engine/search/regression_compare.h"

#include <mutex>

#include "engine/position/notation.h"
#include "engine/search/solve_result.h"
#include "problems/problem.h"

namespace {

constexpr const char* kDefaultLogPath = "RegressionTest.log";

std::mutex g_logPathLock;
std::string g_logPath = kDefaultLogPath;  // under g_logPathLock

std::string ErrorLine(const char* what, const std::string& expected, const std::string& found) {
  return std::string("Failed: Error in ") + what + ":\n\nexpected " + expected + "\nfound " + found + "\n";
}

}  // namespace

bool HasStoredAnswer(const TProblem& problem) {
  return problem.HasOption(OPT_ANSWER_GIVEN) || !problem.m_vAnswer.m_vMoves.empty();
}

TAnswerCheck CheckAgainstAnswer(const TProblem& problem, const std::vector<TChessMove>& found) {
  if (HasStoredAnswer(problem))
    return IsSameMoveSet(found, problem.m_vAnswer.m_vMoves) ? TAnswerCheck::Matches : TAnswerCheck::Differs;
  const TVariant* main = problem.GetMainVariant();
  if (main == nullptr) return TAnswerCheck::NothingStored;
  if (main->moves.empty()) return TAnswerCheck::Matches;
  return found.size() == 1 && IsSameMove(found[0], main->moves[0].move) ? TAnswerCheck::Matches
                                                                         : TAnswerCheck::Differs;
}

TBoardMoveCheck CheckBoardMove(const uint8_t before[64], const TChessMove& played, const TChessMove& expected) {
  TBoardMoveCheck check;
  check.same = IsSameMove(played, expected);
  if (expected.From < 64 && expected.To < 64)
    check.expectedText = MoveToText(expected, before[expected.From], before[expected.To] != 0);
  else
    check.expectedText = MoveToText(expected, 0, false);
  if (played.From < 64 && played.To < 64) {
    const FigureCode mover = before[played.From];
    const bool enPassant = (mover & KIND_MASK) == PAWN && FileOf(played.From) != FileOf(played.To) &&
                           before[played.To] == 0;
    const bool capture = (before[played.To] != 0 && played.To != played.From) || enPassant;
    check.foundText = MoveToText(played, mover, capture);
  } else {
    check.foundText = MoveToText(played, 0, false);
  }
  return check;
}

std::string BestDefenceErrorLine(const std::string& expected, const std::string& found) {
  return ErrorLine("best defence", expected, found);
}

std::string AuxMateErrorLine(const std::string& expected, const std::string& found) {
  return ErrorLine("auxMate", expected, found);
}

std::string SolvingTimeLimitLine(int64_t seconds) {
  return "Solving time limit hit: " + std::to_string(seconds) + " seconds\n";
}

void AppendRegressionLine(const std::string& text) { AppendRegressionLog(text); }

std::string RegressionLogPath() {
  std::lock_guard<std::mutex> guard(g_logPathLock);
  return g_logPath;
}

void SetRegressionLogPath(const std::string& path) {
  std::lock_guard<std::mutex> guard(g_logPathLock);
  g_logPath = path.empty() ? kDefaultLogPath : path;
}
