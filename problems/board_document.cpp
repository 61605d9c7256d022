#include "problems/board_document.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/solver_error.h"
#include "problems/problem.h"

namespace {

const std::string kDegree = "\u00b0";
constexpr int kFullTurnStep = 270;  // the last quarter before a full turn

// The board's men moved by (df, dr); men that leave the board are lost.
void ShiftMen(FigureCode board[64], int df, int dr) {
  FigureCode shifted[64] = {};
  for (int sq = 0; sq < 64; ++sq) {
    const int file = FileOf(static_cast<Square>(sq)) + df;
    const int rank = RankOf(static_cast<Square>(sq)) + dr;
    if (IsOnBoard(file, rank)) shifted[MakeSquare(file, rank)] = board[sq];
  }
  std::memcpy(board, shifted, sizeof(shifted));
}

// The number between "Rotated " and the first degree sign; -1 when there is
// no degree sign or no plain (optionally signed) number before it.
int RotationOf(const std::string& description) {
  const size_t start = std::strlen(kRotatedPrefix);
  const size_t degree = description.find(kDegree, start);
  if (degree == std::string::npos) return -1;
  const std::string digits = description.substr(start, degree - start);
  size_t i = digits.size() > 0 && digits[0] == '-' ? 1 : 0;
  if (i == digits.size() || digits.size() > 9) return -1;
  int value = 0;
  for (; i < digits.size(); ++i) {
    if (digits[i] < '0' || digits[i] > '9') return -1;
    value = value * 10 + (digits[i] - '0');
  }
  return digits[0] == '-' ? -value : value;
}

std::string RotatedDescription(const std::string& description) {
  const std::string prefix = std::string(kRotatedPrefix) + "90" + kDegree + ": ";
  if (description.rfind(kRotatedPrefix, 0) != 0) return prefix + description;
  const int rotation = RotationOf(description);
  if (rotation == -1 || rotation % 90 != 0) return prefix + description;
  const size_t colon = description.find(": ");
  if (colon == std::string::npos) return description;
  const std::string rest = description.substr(colon + 2);
  if (rotation == kFullTurnStep) return rest;
  return std::string(kRotatedPrefix) + std::to_string(rotation + 90) + kDegree + ": " + rest;
}

// The positions of the line from its first record (no parent) to `position`.
std::vector<const TChessboard*> LineTo(const TChessboard* position) {
  std::vector<const TChessboard*> line;
  for (const TChessboard* p = position; p != nullptr; p = p->m_pParent) line.push_back(p);
  std::reverse(line.begin(), line.end());
  return line;
}

}  // namespace

void TProblem::FinishPositionCommand() {
  TChessboard* start = StartPosition();
  // The recount records only the kings still on the board: a king shifted off
  // it must not stay recorded on its old square.
  start->m_cWhiteKingFile = start->m_cWhiteKingRank = start->m_cBlackKingFile = start->m_cBlackKingRank = -1;
  start->m_cWhiteKingChecker = start->m_cBlackKingChecker = NO_CHECKER;
  try {
    start->RecountFiguresAndValidate(false);
  } catch (const SolverError&) {
    // The edited position stays even when it is not valid.
  }
  m_mapRegister.SetRootPosition(start, nullptr);
}

void TProblem::SwapColours() {
  StartPosition()->MirrorBoardVertically();
  FinishPositionCommand();
  m_sDescription = kSwappedColoursPrefix + m_sDescription;
}

void TProblem::ShiftBoard(int8_t n) {
  if (n == 8 || n == -8)
    ShiftMen(StartPosition()->m_aBoard, 0, n / 8);
  else if (n != 0 && n > -8 && n < 8)
    ShiftMen(StartPosition()->m_aBoard, n, 0);
  else
    return;  // 0 changes nothing; other values are no shift
  FinishPositionCommand();
}

void TProblem::Rotate90() {
  FigureCode* board = StartPosition()->m_aBoard;
  FigureCode rotated[64];
  for (int sq = 0; sq < 64; ++sq) {
    const int file = FileOf(static_cast<Square>(sq)), rank = RankOf(static_cast<Square>(sq));
    rotated[MakeSquare(rank, 7 - file)] = board[sq];
  }
  std::memcpy(board, rotated, sizeof(rotated));
  FinishPositionCommand();
  m_sDescription = RotatedDescription(m_sDescription);
}

uint16_t TProblem::FindBestMatchingVariant(const TChessboard* position, const std::vector<TChessMove>* furtherMoves,
                                           const TVariant** out) const {
  const TVariant* best = nullptr;
  uint16_t bestCount = 0;
  for (const auto& [name, variant] : m_mapVariants) {
    const uint16_t count = MatchLineWithVariant(position, furtherMoves, variant);
    if (best == nullptr || count > bestCount) {
      best = &variant;
      bestCount = count;
    }
  }
  if (best != nullptr && out != nullptr) *out = best;
  return bestCount;
}

bool TProblem::IsPlayedLineMainVariant() const {
  const TVariant* main = GetMainVariant();
  const TChessboard* current = m_pCurrentPosition;
  const TChessboard* start = StartPosition();
  if (main == nullptr || current == nullptr || current == start) return false;
  const int played = static_cast<int>(start->m_shPliesLeft) - static_cast<int>(current->m_shPliesLeft);
  if (played != static_cast<int>(main->moves.size())) return false;
  const TChessboard* p = current;
  for (size_t i = main->moves.size(); i-- > 0; p = p->m_pParent) {
    if (p == nullptr || !IsSameVariantMove(p->m_LastMove, main->moves[i].move)) return false;
  }
  return true;
}

void TProblem::CollectVariantBranches(const TChessboard* position, TVariantSetsByPosition* divergedAt,
                                      TVariantSetsByPosition* followingAt, TVariantSetsByMove* nextMoves) const {
  const std::vector<const TChessboard*> line = LineTo(position);
  const size_t plies = line.empty() ? 0 : line.size() - 1;
  TVariantSet candidates;
  for (const auto& [name, variant] : m_mapVariants) candidates[name] = &variant;
  for (size_t e = 0; e < plies && !candidates.empty(); ++e) {
    const TChessMove& played = line[e + 1]->m_LastMove;
    TVariantSet leaving;
    for (const auto& [name, variant] : candidates)
      if (variant->moves.size() > e && !IsSameVariantMove(variant->moves[e].move, played)) leaving[name] = variant;
    if (leaving.empty()) continue;
    if (followingAt != nullptr) (*followingAt)[line[e]] = candidates;
    for (const auto& [name, variant] : leaving) {
      if (divergedAt != nullptr) (*divergedAt)[line[e]][name] = variant;
      candidates.erase(name);
    }
  }
  if (nextMoves == nullptr) return;
  nextMoves->clear();
  for (const auto& [name, variant] : candidates)
    if (variant->moves.size() > plies) (*nextMoves)[variant->moves[plies].text][name] = variant;
  if (nextMoves->size() < 2) nextMoves->clear();
}
