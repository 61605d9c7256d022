#include "app/core/progress_receiver.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristic_names.h"
#include "engine/heuristics/heuristic_texts.h"
#include "engine/position/chessboard.h"
#include "engine/position/search_context.h"
#include "platform/clock.h"
#include "problems/options_file.h"
#include "problems/problem.h"

namespace {

constexpr uint64_t kReportIntervalMs = 500;
constexpr uint64_t kReportHeadStartMs = 3600;  // lets the next report through at once

// Guards g_state (and, through the engine's own lock taken inside it, the
// line of moves while a report rebuilds it). Recursive: the panel's painting
// may run inside a caller that holds it.
std::recursive_mutex g_statusLock;
TProgressPanelState g_state;

// Guards the result texts and the thread rows; taken after g_statusLock.
std::mutex g_progressLock;
std::map<int32_t, std::string> g_resultTexts;
std::map<int32_t, std::map<const void*, int16_t>> g_threadRows;

// Serialises the painting; taken after g_statusLock.
std::mutex g_panelLock;

std::atomic<int32_t> g_currentProblem{-1};
std::atomic<uint64_t> g_lastReportMs{0};
std::atomic<bool> g_panelRepaint{false};
std::atomic<bool> g_windowRepaint{false};
std::atomic<TSearchContext*> g_shownContext{nullptr};

std::mutex g_clockLock;
std::map<int32_t, int32_t> g_clockSeconds;
std::atomic<bool> g_regressionTestRequested{false};

bool TooSoon(uint64_t now) { return now - g_lastReportMs.load() < kReportIntervalMs; }

// The thread index of a reporting context and the level's thread count.
int32_t ThreadIndex(const TSearchContext* context) { return std::max(0, context->m_State.p.m_nThreadId); }
uint32_t LevelThreads(const TSearchContext* context) { return std::max<uint32_t>(1, context->m_State.p.m_nWorkerCount); }

// Rows of the threads of a multithreaded search; true when the map holds
// exactly one key after a change (the whole window is repainted then).
bool UpdateThreadRows(std::map<const void*, int16_t>& rows, const TProblem& problem, const TSearchContext* context) {
  const void* key = context->m_pPlyStack;
  const int levels = problem.m_nMultithreadingLevels.load();
  const uint64_t threads = LevelThreads(context);
  uint64_t divisor = threads;
  for (int level = 2; level < levels; ++level) divisor *= std::min<uint64_t>(threads, 64) + 1;
  const int64_t index = ThreadIndex(context);
  const int64_t row = index - static_cast<int64_t>(divisor) + 1;
  bool exactlyOne = false;
  auto found = rows.find(key);
  const bool isNew = found == rows.end() || found->second == 0;
  if (!isNew) {
    if (found->second != row && levels >= 2) {
      rows.erase(found);
      exactlyOne = rows.size() == 1;
      if (index >= static_cast<int64_t>(divisor)) rows[key] = static_cast<int16_t>(row);
    }
    return exactlyOne;
  }
  rows[key] = 0;
  exactlyOne = rows.size() == 1;
  if (levels > 1) {
    if (index >= static_cast<int64_t>(divisor)) rows[key] = static_cast<int16_t>(row);
  } else {
    rows[key] = static_cast<int16_t>(rows.size());
  }
  return exactlyOne;
}

// "%d%s+%d" or "%d%s": threads per level, "*n" for each further level, the extra threads.
std::string ThreadFigures(const TProblem& problem) {
  const unsigned perLevel = problem.m_nThreadsPerLevel.load();
  const int levels = problem.m_nMultithreadingLevels.load();
  if (perLevel < 2 || levels < 1) return {};
  std::string further;
  for (int level = 1; level < levels; ++level) further += "*" + std::to_string(perLevel);
  return std::to_string(perLevel) + further;
}

uint32_t DetailColour(uint32_t bit, uint32_t heur, int8_t verify) {
  const bool forcedMate = (heur & SH_FINDFORCEDMATE) != 0;
  if (forcedMate && bit != SH_FINDFORCEDMATE && verify == 0) return 0xC8C8C8;
  if (forcedMate && bit != SH_FINDFORCEDMATE && verify < 0) return 0xFFC8C8;
  return 0xFF0000;
}

std::string ShownHeuristicText(std::string text) {
  if (text == "SH_KEEPKINGONTHEEDGE(strict)" || text == "SH_KEEPKINGONTHEEDGE(STRICT)") return "SH_DONTLETKINGMOVE";
  if (text == "SH_KEEPKINGONTHEEDGE(ALMOST_STRICT)") return "SH_DONTLETKINGMOVE(excptns)";
  return text;
}

// The heuristics of the word one by one, with their parameters.
std::vector<THeuristicDetailItem> HeuristicItems(const TChessboard* position, uint32_t heur) {
  std::vector<THeuristicDetailItem> items;
  std::set<uint32_t> bits;
  SplitHeuristicBits(heur, bits);
  const TSearchContext* context = position->m_pSearchContext;
  const int8_t verify = context != nullptr ? static_cast<int8_t>(context->m_State.p.m_byVerifyHeuristics) : 0;
  for (const uint32_t bit : bits) {
    std::string text = GetSpecialHeuristicName(bit);
    const std::string params = GetHeuristicParamText(bit, position);
    if (!params.empty()) text += "(" + params + ")";
    items.push_back({ShownHeuristicText(text), DetailColour(bit, heur, verify)});
  }
  return items;
}

// Copies the report into the state; the caller holds both locks.
void TakeReport(TChessboard* position, const TProblem& problem) {
  auto text = g_resultTexts.find(problem.m_nId);
  g_state.progressText = text != g_resultTexts.end() ? text->second : std::string();
  g_state.statusMode = false;
  BuildGUIProgressMoves(position);
  const uint32_t heur = position->Heur;
  g_state.heur = heur;
  g_state.pass = position->m_cPass;
  g_state.passLetter = 0;
  g_state.registerItems = problem.m_pRegister != nullptr ? problem.m_pRegister->GetItemCount() : 0;
  g_state.percent = problem.m_fProgressPercent.load();
  g_state.nodes = problem.m_nSearchNodes.load();
  g_state.safeModeShown = problem.m_bSafeMode.load() && ProblemSettings().QuickMode.load();
  g_state.defenceSearch = problem.m_bDefenceSearch.load() != 0;
  g_state.threadsText = ThreadFigures(problem);
  g_state.heuristicItems = HeuristicItems(position, heur);
  ++g_state.acceptedReports;
}

// Which repaint the report needs, the selection kept in step with the new line.
void RequestRepaintAfterReport(bool exactlyOneKey) {
  bool wholeWindow = exactlyOneKey;
  if (g_state.selected >= 0) {
    VisitProgressLineMoves([&](std::vector<ProgressLineMove>& line) {
      const size_t selected = static_cast<size_t>(g_state.selected);
      if (selected >= line.size()) {
        g_state.selected = -1;
        wholeWindow = true;
      } else if (std::memcmp(line[selected].m_aBoard, g_state.selectedBoard, 64) != 0) {
        std::memcpy(g_state.selectedBoard, line[selected].m_aBoard, 64);
        wholeWindow = true;
      }
    });
  }
  (wholeWindow ? g_windowRepaint : g_panelRepaint).store(true);
}

}  // namespace

void InstallProgressReceiver() {
  ResetProgressReportTime();
  SetProgressCallback(&OnEngineProgress);
  SetProgressEntryDropCallback(&OnProgressEntryDropped);
}

void UninstallProgressReceiver() {
  SetProgressCallback(nullptr);
  SetProgressEntryDropCallback(nullptr);
}

void OnEngineProgress(TChessboard* position, const char* /*text*/) {
  if (position == nullptr) {
    g_panelRepaint.store(true);
    return;
  }
  const TProblem* problem = position->m_pProblem;
  if (problem == nullptr || problem->m_nId != g_currentProblem.load()) return;
  const uint64_t now = platform::TickCountMs();
  std::lock_guard<std::recursive_mutex> status(g_statusLock);
  std::lock_guard<std::mutex> progress(g_progressLock);
  const bool peeking = g_state.peekedThread != -1;
  if (!peeking && TooSoon(now)) return;
  const TSearchContext* context = position->m_pSearchContext;
  bool exactlyOneKey = false;
  int16_t row = 0;
  if (context != nullptr) {
    auto& rows = g_threadRows[problem->m_nId];
    if (!position->IsLineRoot()) exactlyOneKey = UpdateThreadRows(rows, *problem, context);
    auto found = rows.find(context->m_pPlyStack);
    row = found != rows.end() ? found->second : 0;
  }
  if (peeking) {
    if (row != g_state.peekedThread) return;
    g_state.peekedThreadIndex = static_cast<int16_t>(context != nullptr ? ThreadIndex(context) : 0);
  }
  if (TooSoon(now)) return;
  if (!position->IsLineRoot()) g_lastReportMs.store(now);
  TakeReport(position, *problem);
  g_shownContext.store(position->m_pSearchContext);
  RequestRepaintAfterReport(exactlyOneKey);
}

void OnProgressEntryDropped(const TChessboard* key) {
  std::lock_guard<std::recursive_mutex> status(g_statusLock);
  std::lock_guard<std::mutex> progress(g_progressLock);
  auto rows = g_threadRows.find(g_currentProblem.load());
  if (rows != g_threadRows.end()) rows->second.erase(key);
}

void SetProgressCurrentProblem(int32_t problemId) { g_currentProblem.store(problemId); }
int32_t ProgressCurrentProblem() { return g_currentProblem.load(); }

void SetProgressStatusText(const std::string& text) {
  {
    std::lock_guard<std::recursive_mutex> status(g_statusLock);
    g_state.statusText = text;
    g_state.statusMode = true;
    g_state.heuristicsDetail = false;
    VisitProgressLineMoves([](std::vector<ProgressLineMove>& line) { line.clear(); });
  }
  g_panelRepaint.store(true);
}

void SetProblemResultText(int32_t problemId, const std::string& text) {
  std::lock_guard<std::recursive_mutex> status(g_statusLock);
  std::lock_guard<std::mutex> progress(g_progressLock);
  if (text.empty())
    g_resultTexts.erase(problemId);
  else
    g_resultTexts[problemId] = text;
}

void SetPeekedThread(int16_t row) {
  {
    std::lock_guard<std::recursive_mutex> status(g_statusLock);
    g_state.peekedThread = row;
  }
  ResetProgressReportTime();
}

void SetNumberLabels(bool on) {
  {
    std::lock_guard<std::recursive_mutex> status(g_statusLock);
    g_state.numberLabels = on;
  }
  g_panelRepaint.store(true);
}

void ResetProgressReportTime() { g_lastReportMs.store(platform::TickCountMs() - kReportHeadStartMs); }

TProgressPanelState ProgressPanelState() {
  std::lock_guard<std::recursive_mutex> status(g_statusLock);
  return g_state;
}

void PaintUnderPanelLocks(
    const std::function<void(TProgressPanelState& state, std::vector<ProgressLineMove>& line)>& paint) {
  std::lock_guard<std::recursive_mutex> status(g_statusLock);
  std::lock_guard<std::mutex> panel(g_panelLock);
  VisitProgressLineMoves([&](std::vector<ProgressLineMove>& line) { paint(g_state, line); });
}

bool TakePanelRepaintRequest() { return g_panelRepaint.exchange(false); }
bool TakeWindowRepaintRequest() { return g_windowRepaint.exchange(false); }

size_t ProgressThreadRowCount(int32_t problemId) {
  std::lock_guard<std::recursive_mutex> status(g_statusLock);
  std::lock_guard<std::mutex> progress(g_progressLock);
  auto rows = g_threadRows.find(problemId);
  return rows != g_threadRows.end() ? rows->second.size() : 0;
}

void ClearProgressThreadRows(int32_t problemId) {
  std::lock_guard<std::recursive_mutex> status(g_statusLock);
  std::lock_guard<std::mutex> progress(g_progressLock);
  g_threadRows.erase(problemId);
}

int16_t ProgressThreadRow(int32_t problemId, const void* key) {
  std::lock_guard<std::recursive_mutex> status(g_statusLock);
  std::lock_guard<std::mutex> progress(g_progressLock);
  auto rows = g_threadRows.find(problemId);
  if (rows == g_threadRows.end()) return -1;
  auto row = rows->second.find(key);
  return row != rows->second.end() ? row->second : int16_t{-1};
}

void SetEntryRect(ProgressLineMove& entry, const TEntryRect& rect) {
  auto word = [](int v) { return static_cast<uint64_t>(static_cast<uint16_t>(std::clamp(v, 0, 0xFFFF))); };
  entry.m_qwWindow1 = word(rect.x) | word(rect.y) << 16 | word(rect.width) << 32 | word(rect.height) << 48;
}

TEntryRect EntryRect(const ProgressLineMove& entry) {
  const uint64_t w = entry.m_qwWindow1;
  return {static_cast<int>(w & 0xFFFF), static_cast<int>(w >> 16 & 0xFFFF), static_cast<int>(w >> 32 & 0xFFFF),
          static_cast<int>(w >> 48 & 0xFFFF)};
}

bool ApplyProgressPanelClick(bool inside, bool onPassItem, int x, int y) {
  std::lock_guard<std::recursive_mutex> status(g_statusLock);
  const bool oldDetail = g_state.heuristicsDetail;
  const int16_t oldSelected = g_state.selected;
  if (!inside || onPassItem) {
    g_state.selected = -1;
    g_state.heuristicsDetail = inside && g_state.heur != 0;
    return oldDetail != g_state.heuristicsDetail || oldSelected != g_state.selected;
  }
  g_state.heuristicsDetail = false;
  bool boardChanged = false;
  VisitProgressLineMoves([&](std::vector<ProgressLineMove>& line) {
    g_state.selected = -1;
    for (size_t i = 0; i < line.size(); ++i) {
      if (!EntryRect(line[i]).Contains(x, y)) continue;
      g_state.selected = static_cast<int16_t>(i);
      boardChanged = std::memcmp(g_state.selectedBoard, line[i].m_aBoard, 64) != 0;
      std::memcpy(g_state.selectedBoard, line[i].m_aBoard, 64);
      break;
    }
  });
  return oldDetail || oldSelected != g_state.selected || boardChanged;
}

void SetShownContext(TSearchContext* context) { g_shownContext.store(context); }
TSearchContext* ShownContext() { return g_shownContext.load(); }

void ReplaceShownContext(TSearchContext* oldContext, TSearchContext* newContext) {
  g_shownContext.compare_exchange_strong(oldContext, newContext);
}

std::string FormatMemorySize(uint64_t bytes) {
  const uint64_t megabytes = bytes >> 20;
  char text[32];
  if (megabytes < 1000)
    std::snprintf(text, sizeof(text), "%dMB", static_cast<int>(megabytes));
  else
    std::snprintf(text, sizeof(text), "%0.1fGB", static_cast<double>(megabytes) / 1024.0);
  return text;
}

std::string PassItemText(const TProgressPanelState& state) {
  std::string text = "Pass " + std::to_string(state.pass);
  if (state.pass < 2 && state.passLetter != 0) text += static_cast<char>(state.passLetter);
  if (state.heur != 0) {
    char word[16];
    std::snprintf(word, sizeof(word), "%xh", state.heur);
    text += std::string(" SH(") + word + ")";
  }
  text += " ";
  if (state.safeModeShown) text += "Safe mode ON ";
  return text;
}

std::string MemoryItemText(const TProgressPanelState& state) {
  const double bytes = static_cast<double>(state.registerItems) * 1.36986301369863 * 96.0;
  std::string text = "TR=" + FormatMemorySize(static_cast<uint64_t>(bytes));
  if (!state.threadsText.empty()) text += " Thrds=" + state.threadsText;
  return text;
}

std::string LineLabelText(const ProgressLineMove& entry, bool numberLabels) {
  const int number = numberLabels ? entry.m_shPliesBefore : (entry.m_shPliesMade + 1) / 2;
  return std::to_string(number) + ".";
}

std::string PercentText(float percent) {
  char text[32];
  std::snprintf(text, sizeof(text), "%0.1f%%", static_cast<double>(percent));
  return text;
}

namespace {

uint32_t FirstMoveColour(const TFirstMoveList& list, size_t i, uint8_t lowestScore) {
  if (list.hasMarks) {
    if (i >= list.analysed.size() || list.analysed[i] == 0) return 0x000080;
    if (i < list.solved.size() && list.solved[i] != 0) return 0x008000;
    return i < list.scores.size() && list.scores[i] == lowestScore ? 0x000000 : 0x808080;
  }
  if (i < list.doneCount) return 0x808080;
  if (i > list.underAnalysis) return 0x000000;
  return list.underAnalysis > list.doneCount ? 0x0080FF : 0x008000;
}

// The lowest score of the analysed, unsolved moves.
uint8_t LowestScore(const TFirstMoveList& list, size_t count) {
  uint8_t lowest = 255;
  for (size_t i = 0; i < count && i < list.scores.size(); ++i) {
    const bool analysed = i < list.analysed.size() && list.analysed[i] != 0;
    const bool solved = i < list.solved.size() && list.solved[i] != 0;
    if (analysed && !solved) lowest = std::min(lowest, list.scores[i]);
  }
  return lowest;
}

}  // namespace

std::vector<TFirstMoveCell> LayOutFirstMoveList(const TFirstMoveList& list, int x, int y) {
  std::vector<TFirstMoveCell> cells;
  const size_t count = std::min(list.moves.size(), kMaxFirstMoveCells);
  const uint8_t lowest = list.hasMarks ? LowestScore(list, count) : 0;
  for (size_t i = 0; i < count; ++i) {
    const TChessMove& m = list.moves[i];
    if (m.From > 63 || m.To > 63 || m.From == m.To) continue;
    char promotion;
    switch (m.PromotionKind()) {
      case 0: case PAWN: promotion = ' '; break;
      case KING: promotion = 'K'; break;
      case BISHOP: promotion = 'B'; break;
      case ROOK: promotion = 'R'; break;
      case QUEEN: promotion = 'Q'; break;
      case KNIGHT: promotion = 'N'; break;
      default: continue;
    }
    char text[16];
    std::snprintf(text, sizeof(text), "%c%d-%c%d%c", 'a' + (m.From & 7), (m.From >> 3) + 1, 'a' + (m.To & 7),
                  (m.To >> 3) + 1, promotion);
    const int j = static_cast<int>(cells.size());
    cells.push_back({text, FirstMoveColour(list, i, lowest), x + 50 * (j / 20), y + 15 * (j % 20)});
  }
  return cells;
}

std::string FormatClockText(int32_t seconds) {
  if (seconds < 0) return {};
  char text[32];
  if (seconds >= 3600)
    std::snprintf(text, sizeof(text), "%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  else
    std::snprintf(text, sizeof(text), "%d:%02d", seconds / 60, seconds % 60);
  return text;
}

int32_t TickSolvingClock(int32_t solveId) {
  std::lock_guard<std::mutex> lock(g_clockLock);
  return ++g_clockSeconds[solveId];
}

bool ResetSolvingClock(int32_t solveId) {
  std::lock_guard<std::mutex> lock(g_clockLock);
  g_clockSeconds[solveId] = 0;
  return g_regressionTestRequested.load();
}

int32_t SolvingClockSeconds(int32_t solveId) {
  std::lock_guard<std::mutex> lock(g_clockLock);
  auto found = g_clockSeconds.find(solveId);
  return found != g_clockSeconds.end() ? found->second : -1;
}

void RemoveSolvingClock(int32_t solveId) {
  std::lock_guard<std::mutex> lock(g_clockLock);
  g_clockSeconds.erase(solveId);
}

void SetRegressionTestRequested(bool requested) { g_regressionTestRequested.store(requested); }
