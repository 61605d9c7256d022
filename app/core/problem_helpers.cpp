#include "app/core/problem_helpers.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

#include "app/core/start_folder.h"
#include "engine/position/notation_letters.h"
#include "platform/solver_error.h"
#include "storage/registers/shell_services.h"

std::string FormatMoveLongNotation(const TChessMove& move, const TChessboard* board) {
  return FormatMoveLongNotation(move, board != nullptr ? board->m_aBoard : nullptr);
}

void PrintMoveLongNotation(const TChessMove& move, const TChessboard* board) {
  std::fputs(FormatMoveLongNotation(move, board).c_str(), stdout);
}

bool MovesDiffer(const TChessMove& a, const TChessMove& b) { return !IsSameVariantMove(a, b); }

bool VariantTextsEqual(const TVariant& a, const TVariant& b, bool compareNames) {
  if (compareNames && a.name != b.name) return false;
  return std::equal(a.moves.begin(), a.moves.end(), b.moves.begin(), b.moves.end(),
                    [](const TVariantMove& x, const TVariantMove& y) {
                      return x.text == y.text && x.comment == y.comment;
                    });
}

std::string GetVariantMoveComment(const std::vector<TVariantMove>& moves, uint16_t startPlies,
                                  uint16_t remainingPliesPlusOne) {
  const int16_t index = static_cast<int16_t>(static_cast<uint16_t>(startPlies - remainingPliesPlusOne));
  if (index < 0 || static_cast<size_t>(index) >= moves.size()) return "";
  return moves[static_cast<size_t>(index)].comment;
}

const std::string& GetVariantMoveText(const TVariantMove& move) { return move.text; }
const std::vector<TVariantMove>& GetVariantMoves(const TVariant& variant) { return variant.moves; }

namespace {

Square MirrorFile(Square square) {
  return square > 63 ? square : MakeSquare(7 - FileOf(square), RankOf(square));
}

}  // namespace

bool MirrorVariant(TVariant& variant) {
  for (size_t i = 0; i < variant.moves.size(); ++i) {
    TVariantMove& entry = variant.moves[i];
    if (!entry.text.empty() && entry.text[0] == '0') {
      variant.moves.erase(variant.moves.begin() + static_cast<std::ptrdiff_t>(i), variant.moves.end());
      return false;
    }
    for (char& c : entry.text)
      if (c >= 'a' && c <= 'h') c = static_cast<char>('a' + ('h' - c));
    entry.move.From = MirrorFile(entry.move.From);
    entry.move.To = MirrorFile(entry.move.To);
  }
  return true;
}

bool MirrorAllVariants(TVariantMap& variants) {
  bool whole = true;
  for (auto& [name, variant] : variants)
    if (!MirrorVariant(variant)) whole = false;
  return whole;
}

// ---- lists of taken-back moves ----

namespace {

struct TRedoLists {
  std::mutex m_Lock;
  std::map<int32_t, TRedoList> m_mapLists;
};

TRedoLists& RedoLists() {
  static TRedoLists lists;
  return lists;
}

std::atomic<TDisplayedProblemIdSource>& DisplayedProblemIdSource() {
  static std::atomic<TDisplayedProblemIdSource> source{nullptr};
  return source;
}

int32_t ResolveProblemId(int32_t problemId) {
  if (problemId != -1) return problemId;
  TDisplayedProblemIdSource source = DisplayedProblemIdSource().load();
  return source != nullptr ? source() : -1;
}

}  // namespace

void SetDisplayedProblemIdSource(TDisplayedProblemIdSource source) { DisplayedProblemIdSource().store(source); }

TRedoList GetRedoList(int32_t problemId) {
  const int32_t id = ResolveProblemId(problemId);
  std::lock_guard<std::mutex> guard(RedoLists().m_Lock);
  auto it = RedoLists().m_mapLists.find(id);
  return it != RedoLists().m_mapLists.end() ? it->second : TRedoList{};
}

void SetRedoList(int32_t problemId, TRedoList list) {
  const int32_t id = ResolveProblemId(problemId);
  std::lock_guard<std::mutex> guard(RedoLists().m_Lock);
  if (list.empty())
    RedoLists().m_mapLists.erase(id);
  else
    RedoLists().m_mapLists[id] = std::move(list);
}

void AppendRedoEntry(int32_t problemId, TRedoEntry entry) {
  const int32_t id = ResolveProblemId(problemId);
  std::lock_guard<std::mutex> guard(RedoLists().m_Lock);
  RedoLists().m_mapLists[id].push_back(std::move(entry));
}

std::optional<TRedoEntry> NewestRedoEntry(int32_t problemId) {
  const int32_t id = ResolveProblemId(problemId);
  std::lock_guard<std::mutex> guard(RedoLists().m_Lock);
  auto it = RedoLists().m_mapLists.find(id);
  if (it == RedoLists().m_mapLists.end() || it->second.empty()) return std::nullopt;
  return it->second.back();
}

bool DropNewestRedoEntry(int32_t problemId) {
  const int32_t id = ResolveProblemId(problemId);
  std::lock_guard<std::mutex> guard(RedoLists().m_Lock);
  auto it = RedoLists().m_mapLists.find(id);
  if (it == RedoLists().m_mapLists.end() || it->second.empty()) return false;
  it->second.pop_back();
  if (it->second.empty()) RedoLists().m_mapLists.erase(it);
  return true;
}

void ClearRedoList(int32_t problemId) {
  const int32_t id = ResolveProblemId(problemId);
  std::lock_guard<std::mutex> guard(RedoLists().m_Lock);
  RedoLists().m_mapLists.erase(id);
}

void ClearAllRedoLists() {
  std::lock_guard<std::mutex> guard(RedoLists().m_Lock);
  RedoLists().m_mapLists.clear();
}

void SyncRedoListWithMove(const TChessMove& move, int32_t problemId) {
  const int32_t id = ResolveProblemId(problemId);
  std::lock_guard<std::mutex> guard(RedoLists().m_Lock);
  auto it = RedoLists().m_mapLists.find(id);
  if (it == RedoLists().m_mapLists.end() || it->second.empty()) return;
  if (IsSameVariantMove(move, it->second.back().move))
    it->second.pop_back();
  else
    it->second.clear();
  if (it->second.empty()) RedoLists().m_mapLists.erase(it);
}

// ---- the problem record ----

std::string GetStipulationText(const TProblem& problem) {
  const int32_t plies = problem.m_shPlies;
  switch (problem.m_nKind) {
    case PROBLEM_DIRECT_MATE: return "#" + std::to_string((plies + 1) / 2);
    case PROBLEM_SELFMATE: return "s#" + std::to_string(plies / 2);
    case PROBLEM_PLAYED_LINE: return "";
    default: throw SolverError("Only mate problems (type=1) supported currently.");
  }
}

void SetProblemKind(TProblem& problem, uint8_t kind) {
  problem.m_nKind = kind;
  if (kind == PROBLEM_PLAYED_LINE) {
    problem.m_shPlies = 255;
    problem.m_shSearchPlies = 255;
  }
}

uint8_t GetProblemKind(const TProblem& problem) { return problem.m_nKind; }

void SetSelfmateMoves(TProblem& problem, uint16_t n) {
  const uint16_t plies = static_cast<uint16_t>(2 * n + 1);
  problem.m_shPlies = plies;
  problem.m_shSearchPlies = plies;
}

void RestoreProblemWorkingPlies(TProblem& problem) { problem.m_shSearchPlies = problem.m_shPlies.load(); }

void ClearProblemSearchList(TProblem& problem) { problem.m_vSolutions.Clear(); }

uint8_t GetProblemThreadCount(const TProblem& problem) { return problem.m_nRootThreads; }

TChessboard* GetProblemWorkingPosition(const TProblem& problem) {
  return problem.m_pCurrentPosition != nullptr ? problem.m_pCurrentPosition : problem.StartPosition();
}

namespace {

bool SameVariantLine(const std::vector<TVariantMove>* a, const std::vector<TVariantMove>* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return std::equal(a->begin(), a->end(), b->begin(), b->end(), [](const TVariantMove& x, const TVariantMove& y) {
    return x.move.From == y.move.From && x.move.To == y.move.To && x.move.Promotion == y.move.Promotion &&
           x.move.Flag == y.move.Flag && x.text == y.text && x.comment == y.comment;
  });
}

bool SameIndication(const SortIndication& a, const SortIndication& b) {
  return a.figure == b.figure && a.from == b.from && a.to == b.to && a.kind == b.kind && a.checks == b.checks &&
         a.promotion == b.promotion && a.number == b.number && a.approximate == b.approximate &&
         a.chained == b.chained && a.pattern == b.pattern && SameVariantLine(a.variant, b.variant);
}

}  // namespace

bool IsSortIndicationsChanged(const TSortIndications& current, const TSortIndications& saved) {
  if (current.patterns.size() != saved.patterns.size()) return true;
  auto is = saved.patterns.begin();
  for (auto ic = current.patterns.begin(); ic != current.patterns.end(); ++ic, ++is)
    if (!std::equal(ic->second.begin(), ic->second.end(), is->second.begin(), is->second.end(), SameIndication))
      return true;
  return false;
}

// ---- solved-problems records ----

std::string GetCspdbPath(const TChessboardId& id) { return GetEntriesFilePath(id); }
std::string GetCpdbPath(const TChessboardId& id) { return GetRootResultFilePath(id); }

// ---- utilities ----

void SplitWideString(const std::string& text, std::vector<std::string>& pieces, char separator) {
  pieces.clear();
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    if (end == std::string::npos) break;
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (start < text.size()) pieces.push_back(text.substr(start));
}

void MakeSquareListTable(std::array<TSquareList, 64>& table) {
  for (TSquareList& list : table) list.Clear();
}

namespace {

std::atomic<TMessagePump>& MessagePump() {
  static std::atomic<TMessagePump> pump{nullptr};
  return pump;
}

}  // namespace

void SetMainWindowMessagePump(TMessagePump pump) { MessagePump().store(pump); }

void PumpMainWindowMessages() {
  if (TMessagePump pump = MessagePump().load()) pump();
}
