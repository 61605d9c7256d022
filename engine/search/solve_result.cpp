#include "engine/search/solve_result.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/position/chessboard.h"
#include "engine/position/notation.h"
#include "engine/search/regression_compare.h"
#include "problems/problem.h"
#include "problems/variants.h"
#include "platform/paths.h"
#include "storage/registers/safe_file.h"
#include "storage/registers/locks.h"

namespace {

using TMapRegister = TChessboardRegister<bool>;

// A half stored at another depth than the last-stored one keeps its own
// depth in a trailer after the record and its moves. Readers of the plain
// record stop before it and see that half as not valid (its flag byte is 0),
// so they never read it at a depth it was not solved for.
constexpr char kTrailerMagic[4] = {'C', 'P', 'D', 'H'};
constexpr size_t kTrailerSize = 12;
constexpr uint8_t kHalfFirstSolution = 1;
constexpr uint8_t kHalfAllSolutions = 2;

struct THiddenHalf {
  uint8_t half = 0;  // 0 none, else kHalfFirstSolution / kHalfAllSolutions
  uint16_t depth = 0;
};

uint32_t TrailerCheck(const TRootResult& head, uint8_t half) {
  const bool first = half == kHalfFirstSolution;
  return uint32_t(first ? head.m_nDateA : head.m_nDateB) ^ uint32_t(first ? head.m_nTimeA : head.m_nTimeB) ^
         uint32_t(first ? head.m_nSolveMsA : head.m_nSolveMsB) ^ 0x5A5AA5A5u;
}

void EncodeTrailer(uint8_t out[kTrailerSize], const TRootResult& head, THiddenHalf hidden) {
  std::memcpy(out, kTrailerMagic, 4);
  out[4] = uint8_t(hidden.depth & 0xFF);
  out[5] = uint8_t(hidden.depth >> 8);
  out[6] = hidden.half;
  out[7] = 0;
  const uint32_t check = TrailerCheck(head, hidden.half);
  for (int i = 0; i < 4; ++i) out[8 + i] = uint8_t(check >> (8 * i));
}

// The trailer of a record file, believed only when it is well formed and
// names a half that the head shows as not valid.
THiddenHalf DecodeTrailer(const uint8_t in[kTrailerSize], const TRootResult& head) {
  THiddenHalf hidden;
  if (std::memcmp(in, kTrailerMagic, 4) != 0 || in[7] != 0) return {};
  hidden.depth = uint16_t(in[4] | (in[5] << 8));
  hidden.half = in[6];
  uint32_t check = 0;
  for (int i = 0; i < 4; ++i) check |= uint32_t(in[8 + i]) << (8 * i);
  const bool headShowsIt = hidden.half == kHalfFirstSolution ? head.m_bFirstMoveValid != 0 : head.m_bLineValid != 0;
  if ((hidden.half != kHalfFirstSolution && hidden.half != kHalfAllSolutions) || headShowsIt || hidden.depth == 0 ||
      hidden.depth == uint16_t(head.m_shDepth) || check != TrailerCheck(head, hidden.half))
    return {};
  return hidden;
}

struct TRecordSnapshot {
  std::string path;
  TRootResult head;
  std::vector<TChessMove> moves;
};

bool TakeSnapshot(const TMapRegister* reg, TRecordSnapshot* snap) {
  if (reg->m_bTemporary) return false;
  CSharedSpinHold hold(reg->m_Lock);
  if (reg->m_strRootResultPath.empty()) return false;
  snap->path = reg->m_strRootResultPath;
  snap->head = reg->m_RootResult;
  snap->moves = reg->m_vRootLine;
  return true;
}

// The hidden half of the register's record file, when the file's head is
// the register's record (a file written by anyone else has no say).
THiddenHalf ReadHiddenHalf(const TMapRegister* reg) {
  TRecordSnapshot snap;
  if (!TakeSnapshot(reg, &snap)) return {};
  std::FILE* file = std::fopen(platform::ToLocalPath(snap.path).c_str(), "rb");
  if (file == nullptr) return {};
  TRootResult head;
  uint8_t trailer[kTrailerSize];
  bool ok = std::fread(&head, 1, sizeof head, file) == sizeof head && std::memcmp(&head, &snap.head, sizeof head) == 0 &&
            head.m_nLineMoves >= 0 && head.m_nLineMoves <= int32_t(kMaxMoves);
  ok = ok && std::fseek(file, long(sizeof head + size_t(head.m_nLineMoves) * sizeof(TChessMove)), SEEK_SET) == 0 &&
       std::fread(trailer, 1, kTrailerSize, file) == kTrailerSize;
  std::fclose(file);
  return ok ? DecodeTrailer(trailer, head) : THiddenHalf{};
}

// Head, the moves of the all-solutions half (whether shown or hidden; their
// count is bytes 44-47), then the trailer when a half is hidden.
bool WriteRecordFile(TMapRegister* reg, THiddenHalf hidden) {
  {
    CExclusiveSpinHold hold(reg->m_Lock);
    reg->m_RootResult.m_nLineMoves = int32_t(reg->m_vRootLine.size());
  }
  TRecordSnapshot snap;
  if (!TakeSnapshot(reg, &snap)) return false;
  TSafeFileWriter writer(platform::ToLocalPath(snap.path));
  writer.Write(&snap.head, sizeof snap.head);
  if (!snap.moves.empty()) writer.Write(snap.moves.data(), snap.moves.size() * sizeof(TChessMove));
  if (hidden.half != 0) {
    uint8_t trailer[kTrailerSize];
    EncodeTrailer(trailer, snap.head, hidden);
    writer.Write(trailer, kTrailerSize);
  }
  return writer.Commit(true);
}

bool SameKeyMove(const TRootResult& r, const TChessMove& move) {
  return r.m_aFirstMove[0] == move.From && r.m_aFirstMove[1] == move.To &&
         (r.m_aFirstMove[2] & KIND_MASK) == move.PromotionKind();
}

// The other half of a store at `depth`: shown when it holds that depth,
// else hidden with its own depth (its fields stay as they were).
THiddenHalf PlaceOtherHalf(TRootResult& r, uint8_t& otherFlag, uint8_t otherHalf, THiddenHalf hiddenBefore,
                           uint16_t depth) {
  if (otherFlag != 0) {
    if (uint16_t(r.m_shDepth) == depth) return {};
    otherFlag = 0;
    return THiddenHalf{otherHalf, uint16_t(r.m_shDepth)};
  }
  if (hiddenBefore.half != otherHalf) return {};
  if (hiddenBefore.depth == depth) {
    otherFlag = 1;
    return {};
  }
  return hiddenBefore;
}

void StampRun(int32_t* date, int32_t* time, int32_t* elapsed, int32_t* format, uint32_t elapsedMs) {
  LocalDateAndTime(date, time);
  *elapsed = int32_t(elapsedMs);
  *format = kResultRecordFormat;
}

// Fills the first-solution half; false when it already holds this key move
// for this depth or a shorter one (a mate within fewer plies says more).
bool WriteFirstSolutionHalf(TMapRegister& reg, const TChessMove* keyMove, uint16_t depth, uint32_t elapsedMs,
                            THiddenHalf* hidden) {
  TRootResult& r = reg.m_RootResult;
  if (keyMove != nullptr && r.m_bFirstMoveValid != 0 && r.m_bHasFirstMove != 0 && uint16_t(r.m_shDepth) <= depth &&
      SameKeyMove(r, *keyMove))
    return false;
  *hidden = PlaceOtherHalf(r, r.m_bLineValid, kHalfAllSolutions, *hidden, depth);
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
                           uint32_t elapsedMs, THiddenHalf* hidden) {
  TRootResult& r = reg.m_RootResult;
  *hidden = PlaceOtherHalf(r, r.m_bFirstMoveValid, kHalfFirstSolution, *hidden, depth);
  r.m_shDepth = int16_t(depth);
  r.m_bLineValid = 1;
  StampRun(&r.m_nDateB, &r.m_nTimeB, &r.m_nSolveMsB, &r.m_nConstantB, elapsedMs);
  reg.m_vRootLine = moves;
  if (reg.m_vRootLine.size() > size_t(kMaxMoves)) reg.m_vRootLine.resize(size_t(kMaxMoves));
  r.m_nLineMoves = int32_t(reg.m_vRootLine.size());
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
  THiddenHalf hidden = ReadHiddenHalf(reg);
  {
    CExclusiveSpinHold hold(reg->m_Lock);
    if (!WriteFirstSolutionHalf(*reg, keyMove, depth, elapsedMs, &hidden)) return;
  }
  WriteRecordFile(reg, hidden);  // a record that cannot be written is dropped
}

bool StoreAllSolutionsResult(TChessboardRegister<bool>* reg, const std::vector<TChessMove>& moves,
                             uint16_t depth, uint32_t elapsedMs) {
  if (reg == nullptr) return false;
  THiddenHalf hidden = ReadHiddenHalf(reg);
  {
    CExclusiveSpinHold hold(reg->m_Lock);
    WriteAllSolutionsHalf(*reg, moves, depth, elapsedMs, &hidden);
  }
  return WriteRecordFile(reg, hidden);
}

bool SaveResultFile(TChessboardRegister<bool>* reg) {
  return reg != nullptr && WriteRecordFile(reg, ReadHiddenHalf(reg));
}

TResultRecordDepths GetResultRecordDepths(const TChessboardRegister<bool>* reg) {
  TResultRecordDepths depths;
  if (reg == nullptr) return depths;
  const THiddenHalf hidden = ReadHiddenHalf(reg);
  CSharedSpinHold hold(reg->m_Lock);
  const TRootResult& r = reg->m_RootResult;
  if (r.m_bFirstMoveValid != 0) depths.firstSolution = uint16_t(r.m_shDepth);
  if (r.m_bLineValid != 0) depths.allSolutions = uint16_t(r.m_shDepth);
  if (hidden.half == kHalfFirstSolution) depths.firstSolution = hidden.depth;
  if (hidden.half == kHalfAllSolutions) depths.allSolutions = hidden.depth;
  return depths;
}

bool IsAllSolutionsResultKnown(const TChessboardRegister<bool>* reg, uint16_t plies) {
  return plies != 0 && GetResultRecordDepths(reg).allSolutions == plies;
}

bool IsFirstSolutionResultKnown(const TChessboardRegister<bool>* reg, uint16_t plies) {
  const uint16_t depth = GetResultRecordDepths(reg).firstSolution;
  if (depth == 0) return false;
  CSharedSpinHold hold(reg->m_Lock);
  return reg->m_RootResult.m_bHasFirstMove != 0 ? plies >= depth : plies <= depth;
}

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
  if (outcome == TSolveOutcome::ThreadError) return capital ? "Failed: a thread has completed with error" : "failed: a thread has completed with error";
  return capital ? "Timed out" : "timed out";
}

bool MatchesAnswer(const TResultLineInput& in) {
  return CheckAgainstAnswer(*in.problem, in.result) != TAnswerCheck::Differs;
}

std::string AnswerComparisonLine(const TResultLineInput& in) {
  const std::string head = Head(in), mark = MirrorMark(in);
  const int id = in.problem->m_nId;
  if (in.outcome == TSolveOutcome::ThreadError)
    return Printf("[%s] Test #%d%s %s (%lld msec).\n", head.c_str(), id, mark.c_str(), OutcomeWord(in.outcome, false),
                  (long long)in.elapsedMs);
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
  if (CheckAgainstAnswer(*p, in.result) != TAnswerCheck::NothingStored) return AnswerComparisonLine(in);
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

void AppendRegressionLog(const std::string& text) { AppendRegressionLogTo(RegressionLogPath(), text); }
