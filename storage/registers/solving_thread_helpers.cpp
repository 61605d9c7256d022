#include "storage/registers/solving_thread_helpers.h"

#include <algorithm>
#include <system_error>

#include "engine/position/notation.h"
#include "platform/solver_error.h"

void SplitByAnyOf(const std::string& text, const std::string& delimiters, std::vector<std::string>& tokens) {
  tokens.clear();
  std::string current;
  for (char c : text) {
    if (delimiters.find(c) == std::string::npos) {
      current.push_back(c);
      continue;
    }
    tokens.push_back(std::move(current));
    current.clear();
  }
  if (!current.empty()) tokens.push_back(std::move(current));
}

// ---- Black's defences ----

TDefenceRecord::TDefenceRecord(const TMoveWithText& source, uint8_t flag)
    : m_Move(source.first), m_sText(source.second), m_bFlag(flag) {}

void swap(TDefenceRecord& a, TDefenceRecord& b) noexcept {
  if (&a == &b) return;
  std::swap(a.m_Move, b.m_Move);
  a.m_sText.swap(b.m_sText);
  std::swap(a.m_bFlag, b.m_bFlag);
}

TDefenceList::const_iterator FindDefenceRecord(TDefenceList::const_iterator first, TDefenceList::const_iterator last,
                                               const TDefenceRecord& record) {
  return std::find_if(first, last, [&](const TDefenceRecord& r) {
    return r.m_Move.From == record.m_Move.From && r.m_Move.To == record.m_Move.To &&
           r.m_Move.PromotionKind() == record.m_Move.PromotionKind() && r.m_bFlag == record.m_bFlag;
  });
}

size_t CountUnflaggedDefences(TDefenceList::const_iterator first, TDefenceList::const_iterator last) {
  return static_cast<size_t>(std::count_if(first, last, [](const TDefenceRecord& r) { return r.m_bFlag == 0; }));
}

// ---- online tablebase answers ----

namespace {

constexpr uint16_t kScoreWin = 0x7FFF;
constexpr uint16_t kScoreLoss = 0x8001;
constexpr uint16_t kScoreNone = 0x8000;

// The score of a move without a usable distance; `whiteToMove` swaps the
// win and loss ends.
uint16_t ScoreWithoutDistance(uint16_t distanceToMate, int8_t result, bool whiteToMove) {
  if (distanceToMate == kNoDistanceToMate && result < -1) return kScoreNone;
  if (result == 0 || result < -1) return 0;
  const bool winning = result > 0;
  return (winning != whiteToMove) ? kScoreWin : kScoreLoss;
}

bool IsCaptureOnBoard(const TChessboard* position, const TLiChessAnswerMove& move) {
  if (position->m_aBoard[move.To] != 0) return true;
  return (position->m_aBoard[move.From] & KIND_MASK) == PAWN && FileOf(move.From) != FileOf(move.To);
}

}  // namespace

uint16_t ScoreOnlineAnswerMove(uint16_t distanceToMate, int8_t result, bool whiteToMove) {
  uint16_t score;
  if (distanceToMate == kNoDistanceToMate || distanceToMate == 0)
    score = ScoreWithoutDistance(distanceToMate, result, whiteToMove);
  else
    score = whiteToMove ? static_cast<uint16_t>(-distanceToMate) : distanceToMate;
  if (whiteToMove && score >= 1 && score <= 0x7FFE && score % 2 == 0) ++score;
  return score;
}

void BuildOnlineAnswerMoveMap(const CLiChessAnswer& answer, TOnlineAnswerMoveMap& map, const TChessboard* position) {
  if (answer.m_shMoveCount < 0) return;
  const size_t count = std::min<size_t>(static_cast<size_t>(answer.m_shMoveCount), answer.m_vMoves.size());
  const bool whiteToMove = position->IsWhiteToMove();
  for (size_t i = 0; i < count; ++i) {
    const TLiChessAnswerMove& m = answer.m_vMoves[i];
    if (m.From > 63 || m.To > 63) continue;
    const TChessMove move{m.From, m.To, m.Promotion, m.Flag};
    const FigureCode mover = position->m_aBoard[m.From];
    const std::string text = MoveToText(move, mover & KIND_MASK, IsCaptureOnBoard(position, m));
    map[ScoreOnlineAnswerMove(m.DistanceToMate, m.Result, whiteToMove)].emplace_back(TMoveWithText{move, text},
                                                                                      m.Flag);
  }
}

// ---- board view ----

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

// The man may slide along a line of the given kind (straight or diagonal).
bool CanSlideAlong(FigureCode code, bool straight) {
  return straight ? IsBlackRookOrQueen(code) : IsBlackBishopOrQueen(code);
}

}  // namespace

Square FindPinnedBlackMan(const TChessboard* position, Square sq) {
  if (sq > 63 || !position->HasBlackKing()) return 0;
  const FigureCode piece = position->m_aBoard[sq];
  const Square king = position->BlackKingSquare();
  const int df = FileOf(king) - FileOf(sq), dr = RankOf(king) - RankOf(sq);
  const bool straight = df == 0 || dr == 0;
  const bool diagonal = df == dr || df == -dr;
  if (sq == king || !IsWhite(piece)) return 0;
  if (!((straight && IsWhiteRookOrQueen(piece)) || (diagonal && IsWhiteBishopOrQueen(piece)))) return 0;
  const int stepFile = Sign(df), stepRank = Sign(dr);
  Square pinned = 0;
  for (int f = FileOf(sq) + stepFile, r = RankOf(sq) + stepRank; MakeSquare(f, r) != king; f += stepFile, r += stepRank) {
    const Square current = MakeSquare(f, r);
    const FigureCode code = position->m_aBoard[current];
    if (code == 0) continue;
    if (pinned != 0 || !IsBlack(code) || CanSlideAlong(code, straight)) return 0;
    pinned = current;
  }
  return pinned;
}

// ---- solving threads ----

void ResetSearchContextForCurrentPosition(TSearchContext* context) {
  if (context == nullptr) return;
  TSearchState::Plain& p = context->m_State.p;
  p.m_shSpareIndex = kNoSpareIndex;
  ResetSearchArrays(context->m_State);
  p.m_HeurParams = THeuristicParams{};
}

void StartRegressionTestThread(platform::Thread& thread, TRegressionTestProc proc, uint8_t flagA, uint8_t flagB) {
  std::optional<platform::Thread> started = platform::Thread::Start([proc, flagA, flagB] { proc(flagA, flagB); });
  if (!started) throw SolverError(std::make_error_code(std::errc::resource_unavailable_try_again).message());
  thread = std::move(*started);
}

TTempFileGuard::~TTempFileGuard() {
  std::error_code ignored;
  if (!m_Path.empty()) std::filesystem::remove(m_Path, ignored);
}
