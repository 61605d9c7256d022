#include "problems/problem_entry.h"

#include <cstring>
#include <optional>

#include "problems/cp_writer.h"
#include "problems/fen.h"
#include "problems/problem.h"
#include "problems/sort_indications.h"
#include "problems/variants.h"

namespace {

const std::string kAfter = "After ";
const std::string kMovesMarker = " move(s): ";
const std::string kShortMovesMarker = " moves: ";
constexpr size_t kMaxPrefixDigits = 9;

// A prefix already in the description: how many plies it stands for and
// where the text after its marker starts.
struct TEarlierPrefix {
  long long plies;
  size_t restStart;
};

bool OccursAfter(size_t marker, size_t after) { return marker != std::string::npos && marker > after; }

// The marker that ends the prefix: " moves: " when it comes first or alone.
size_t ChooseMarker(size_t longMarker, size_t shortMarker, const std::string** marker) {
  const bool shortFirst = shortMarker != std::string::npos && (longMarker == std::string::npos || shortMarker < longMarker);
  *marker = shortFirst ? &kShortMovesMarker : &kMovesMarker;
  return shortFirst ? shortMarker : longMarker;
}

// "After " digits ["*"] marker: 2 plies per move, one less with the star.
std::optional<TEarlierPrefix> FindEarlierPrefix(const std::string& description) {
  const size_t after = description.find(kAfter);
  if (after == std::string::npos) return std::nullopt;
  const size_t longMarker = description.find(kMovesMarker), shortMarker = description.find(kShortMovesMarker);
  if (!OccursAfter(longMarker, after) && !OccursAfter(shortMarker, after)) return std::nullopt;
  const std::string* marker = nullptr;
  const size_t markerAt = ChooseMarker(longMarker, shortMarker, &marker);
  const size_t countAt = after + kAfter.size();
  if (markerAt < countAt) return std::nullopt;
  std::string count = description.substr(countAt, markerAt - countAt);
  const bool star = !count.empty() && count.back() == '*';
  if (star) count.pop_back();
  if (count.empty() || count.size() > kMaxPrefixDigits) return std::nullopt;
  for (const char c : count)
    if (c < '0' || c > '9') return std::nullopt;
  const long long moves = std::stoll(count);
  if (moves == 0) return std::nullopt;
  return TEarlierPrefix{2 * moves - (star ? 1 : 0), markerAt + marker->size()};
}

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The first `limit` characters of a UTF-8 text.
std::string CutToChars(const std::string& text, size_t limit) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsUtf8Continuation(text[i])) continue;
    if (chars == limit) return text.substr(0, i);
    ++chars;
  }
  return text;
}

// The description stays on its one line of the entry.
std::string OnOneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

std::string EntryDescription(const TChessboard* position, const TProblem& problem) {
  if (position->IsLineRoot()) return problem.m_sDescription;
  const int played = static_cast<int>(position->m_shLinePlies) - static_cast<int>(position->m_shPliesLeft);
  return DescriptionWithMovePrefix(problem.m_sDescription, played);
}

std::string SortIndicationsLine(const TProblem& problem) {
  if (problem.m_sortIndications.Empty()) return std::string();
  return "//@SortIndications: " + SortIndicationsToText(problem.m_sortIndications) + "\n";
}

}  // namespace

std::string DescriptionWithMovePrefix(const std::string& description, int played) {
  const std::optional<TEarlierPrefix> earlier = FindEarlierPrefix(description);
  const long long plies = played + (earlier ? earlier->plies : 0);
  const std::string rest = earlier ? description.substr(earlier->restStart) : description;
  return kAfter + std::to_string((plies + 1) / 2) + (plies % 2 != 0 ? "*" : "") + kMovesMarker + rest;
}

std::string FormatProblemEntryText(const TChessboard* position, bool withVariants, int8_t variantNameMode,
                                   bool withTags) {
  const TProblem& problem = *position->m_pProblem;
  std::string text = "#" + std::to_string(position->m_shPliesLeft / 2 + 1) + "\n";
  if (withTags) text += TagsToText(problem);
  if (withVariants && position->IsLineRoot()) {
    text += VariantsToText(problem.m_mapVariants, variantNameMode);
    text += SortIndicationsLine(problem);
  }
  const std::string description = CutToChars(EntryDescription(position, problem), kEntryDescriptionMaxChars);
  text += "{  Description: " + OnOneLine(description) + "\n";
  text += "  FEN: " + GetFENString(position, true) + "\n";
  text += "}";
  return text;
}

std::string FormatPlayedLineText(const FigureCode shownBoard[64], uint16_t pliesPlayed, uint16_t remaining,
                                 const std::string& description) {
  try {
    TProblem problem(1u);
    problem.m_sDescription = kAfter + std::to_string((pliesPlayed + 1) / 2) + (remaining % 2 == 0 ? "*" : "") +
                             kMovesMarker + description;
    problem.m_shPlies = problem.m_shSearchPlies = static_cast<uint16_t>(remaining | 1);
    TChessboard* start = problem.StartPosition();
    start->m_shPliesLeft = start->m_shLinePlies = remaining;
    std::memcpy(start->m_aBoard, shownBoard, sizeof(start->m_aBoard));
    return FormatProblemEntryText(start, true, 0, true);
  } catch (...) {
    return std::string();
  }
}
