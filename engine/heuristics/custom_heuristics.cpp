#include "engine/heuristics/custom_heuristics.h"

#include <string>

#include "engine/heuristics/dlfu_list.h"
#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristic_set.h"
#include "engine/position/chessboard.h"
#include "engine/position/notation.h"
#include "platform/solver_error.h"
#include "problems/problem.h"

namespace {

bool IsAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }

bool IsSquareSeparator(unsigned char c) {
  return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == 0xA0 || c == ',';
}

bool IsOffText(const std::string& text) {
  return text.size() == 3 && (text[0] == 'O' || text[0] == 'o') && (text[1] == 'F' || text[1] == 'f') &&
         (text[2] == 'F' || text[2] == 'f');
}

// The square of the two characters at `cursor`; throws `message` when they
// name none.
Square ReadSquare(const char* cursor, const std::string& message) {
  if (!IsAsciiDigit(static_cast<unsigned char>(cursor[1]))) throw SolverError(message);
  try {
    return String2Square(std::string(cursor, 2));
  } catch (const SolverError&) {
    throw SolverError(message);
  }
}

// The edge heuristics exclude each other: the one applied last wins.
uint32_t BitsExcludedBy(uint32_t bit) {
  switch (bit) {
    case SH_KEEPKINGONTHEEDGE:
      return SH_ASSERTBLACKKINGSURROUNDED | SH_KEEPKINGWITHINEXTEDGE;
    case SH_KEEPKINGWITHINEXTEDGE:
      return SH_ASSERTBLACKKINGSURROUNDED | SH_KEEPKINGONTHEEDGE;
    case SH_ASSERTBLACKKINGSURROUNDED:
      return SH_KEEPKINGWITHINEXTEDGE | SH_KEEPKINGONTHEEDGE;
    default:
      return 0;
  }
}

// The DLFU squares of a custom text; at most the list's 8 squares are kept.
void ApplyCustomDLFU(const TProblem* problem, TChessboard* position, const std::string& text) {
  TSquareList64 squares;
  ParseSetOfSquares(squares, text.c_str());
  if (problem->m_nMirrorState[0] != 0 || problem->m_nMirrorState[1] != 0)
    for (int i = 0; i < squares.m_nCount; ++i)
      squares.m_aSquares[i] = MakeSquare(7 - FileOf(squares.m_aSquares[i]), RankOf(squares.m_aSquares[i]));
  SetDLFUSquares(position, squares.m_nCount, squares.m_aSquares);
}

void ApplyCustomEntry(const TProblem* problem, TChessboard* position, uint32_t bit, const std::string& text) {
  if (IsOffText(text)) {
    ClearHeurBits(position, bit);
    return;
  }
  AddHeurBits(position, bit);
  if (const uint32_t excluded = BitsExcludedBy(bit); excluded != 0) ClearHeurBits(position, excluded);
  if (bit == SH_DONTLETFIGUREUNBLOCK) ApplyCustomDLFU(problem, position, text);
}

}  // namespace

void ApplyCustomHeuristics(const TProblem* problem, TChessboard* position) {
  if (problem == nullptr || position == nullptr || problem->m_mapHeuristicParams.empty()) return;
  for (const auto& [bit, text] : problem->m_mapHeuristicParams)
    ApplyCustomEntry(problem, position, static_cast<uint32_t>(bit), text);
  RecomputeHeurParams(position);
}

void ParseSetOfSquares(TSquareList64& squares, const char* text) {
  squares.Clear();
  if (text == nullptr) return;
  const std::string message = std::string("Error in ParseSetOfSquares: ") + text;
  const char* cursor = text;
  while (*cursor != '\0') {
    while (!IsAsciiLetter(static_cast<unsigned char>(*cursor))) {
      if (!IsSquareSeparator(static_cast<unsigned char>(*cursor))) throw SolverError(message);
      if (*++cursor == '\0') throw SolverError(message);
    }
    const Square square = ReadSquare(cursor, message);
    if (!squares.Contains(square)) squares.Append(square);
    cursor += 2;
  }
}
