#include "engine/search/moves_log.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "engine/heuristics/heuristic_names.h"
#include "engine/heuristics/heuristic_texts.h"
#include "engine/position/chessboard_id.h"
#include "engine/position/notation.h"
#include "engine/search/user_prompt.h"
#include "platform/paths.h"
#include "problems/problem.h"

namespace {

constexpr uint16_t kMaxLoggedPlyIndex = 600;

std::mutex& MovesLogLock() {
  static std::mutex lock;
  return lock;
}

TSearchState::Plain* LoggingState(const TChessboard* position) {
  if (position == nullptr || position->m_pSearchContext == nullptr) return nullptr;
  TSearchState::Plain& p = position->m_pSearchContext->m_State.p;
  if (p.m_bLogging == 0 || p.m_nQuickerMateLevel != 0 || p.m_nCutEvalNesting != 0) return nullptr;
  return &p;
}

// Plies made from the line's root to the position (wraps at the root's parent side).
uint16_t PliesMade(const TChessboard* position) {
  return static_cast<uint16_t>(position->m_shLinePlies - position->m_shPliesLeft);
}

int ProblemIdOf(const TSearchState::Plain& p) {
  const TChessboard* root = p.m_pOwnerPosition;
  return root != nullptr && root->m_pProblem != nullptr ? root->m_pProblem->m_nId : 0;
}

void Write(std::FILE* file, const std::string& line) {
  std::fputs(line.c_str(), file);
  std::fflush(file);
}

// Tabs for the ply index and the move number: "%d." for White, "%d ... " for Black.
std::string MovePrefix(uint16_t index) {
  char number[32];
  std::snprintf(number, sizeof(number), index % 2 == 0 ? "%d." : "%d ... ", index / 2 + 1);
  return std::string(static_cast<size_t>(index) + 1, '\t') + number;
}

std::string PositionIdText(const TChessboard* position) {
  try {
    TChessboardId id;
    BuildChessboardId(&id, position->m_aBoard);
    return ToAlphanum6(id);
  } catch (...) {
    LogCaughtError("Moves log: position id left out");
    return "";
  }
}

std::string PassLabel(const TChessboard* position, const TSearchState::Plain& p) {
  char label[64];
  if (position->m_cPass != 1) {
    std::snprintf(label, sizeof(label), "%d", position->m_cPass);
    return label;
  }
  std::snprintf(label, sizeof(label), "1%c Heur=%d HeurParams=%d ", 'a' + p.m_HeurParams.m_nRelaxCount,
                static_cast<int32_t>(position->Heur), static_cast<int32_t>(position->HeurParams));
  return label + GetHeuristicsText(position);
}

std::string MadeMoveText(const TChessboard* position) {
  const TChessMove& move = position->m_LastMove;
  if (move.To > 63 || move.From > 63) return MoveToText(move, 0, false);
  const FigureCode mover = position->m_aBoard[move.To];
  const TChessboard* before = position->m_pParent;
  bool capture = false;
  if (before != nullptr) {
    const bool targetEmpty = before->m_aBoard[move.To] == 0;
    capture = (!targetEmpty && !move.IsPass()) ||
              ((mover & PAWN) != 0 && FileOf(move.From) != FileOf(move.To) && targetEmpty);
  }
  return MoveToText(move, mover, capture);
}

std::string MoveLine(const TChessboard* position, const TChessMove& move, bool made, uint16_t index,
                     const TSearchState::Plain& p) {
  std::string line = MovePrefix(index);
  if (!made) {
    char squares[32];
    std::snprintf(squares, sizeof(squares), "%c%d-%c%d\n", 'a' + FileOf(move.From), RankOf(move.From) + 1,
                  'a' + FileOf(move.To), RankOf(move.To) + 1);
    return line + squares;
  }
  line += MadeMoveText(position) + " " + PositionIdText(position);
  if (index == 0) line += " Pass " + PassLabel(position, p);
  return line + "\n";
}

std::string DoubtfulSuffix(int32_t reason) {
  char text[128];
  if (reason == 0 || reason == -1) {
    std::snprintf(text, sizeof(text), " (%d (temp.reg.))\n", reason);
  } else if (reason >= -32 && reason <= -2) {
    std::snprintf(text, sizeof(text), "/impossible (%d)\n", reason);
  } else {
    const char* name = GetSpecialHeuristicName(static_cast<uint32_t>(reason));
    std::snprintf(text, sizeof(text), " (%s)\n", name != nullptr ? name : "");
  }
  return text;
}

std::string ResultLine(uint16_t index, TSearchResult result, int32_t reason) {
  char head[32];
  std::snprintf(head, sizeof(head), "%d%s", index / 2 + 1, index % 2 == 0 ? "." : " ...");
  std::string line = std::string(static_cast<size_t>(index) + 1, '\t') + head;
  switch (result) {
    case RESULT_NO_MATE: return line + "no mate\n";
    case RESULT_MATE: return line + "mate\n";
    case RESULT_END_OF_DEPTH: return line + "end of FindForcedMate depth\n";
    case RESULT_REPETITION: return line + "position repetition\n";
    case RESULT_DOUBTFUL: return line + "doubtful" + DoubtfulSuffix(reason);
    default: return line + "result error\n";
  }
}

}  // namespace

void OpenMovesLog(TSearchContext* context) {
  TSearchState::Plain& p = context->m_State.p;
  if (p.m_pMovesLog != nullptr && p.m_nMovesLogId == p.m_nThreadId) return;
  // A clone still holding its parent's stream leaves it to the parent.
  const bool heldOtherThread = p.m_pMovesLog != nullptr;
  p.m_nMovesLogId = p.m_nThreadId;
  char name[96];
  std::snprintf(name, sizeof(name), ".\\MovesLogger_problem%d_thread%d.log", ProblemIdOf(p), p.m_nThreadId);
  p.m_pMovesLog = std::fopen(platform::ToLocalPath(name).string().c_str(), "a");
  if (p.m_pMovesLog == nullptr) return;
  Write(p.m_pMovesLog, std::string(52, '-') + "\n");
  if (heldOtherThread) Write(p.m_pMovesLog, "NextMultithreadingLevel analysis...\n");
}

void CloseMovesLog(TSearchContext* context) {
  if (context == nullptr) return;
  std::lock_guard<std::mutex> guard(MovesLogLock());
  TSearchState::Plain& p = context->m_State.p;
  if (p.m_pMovesLog != nullptr) std::fclose(p.m_pMovesLog);
  p.m_pMovesLog = nullptr;
}

void LogMove(TChessboard* position, const TChessMove& move, bool made) {
  TSearchState::Plain* p = LoggingState(position);
  if (p == nullptr) return;
  const uint16_t index = made ? static_cast<uint16_t>(PliesMade(position) - 1) : PliesMade(position);
  if (index > kMaxLoggedPlyIndex) return;
  try {
    std::lock_guard<std::mutex> guard(MovesLogLock());
    if (p->m_pMovesLog == nullptr || p->m_nMovesLogId != p->m_nThreadId) OpenMovesLog(position->m_pSearchContext);
    if (p->m_pMovesLog == nullptr) return;
    Write(p->m_pMovesLog, MoveLine(position, move, made, index, *p));
  } catch (...) {
    // The log never stops the search: the line is dropped and noted.
    LogCaughtError("Moves log: move line dropped");
  }
}

void LogMoveResult(TChessboard* position, TSearchResult result) {
  TSearchState::Plain* p = LoggingState(position);
  if (p == nullptr) return;
  const uint16_t index = static_cast<uint16_t>(PliesMade(position) - 1);
  if (index > kMaxLoggedPlyIndex) return;
  try {
    std::lock_guard<std::mutex> guard(MovesLogLock());
    if (p->m_pMovesLog == nullptr) return;
    Write(p->m_pMovesLog, ResultLine(index, result, p->m_iDoubtfulReason));
  } catch (...) {
    LogCaughtError("Moves log: result line dropped");
  }
}

void LogMoveNote(TChessboard* position, const char* text) {
  TSearchState::Plain* p = LoggingState(position);
  if (p == nullptr || text == nullptr) return;
  const uint16_t index = static_cast<uint16_t>(PliesMade(position) - 1);
  if (index > kMaxLoggedPlyIndex) return;
  try {
    std::lock_guard<std::mutex> guard(MovesLogLock());
    if (p->m_pMovesLog == nullptr) return;
    Write(p->m_pMovesLog, std::string(static_cast<size_t>(index) + 1, '\t') + text + "\n");
  } catch (...) {
    LogCaughtError("Moves log: note dropped");
  }
}
