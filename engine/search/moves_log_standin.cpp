#include "engine/search/moves_log_standin.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "engine/heuristics/heuristic_names.h"
#include "engine/position/notation.h"
#include "engine/position/search_context.h"
#include "platform/paths.h"

namespace {

std::mutex& MovesLogLock() {
  static std::mutex lock;
  return lock;
}

// Plies between the line's root and the position.
int DepthBelowRoot(const TChessboard* position) { return position->m_shLinePlies - position->m_shPliesLeft; }

// The context's log file, opened (appending) for its thread when needed.
std::FILE* OpenLog(TSearchState::Plain& p) {
  if (p.m_pMovesLog != nullptr && p.m_shMovesLogId == p.m_shThreadId) return p.m_pMovesLog;
  if (p.m_pMovesLog != nullptr) std::fclose(p.m_pMovesLog);
  const std::string path = platform::ToLocalPath(".\\MovesLogger_problem").string();
  p.m_pMovesLog = std::fopen(path.c_str(), "a");
  p.m_shMovesLogId = p.m_shThreadId;
  return p.m_pMovesLog;
}

void WriteLine(TChessboard* position, int depth, const std::string& text) {
  std::lock_guard<std::mutex> guard(MovesLogLock());
  std::FILE* file = OpenLog(position->m_pSearchContext->m_State.p);
  if (file == nullptr) return;
  const std::string tabs(static_cast<size_t>(depth > 0 ? depth : 0), '\t');
  std::fprintf(file, "%s%s\n", tabs.c_str(), text.c_str());
  std::fflush(file);
}

// "%d." for White's move of that ply, "%d ... " for Black's.
std::string MoveNumber(int plyIndex, bool whiteMoved, bool resultLine) {
  const int number = plyIndex / 2 + 1;
  char text[32];
  std::snprintf(text, sizeof(text), whiteMoved ? "%d." : (resultLine ? "%d ..." : "%d ... "), number);
  return text;
}

std::string DoubtfulReason(int32_t reason) {
  char text[96];
  if (reason == 0 || reason == -1) {
    std::snprintf(text, sizeof(text), " (%d (temp.reg.))", reason);
  } else if (reason >= -32 && reason <= -2) {
    std::snprintf(text, sizeof(text), "/impossible (%d)", reason);
  } else {
    const char* name = GetSpecialHeuristicName(static_cast<uint32_t>(reason));
    std::snprintf(text, sizeof(text), " (%s)", name ? name : "?");
  }
  return text;
}

}  // namespace

bool IsMovesLogActive(const TChessboard* position) {
  if (position == nullptr || position->m_pSearchContext == nullptr) return false;
  const auto& p = position->m_pSearchContext->m_State.p;
  const int depth = DepthBelowRoot(position);
  return p.m_bLogging != 0 && p.m_nQuickerMateLevel == 0 && p.m_nCutEvalNesting == 0 && depth >= 0 && depth <= 600;
}

void LogMove(TChessboard* position, const TChessMove& move, bool made) {
  if (!IsMovesLogActive(position)) return;
  const int plyIndex = DepthBelowRoot(position) - 1;  // the ply of the move just made
  const bool whiteMoved = !position->IsWhiteToMove();
  std::string text = MoveNumber(plyIndex, whiteMoved, false);
  if (made) {
    const TChessboard* before = position->m_pParent;
    const FigureCode mover = position->m_aBoard[move.To];
    const bool capture = before != nullptr && before->m_aBoard[move.To] != 0;
    text += MoveToText(move, mover, capture);
  } else {
    char squares[48];
    std::snprintf(squares, sizeof(squares), "%c%d-%c%d", 'a' + FileOf(move.From), RankOf(move.From) + 1,
                  'a' + FileOf(move.To), RankOf(move.To) + 1);
    text += squares;
  }
  WriteLine(position, plyIndex, text);
}

void LogMoveResult(TChessboard* position, TSearchResult result) {
  if (!IsMovesLogActive(position)) return;
  const int plyIndex = DepthBelowRoot(position) - 1;
  const bool whiteMoved = !position->IsWhiteToMove();
  const std::string number = MoveNumber(plyIndex < 0 ? 0 : plyIndex, whiteMoved, true);
  const char* separator = "";  // "%d%smate": the number, "." or " ...", the word
  std::string text = number;
  switch (result) {
    case RESULT_MATE: text += std::string(separator) + "mate"; break;
    case RESULT_NO_MATE: text += std::string(separator) + "no mate"; break;
    case RESULT_END_OF_DEPTH: text += std::string(separator) + "end of FindForcedMate depth"; break;
    case RESULT_REPETITION: text += std::string(separator) + "position repetition"; break;
    case RESULT_DOUBTFUL:
      text += std::string(separator) + "doubtful" +
              DoubtfulReason(static_cast<int32_t>(position->m_pSearchContext->m_State.p.m_uiLoggedHeur));
      break;
    default: text += std::string(separator) + "result error"; break;
  }
  WriteLine(position, plyIndex < 0 ? 0 : plyIndex, text);
}

void LogMessage(TChessboard* position, const char* text) {
  if (!IsMovesLogActive(position) || text == nullptr) return;
  WriteLine(position, DepthBelowRoot(position), text);
}
