#include "engine/search/progress.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <mutex>
#include <new>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/notation.h"
#include "engine/position/search_context.h"
#include "engine/search/search_lookups.h"
#include "engine/search/user_prompt.h"
#include "problems/problem.h"

namespace {

std::atomic<TProgressCallback> g_progressCallback{nullptr};
std::atomic<TProgressEntryDropCallback> g_entryDropCallback{nullptr};

// The line the window draws, and its lock.
std::mutex g_lineMovesLock;
std::vector<ProgressLineMove> g_lineMoves;

constexpr size_t kMaxLineWalk = 600;  // bounds a corrupt parent chain

// One move of the walked line.
struct TLineMove {
  const TChessboard* after;  // the position the move leads to
  TChessMove move;
  FigureCode man;            // board byte at the target, masked with 0x3F
  uint16_t pliesBefore;      // remaining plies + 1
  bool capture;
};

bool IsCaptureOnLine(const TChessboard* after, FigureCode man) {
  const TChessMove& m = after->m_LastMove;
  const TChessboard* before = after->m_pParent;
  if (m.To > 63 || m.From > 63) return false;
  const bool targetEmpty = before->m_aBoard[m.To] == 0;
  if (!targetEmpty && m.To != m.From) return true;
  return (man & PAWN) != 0 && FileOf(m.From) != FileOf(m.To) && targetEmpty;
}

// The line above the reporting position, root-first.
std::vector<TLineMove> WalkLine(const TChessboard* position) {
  std::vector<TLineMove> line;
  for (const TChessboard* cur = position->m_pParent; cur != nullptr && cur->m_pParent != nullptr;
       cur = cur->m_pParent) {
    if (line.size() > cur->m_shLinePlies || cur->m_shPliesLeft == cur->m_shLinePlies) break;
    if (line.size() >= kMaxLineWalk) break;
    const TChessMove& m = cur->m_LastMove;
    const FigureCode man = m.To < 64 ? static_cast<FigureCode>(cur->m_aBoard[m.To] & 0x3F) : 0;
    line.push_back({cur, m, man, static_cast<uint16_t>(cur->m_shPliesLeft + 1), IsCaptureOnLine(cur, man)});
  }
  std::reverse(line.begin(), line.end());
  return line;
}

// 24 moves for lines up to 40 plies, more for longer ones.
size_t ShownMoveLimit(uint16_t linePlies) {
  const size_t f = linePlies <= 40 ? 1 : linePlies <= 80 ? 2 : linePlies <= 140 ? 6 : 12;
  return 24 * f;
}

void AppendMovesText(const TChessboard* position, std::string& out) {
  const size_t limit = ShownMoveLimit(position->m_shLinePlies);
  size_t written = 0;
  char number[16];
  for (const TLineMove& lm : WalkLine(position)) {
    if (written >= limit) break;
    const std::string text = MoveToText(lm.move, lm.man, lm.capture);
    if (text.empty()) continue;
    if (written % 2 == 0) {
      std::snprintf(number, sizeof(number), "%d. ", lm.pliesBefore);
      out += number;
    }
    out += text;
    out += ", ";
    ++written;
  }
}

// Items of the register's sub-registers.
uint64_t SubRegisterItems(TAggregatedTemporaryChessboardRegister* reg) {
  uint64_t items = 0;
  reg->m_csSubRegisters.Enter();
  for (const auto& entry : reg->m_mapSubRegisters)
    if (entry.second != nullptr) items += entry.second->GetItemCount();
  reg->m_csSubRegisters.Leave();
  return items;
}

std::string HeuristicsText(const TChessboard* position) {
  char text[64] = "";
  if (position->Heur != 0) std::snprintf(text, sizeof(text), "SH:%xh", position->Heur);
  std::string out = text;
  const TProblem* problem = position->m_pProblem;
  TAggregatedTemporaryChessboardRegister* reg = problem != nullptr ? problem->m_pRegister : nullptr;
  if (reg == nullptr) return out;
  const uint64_t total = reg->GetItemCount();
  if (total == 0) return out;
  const uint64_t sub = SubRegisterItems(reg);
  std::snprintf(text, sizeof(text), ",TR:%" PRIu64 "(%" PRId64 ")", total,
                static_cast<int64_t>(total) - static_cast<int64_t>(sub));
  return out + text;
}

void BuildProgressLine(const TChessboard* position, std::string& out) {
  std::string moves;
  AppendMovesText(position, moves);
  const std::string heuristics = HeuristicsText(position);
  const TProblem* problem = position->m_pProblem;
  const float percent = problem != nullptr ? problem->m_fProgressPercent.load() : 0.0f;
  const int64_t nodes = problem != nullptr ? static_cast<int64_t>(problem->m_nSearchNodes.load()) : 0;
  char head[96];
  std::snprintf(head, sizeof(head), "Pass %d%s, ", position->m_cPass, heuristics.c_str());
  out = head;
  out += moves;
  char tail[96];
  std::snprintf(tail, sizeof(tail), "%0.1f%% %" PRId64 "             \r", static_cast<double>(percent), nodes);
  out += tail;
}

}  // namespace

void SetProgressCallback(TProgressCallback callback) { g_progressCallback.store(callback); }

bool ReportProgress(TChessboard* position, const char* text) {
  const TProgressCallback callback = g_progressCallback.load();
  if (callback == nullptr) return false;
  try {
    callback(position, text);
  } catch (...) {
    LogCaughtError("Progress report dropped");
  }
  return true;
}

void SetProgressEntryDropCallback(TProgressEntryDropCallback callback) { g_entryDropCallback.store(callback); }

bool ReportProgressEntryDropped(const TChessboard* key) {
  const TProgressEntryDropCallback callback = g_entryDropCallback.load();
  if (callback == nullptr) return false;
  try {
    callback(key);
  } catch (...) {
    LogCaughtError("Progress entry drop failed");
  }
  return true;
}

std::string FormatProgressLine(const TChessboard* position) {
  std::string out;
  if (position == nullptr) return out;  // a level dropping a worker's entry
  try {
    BuildProgressLine(position, out);
  } catch (const std::bad_alloc&) {
    RaiseAllocationFailureCount();
  } catch (...) {
    LogCaughtError("Progress line dropped");
  }
  if (out.size() >= kProgressLineSize) out.resize(kProgressLineSize - 1);
  return out;
}

void PrintProgressToConsole(TChessboard* position, const char* /*text*/) {
  if (position == nullptr) return;
  const std::string line = FormatProgressLine(position);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

namespace {

// Null moves of one-colour play are shown as pawn moves.
FigureCode ShownMover(const TChessboard* position, const TLineMove& lm) {
  if (lm.man == 0 && (position->Heur & SH_ONECOLORPLAYPOSSIBLE) != 0 && position->OneColourMode() != 0)
    return PAWN;
  return lm.man;
}

void AppendGUIMove(const TChessboard* position, const TLineMove& lm, std::vector<ProgressLineMove>& line) {
  ProgressLineMove record;
  record.m_Move = lm.move;
  record.m_sText = MoveToText(lm.move, ShownMover(position, lm), lm.capture);
  record.m_shPliesBefore = lm.pliesBefore;
  record.m_shPliesMade = static_cast<uint16_t>(lm.after->m_shLinePlies - lm.after->m_shPliesLeft);
  record.m_nThreadId = lm.after->m_pSearchContext != nullptr ? lm.after->m_pSearchContext->m_State.p.m_nThreadId : 0;
  std::copy(std::begin(lm.after->m_aBoard), std::end(lm.after->m_aBoard), record.m_aBoard);
  line.push_back(std::move(record));
}

void PublishLine(std::vector<ProgressLineMove>& line) {
  std::lock_guard<std::mutex> lock(g_lineMovesLock);
  g_lineMoves.swap(line);
}

}  // namespace

uint32_t BuildGUIProgressMoves(const TChessboard* position) {
  // Built outside the lock; the window sees the old line or the new one whole.
  std::vector<ProgressLineMove> line;
  const bool isRoot = position->IsLineRoot() && position->m_pParent == nullptr;
  if (!isRoot) {
    try {
      const size_t limit = ShownMoveLimit(position->m_shLinePlies);
      for (const TLineMove& lm : WalkLine(position)) {
        if (line.size() >= limit) break;
        AppendGUIMove(position, lm, line);
      }
    } catch (const std::bad_alloc&) {
      RaiseAllocationFailureCount();
    } catch (...) {
      LogCaughtError("Progress line moves cut short");
    }
  }
  PublishLine(line);  // the moves built before a failure are shown
  return isRoot ? position->Heur : 0;
}

std::vector<ProgressLineMove> ProgressLineMovesSnapshot() {
  std::lock_guard<std::mutex> lock(g_lineMovesLock);
  return g_lineMoves;
}

void VisitProgressLineMoves(const std::function<void(std::vector<ProgressLineMove>&)>& visit) {
  std::lock_guard<std::mutex> lock(g_lineMovesLock);
  visit(g_lineMoves);
}
